#pragma once
// What every texture has: a size in pixels, how it is sampled, and its GPU copy.

#include <cstdint>
#include <memory>

#include "engine/core/Resources.h"
#include "engine/render/GpuResource.h"

namespace engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };

class Texture : public Asset {
public:
    ~Texture() override;
    int width() const { return width_; }
    int height() const { return height_; }

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    // Bumped whenever the pixels the GPU should show change.
    uint64_t version() const { return version_; }
    // Unique for every texture made in this run (copies included), unlike its address.
    uint64_t uid() const { return uid_; }

    // Filled in by the graphics device that draws with this texture.
    mutable std::unique_ptr<GpuResource> gpu;

protected:
    Texture() = default;
    Texture(const Texture& other);
    void bumpVersion() { ++version_; }
    int width_ = 0;
    int height_ = 0;
    uint64_t version_ = 1;

private:
    static uint64_t nextUid();
    uint64_t uid_ = nextUid();
};

} // namespace engine
