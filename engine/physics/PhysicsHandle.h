#pragma once
// Ids of physics objects as they cross the API: a slot index plus a generation counter, so a handle
// whose object was destroyed (and whose slot may already hold a new object) reads as stale, never as
// another object.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

template <class Tag> struct PhysicsHandle {
    uint32_t index = 0;      // slot in the world's table
    uint32_t generation = 0; // 0 is the null handle; live objects start at 1

    constexpr bool isNull() const { return generation == 0; }
    constexpr explicit operator bool() const { return generation != 0; }
    constexpr bool operator==(const PhysicsHandle&) const = default;
    // Unique over the world's lifetime: usable as a map key.
    constexpr uint64_t key() const { return (uint64_t(generation) << 32) | index; }
};

struct BodyHandleTag;
struct ColliderHandleTag;
struct WheelHandleTag;
using BodyHandle = PhysicsHandle<BodyHandleTag>;
using ColliderHandle = PhysicsHandle<ColliderHandleTag>;
using WheelHandle = PhysicsHandle<WheelHandleTag>;

} // namespace engine

template <class Tag> struct std::hash<engine::PhysicsHandle<Tag>> {
    size_t operator()(const engine::PhysicsHandle<Tag>& h) const noexcept {
        return std::hash<uint64_t>{}(h.key());
    }
};
