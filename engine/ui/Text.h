#pragma once
// A text label: DejaVu Sans at fontSize canvas units, aligned in its rectangle, wrapped at its
// width, with rich-text markup (<b>, <i>, <color=...>, <size=...>) unless supportRichText is off.

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Text : public Graphic {
public:
    enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
    enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };

    Text();

    std::string text;
    int fontSize = 14; // canvas units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    float lineSpacing = 1.0f;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;

    // The runs as drawn (parsed markup, or the text as it is); parsed again only when text changes.
    const std::vector<TextRun>& runs() const;

    void populate(UiDrawList& list, const Affine2& toScreen, const Rect& rect, Color tint) const override;

private:
    mutable std::string parsedText_;
    mutable bool parsedRich_ = false;
    mutable bool parsed_ = false;
    mutable std::vector<TextRun> runs_;
};

} // namespace engine
