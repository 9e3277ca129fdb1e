/*
 * Each call finds the current GuiPass, tests the pointer in panel coordinates (y down) and appends
 * shapes to the draw list in screen coordinates (y up). No control keeps state between frames:
 * Button works out its look and its answer afresh from where the pointer is and where the press
 * began.
 */
#include "engine/ui/GUI.h"

#include "engine/ui/GuiPass.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiDrawList.h"

namespace engine::GUI {
namespace {

bool inside(const Rect& r, Vector2 p) {
    // The right and bottom edges are left out, so buttons that touch never both claim a point: x 0
    // with width 100 takes 99.5 but not 100.
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

void text(GuiPass& pass, const Rect& r, const std::string& s, int fontSize, Color color, TextAnchor anchor,
          bool wrap) {
    UiDrawList* list = pass.drawList();
    if (!list || s.empty()) return;
    UiTextBlock b;
    b.rect = pass.toScreen(r);
    b.runs = RichText::parse(s);
    b.fontSize = static_cast<float>(fontSize);
    b.color = color;
    b.alignment = anchor;
    b.wrap = wrap;
    list->addText(std::move(b));
}

// Panel colours of the built-in look.
constexpr Color kBox{0.1f, 0.1f, 0.1f, 0.7f};
constexpr Color kButton{0.27f, 0.27f, 0.27f, 0.9f};
constexpr Color kButtonHover{0.36f, 0.36f, 0.36f, 0.9f};
constexpr Color kButtonPressed{0.18f, 0.18f, 0.18f, 0.95f};
constexpr Color kEdge{0.55f, 0.55f, 0.55f, 0.9f};

void frame(UiDrawList& list, const Rect& r, Color fill) {
    // The edge is the full rectangle with the fill laid over it one pixel in, so 100 by 30 gets a
    // fill of 98 by 28.
    list.addRect(r, kEdge);
    list.addRect({r.x + 1, r.y + 1, r.width - 2, r.height - 2}, fill);
}

} // namespace

void Label(Rect position, const std::string& s, int fontSize, Color color) {
    if (GuiPass* pass = GuiPass::current())
        text(*pass, position, s, fontSize, color, TextAnchor::UpperLeft, true);
}

void Box(Rect position, const std::string& s) {
    GuiPass* pass = GuiPass::current();
    if (!pass || !pass->drawList()) return;
    frame(*pass->drawList(), pass->toScreen(position), kBox);
    Rect inner{position.x + 4, position.y + 3, position.width - 8, position.height - 6};
    text(*pass, inner, s, 14, Color::white(), TextAnchor::UpperCenter, true);
}

bool Button(Rect position, const std::string& s) {
    GuiPass* pass = GuiPass::current();
    if (!pass) return false;
    const GuiPass::Pointer& p = pass->pointer();
    const bool hover = inside(position, p.position);
    // The release frame still counts as pressed, because held may already be false by then.
    const bool pressedHere = (p.held || p.up) && inside(position, p.pressPosition);
    // Only the drawing depends on the list; the click below is answered without one.
    if (UiDrawList* list = pass->drawList()) {
        // A press that began elsewhere and slides onto the button shows the hover colour, not the
        // pressed one.
        Color fill = pressedHere && hover ? kButtonPressed : (hover ? kButtonHover : kButton);
        frame(*list, pass->toScreen(position), fill);
        text(*pass, position, s, 14, Color::white(), TextAnchor::MiddleCenter, false);
    }
    // A click: pressed on this button and released on it.
    return p.up && hover && inside(position, p.pressPosition);
}

} // namespace engine::GUI
