/*
 * Covers Texture2D's PNG round trip, its pixel order and formats, and loading by name from a
 * content folder. patterned() supplies a small texture in which no two pixels match, and
 * validPng() encodes it as the raw material for damaged inputs. The parameterised suite feeds
 * those inputs to LoadImage and requires failure with a log line and an unchanged texture. These
 * tests use no engine fixture, so the one that loads content sets the search path and cache
 * itself.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/image/PngCodec.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/TempFolder.h"

namespace engine {
namespace {

// A 3x2 texture with a distinct colour in every pixel, so any flip or shift shows.
std::shared_ptr<Texture2D> patterned(TextureFormat format = TextureFormat::RGBA32) {
    auto t = std::make_shared<Texture2D>(3, 2, format);
    // Red encodes the column and green the row: pixel (2, 1) becomes (90, 120, 200).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            t->SetPixel32(
                x, y,
                Color32(static_cast<uint8_t>(40 * x + 10), static_cast<uint8_t>(100 * y + 20), 200, 255));
    return t;
}

std::vector<uint8_t> validPng() {
    return patterned()->EncodeToPNG();
}

struct BadBytes {
    const char* what;
    std::vector<uint8_t> bytes;
    // Prints the label in test output instead of a dump of the bytes.
    friend void PrintTo(const BadBytes& c, std::ostream* os) { *os << c.what; }
};

class CorruptImage : public testing::TestWithParam<BadBytes> {};

TEST_P(CorruptImage, FailsAndLeavesTheTextureAsItWas) {
    auto tex = patterned();
    const auto before = tex->GetPixels32();
    // The version is compared as well as the pixels, which also catches a failed load that marks
    // the texture as changed while leaving its contents equal.
    const uint64_t version = tex->version();
    LogCapture log;
    EXPECT_FALSE(tex->LoadImage(GetParam().bytes));
    EXPECT_EQ(tex->width(), 3);
    EXPECT_EQ(tex->height(), 2);
    EXPECT_EQ(tex->format(), TextureFormat::RGBA32);
    EXPECT_EQ(tex->GetPixels32(), before);
    EXPECT_EQ(tex->version(), version);
    EXPECT_TRUE(log.contains("LoadImage")) << "no error line for " << GetParam().what;
}

// The damaged PNGs derive from one valid file, so each fails for its own defect and not because
// the source was bad.
std::vector<BadBytes> badInputs() {
    std::vector<uint8_t> png = validPng();
    // Keeps the signature and the first chunk but loses the end of the file.
    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    std::vector<uint8_t> flipped = png;
    flipped[png.size() / 2] ^= 0xFF; // inside the image data: the checksum no longer matches
    // The first 8 bytes of a PNG are its signature, so this input is recognisable as PNG but holds
    // no chunks.
    std::vector<uint8_t> headerOnly(png.begin(), png.begin() + 8);
    std::vector<uint8_t> jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0};
    return {{"empty", {}},
            {"text", {'h', 'e', 'l', 'l', 'o'}},
            {"png signature only", headerOnly},
            {"truncated png", truncated},
            {"damaged png data", flipped},
            {"jpeg header only", jpegStart}};
}

INSTANTIATE_TEST_SUITE_P(Texture2D, CorruptImage, testing::ValuesIn(badInputs()),
                         [](const testing::TestParamInfo<BadBytes>& i) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "png signature only" becomes "png_signature_only". The
                             // cast matters because isalnum is undefined for negative char values.
                             std::string n = i.param.what;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(Texture2D, LoadImageTakesTheImageSizeFormatAndPixels) {
    auto src = patterned(TextureFormat::RGB24);
    // Starts with another size and another format than the source, so both have to come from the
    // file.
    Texture2D tex(16, 16, TextureFormat::RGBA32);
    ASSERT_TRUE(tex.LoadImage(src->EncodeToPNG()));
    EXPECT_EQ(tex.width(), 3);
    EXPECT_EQ(tex.height(), 2);
    EXPECT_EQ(tex.format(), TextureFormat::RGB24);
    EXPECT_EQ(tex.GetPixels32(), src->GetPixels32());
}

TEST(Texture2D, PixelZeroIsTheBottomLeftOfTheImage) {
    // PNG rows run top-down: the texture's bottom row must be the file's last row.
    Texture2D tex(2, 2, TextureFormat::RGBA32);
    // Black everywhere else, so the single red pixel shows which row it was written to.
    tex.Fill(Color32(0, 0, 0, 255));
    tex.SetPixel32(0, 0, Color32(255, 0, 0, 255));
    auto png = tex.EncodeToPNG();
    auto img = PngCodec::decode(png);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->at(0, 1)[0], 255); // bottom-left of the picture
    EXPECT_EQ(img->at(0, 0)[0], 0);
}

TEST(Texture2D, RgbTexturesKeepAlphaOpaqueAndRefuseWrongPixelCounts) {
    Texture2D tex(2, 2, TextureFormat::RGB24);
    tex.SetPixel(1, 1, Color(1, 0, 0, 0.2f));
    // The alpha of 0.2 is dropped: an RGB24 texture reads back 255.
    EXPECT_EQ(tex.GetPixel32(1, 1), Color32(255, 0, 0, 255));
    LogCapture log;
    // Three colours for four pixels. The whole call must be refused, so pixel (0, 0) keeps its
    // opaque black instead of taking the first 9.
    tex.SetPixels32(std::vector<Color32>(3, Color32(9, 9, 9, 9)));
    EXPECT_EQ(tex.GetPixel32(0, 0), Color32(0, 0, 0, 255));
    EXPECT_TRUE(log.contains("SetPixels32"));
}

TEST(Texture2D, ContentTexturesLoadByNameAndBrokenFilesDoNot) {
    TempFolder dir;
    dir.write("textures/stripes.png", patterned()->EncodeToPNG());
    // A correct signature followed by plain text, so the file is found and looks like a PNG but
    // fails to decode.
    dir.write("textures/broken.png", std::string("\x89PNG\r\n\x1a\nnot really"));
    Resources::setSearchPaths({dir.path()});
    Resources::clearCache();
    registerRenderTypes();
    auto t = Resources::load<Texture2D>("stripes");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetPixels32(), patterned()->GetPixels32());
    EXPECT_EQ(t->name, "stripes");
    // Compares pointers: asking by the base type gives the same cached object, not a second copy.
    EXPECT_EQ(Resources::load<Texture>("stripes"), t); // texture fields take it as well
    LogCapture log;
    EXPECT_FALSE(Resources::load<Texture2D>("broken"));
    EXPECT_TRUE(log.contains("broken.png"));
    // Undone before dir is destroyed at the end of the scope, so Resources is not left pointing at
    // a deleted folder.
    Resources::setSearchPaths({});
    Resources::clearCache();
}

} // namespace
} // namespace engine
