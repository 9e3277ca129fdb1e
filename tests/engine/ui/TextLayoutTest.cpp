#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <memory>

#include "engine/ui/TextLayout.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFontSet.h"

namespace engine::test {
namespace {

// The real DejaVu atlas, built on the CPU as window mode builds it.
class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fonts = std::make_unique<UiFontSet>(); }
    static void TearDownTestSuite() { fonts.reset(); }
    void SetUp() override {
        if (!fonts->hasDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }

    static UiTextBlock block(const std::string& text, Rect rect, TextAnchor anchor = TextAnchor::UpperLeft) {
        UiTextBlock b;
        b.runs = RichText::parse(text);
        b.rect = rect;
        b.fontSize = 20;
        b.alignment = anchor;
        return b;
    }
    static Rect bounds(const TextLayout::Result& r) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& g : r.glyphs)
            for (auto& c : g.corners) {
                x0 = std::min(x0, c.x);
                y0 = std::min(y0, c.y);
                x1 = std::max(x1, c.x);
                y1 = std::max(y1, c.y);
            }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    static std::unique_ptr<UiFontSet> fonts;
};
std::unique_ptr<UiFontSet> TextLayoutTest::fonts;

TEST_F(TextLayoutTest, WrapsOnSpacesAtTheRectangleWidth) {
    const Rect wide{0, 0, 1000, 100};
    TextLayout::Result one = TextLayout::layout(block("one two three", wide), *fonts);
    EXPECT_EQ(one.lines, 1);
    EXPECT_EQ(one.glyphs.size(), 11u); // spaces draw nothing
    const float width = one.size.x;
    // Narrower than the whole line but wider than "one two": two lines.
    TextLayout::Result two = TextLayout::layout(block("one two three", {0, 0, width * 0.75f, 100}), *fonts);
    EXPECT_EQ(two.lines, 2);
    EXPECT_LE(two.size.x, width * 0.75f);
    EXPECT_EQ(TextLayout::layout(block("one\ntwo", wide), *fonts).lines, 2);
    // A word wider than the line breaks inside it rather than running out of the rectangle.
    TextLayout::Result word = TextLayout::layout(block("Supercalifragilistic", {0, 0, 60, 100}), *fonts);
    EXPECT_GT(word.lines, 1);
    EXPECT_LE(bounds(word).x + bounds(word).width, 61.0f);
    // Without wrapping the text stays on one line.
    UiTextBlock overflow = block("one two three", {0, 0, 20, 100});
    overflow.wrap = false;
    EXPECT_EQ(TextLayout::layout(overflow, *fonts).lines, 1);
}

struct AlignCase {
    TextAnchor anchor;
    float expectX; // 0 left edge, 0.5 centre, 1 right edge of the glyphs against the rectangle
    float expectY; // 1 top, 0.5 middle, 0 bottom
};

void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << "anchor " << static_cast<int>(c.anchor);
}

class TextAlignment : public TextLayoutTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignment, PlacesTheTextInItsRectangle) {
    const Rect r{-100, -50, 200, 100};
    const auto c = GetParam();
    Rect b = bounds(TextLayout::layout(block("Mid", r, c.anchor), *fonts));
    const float x = c.expectX == 0 ? b.x : (c.expectX == 1 ? b.x + b.width : b.x + b.width * 0.5f);
    const float wantX = r.x + r.width * c.expectX;
    EXPECT_NEAR(x, wantX, 3.0f);
    const float y = c.expectY == 1 ? b.y + b.height : (c.expectY == 0 ? b.y : b.y + b.height * 0.5f);
    const float wantY = r.y + r.height * c.expectY;
    EXPECT_NEAR(y, wantY, 6.0f); // the line box is a little taller than the glyphs
}

INSTANTIATE_TEST_SUITE_P(Table, TextAlignment,
                         ::testing::Values(AlignCase{TextAnchor::UpperLeft, 0, 1},
                                           AlignCase{TextAnchor::UpperCenter, 0.5f, 1},
                                           AlignCase{TextAnchor::MiddleCenter, 0.5f, 0.5f},
                                           AlignCase{TextAnchor::MiddleRight, 1, 0.5f},
                                           AlignCase{TextAnchor::LowerLeft, 0, 0},
                                           AlignCase{TextAnchor::LowerRight, 1, 0}));

TEST_F(TextLayoutTest, RichRunsKeepTheirColourSizeAndWeight) {
    UiTextBlock b = block("<b>Mode:</b><color=purple>DECAL</color> <size=40>X</size>", {0, 0, 1000, 100});
    b.color = Color(1, 1, 1, 0.5f);
    TextLayout::Result r = TextLayout::layout(b, *fonts);
    ASSERT_EQ(r.glyphs.size(), 11u);
    EXPECT_EQ(r.glyphs[0].color, Color(1, 1, 1, 0.5f));
    EXPECT_NEAR(r.glyphs[5].color.r, 128 / 255.0f, 1e-5f); // purple, with the text's alpha
    EXPECT_NEAR(r.glyphs[5].color.a, 0.5f, 1e-5f);
    auto height = [](const TextLayout::Glyph& g) { return g.corners[1].y - g.corners[0].y; };
    EXPECT_GT(height(r.glyphs[10]), height(r.glyphs[5]) * 1.5f); // the <size=40> X
    // Bold glyphs are wider than regular ones of the same letter.
    TextLayout::Result plain = TextLayout::layout(block("Mode:", {0, 0, 1000, 100}), *fonts);
    TextLayout::Result bold = TextLayout::layout(block("<b>Mode:</b>", {0, 0, 1000, 100}), *fonts);
    EXPECT_GT(bold.size.x, plain.size.x);
}

TEST_F(TextLayoutTest, BrokenUtf8AndEmptyTextAreHarmless) {
    EXPECT_EQ(TextLayout::layout(block("", {0, 0, 100, 100}), *fonts).glyphs.size(), 0u);
    TextLayout::Result r =
        TextLayout::layout(block(std::string("a\xff\xc3(b\xe2\x82"), {0, 0, 100, 100}), *fonts);
    EXPECT_GE(r.glyphs.size(), 2u);
}

} // namespace
} // namespace engine::test
