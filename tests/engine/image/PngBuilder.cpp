/*
 * Assembles a PNG in memory: the setters store raw parts, and build() turns them into the
 * signature followed by a chain of chunks. Image data passes through scanlines(), which puts a
 * filter byte before each row and reorders the pixels when interlaced, then through deflate() into
 * IDAT. Framing and checksums come from appendChunk(). The static helpers use no builder state, so
 * a test can also put together a file whose header and data disagree.
 */
#include "tests/engine/image/PngBuilder.h"

#include <zlib.h>

#include <stdexcept>

namespace engine::test {
namespace {

void putBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Types 0 and 3 hold one sample per pixel; an unknown type also counts as one.
int samplesPerPixel(int colourType) {
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

} // namespace

PngBuilder::PngBuilder(int width, int height, int colourType, int bitDepth)
    : width_(width), height_(height), colourType_(colourType), bitDepth_(bitDepth) {}

PngBuilder& PngBuilder::rows(std::vector<uint8_t> packed) {
    rows_ = std::move(packed);
    return *this;
}

PngBuilder& PngBuilder::palette(std::vector<uint8_t> rgbTriples) {
    palette_ = std::move(rgbTriples);
    return *this;
}

PngBuilder& PngBuilder::transparency(std::vector<uint8_t> trns) {
    transparency_ = std::move(trns);
    return *this;
}

PngBuilder& PngBuilder::interlaced() {
    interlaced_ = true;
    return *this;
}

void PngBuilder::appendChunk(std::vector<uint8_t>& png, std::string_view type,
                             std::span<const uint8_t> data) {
    putBigEndian32(png, static_cast<uint32_t>(data.size()));
    const size_t typeStart = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    // The length field counts the data alone, while the checksum runs over type and data, from
    // typeStart on.
    const uLong crc = crc32(0L, png.data() + typeStart, static_cast<uInt>(png.size() - typeStart));
    putBigEndian32(png, static_cast<uint32_t>(crc));
}

std::vector<uint8_t> PngBuilder::deflate(std::span<const uint8_t> data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    // On entry size is the room in out, on return the bytes really written, so the buffer is
    // trimmed afterwards.
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6) != Z_OK)
        throw std::runtime_error("zlib compress failed");
    out.resize(size);
    return out;
}

std::vector<uint8_t> PngBuilder::header(int width, int height, int bitDepth, int colourType, int interlace) {
    std::vector<uint8_t> ihdr;
    putBigEndian32(ihdr, static_cast<uint32_t>(width));
    putBigEndian32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {static_cast<uint8_t>(bitDepth), static_cast<uint8_t>(colourType), 0, 0,
                             static_cast<uint8_t>(interlace)});
    return ihdr;
}

std::vector<uint8_t> PngBuilder::scanlines() const {
    const size_t rowBits = static_cast<size_t>(width_) * samplesPerPixel(colourType_) * bitDepth_;
    // Rows end on a whole byte: 3 pixels of 2 bits are 6 bits, giving (6 + 7) / 8 = 1 byte.
    const size_t rowBytes = (rowBits + 7) / 8;
    // The copies below index rows_ without further checks, so its size must match exactly.
    if (rows_.size() != rowBytes * static_cast<size_t>(height_)) throw std::runtime_error("row data size");
    std::vector<uint8_t> out;
    if (!interlaced_) {
        for (int y = 0; y < height_; ++y) {
            out.push_back(0); // filter: none
            out.insert(out.end(), rows_.begin() + y * rowBytes, rows_.begin() + (y + 1) * rowBytes);
        }
        return out;
    }
    if (bitDepth_ < 8) throw std::runtime_error("interlacing needs whole-byte pixels here");
    const size_t pixelBytes = rowBits / 8 / static_cast<size_t>(width_);
    static constexpr int startX[7] = {0, 4, 0, 2, 0, 1, 0}, startY[7] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int stepX[7] = {8, 8, 4, 4, 2, 2, 1}, stepY[7] = {8, 8, 8, 4, 4, 2, 2};
    // Each pass is a smaller image with its own filter bytes. For 5x5 the passes hold 1, 1, 2, 2,
    // 3, 6 and 10 pixels, 25 in total.
    for (int pass = 0; pass < 7; ++pass) {
        for (int y = startY[pass]; y < height_; y += stepY[pass]) {
            if (startX[pass] >= width_) break; // an empty pass has no rows at all
            out.push_back(0);
            for (int x = startX[pass]; x < width_; x += stepX[pass]) {
                const auto* pixel = rows_.data() + y * rowBytes + x * pixelBytes;
                out.insert(out.end(), pixel, pixel + pixelBytes);
            }
        }
    }
    return out;
}

std::vector<uint8_t> PngBuilder::build() const {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    appendChunk(png, "IHDR", header(width_, height_, bitDepth_, colourType_, interlaced_ ? 1 : 0));
    // PNG wants PLTE before tRNS and both before IDAT; an empty vector leaves its chunk out.
    if (!palette_.empty()) appendChunk(png, "PLTE", palette_);
    if (!transparency_.empty()) appendChunk(png, "tRNS", transparency_);
    appendChunk(png, "IDAT", deflate(scanlines()));
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace engine::test
