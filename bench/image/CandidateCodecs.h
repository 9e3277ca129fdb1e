#pragma once
// The PNG codecs we weighed for engine::PngCodec, kept here so the benchmark can show the ratios again
// whenever a library version changes. Production code uses only engine::PngCodec.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/image/Image.h"

namespace bench {

// Encoder settings: zlib level (stb maps it onto its own scale) and whether to use only the SUB filter
// instead of each library's adaptive choice.
struct PngSettings {
    int level = 6;
    bool subFilterOnly = false;
};

std::optional<std::vector<uint8_t>> encodeSpng(const engine::Image& image, PngSettings settings);
std::optional<std::vector<uint8_t>> encodeLibpng(const engine::Image& image, PngSettings settings);
std::optional<std::vector<uint8_t>> encodeStb(const engine::Image& image, PngSettings settings);

std::optional<engine::Image> decodeSpng(std::span<const uint8_t> png);
std::optional<engine::Image> decodeLibpng(std::span<const uint8_t> png);
std::optional<engine::Image> decodeStb(std::span<const uint8_t> png);

} // namespace bench
