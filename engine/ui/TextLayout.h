#pragma once
// Lays a text block out with the UI fonts: rich-text runs become glyph quads in the block's local
// space (y up), wrapped at the rectangle's width on spaces (inside a word only when it alone is
// wider than the line), lines stacked by the fonts' heights times lineSpacing, then aligned.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct UiTextBlock;
class UiFontSet;

class TextLayout {
public:
    struct Glyph {
        Vector2 corners[4]; // local space: bottom-left, top-left, top-right, bottom-right
        Vector2 uv[4];      // font atlas coordinates of the same corners
        Color color;
    };
    struct Result {
        std::vector<Glyph> glyphs;
        int lines = 0;
        Vector2 size; // width of the widest line and height of all lines, local units
    };

    static Result layout(const UiTextBlock& block, const UiFontSet& fonts);
};

} // namespace engine
