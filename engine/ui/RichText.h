#pragma once
// Rich-text markup of UI text: <b>, <i>, <color=name|#RRGGBB|#RRGGBBAA> and <size=N>, nested.
// Tags that are unknown, malformed or not closed in order are kept as literal text, so a typo in a
// label shows up on screen instead of breaking it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    Color color = Color::white(); // meaningful when hasColor
    bool hasColor = false;        // false: the Text component's own colour
    float size = 0.0f;            // 0: the Text component's own font size
    bool operator==(const TextRun&) const = default;
};

class RichText {
public:
    // Splits marked-up text into runs of one style each (adjacent runs always differ in style).
    static std::vector<TextRun> parse(std::string_view text);
    // The whole text as one literal run (rich text switched off).
    static std::vector<TextRun> plain(std::string_view text);
    // Colour names of rich text ("red", "purple", ...) and "#RRGGBB" / "#RRGGBBAA"; case-insensitive.
    static std::optional<Color> parseColor(std::string_view value);
    // The text without any of the tags parse() would apply.
    static std::string stripTags(std::string_view text);
};

} // namespace engine
