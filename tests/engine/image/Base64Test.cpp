/*
 * Checks the Base64 codec in both directions and then together with the PNG codec. Known pairs fix
 * the exact text, all 256 byte values go through a round trip, and damaged strings must be refused
 * with an error message. The last test chains the two codecs, from pixels to PNG bytes to text and
 * back, and shows which layer notices which damage: Base64 checks the form of the text, PNG the
 * content.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/image/Base64.h"
#include "engine/image/PngCodec.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// RFC 4648 section 10.
constexpr std::pair<const char*, const char*> kRfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, MatchesTheRfcVectorsBothWays) {
    for (const auto& [plain, encoded] : kRfcVectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64::encode(bytesOf(plain)), encoded);
        const auto decoded = Base64::decode(encoded);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, bytesOf(plain));
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryPaddingLength) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    // 256, 255 and 254 bytes leave remainders 1, 0 and 2 when divided by 3, giving two, no and one
    // padding character.
    for (size_t drop : {0, 1, 2}) {
        const Bytes data(all.begin(), all.end() - static_cast<long>(drop));
        const std::string text = Base64::encode(data);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(Base64::decode(text), data);
    }
    // The bits split into 62, 63 and 60, which covers + and /, the two characters the URL-safe
    // alphabet replaces.
    EXPECT_EQ(Base64::encode(Bytes{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, RejectsDamagedText) {
    // The text is a std::string because the NUL case needs an explicit length. In "Zh==" the h is
    // 33, binary 100001, and its low four bits belong to no byte, so they must be zero.
    const std::pair<const char*, std::string> cases[] = {
        {"length not a multiple of 4", "Zm9vY"},
        {"missing padding", "Zg"},
        {"short padding", "Zg="},
        {"line break", "Zm9v\nYmFy"},
        {"trailing line break", "Zm9vYmFy\n"},
        {"space", "Zm9 "},
        {"URL-safe alphabet", "Zm9-"},
        {"URL-safe underscore", "__8="},
        {"padding only", "===="},
        {"three padding characters", "Z==="},
        {"padding in the middle", "Zg==Zm9v"},
        {"padding before data", "=Zm9"},
        {"padding between data", "Zm=v"},
        {"non-zero bits under two pads", "Zh=="},
        {"non-zero bits under one pad", "Zm9="},
        {"non-ASCII byte", "Zm9\xC3"},
        {"NUL byte", std::string("Zm9\0", 4)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(Base64::decode(text, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Base64, StoredLiveryTextRoundTripsAndDamageReadsAsNothing) {
    // The stored form of a livery: PNG bytes as Base64 text.
    Image livery = Image::blank(16, 8, 3);
    std::mt19937 rng(11);
    for (auto& b : livery.pixels)
        b = static_cast<uint8_t>(rng());
    const std::string text = Base64::encode(PngCodec::encode(livery).value());

    const auto png = Base64::decode(text);
    ASSERT_TRUE(png);
    EXPECT_EQ(PngCodec::decode(*png), livery);

    // A character changed inside the image data still decodes as Base64, but the PNG checksum catches it.
    std::string damaged = text;
    // Picks B where an A already stands, so the text does change.
    damaged[text.size() / 2] = damaged[text.size() / 2] == 'A' ? 'B' : 'A';
    const auto damagedPng = Base64::decode(damaged);
    ASSERT_TRUE(damagedPng);
    EXPECT_FALSE(PngCodec::decode(*damagedPng));

    // Text cut off mid-way (a lost chunk) no longer has a valid length or misses the image end.
    for (size_t keep : {text.size() - 1, text.size() - 4, text.size() / 2 / 4 * 4}) {
        // Cutting one character breaks the length rule. The other two lengths stay multiples of 4
        // (a half of 302 becomes 300), so there the PNG decoder has to refuse.
        const auto cut = Base64::decode(std::string_view(text).substr(0, keep));
        EXPECT_FALSE(cut && PngCodec::decode(*cut)) << keep;
    }
}

} // namespace
} // namespace engine
