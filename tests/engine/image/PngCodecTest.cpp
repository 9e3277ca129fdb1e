/*
 * Checks PngCodec from both sides: images it encodes must decode to the same pixels, and files
 * made elsewhere must decode to known RGB or RGBA values. PngBuilder supplies stored formats and
 * broken headers, stb_image_write supplies JPEGs, and small helpers cut or alter finished files.
 * Larger sets of cases sit in tables that one test walks through, with SCOPED_TRACE naming the
 * failing entry. Two of the rejection tests also hold a LogCapture, to see that a failure is
 * logged as well as returned.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <random>

#include "engine/core/Log.h"
#include "engine/image/PngCodec.h"
#include "tests/engine/image/PngBuilder.h"

namespace engine {
namespace {

using test::PngBuilder;
using Bytes = std::vector<uint8_t>;

// The seed fixes the noise, so a failure repeats with the same pixels on the next run.
Image randomImage(int width, int height, int channels, uint32_t seed) {
    Image image = Image::blank(width, height, channels);
    std::mt19937 rng(seed);
    for (auto& b : image.pixels)
        b = static_cast<uint8_t>(rng());
    return image;
}

// Fields are set without checks, so a test can describe an image whose size, channels and buffer
// do not fit together.
Image imageOf(int width, int height, int channels, Bytes pixels) {
    Image image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.pixels = std::move(pixels);
    return image;
}

// ---- round trip -------------------------------------------------------------------------------------

struct Size {
    int width, height, channels;
};

class PngRoundTrip : public testing::TestWithParam<Size> {};

TEST_P(PngRoundTrip, KeepsEveryPixelAndChannelCount) {
    const auto [width, height, channels] = GetParam();
    // Noise shows up swapped rows, columns or channels that a flat image would hide. The seed
    // depends on the size: 3x5 gives 3 * 131 + 5 = 398.
    const Image original = randomImage(width, height, channels, static_cast<uint32_t>(width * 131 + height));

    std::string error;
    const auto png = PngCodec::encode(original, &error);
    // Stops the test on failure, since the lines below dereference the result.
    ASSERT_TRUE(png) << error;
    EXPECT_TRUE(PngCodec::looksLikePng(*png));
    const auto decoded = PngCodec::decode(*png, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width, width);
    EXPECT_EQ(decoded->height, height);
    EXPECT_EQ(decoded->channels, channels);
    EXPECT_EQ(decoded->pixels, original.pixels);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         testing::Values(Size{1, 1, 3}, Size{1, 1, 4}, Size{3, 5, 3}, Size{3, 5, 4},
                                         Size{5, 3, 4}, Size{257, 13, 3}, Size{64, 64, 4}),
                         [](const testing::TestParamInfo<Size>& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, so the suffix separates 3x5_RGB from 3x5_RGBA.
                             const Size& s = info.param;
                             return std::to_string(s.width) + "x" + std::to_string(s.height) +
                                    (s.channels == 4 ? "_RGBA" : "_RGB");
                         });

TEST(PngCodec, RowsAreTopDownInMemory) {
    // A file whose first stored row is red and last is blue: the first row in memory is the red one.
    const Bytes rows = {255, 0, 0, 255, 0, 0, /**/ 0, 255, 0, 0, 255, 0, /**/ 0, 0, 255, 0, 0, 255};
    const auto decoded = PngCodec::decode(PngBuilder(2, 3, 2, 8).rows(rows).build());
    ASSERT_TRUE(decoded);
    // The column comes first: (1, 0) lies in the red top row and (0, 2) in the blue bottom row.
    // Comparing the whole buffer then also rules out padding between rows.
    EXPECT_EQ(decoded->at(1, 0)[0], 255);
    EXPECT_EQ(decoded->at(0, 2)[2], 255);
    EXPECT_EQ(decoded->pixels, rows);
}

TEST(PngCodec, EncodeRejectsImagesThatAreNotWhole) {
    Image shortBuffer = Image::blank(4, 4, 3);
    shortBuffer.pixels.pop_back();
    // In turn: one byte short of 4 * 4 * 3 = 48, two channels with a matching buffer of 8 bytes,
    // zero width, and a default image.
    const Image cases[] = {shortBuffer, imageOf(2, 2, 2, Bytes(8)), imageOf(0, 3, 3, {}), Image{}};
    for (const Image& image : cases) {
        // A fresh capture per image, so a message from an earlier case cannot satisfy this one.
        LogCapture log;
        std::string error;
        EXPECT_FALSE(PngCodec::encode(image, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(log.contains("cannot encode"));
    }
}

// ---- stored formats ---------------------------------------------------------------------------------

struct StoredCase {
    const char* name;
    // Held by value: the setters return a reference to a temporary builder, which is copied here
    // before it goes away.
    PngBuilder file;
    Image expected;
};

std::vector<StoredCase> storedCases() {
    const Bytes palette = {10, 20, 30, /**/ 200, 100, 50, /**/ 0, 255, 0};
    const Bytes rgb3x2 = {1, 2, 3, 4, 5, 6, 7, 8, 9, /**/ 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // 5x5 is the smallest size that gives every one of the seven Adam7 passes a pixel.
    Bytes rgb5x5(75);
    for (size_t i = 0; i < rgb5x5.size(); ++i)
        rgb5x5[i] = static_cast<uint8_t>(i * 7);
    // At 9x9 even the first Adam7 pass takes four pixels, at 0 and 8 in each direction, so the
    // steps between pixels are tested too.
    Bytes rgba9x9(9 * 9 * 4);
    for (size_t i = 0; i < rgba9x9.size(); ++i)
        rgba9x9[i] = static_cast<uint8_t>(i * 13 + 1);

    // The bits 101 become 255, 0, 255, and 0xABCD keeps 0xAB. 0b10000100 splits into the indices
    // 2, 0, 1 and two padding bits. The transparency list {77} covers palette entry 0, so entry 1
    // stays opaque at 255. The colour key is three 16-bit samples, 4, 5, 6, which match the second
    // pixel and turn its alpha to 0 while its colour stays.
    return {
        {"grey 8-bit becomes RGB", PngBuilder(2, 1, 0, 8).rows({0, 200}),
         imageOf(2, 1, 3, {0, 0, 0, 200, 200, 200})},
        {"grey 1-bit expands to full range", PngBuilder(3, 1, 0, 1).rows({0b10100000}),
         imageOf(3, 1, 3, {255, 255, 255, 0, 0, 0, 255, 255, 255})},
        {"grey 16-bit keeps the high byte", PngBuilder(1, 1, 0, 16).rows({0xAB, 0xCD}),
         imageOf(1, 1, 3, {0xAB, 0xAB, 0xAB})},
        {"grey with alpha becomes RGBA", PngBuilder(2, 1, 4, 8).rows({50, 128, 60, 255}),
         imageOf(2, 1, 4, {50, 50, 50, 128, 60, 60, 60, 255})},
        {"palette becomes RGB", PngBuilder(3, 1, 3, 8).rows({2, 0, 1}).palette(palette),
         imageOf(3, 1, 3, {0, 255, 0, 10, 20, 30, 200, 100, 50})},
        {"palette 2-bit", PngBuilder(3, 1, 3, 2).rows({0b10000100}).palette(palette),
         imageOf(3, 1, 3, {0, 255, 0, 10, 20, 30, 200, 100, 50})},
        {"palette with transparency becomes RGBA",
         PngBuilder(2, 1, 3, 8).rows({0, 1}).palette(palette).transparency({77}),
         imageOf(2, 1, 4, {10, 20, 30, 77, 200, 100, 50, 255})},
        {"RGB colour key becomes alpha",
         PngBuilder(2, 1, 2, 8).rows({1, 2, 3, 4, 5, 6}).transparency({0, 4, 0, 5, 0, 6}),
         imageOf(2, 1, 4, {1, 2, 3, 255, 4, 5, 6, 0})},
        {"RGB 16-bit", PngBuilder(1, 1, 2, 16).rows({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}),
         imageOf(1, 1, 3, {0x12, 0x56, 0x9A})},
        {"RGB stays RGB", PngBuilder(3, 2, 2, 8).rows(rgb3x2), imageOf(3, 2, 3, rgb3x2)},
        {"interlaced RGB", PngBuilder(5, 5, 2, 8).rows(rgb5x5).interlaced(), imageOf(5, 5, 3, rgb5x5)},
        {"interlaced RGBA", PngBuilder(9, 9, 6, 8).rows(rgba9x9).interlaced(), imageOf(9, 9, 4, rgba9x9)},
    };
}

TEST(PngCodec, DecodesStoredFormatsToRgbOrRgba) {
    for (const auto& c : storedCases()) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto decoded = PngCodec::decode(c.file.build(), &error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(*decoded, c.expected);
    }
}

// ---- damaged input ----------------------------------------------------------------------------------

Bytes validPng() {
    return PngCodec::encode(randomImage(3, 5, 3, 7)).value();
}

// The checksum is computed over whatever values are passed in, so an impossible header fails for
// its fields and not for a bad checksum.
Bytes signatureAndHeader(int width, int height, int bitDepth, int colourType) {
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    PngBuilder::appendChunk(png, "IHDR", PngBuilder::header(width, height, bitDepth, colourType, 0));
    return png;
}

// Works on its own copy, so one header such as rgbHeader can serve several cases.
Bytes withIdat(Bytes png, const Bytes& idat) {
    PngBuilder::appendChunk(png, "IDAT", idat);
    PngBuilder::appendChunk(png, "IEND", {});
    return png;
}

// keep must not exceed the size, or resize would pad with zeros instead of cutting.
Bytes truncated(Bytes bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
}

Bytes flipped(Bytes bytes, size_t index) {
    // Inverts a single bit; at() throws when the index lies outside the file.
    bytes.at(index) ^= 0x40;
    return bytes;
}

// Sets the height in the JPEG frame header (SOF0) to zero, which a baseline decoder cannot accept.
Bytes zeroJpegHeight(Bytes jpeg) {
    // Starts past the two-byte start marker. After FF C0 come a two-byte length and one precision
    // byte, so the height sits at i + 5 and i + 6.
    for (size_t i = 2; i + 7 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 0;
            jpeg[i + 6] = 0;
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header in the JPEG";
    return jpeg;
}

// A 64x64 JPEG, written with stb_image_write (libstb exports its JPEG writer).
Bytes jpegFile(int channels) {
    const Image source = randomImage(64, 64, 3, 3);
    Bytes pixels = source.pixels;
    // A grey image needs one byte per pixel, so the first 64 * 64 bytes of noise serve as its
    // samples.
    if (channels == 1) pixels.resize(64 * 64);
    Bytes out;
    // The writer may hand over its output in several pieces, so the callback appends. It captures
    // nothing, as a plain function pointer requires, and reaches the vector through context.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<uint8_t*>(data);
            static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
        },
        &out, 64, 64, channels, pixels.data(), 90);
    return out;
}

struct DamagedCase {
    const char* name;
    Bytes bytes;
    // Text the error must contain, so a case cannot pass on an unrelated message.
    const char* errorMentions;
};

std::vector<DamagedCase> damagedCases() {
    const Bytes png = validPng();
    // 8 signature + 25 IHDR chunk; the IDAT chunk header follows, its data starts at 41.
    const size_t idatData = 41;
    // For 4x4 RGB at 8 bits a row is one filter byte plus 4 * 3 samples, 13 bytes; rowsOfZero
    // holds four of them, the complete data for this header.
    const Bytes rgbHeader = signatureAndHeader(4, 4, 8, 2);
    const Bytes rowsOfZero = PngBuilder::deflate(Bytes(4 * (1 + 12), 0));
    const Bytes jpeg = jpegFile(3);
    // The IHDR checksum fills bytes 29 to 32, so flipping byte 30 spoils the checksum alone, and
    // keeping 33 bytes ends right after IHDR. 16384 x 16384 is legal in PNG but means 268,435,456
    // pixels, so its error must speak of a limit. The palette rows are 1 + 4 bytes each, 20 in
    // total, which leaves PLTE as the missing piece. Filter type 9 is outside PNG's range of 0 to
    // 4. A JPEG's last two bytes are its end marker.
    return {
        {"empty", {}, "no bytes"},
        {"one byte", {0x89}, "not a PNG or JPEG"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a PNG or JPEG"},
        {"signature only", truncated(png, 8), "PNG"},
        {"header cut short", truncated(png, 20), "PNG"},
        {"no image data", truncated(png, 33), "PNG"},
        {"image data cut short", truncated(png, idatData + 6), "PNG"},
        {"all but the last byte", truncated(png, png.size() - 1), "PNG"},
        {"header checksum wrong", flipped(png, 30), "PNG"},
        {"image data checksum wrong", flipped(png, idatData + 3), "PNG"},
        {"zero width", withIdat(signatureAndHeader(0, 4, 8, 2), rowsOfZero), "PNG"},
        {"huge size", withIdat(signatureAndHeader(100000, 100000, 8, 2), rowsOfZero), "PNG"},
        {"too many pixels", withIdat(signatureAndHeader(16384, 16384, 8, 6), rowsOfZero), "larger than"},
        {"bit depth 7", withIdat(signatureAndHeader(4, 4, 7, 2), rowsOfZero), "PNG"},
        {"colour type 5", withIdat(signatureAndHeader(4, 4, 8, 5), rowsOfZero), "PNG"},
        {"palette without PLTE", withIdat(signatureAndHeader(4, 4, 8, 3), PngBuilder::deflate(Bytes(20, 0))),
         "PNG"},
        {"image data not zlib", withIdat(rgbHeader, {1, 2, 3, 4, 5, 6, 7, 8}), "PNG"},
        {"fewer rows than the header says", withIdat(rgbHeader, PngBuilder::deflate(Bytes(2 * 13, 0))),
         "PNG"},
        {"bad filter type", withIdat(rgbHeader, PngBuilder::deflate(Bytes(4 * 13, 9))), "PNG"},
        {"JPEG start only", {0xFF, 0xD8, 0xFF}, "JPEG"},
        {"JPEG cut in half", truncated(jpeg, jpeg.size() / 2), "JPEG"},
        {"JPEG without its end", truncated(jpeg, jpeg.size() - 2), "JPEG"},
        {"JPEG of zero height", zeroJpegHeight(jpeg), "JPEG"},
    };
}

TEST(PngCodec, DamagedBytesFailWithAClearLoggedError) {
    for (const auto& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::string error;
        EXPECT_FALSE(PngCodec::decode(c.bytes, &error));
        EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
        // The log line must carry the same text as the error handed back to the caller.
        EXPECT_TRUE(log.contains("PngCodec: cannot decode image: " + error));
    }
}

TEST(PngCodec, EveryTruncationOfAValidFileFails) {
    const Bytes png = validPng();
    // Walks each length from 0 to one byte short of the file, which also covers cuts inside chunk
    // lengths, types and checksums that the table does not list.
    for (size_t keep = 0; keep < png.size(); ++keep) {
        SCOPED_TRACE(keep);
        EXPECT_FALSE(PngCodec::decode(std::span(png.data(), keep)));
    }
}

// ---- JPEG -------------------------------------------------------------------------------------------

TEST(PngCodec, DecodesJpegAsRgb) {
    // The one-channel file must still come back with three channels.
    for (int channels : {3, 1}) {
        SCOPED_TRACE(channels);
        const Bytes jpeg = jpegFile(channels);
        ASSERT_TRUE(PngCodec::looksLikeJpeg(jpeg));
        std::string error;
        const auto decoded = PngCodec::decode(jpeg, &error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->width, 64);
        EXPECT_EQ(decoded->height, 64);
        EXPECT_EQ(decoded->channels, 3);
        EXPECT_TRUE(decoded->valid());
    }
}

TEST(PngCodec, JpegKeepsFlatColoursCloseToTheSource) {
    // JPEG is lossy: flat 8x8-aligned blocks of colour come back within a few levels.
    Image source = Image::blank(32, 16, 3);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = source.at(x, y);
            // Red changes at x = 16 and green at y = 8, both on block edges, so no 8x8 block mixes
            // two colours.
            p[0] = x < 16 ? 220 : 30;
            p[1] = y < 8 ? 40 : 180;
            p[2] = 90;
        }
    }
    Bytes jpeg;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<uint8_t*>(data);
            static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
        },
        &jpeg, 32, 16, 3, source.pixels.data(), 100);
    const auto decoded = PngCodec::decode(jpeg);
    ASSERT_TRUE(decoded);
    // Guards the pixel reads below, which use the same coordinates in both images.
    ASSERT_EQ(decoded->pixels.size(), source.pixels.size());
    // One point well inside each of the four colour areas.
    for (const auto& [x, y] : {std::pair{3, 3}, {28, 3}, {3, 12}, {28, 12}}) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(decoded->at(x, y)[c], source.at(x, y)[c], 6) << x << "," << y;
    }
}

} // namespace
} // namespace engine
