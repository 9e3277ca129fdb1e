/*
 * Turns the runs of a text block into positioned glyph quads in four passes over one flat
 * character array. Runs are first decoded into characters that carry a style index and an advance,
 * then split into lines as index ranges. Each line is measured next, because vertical alignment
 * needs the total height before the first baseline can be placed. The last pass walks the lines
 * downwards and emits a quad for each visible glyph.
 */
#include "engine/ui/TextLayout.h"

#include <imgui.h>

#include <algorithm>

#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFontSet.h"

namespace engine {
namespace {

// Decodes one UTF-8 sequence; malformed bytes read as U+FFFD and advance by one.
unsigned nextCodepoint(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte: for a length of 2 the mask is 0x1F, for 3 it is
    // 0x0F and for 4 it is 0x07.
    unsigned c = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        const auto cb = static_cast<unsigned char>(s[i + k]);
        if ((cb >> 6) != 0x2) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (cb & 0x3F);
    }
    i += len;
    return c;
}

struct Style {
    const ImFont* font;
    float scale; // local units per font pixel
    Color color;
};

// The style is an index and not a pointer because the styles vector still grows while characters
// are being added, which can move its elements.
struct Char {
    unsigned code;
    int style;
    float advance; // local units
};

struct Line {
    size_t begin = 0, end = 0; // chars [begin, end)
    float width = 0;
    float ascent = 0, descent = 0;
};

bool isSpace(unsigned c) {
    return c == ' ' || c == '\t';
}

} // namespace

TextLayout::Result TextLayout::layout(const UiTextBlock& b, const UiFontSet& fonts) {
    Result out;
    std::vector<Style> styles;
    std::vector<Char> chars;
    for (const TextRun& run : b.runs) {
        const float size = run.size > 0.0f ? run.size : b.fontSize;
        if (size <= 0.0f) continue;
        const ImFont* font = fonts.pick(b.bold || run.bold, b.italic || run.italic, size * b.pixelsPerUnit);
        if (!font) continue;
        Color color = b.color;
        // A run's own colour replaces the block's, but its alpha is multiplied by the block's, so
        // fading a label also fades its coloured words.
        if (run.hasColor) color = {run.color.r, run.color.g, run.color.b, run.color.a * b.color.a};
        // The scale maps font pixels to local units: size 18 drawn with a 20-pixel face gives 0.9.
        styles.push_back({font, size / font->FontSize, color});
        const int style = static_cast<int>(styles.size()) - 1;
        for (size_t i = 0; i < run.text.size();) {
            unsigned c = nextCodepoint(run.text, i);
            // Dropping the carriage return makes a CR LF pair count as one line break.
            if (c == '\r') continue;
            // A newline has no glyph and gets a zero advance, but stays in the array for the
            // wrapping loop to find.
            const ImFontGlyph* g =
                c == '\n' ? nullptr : font->FindGlyph(static_cast<ImWchar>(c > 0xFFFF ? 0xFFFD : c));
            chars.push_back({c, style, g ? g->AdvanceX * styles.back().scale : 0.0f});
        }
    }
    // Past this point there is at least one style, which styles.front() below relies on.
    if (chars.empty()) return out;

    // Greedy wrapping on spaces.
    const bool wrap = b.wrap && b.rect.width > 0.0f;
    std::vector<Line> lines;
    Line cur;
    float width = 0;
    size_t lastSpace = SIZE_MAX;
    // Closes the current line before `end` and opens the next at `nextBegin`. A gap between the
    // two drops the newline or the space that caused the break, so it belongs to no line.
    auto finish = [&](size_t end, size_t nextBegin) {
        cur.end = end;
        lines.push_back(cur);
        cur = Line{};
        cur.begin = nextBegin;
        lastSpace = SIZE_MAX;
        width = 0;
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        const Char& c = chars[i];
        if (c.code == '\n') {
            finish(i, i + 1);
            continue;
        }
        // Wraps break after the last space, so a wrapped line never starts with one.
        if (isSpace(c.code)) lastSpace = i;
        width += c.advance;
        // Spaces may hang over the edge, and the first character of a line is never wrapped,
        // however narrow the rectangle. The small tolerance keeps text that fits exactly from
        // breaking through rounding.
        if (!wrap || isSpace(c.code) || width <= b.rect.width + 1e-3f || i == cur.begin) continue;
        if (lastSpace != SIZE_MAX)
            finish(lastSpace, lastSpace + 1);
        else
            finish(i, i); // a single word wider than the line breaks inside it
        // The characters after the break have already been passed, so their width is added up
        // again. With advances of 10 and a width of 30, "ab cd" overflows at c: the first line
        // becomes "ab" and the new one starts with width 10.
        for (size_t k = cur.begin; k <= i; ++k)
            width += chars[k].advance;
    }
    // The last line is closed even when it is empty, so "a\n" counts as two lines.
    finish(chars.size(), chars.size());

    // Metrics per line; trailing spaces do not count towards alignment.
    const Style& first = styles.front();
    float total = 0;
    for (Line& l : lines) {
        size_t end = l.end;
        while (end > l.begin && isSpace(chars[end - 1].code))
            --end;
        l.width = 0;
        for (size_t k = l.begin; k < end; ++k)
            l.width += chars[k].advance;
        // An empty line takes its height from the first style. ImGui stores Descent as a negative
        // number, hence the sign change.
        l.ascent = first.font->Ascent * first.scale;
        l.descent = -first.font->Descent * first.scale;
        if (l.end > l.begin) l.ascent = l.descent = 0;
        for (size_t k = l.begin; k < l.end; ++k) {
            const Style& s = styles[chars[k].style];
            l.ascent = std::max(l.ascent, s.font->Ascent * s.scale);
            l.descent = std::max(l.descent, -s.font->Descent * s.scale);
        }
        total += (l.ascent + l.descent) * b.lineSpacing;
        out.size.x = std::max(out.size.x, l.width);
    }
    out.size.y = total;
    out.lines = static_cast<int>(lines.size());

    const Rect& r = b.rect;
    const int row = textAnchorRow(b.alignment), col = textAnchorColumn(b.alignment);
    // The y axis points up, so top is the upper edge of the first line. For a rectangle at y 0
    // with height 100 and a total of 40, it is 100, 70 or 40 for the upper, middle and lower rows.
    float top = r.y + r.height;
    if (row == 1) top = r.y + (r.height + total) * 0.5f;
    if (row == 2) top = r.y + total;

    for (const Line& l : lines) {
        const float baseline = top - l.ascent;
        float pen = r.x;
        if (col == 1) pen = r.x + (r.width - l.width) * 0.5f;
        if (col == 2) pen = r.x + r.width - l.width;
        for (size_t k = l.begin; k < l.end; ++k) {
            const Char& c = chars[k];
            const Style& s = styles[c.style];
            const ImFontGlyph* g = s.font->FindGlyph(static_cast<ImWchar>(c.code > 0xFFFF ? 0xFFFD : c.code));
            if (g && g->Visible) {
                // Glyph boxes are measured down from the font's ascent line.
                const float asc = baseline + s.font->Ascent * s.scale;
                const float x0 = pen + g->X0 * s.scale, x1 = pen + g->X1 * s.scale;
                const float y0 = asc - g->Y1 * s.scale, y1 = asc - g->Y0 * s.scale;
                Glyph q;
                q.corners[0] = {x0, y0};
                q.corners[1] = {x0, y1};
                q.corners[2] = {x1, y1};
                q.corners[3] = {x1, y0};
                // V grows downwards in the atlas while local y grows upwards, so the bottom
                // corners take V1.
                q.uv[0] = {g->U0, g->V1};
                q.uv[1] = {g->U0, g->V0};
                q.uv[2] = {g->U1, g->V0};
                q.uv[3] = {g->U1, g->V1};
                q.color = s.color;
                out.glyphs.push_back(q);
            }
            pen += c.advance;
        }
        // The same step was summed into total, which keeps the alignment above consistent with
        // where the lines end up.
        top -= (l.ascent + l.descent) * b.lineSpacing;
    }
    return out;
}

} // namespace engine
