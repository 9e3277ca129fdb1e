/*
 * Builds the canvas draw list without a window and checks the order, colour and position of what
 * it holds. Tests set up canvases through the fixture, call build, and read the result as commands
 * that point into shared index and vertex arrays, with text kept in a separate list of blocks.
 * Each build starts from an empty list, so a changed property shows up in the next one. Button
 * colours need the fixture's pointer helpers or a step before they are read.
 */
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

// What the window-mode renderer would be given, built headless.
class DrawListTest : public UiFixture {
protected:
    UiDrawList build() {
        UiDrawList list;
        ui->buildCanvasDrawList(list);
        return list;
    }
    // Colour of the first vertex of the n-th triangle command.
    static Color colorOf(const UiDrawList& list, size_t command) {
        // Goes from the command to its first index and from there to the vertex. The at call
        // throws if the list has fewer commands than expected, so a missing command fails the test
        // instead of reading past the end.
        return list.vertices[list.indices[list.commands.at(command).firstIndex]].color;
    }
};

TEST_F(DrawListTest, CanvasesDrawInSortingOrderThenHierarchyOrder) {
    Canvas* top = makeCanvas("Top", 2);
    Canvas* bottom = makeCanvas("Bottom", 1);
    makeImage(top->gameObject(), "T", {0, 0}, {10, 10})->color = Color(1, 0, 0, 1);
    UiImage* parent = makeImage(bottom->gameObject(), "B1", {0, 0}, {10, 10});
    parent->color = Color(0, 1, 0, 1);
    makeImage(parent->gameObject(), "B1child", {0, 0}, {10, 10})->color = Color(0, 0, 1, 1);
    makeImage(bottom->gameObject(), "B2", {0, 0}, {10, 10})->color = Color(1, 1, 1, 1);
    UiDrawList list = build();
    // Untextured quads merge into one command; read the vertices quad by quad instead.
    ASSERT_EQ(list.vertices.size(), 16u);
    // A quad has four vertices, so elements start at 0, 4, 8 and 12. Bottom comes first with B1,
    // its child and then B2; Top was created earlier but has the higher sorting order, so its red
    // quad is last.
    EXPECT_EQ(list.vertices[0].color, Color(0, 1, 0, 1));
    EXPECT_EQ(list.vertices[4].color, Color(0, 0, 1, 1));
    EXPECT_EQ(list.vertices[8].color, Color(1, 1, 1, 1));
    EXPECT_EQ(list.vertices[12].color, Color(1, 0, 0, 1));
}

TEST_F(DrawListTest, CanvasGroupAlphaMultipliesDownTheHierarchy) {
    Canvas* canvas = makeCanvas();
    RectTransform* outer = makeRect(canvas->gameObject(), "Outer", {0, 0}, {100, 100});
    outer->gameObject()->addComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* inner = makeRect(outer->gameObject(), "Inner", {0, 0}, {100, 100});
    inner->gameObject()->addComponent<CanvasGroup>()->alpha = 0.5f;
    makeImage(inner->gameObject(), "Icon", {0, 0}, {10, 10})->color = Color(1, 1, 1, 0.8f);
    UiDrawList list = build();
    ASSERT_FALSE(list.vertices.empty());
    // The image's own alpha is multiplied by both groups: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_NEAR(list.vertices[0].color.a, 0.2f, 1e-6f);

    // Ignoring parents drops the outer factor but keeps the inner group's own: 0.8 * 0.5 = 0.4.
    inner->gameObject()->getComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_NEAR(build().vertices[0].color.a, 0.4f, 1e-6f);
    outer->gameObject()->getComponent<CanvasGroup>()->alpha = 0.0f;
    // The inner group must listen to its parents again, or the outer zero would not reach the
    // icon. At alpha 0 no geometry is emitted at all.
    inner->gameObject()->getComponent<CanvasGroup>()->ignoreParentGroups = false;
    EXPECT_TRUE(build().empty());
}

TEST_F(DrawListTest, ImagesAndTextLandWhereTheirRectsAre) {
    Canvas* canvas = makeCanvas();
    UiImage* gauge = makeImage(canvas->gameObject(), "Drift", {0, 0}, {100, 100});
    gauge->type = UiImage::Type::Filled;
    gauge->fillAmount = 0.25f;
    RectTransform* label = makeRect(canvas->gameObject(), "Score", {0, 200}, {300, 40});
    auto* text = label->gameObject()->addComponent<Text>();
    text->text = "<b>Mode:</b><color=purple>DECAL</color>";
    text->alignment = TextAnchor::MiddleCenter;
    UiDrawList list = build();
    ASSERT_EQ(list.commands.size(), 2u);
    // A quarter sweep from the bottom: centre, bottom middle, bottom-left corner, left middle.
    ASSERT_EQ(list.commands[0].indexCount, 6u);
    // The 100x100 gauge sits at the centre of an 800x600 screen and spans (350, 250) to (450,
    // 350). Four points make two triangles, hence six indices.
    EXPECT_EQ(list.vertices[0].position, Vector2(400, 300));
    EXPECT_EQ(list.vertices[2].position, Vector2(350, 250));
    ASSERT_EQ(list.commands[1].kind, UiDrawCommand::Kind::Text);
    const UiTextBlock& block = list.texts[0];
    // One run is the bold "Mode:", the other the purple "DECAL"; the tags themselves are not text.
    EXPECT_EQ(block.runs.size(), 2u);
    // The block's local origin is the centre of its rect, 200 units above the screen centre: (400,
    // 300 + 200).
    EXPECT_EQ(block.toScreen.apply({0, 0}), Vector2(400, 500));
    EXPECT_EQ(block.alignment, TextAnchor::MiddleCenter);
}

TEST_F(DrawListTest, ButtonsTintTheirGraphicByState) {
    Canvas* canvas = makeCanvas();
    Button* b = makeButton(canvas->gameObject(), "Buy", {0, 0}, {100, 40}, nullptr);
    // Without a fade the tint switches at once, so the exact state colours can be compared after a
    // single step.
    b->colors.fadeDuration = 0.0f;
    step();
    EXPECT_EQ(colorOf(build(), 0), b->colors.normalColor);
    press(at(0, 0));
    EXPECT_EQ(colorOf(build(), 0), b->colors.pressedColor);
    release();
    EXPECT_EQ(colorOf(build(), 0), b->colors.highlightedColor); // still under the pointer
    b->interactable = false;
    step();
    EXPECT_EQ(colorOf(build(), 0), b->colors.disabledColor);
}

} // namespace
} // namespace engine::test
