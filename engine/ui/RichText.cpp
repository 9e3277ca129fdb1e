/*
 * Parses rich-text markup in three passes. tokenize() cuts the text into literal pieces and
 * recognised tags, pairTags() marks the tags that close in order, and parse() walks the tokens
 * with the current style to produce runs. Each token keeps its source text, which is how a tag
 * that ends up unpaired can still be shown as typed. stripTags() goes through the same parse, so
 * it removes just the tags that would take effect.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <cstdlib>

namespace engine {
namespace {

struct NamedColor {
    const char* name;
    uint32_t rgba;
};

// The colour names rich text has always understood, with their usual values.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffffff},    {"black", 0x000000ff},    {"blue", 0x0000ffff},      {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},    {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff},   {"green", 0x008000ff},
    {"grey", 0x808080ff},    {"gray", 0x808080ff},     {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},   {"navy", 0x000080ff},      {"olive", 0x808000ff},
    {"orange", 0xffa500ff},  {"purple", 0x800080ff},   {"red", 0xff0000ff},       {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},    {"white", 0xffffffff},    {"yellow", 0xffff00ff},
};

// Unpacks 0xRRGGBBAA, red in the top byte, into channels from 0 to 1.
Color fromRgba(uint32_t v) {
    return Color(((v >> 24) & 0xff) / 255.0f, ((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f,
                 (v & 0xff) / 255.0f);
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips one pair of matching quotes, single or double. Mismatched quotes or a lone quote
// character stay, and the value then fails to parse later.
std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Accepts digits with at most one dot, up to 8 characters, so signs, exponents and units are
// refused. "12.5" gives 12.5; "0" and "." both come out as 0 and are rejected, since a run size of
// 0 means no override.
bool parseSize(std::string_view v, float& out) {
    v = unquote(v);
    if (v.empty() || v.size() > 8) return false;
    bool dot = false;
    for (char c : v) {
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    out = std::strtof(std::string(v).c_str(), nullptr);
    return out > 0.0f;
}

enum class Kind { Text, Open, Close };

// Color and size are filled in on opening tags of those names only. matched is set by pairTags(),
// and while it is false parse() prints raw.
struct Token {
    Kind kind = Kind::Text;
    std::string name; // b, i, color, size
    std::string raw;  // the source text, shown when the tag is not applied
    Color color;
    float size = 0.0f;
    bool matched = false;
};

// Reads the tag between '<' and '>' (exclusive); false when it is not one we apply.
bool readTag(std::string_view body, Token& tok) {
    if (!body.empty() && body.front() == '/') {
        std::string name = lower(body.substr(1));
        if (name != "b" && name != "i" && name != "color" && name != "size") return false;
        tok.kind = Kind::Close;
        tok.name = name;
        return true;
    }
    // Without '=' the find gives npos, and substr(0, npos) is then the whole body. Only b and i
    // are valid in that form; "<b=1>" and "<color>" both fail and stay literal.
    auto eq = body.find('=');
    std::string name = lower(body.substr(0, eq));
    if (eq == std::string_view::npos) {
        if (name != "b" && name != "i") return false;
        tok.kind = Kind::Open;
        tok.name = name;
        return true;
    }
    std::string_view value = body.substr(eq + 1);
    if (name == "color") {
        auto c = RichText::parseColor(value);
        if (!c) return false;
        tok.color = *c;
    } else if (name == "size") {
        if (!parseSize(value, tok.size)) return false;
    } else {
        return false;
    }
    tok.kind = Kind::Open;
    tok.name = name;
    return true;
}

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> out;
    // Joins neighbouring literal pieces into one Text token, so a stray '<' does not split the
    // text.
    auto literal = [&](std::string_view s) {
        if (s.empty()) return;
        if (out.empty() || out.back().kind != Kind::Text) out.push_back(Token{});
        out.back().raw.append(s);
    };
    size_t i = 0;
    while (i < text.size()) {
        size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) {
            literal(text.substr(i));
            break;
        }
        literal(text.substr(i, lt - i));
        size_t gt = text.find('>', lt + 1);
        size_t nextLt = text.find('<', lt + 1);
        Token tok;
        // A tag is tried only if its '>' comes before another '<'. In "a < b <i>x</i>" the first
        // '<' meets a second one first, so it becomes text and scanning resumes just after it,
        // which still finds "<i>".
        if (gt != std::string_view::npos && (nextLt == std::string_view::npos || nextLt > gt) &&
            readTag(text.substr(lt + 1, gt - lt - 1), tok)) {
            tok.raw = std::string(text.substr(lt, gt - lt + 1));
            out.push_back(std::move(tok));
            i = gt + 1;
        } else {
            literal(text.substr(lt, 1));
            i = lt + 1;
        }
    }
    return out;
}

// Pairs each closing tag with the innermost open tag of its name; tags left over stay literal, and
// so do open tags that a closing tag skips over (they were never closed inside their parent).
void pairTags(std::vector<Token>& toks) {
    // Indices of the opening tags still waiting for their closing tag, innermost last.
    std::vector<size_t> open;
    for (size_t i = 0; i < toks.size(); ++i) {
        if (toks[i].kind == Kind::Open) {
            open.push_back(i);
        } else if (toks[i].kind == Kind::Close) {
            for (size_t k = open.size(); k-- > 0;) {
                if (toks[open[k]].name != toks[i].name) continue;
                toks[open[k]].matched = true;
                toks[i].matched = true;
                // Drops the matched tag and any opened inside it, so the matched pairs nest
                // properly. In "<b><i>x</b></i>" the </b> discards the <i>, the later </i> finds
                // no partner, and both italic tags stay literal around a bold x.
                open.resize(k);
                break;
            }
        }
    }
}

} // namespace

std::optional<Color> RichText::parseColor(std::string_view value) {
    value = unquote(value);
    if (!value.empty() && value.front() == '#') {
        std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        for (char c : hex)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        // The copy into a string supplies the terminator strtoul needs, which a string_view does
        // not promise. The digits were checked above, so the conversion cannot stop early.
        uint32_t v = static_cast<uint32_t>(std::strtoul(std::string(hex).c_str(), nullptr, 16));
        // Six digits carry no alpha, so full opacity is added: "#FF0000" becomes 0xFF0000FF.
        if (hex.size() == 6) v = (v << 8) | 0xff;
        return fromRgba(v);
    }
    std::string name = lower(value);
    for (const auto& n : kNamedColors)
        if (name == n.name) return fromRgba(n.rgba);
    return std::nullopt;
}

std::vector<TextRun> RichText::parse(std::string_view text) {
    std::vector<Token> toks = tokenize(text);
    pairTags(toks);

    std::vector<TextRun> runs;
    // Bold and italic are counts, so in "<b><b>x</b>y</b>" the y is still bold. Colours and sizes
    // are stacks, so closing a tag brings back the enclosing value.
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<float> sizes;
    auto emit = [&](const std::string& s) {
        if (s.empty()) return;
        TextRun style;
        style.bold = bold > 0;
        style.italic = italic > 0;
        style.hasColor = !colors.empty();
        if (style.hasColor) style.color = colors.back();
        style.size = sizes.empty() ? 0.0f : sizes.back();
        if (!runs.empty()) {
            TextRun& last = runs.back();
            // Extends the last run when the style is the same, which keeps adjacent runs
            // different: "a<b></b>c" gives the single run "ac". The colour is compared only when
            // one is set.
            if (last.bold == style.bold && last.italic == style.italic && last.hasColor == style.hasColor &&
                (!style.hasColor || last.color == style.color) && last.size == style.size) {
                last.text += s;
                return;
            }
        }
        style.text = s;
        runs.push_back(std::move(style));
    };
    for (const Token& t : toks) {
        if (t.kind == Kind::Text || !t.matched) {
            emit(t.raw);
            continue;
        }
        const bool on = t.kind == Kind::Open;
        if (t.name == "b") {
            bold += on ? 1 : -1;
        } else if (t.name == "i") {
            italic += on ? 1 : -1;
        } else if (t.name == "color") {
            // Popping cannot hit an empty stack: only matched tags get here, and each matched
            // closing tag has its opening tag earlier in the list.
            if (on)
                colors.push_back(t.color);
            else
                colors.pop_back();
        } else if (t.name == "size") {
            if (on)
                sizes.push_back(t.size);
            else
                sizes.pop_back();
        }
    }
    return runs;
}

// Empty text gives no runs, as it does in parse().
std::vector<TextRun> RichText::plain(std::string_view text) {
    if (text.empty()) return {};
    TextRun r;
    r.text = std::string(text);
    return {r};
}

std::string RichText::stripTags(std::string_view text) {
    std::string out;
    for (auto& r : parse(text))
        out += r.text;
    return out;
}

} // namespace engine
