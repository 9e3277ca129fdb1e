/*
 * Attaches an InputSubsystem to a world unless it already has one.
 */
#include "engine/input/InputModule.h"

#include <memory>

#include "engine/core/World.h"
#include "engine/input/InputSubsystem.h"

namespace engine {

InputSubsystem& registerInputModule(World& world) {
    if (auto* existing = world.subsystem<InputSubsystem>()) return *existing;
    auto s = std::make_shared<InputSubsystem>(world);
    // Taken before the move below, which may leave s empty.
    InputSubsystem& ref = *s;
    world.addSubsystem(std::move(s));
    return ref;
}

} // namespace engine
