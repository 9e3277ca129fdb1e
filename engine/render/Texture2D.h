#pragma once
// A texture whose pixels live on the CPU: read, written, encoded and decoded there, uploaded to the
// GPU by Apply() when a GL context exists (headless, Apply only marks the pixels as current).
// Rows are bottom-up: pixel (0, 0) is the bottom-left one, as GL and game code count them.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

enum class TextureFormat { RGB24 = 3, RGBA32 = 4 };

class Texture2D : public Texture {
public:
    // A 2x2 white texture, the usual placeholder before LoadImage.
    Texture2D();
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
    Texture2D(const Texture2D& other);

    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }

    // Coordinates outside the texture clamp to its edge. RGB24 textures keep alpha at 1.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    Color32 GetPixel32(int x, int y) const;
    void SetPixel32(int x, int y, Color32 c);
    // u, v in 0..1 across the whole texture, filtered between the four nearest pixels.
    Color GetPixelBilinear(float u, float v) const;
    std::vector<Color> GetPixels() const;
    std::vector<Color32> GetPixels32() const;
    // The list must hold width * height pixels (bottom row first); otherwise it is refused with a log line.
    void SetPixels(const std::vector<Color>& pixels);
    void SetPixels32(const std::vector<Color32>& pixels);
    // Fills every pixel with one colour.
    void Fill(Color32 c);

    // Direct access to the pixels, bottom row first; call Apply() after writing through it.
    const std::vector<Color32>& pixels() const { return pixels_; }
    std::vector<Color32>& mutablePixels() { return pixels_; }

    // Makes the current pixels the ones the GPU draws (uploads now when a GL context exists).
    void Apply();
    // New size and format; pixels become transparent black. False on a size out of range.
    bool Reinitialize(int width, int height, TextureFormat format);
    bool Reinitialize(int width, int height) { return Reinitialize(width, height, format_); }

    // Copies a rectangle (pixels, origin bottom-left) of the active render target, or of the last
    // frame when none is active, to (destX, destY) of this texture. CPU-drawn targets read from their
    // CPU pixels, so the result is the same headless and in a window. Call Apply() afterwards to upload.
    void ReadPixels(Rect source, int destX, int destY);

    // PNG of the pixels (RGB for RGB24, RGBA for RGBA32); empty on failure.
    std::vector<uint8_t> EncodeToPNG() const;
    // Replaces size, format and pixels with a PNG or JPEG image and applies it. Bad bytes leave the
    // texture exactly as it was, log an error and return false.
    bool LoadImage(std::span<const uint8_t> bytes);

    // Shared 4x4 textures for materials without one.
    static const std::shared_ptr<Texture2D>& whiteTexture();
    static const std::shared_ptr<Texture2D>& blackTexture();

private:
    int index(int x, int y) const;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = false;
    std::vector<Color32> pixels_;
};

} // namespace engine
