#pragma once
// The GPU copy of an asset (buffers, textures, framebuffers). The asset owns it; the graphics device
// that made it fills it in. A copy made for a context that has since gone is recognised by its epoch
// and rebuilt, never touched.

#include <cstdint>

namespace engine {

class GpuResource {
public:
    virtual ~GpuResource() = default;
    uint32_t epoch = 0;   // GraphicsDevice::liveEpoch() of the context that made it
    uint64_t version = 0; // asset version it holds
};

} // namespace engine
