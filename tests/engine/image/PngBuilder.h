#pragma once
// Writes small PNG files byte by byte, so tests can feed the decoder colour types, bit depths,
// interlacing and damage that our own encoder never produces.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine::test {

class PngBuilder {
public:
    // colourType and bitDepth as in the PNG header: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA.
    PngBuilder(int width, int height, int colourType, int bitDepth);

    // Packed samples of each row, top row first, without filter bytes (big-endian for 16-bit).
    PngBuilder& rows(std::vector<uint8_t> packed);
    PngBuilder& palette(std::vector<uint8_t> rgbTriples);
    PngBuilder& transparency(std::vector<uint8_t> trns);
    // Adam7 interlacing; only for bit depths of 8 and 16, where a pixel is whole bytes.
    PngBuilder& interlaced();

    std::vector<uint8_t> build() const;

    // The filtered, uncompressed image data build() would deflate into IDAT.
    std::vector<uint8_t> scanlines() const;

    static void appendChunk(std::vector<uint8_t>& png, std::string_view type, std::span<const uint8_t> data);
    static std::vector<uint8_t> deflate(std::span<const uint8_t> data);
    static std::vector<uint8_t> header(int width, int height, int bitDepth, int colourType, int interlace);

private:
    int width_, height_, colourType_, bitDepth_;
    bool interlaced_ = false;
    std::vector<uint8_t> rows_, palette_, transparency_;
};

} // namespace engine::test
