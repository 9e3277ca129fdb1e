/*
 * Keeps a texture's pixels in a CPU array and moves them between image files, render targets and
 * the GPU. SetPixel32, SetPixels, Fill and ReadPixels change only that array; Apply then raises
 * the version and hands the texture to the graphics device. LoadImage applies by itself, while
 * Reinitialize raises the version without uploading. These methods hold alpha at 255 in an RGB24
 * texture.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/image/PngCodec.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderTexture.h"

namespace engine {
namespace {

// Anything larger is a mistake (or a hostile file) rather than a texture.
constexpr int kMaxSize = 16384;

// The upper limit also keeps pixel indices inside an int: 16384 x 16384 is 268,435,456 pixels, or
// 1 GiB at four bytes each.
bool sizeOk(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxSize && h <= kMaxSize;
}

} // namespace

Texture2D::Texture2D() : Texture2D(2, 2) {
    Fill(Color32(255, 255, 255, 255));
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : format_(format), mipChain_(mipChain) {
    // A constructor cannot return failure, so a bad size becomes 1x1, which leaves one pixel for
    // clamped reads to land on.
    if (!sizeOk(width, height)) {
        Log::error("Texture2D: size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is out of range; using 1x1");
        width = height = 1;
    }
    width_ = width;
    height_ = height;
    const uint8_t a = format == TextureFormat::RGB24 ? 255 : 0;
    pixels_.assign(static_cast<size_t>(width) * height, Color32(0, 0, 0, a));
}

// The base constructor gives the copy its own uid, version 1 and no GPU resource.
Texture2D::Texture2D(const Texture2D& other)
    : Texture(other), format_(other.format_), mipChain_(other.mipChain_), pixels_(other.pixels_) {}

// Clamps to the nearest edge pixel: in a 4x4 texture (5, -1) becomes (3, 0), index 3. The size
// must be at least 1x1, because std::clamp is undefined when its upper bound is below the lower.
int Texture2D::index(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return y * width_ + x;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    return pixels_[index(x, y)];
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    // Unlike reads, writes outside the texture are dropped, so drawing across the border does not
    // smear colour along the edge.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (format_ == TextureFormat::RGB24) c.a = 255;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

Color Texture2D::GetPixel(int x, int y) const {
    return GetPixel32(x, y).toColor();
}
void Texture2D::SetPixel(int x, int y, Color c) {
    SetPixel32(x, y, Color32(c));
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Pixel centres lie at half steps, hence the 0.5 shift: with width 4, u = 0.5 gives fx = 1.5,
    // so pixels 1 and 2 blend equally.
    float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) {
        if (wrapMode == TextureWrapMode::Repeat) {
            // The remainder of a negative number is negative in C++, so the size is added before
            // the second modulo: -1 in a width of 4 gives 3. With Clamp, GetPixel does the
            // clamping.
            x = ((x % width_) + width_) % width_;
            y = ((y % height_) + height_) % height_;
        }
        return GetPixel(x, y);
    };
    Color a = Color::lerp(at(x0, y0), at(x0 + 1, y0), tx);
    Color b = Color::lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Color::lerp(a, b, ty);
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i)
        out[i] = pixels_[i].toColor();
    return out;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    return pixels_;
}

void Texture2D::SetPixels(const std::vector<Color>& pixels) {
    // A wrong count is refused before anything is written, so the loop can index both lists alike.
    if (pixels.size() != pixels_.size()) {
        Log::error("Texture2D.SetPixels: " + std::to_string(pixels.size()) + " pixels given for a " +
                   std::to_string(width_) + "x" + std::to_string(height_) + " texture");
        return;
    }
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels_[i] = Color32(pixels[i]);
    if (format_ == TextureFormat::RGB24)
        for (auto& p : pixels_)
            p.a = 255;
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    if (pixels.size() != pixels_.size()) {
        Log::error("Texture2D.SetPixels32: " + std::to_string(pixels.size()) + " pixels given for a " +
                   std::to_string(width_) + "x" + std::to_string(height_) + " texture");
        return;
    }
    pixels_ = pixels;
    if (format_ == TextureFormat::RGB24)
        for (auto& p : pixels_)
            p.a = 255;
}

void Texture2D::Fill(Color32 c) {
    if (format_ == TextureFormat::RGB24) c.a = 255;
    std::fill(pixels_.begin(), pixels_.end(), c);
}

void Texture2D::Apply() {
    bumpVersion();
    GraphicsDevice::current().uploadTexture(*this);
}

// The size is checked before any member changes, so a refusal leaves the texture as it was.
bool Texture2D::Reinitialize(int width, int height, TextureFormat format) {
    if (!sizeOk(width, height)) {
        Log::error("Texture2D.Reinitialize: size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is out of range");
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    pixels_.assign(static_cast<size_t>(width) * height,
                   Color32(0, 0, 0, format == TextureFormat::RGB24 ? 255 : 0));
    bumpVersion();
    return true;
}

void Texture2D::ReadPixels(Rect source, int destX, int destY) {
    int sx = static_cast<int>(std::floor(source.x)), sy = static_cast<int>(std::floor(source.y));
    int w = static_cast<int>(std::lround(source.width)), h = static_cast<int>(std::lround(source.height));
    // Clip to the destination; the source side is clipped by whoever holds its pixels.
    if (destX < 0) {
        // Cutting off the overhang moves the source start by the same amount: destX = -3 with w =
        // 10 gives sx + 3, w = 7 and destX = 0.
        sx -= destX;
        w += destX;
        destX = 0;
    }
    if (destY < 0) {
        sy -= destY;
        h += destY;
        destY = 0;
    }
    // Needs the final destX and destY, so it follows the two steps above. A destination past the
    // far edge gives a size of zero or less, and the call ends silently.
    w = std::min(w, width_ - destX);
    h = std::min(h, height_ - destY);
    if (w <= 0 || h <= 0) return;

    std::vector<Color32> block;
    std::shared_ptr<RenderTexture> rt = RenderTexture::active();
    bool ok = false;
    // Pixels drawn on the CPU, or any target in a run without a GPU, come from the render texture
    // itself. Otherwise the device reads them, with a null rt standing for the screen.
    if (rt && (rt->latestOnCpu() || !GraphicsDevice::current().hasGpu())) {
        ok = rt->readCpuPixels(sx, sy, w, h, block);
    } else {
        ok = GraphicsDevice::current().readPixels(rt.get(), sx, sy, w, h, block);
    }
    if (!ok) {
        Log::warning("Texture2D.ReadPixels: " + std::string(rt ? "the active render texture" : "the screen") +
                     " has no pixels to read here; texture left unchanged");
        return;
    }
    for (int y = 0; y < h; ++y) {
        Color32* dst = &pixels_[static_cast<size_t>(destY + y) * width_ + destX];
        std::memcpy(dst, &block[static_cast<size_t>(y) * w], sizeof(Color32) * w);
        if (format_ == TextureFormat::RGB24)
            for (int x = 0; x < w; ++x)
                dst[x].a = 255;
    }
}

// Encoder errors are not logged; the caller sees only an empty list.
std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    const int ch = format_ == TextureFormat::RGB24 ? 3 : 4;
    Image img = Image::blank(width_, height_, ch);
    for (int y = 0; y < height_; ++y) {
        // Images are top-down, textures bottom-up.
        const Color32* src = &pixels_[static_cast<size_t>(height_ - 1 - y) * width_];
        uint8_t* dst = img.at(0, y);
        if (ch == 4) {
            std::memcpy(dst, src, static_cast<size_t>(width_) * 4);
        } else {
            for (int x = 0; x < width_; ++x) {
                dst[x * 3] = src[x].r;
                dst[x * 3 + 1] = src[x].g;
                dst[x * 3 + 2] = src[x].b;
            }
        }
    }
    std::string err;
    auto png = PngCodec::encode(img, &err);
    if (!png) return {};
    return std::move(*png);
}

// Decodes into a separate array and changes members only once the checks have passed, which keeps
// the old texture intact on failure. Four channels give RGBA32, otherwise the format becomes
// RGB24.
bool Texture2D::LoadImage(std::span<const uint8_t> bytes) {
    std::string err;
    auto img = PngCodec::decode(bytes, &err);
    if (!img || !img->valid() || !sizeOk(img->width, img->height)) {
        Log::error("Texture2D.LoadImage" + (name.empty() ? std::string() : " (" + name + ")") +
                   ": not a readable PNG or JPEG image" + (err.empty() ? "" : ": " + err) +
                   "; texture left unchanged");
        return false;
    }
    const int w = img->width, h = img->height, ch = img->channels;
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // Turns the top-down image over: with h = 4, texture row 0 reads image row 3.
        const uint8_t* src = img->at(0, h - 1 - y);
        Color32* dst = &px[static_cast<size_t>(y) * w];
        for (int x = 0; x < w; ++x, src += ch)
            dst[x] = Color32(src[0], src[1], src[2], ch == 4 ? src[3] : 255);
    }
    width_ = w;
    height_ = h;
    format_ = ch == 4 ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    pixels_ = std::move(px);
    Apply();
    return true;
}

// Built on the first call and shared from then on, so changing its pixels changes them for
// everyone who holds it.
const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
    static std::shared_ptr<Texture2D> t = [] {
        auto tex = std::make_shared<Texture2D>(4, 4);
        tex->name = "white";
        tex->Fill(Color32(255, 255, 255, 255));
        return tex;
    }();
    return t;
}

const std::shared_ptr<Texture2D>& Texture2D::blackTexture() {
    static std::shared_ptr<Texture2D> t = [] {
        auto tex = std::make_shared<Texture2D>(4, 4);
        tex->name = "black";
        tex->Fill(Color32(0, 0, 0, 255));
        return tex;
    }();
    return t;
}

} // namespace engine
