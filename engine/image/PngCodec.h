#pragma once
// PNG encoding and decoding of engine images; decoding also reads JPEG (advert images may be either).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace engine {

class PngCodec {
public:
    // Decoding refuses larger images, so a few hostile header bytes cannot ask for gigabytes.
    static constexpr int kMaxDimension = 16384;
    static constexpr int64_t kMaxPixels = int64_t{8192} * 8192;

    // RGB24 or RGBA32 image -> 8-bit PNG of the same colour type. Fails (nullopt, *error set, error
    // logged) on an image whose sizes and pixel buffer do not agree.
    static std::optional<std::vector<uint8_t>> encode(const Image& image, std::string* error = nullptr);

    // PNG or JPEG bytes -> image with top-down rows. RGB and RGBA PNGs keep their channels; grey and
    // palette PNGs become RGB, or RGBA when they carry transparency; 16-bit samples drop to 8 bits;
    // JPEG gives RGB. Damaged, truncated or unknown bytes give nullopt with *error set and a logged
    // error; nothing outside `bytes` is read.
    static std::optional<Image> decode(std::span<const uint8_t> bytes, std::string* error = nullptr);

    static bool looksLikePng(std::span<const uint8_t> bytes);
    static bool looksLikeJpeg(std::span<const uint8_t> bytes);
};

} // namespace engine
