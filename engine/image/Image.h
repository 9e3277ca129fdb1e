#pragma once
// A CPU-side 8-bit image as the codecs exchange it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Rows are stored top-down: pixels[0] is the top-left pixel, each row is width * channels bytes with
// no padding. That is the order PNG and JPEG files use, so the codecs copy nothing; textures flip to
// the bottom-up order GL expects when they upload.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 0; // 3 = RGB24, 4 = RGBA32
    std::vector<uint8_t> pixels;

    // A blank (all-zero) image of this size; channels must be 3 or 4.
    static Image blank(int width, int height, int channels);

    size_t rowBytes() const { return static_cast<size_t>(width) * static_cast<size_t>(channels); }
    // True when the sizes are positive, channels is 3 or 4 and pixels holds exactly the rows.
    bool valid() const;
    // First byte of the pixel at (x, y), y counted from the top row.
    uint8_t* at(int x, int y) { return pixels.data() + static_cast<size_t>(y) * rowBytes() + x * channels; }
    const uint8_t* at(int x, int y) const {
        return pixels.data() + static_cast<size_t>(y) * rowBytes() + x * channels;
    }

    friend bool operator==(const Image&, const Image&) = default;
};

} // namespace engine
