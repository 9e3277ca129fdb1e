#pragma once
// What assets ask of the GPU: upload a texture, read pixels back. The current device is the GL one
// while a context exists, else a null device that has no GPU and does nothing, so textures and
// render targets work the same way in headless runs without any checks of their own.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture2D;
class RenderTexture;

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;
    virtual bool hasGpu() const = 0;
    // Makes the GPU copy of the texture match its pixels.
    virtual void uploadTexture(Texture2D& texture) = 0;
    // Reads a w x h block at (x, y) (origin bottom-left) of a render target, or of the last frame
    // when target is null, bottom row first. False when there is nothing to read.
    virtual bool readPixels(RenderTexture* target, int x, int y, int w, int h, std::vector<Color32>& out) = 0;

    // The device in use: never null (the null device when no GL context exists).
    static GraphicsDevice& current();
    static void setCurrent(GraphicsDevice* device);

    // Changes each time a GL context is made or dropped; 0 while none exists. GPU copies made under
    // another epoch are stale.
    static uint32_t liveEpoch();
    static uint32_t beginEpoch();
    static void endEpoch();
};

} // namespace engine
