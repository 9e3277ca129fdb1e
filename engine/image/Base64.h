#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks): the text form of stored liveries.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Base64 {
public:
    static std::string encode(std::span<const uint8_t> bytes);

    // Strict: a length that is not a multiple of 4, a character outside the alphabet (spaces and line
    // breaks included), misplaced or surplus "=", or non-zero bits under the padding give nullopt with
    // *error set, so damaged text reads as nothing rather than as a different image.
    static std::optional<std::vector<uint8_t>> decode(std::string_view text, std::string* error = nullptr);
};

} // namespace engine
