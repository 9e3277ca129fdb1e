/*
 * Builds a UiTextBlock from the label's fields and appends it to the draw list, which leaves the
 * placing of glyphs to a later step. The parsed runs sit in mutable members, so const drawing can
 * refresh them when the string or the rich-text switch has changed.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/ui/UiDrawList.h"

namespace engine {

// The grey every new label starts with.
Text::Text() {
    color = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
}

const std::vector<TextRun>& Text::runs() const {
    if (!parsed_ || parsedRich_ != supportRichText || parsedText_ != text) {
        runs_ = supportRichText ? RichText::parse(text) : RichText::plain(text);
        parsedText_ = text;
        parsedRich_ = supportRichText;
        parsed_ = true;
    }
    return runs_;
}

void Text::populate(UiDrawList& list, const Affine2& toScreen, const Rect& rect, Color tint) const {
    if (text.empty() || tint.a <= 0.0f || fontSize <= 0) return;
    UiTextBlock b;
    b.toScreen = toScreen;
    b.rect = rect;
    b.runs = runs();
    b.fontSize = static_cast<float>(fontSize);
    // The determinant is the area scale, so its root is the length scale: doubling both axes gives
    // 4, hence 2. fabs keeps a mirrored transform from producing NaN.
    b.pixelsPerUnit = std::sqrt(std::fabs(toScreen.determinant()));
    b.color = tint;
    b.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    b.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    b.alignment = alignment;
    b.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    b.lineSpacing = lineSpacing;
    list.addText(std::move(b));
}

} // namespace engine
