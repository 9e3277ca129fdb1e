#pragma once
// The device of headless runs: no GPU, nothing uploaded, nothing to read back.

#include "engine/render/GraphicsDevice.h"

namespace engine {

class NullGraphicsDevice : public GraphicsDevice {
public:
    bool hasGpu() const override { return false; }
    void uploadTexture(Texture2D&) override {}
    bool readPixels(RenderTexture*, int, int, int, int, std::vector<Color32>&) override { return false; }

    static NullGraphicsDevice& instance();
};

} // namespace engine
