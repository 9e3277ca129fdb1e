/*
 * Keeps a draw target's pixels in CPU memory and tracks whether the CPU or the GPU holds the
 * newest picture. CPU drawing fills the array from cpuPixels() and then calls markCpuWritten(),
 * which sets the flag and bumps the version. The array is allocated late, so an empty cpu_ stands
 * for a fully transparent target. One process-wide slot holds the active target.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::shared_ptr<RenderTexture>& activeSlot() {
    // Shares ownership, so the active target stays alive until another one or null is set.
    static std::shared_ptr<RenderTexture> rt;
    return rt;
}
bool sizeOk(int w, int h) {
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}
} // namespace

RenderTexture::RenderTexture(int width, int height, int depth) : depth_(depth) {
    if (!sizeOk(width, height)) {
        Log::error("RenderTexture: size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is out of range; using 1x1");
        width = height = 1;
    }
    width_ = width;
    height_ = height;
    filterMode = FilterMode::Bilinear;
    wrapMode = TextureWrapMode::Clamp;
}

void RenderTexture::setSize(int width, int height) {
    if (!sizeOk(width, height)) {
        Log::error("RenderTexture.setSize: size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is out of range");
        return;
    }
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    // cpu_ is indexed with width_, so pixels laid out for the old size must go before anything
    // reads them.
    Release();
}

void RenderTexture::Release() {
    cpu_.clear();
    cpu_.shrink_to_fit();
    gpu.reset();
    gpuTarget.reset();
    latestOnCpu_ = true;
    bumpVersion();
}

std::shared_ptr<RenderTexture> RenderTexture::active() {
    return activeSlot();
}
void RenderTexture::setActive(std::shared_ptr<RenderTexture> rt) {
    activeSlot() = std::move(rt);
}

std::vector<Color32>& RenderTexture::cpuPixels() {
    if (cpu_.empty()) cpu_.assign(static_cast<size_t>(width_) * height_, Color32(0, 0, 0, 0));
    return cpu_;
}

bool RenderTexture::readCpuPixels(int x, int y, int w, int h, std::vector<Color32>& out) const {
    if (w <= 0 || h <= 0) return false;
    out.assign(static_cast<size_t>(w) * h, Color32(0, 0, 0, 0));
    if (cpu_.empty()) return true; // never drawn: transparent black, like a fresh target
    // With x = -2, w = 4 and width_ = 10, source columns 0 to 1 are copied and land in columns 2
    // to 3 of out.
    int x0 = std::max(x, 0), x1 = std::min(x + w, width_);
    int y0 = std::max(y, 0), y1 = std::min(y + h, height_);
    for (int sy = y0; sy < y1; ++sy)
        if (x1 > x0)
            std::memcpy(&out[static_cast<size_t>(sy - y) * w + (x0 - x)],
                        &cpu_[static_cast<size_t>(sy) * width_ + x0], sizeof(Color32) * (x1 - x0));
    return true;
}

void RenderTexture::markCpuWritten() {
    latestOnCpu_ = true;
    bumpVersion();
}

} // namespace engine
