/*
 * Converts bytes to Base64 text and back, with the reverse table built at compile time from the
 * alphabet the encoder indexes. Encoding takes three bytes at a time; decoding feeds six bits per
 * character through a small bit buffer. Decode failures leave through one helper that fills the
 * optional message.
 */
#include "engine/image/Base64.h"

#include <array>

namespace engine {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
    std::array<uint8_t, 256> table{};
    // Characters outside the alphabet keep 0xFF, which no 6-bit value can equal, so one lookup
    // both decodes and validates.
    table.fill(kInvalid);
    for (uint8_t i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = i;
    return table;
}
constexpr std::array<uint8_t, 256> kDecode = makeDecodeTable();

std::optional<std::vector<uint8_t>> reject(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

} // namespace

std::string Base64::encode(std::span<const uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits, which decode insists on.
        const uint32_t v = uint32_t{bytes[i]} << 16 | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64::decode(std::string_view text, std::string* error) {
    if (text.size() % 4 != 0)
        return reject(error, "Base64 length " + std::to_string(text.size()) + " is not a multiple of 4");
    size_t padding = 0;
    // A non-empty text has at least 4 characters here, so the second-last one exists.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    const size_t dataEnd = text.size() - padding; // '=' anywhere before here is an invalid character
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < dataEnd; ++i) {
        const uint8_t value = kDecode[static_cast<uint8_t>(text[i])];
        if (value == kInvalid)
            return reject(error, "invalid Base64 character at position " + std::to_string(i));
        bits = bits << 6 | value;
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<uint8_t>(bits >> held));
            // Drops the bits just written: after two characters 12 are held, 8 go out and 4 stay.
            // The final zero check relies on this.
            bits &= (1u << held) - 1;
        }
    }
    // After one '=' two bits are left over, after two '=' four: all must be zero in canonical text.
    if (bits != 0) return reject(error, "Base64 padding hides non-zero bits");
    return out;
}

} // namespace engine
