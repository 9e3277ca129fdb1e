#pragma once
// A texture cameras draw into. With a GL context it has a framebuffer; cameras that render on the
// CPU (the paint canvas) draw into its CPU pixels instead, in window and headless mode alike, and
// the GPU copy is refreshed from them when something draws with it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depth = 24);

    int depth() const { return depth_; }
    // Changes the size; the pixels are dropped. Ignored for sizes out of range (with a log line).
    void setSize(int width, int height);
    // Drops the CPU pixels and the GPU copy; both come back on the next use.
    void Release();

    // The target ReadPixels reads from (null: the screen).
    static std::shared_ptr<RenderTexture> active();
    static void setActive(std::shared_ptr<RenderTexture> rt);

    // CPU pixels, bottom row first, made transparent black on first use.
    std::vector<Color32>& cpuPixels();
    bool hasCpuPixels() const { return !cpu_.empty(); }
    // Copies a clipped w x h block at (x, y) into out (w * h pixels; parts outside stay transparent).
    bool readCpuPixels(int x, int y, int w, int h, std::vector<Color32>& out) const;

    // Where the newest content is: CPU pixels (after a CPU camera drew) or the GPU framebuffer.
    bool latestOnCpu() const { return latestOnCpu_; }
    void markCpuWritten();
    void markGpuWritten() { latestOnCpu_ = false; }

    // The GPU framebuffer of this target, kept by the graphics device (the colour texture is `gpu`).
    mutable std::unique_ptr<GpuResource> gpuTarget;

private:
    int depth_ = 24;
    bool latestOnCpu_ = true;
    std::vector<Color32> cpu_;
};

} // namespace engine
