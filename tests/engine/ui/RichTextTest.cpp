/*
 * Checks how markup text is split into styled runs, how colours are looked up and how tags are
 * stripped. The main part is a table: each row pairs an input with the runs it must give, and one
 * parameterised test compares them. Expected runs are put together by nesting small builder
 * functions around plain. The rule behind many rows is that a tag takes effect only when it is
 * known, valid and properly closed; otherwise its characters stay in the text.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "engine/ui/RichText.h"

namespace engine::test {
namespace {

// Run builders keep the table readable.
TextRun plain(std::string t) {
    TextRun r;
    r.text = std::move(t);
    return r;
}
// Takes the run by value and hands it back changed, so builders can be nested:
// bold(italic(plain("bi"))) has both flags set.
TextRun bold(TextRun r) {
    r.bold = true;
    return r;
}
TextRun italic(TextRun r) {
    r.italic = true;
    return r;
}
// Sets the flag together with the colour, since a run without its own colour is told apart by
// hasColor.
TextRun colored(TextRun r, Color c) {
    r.hasColor = true;
    r.color = c;
    return r;
}
TextRun sized(TextRun r, float s) {
    r.size = s;
    return r;
}

// Components are 8-bit values divided by 255, so 128 becomes about 0.502; the same scale applies
// to the hex colours in the table.
const Color kPurple{128 / 255.0f, 0, 128 / 255.0f, 1};
const Color kOrange{1, 165 / 255.0f, 0, 1};
const Color kRed{1, 0, 0, 1};

struct Case {
    const char* input;
    std::vector<TextRun> runs;
};

// Quotes make the empty input and leading or trailing spaces visible in test output.
void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

class RichTextParse : public ::testing::TestWithParam<Case> {};

TEST_P(RichTextParse, GivesRunsOfOneStyleEach) {
    const Case& c = GetParam();
    EXPECT_EQ(RichText::parse(c.input), c.runs) << c.input;
}

// In the crossed row, </b> closes <b> while <i> is still open, so <i> turns into text inside the
// bold run, and the later </i> finds no opener and becomes plain text. Eight hex digits carry
// alpha last, so 80 gives 128 / 255, while five digits are no colour and leave both tags standing.
INSTANTIATE_TEST_SUITE_P(
    Table, RichTextParse,
    ::testing::Values(Case{"", {}}, Case{"Drift!", {plain("Drift!")}},
                      Case{"<b>Mode:</b><color=purple>DECAL</color>",
                           {bold(plain("Mode:")), colored(plain("DECAL"), kPurple)}},
                      Case{"<b>Mode:</b><color=orange>PAINT</color>",
                           {bold(plain("Mode:")), colored(plain("PAINT"), kOrange)}},
                      Case{"a<i>b</i>c", {plain("a"), italic(plain("b")), plain("c")}},
                      Case{"<color=#FF0000>x</color>", {colored(plain("x"), kRed)}},
                      Case{"<color=#00ff0080>x</color>", {colored(plain("x"), Color(0, 1, 0, 128 / 255.0f))}},
                      Case{"<color=\"red\">x</color>", {colored(plain("x"), kRed)}},
                      Case{"<color=RED>x</color>", {colored(plain("x"), kRed)}},
                      Case{"<size=30>big</size> small", {sized(plain("big"), 30), plain(" small")}},
                      // Nesting: the inner colour wins, bold spans both.
                      Case{"<b><color=red>r<color=purple>p</color></color></b>",
                           {bold(colored(plain("r"), kRed)), bold(colored(plain("p"), kPurple))}},
                      Case{"<b><i>bi</i></b>", {bold(italic(plain("bi")))}},
                      // Tags that do not apply stay on screen as typed.
                      Case{"<u>x</u>", {plain("<u>x</u>")}}, Case{"<b>open", {plain("<b>open")}},
                      Case{"close</b>", {plain("close</b>")}},
                      Case{"<color=nope>x</color>", {plain("<color=nope>x</color>")}},
                      Case{"<color=#12345>x</color>", {plain("<color=#12345>x</color>")}},
                      Case{"<size=big>x</size>", {plain("<size=big>x</size>")}},
                      Case{"<size=0>x</size>", {plain("<size=0>x</size>")}},
                      Case{"3 < 4 and 5 > 2", {plain("3 < 4 and 5 > 2")}}, Case{"<", {plain("<")}},
                      Case{"<<b>x</b>", {plain("<"), bold(plain("x"))}}, Case{"<b>", {plain("<b>")}},
                      // Crossed tags: the one closed in order applies, the other is literal.
                      Case{"<b><i>x</b></i>", {bold(plain("<i>x")), plain("</i>")}}));

TEST(RichText, NamedColoursCoverTheUsualSet) {
    // Both spellings of grey are listed and must give the same colour; an unknown name returns an
    // empty optional, not a default colour.
    for (const char* name :
         {"black",  "blue",   "cyan",  "gray", "grey", "green", "magenta", "red",  "white",  "yellow",
          "orange", "purple", "brown", "lime", "navy", "olive", "silver",  "teal", "maroon", "aqua"})
        EXPECT_TRUE(RichText::parseColor(name).has_value()) << name;
    EXPECT_EQ(*RichText::parseColor("grey"), *RichText::parseColor("gray"));
    EXPECT_FALSE(RichText::parseColor("chartreuse-ish").has_value());
}

TEST(RichText, StripTagsKeepsLiteralText) {
    EXPECT_EQ(RichText::stripTags("<b>Mode:</b><color=purple>DECAL</color>"), "Mode:DECAL");
    // Stripping follows the parser's view of a tag: <u> is not one, so it stays.
    EXPECT_EQ(RichText::stripTags("<u>x</u>"), "<u>x</u>");
}

TEST(RichText, SurvivesHostileInput) {
    // The loop opens 6000 tags without closing one, so parsing has to cope with great depth as
    // well as with the literal fallback.
    std::string deep;
    for (int i = 0; i < 2000; ++i)
        deep += "<b><color=red><size=12>";
    deep += "x";
    auto runs = RichText::parse(deep);
    ASSERT_FALSE(runs.empty());
    // Nothing is closed, so every tag shows literally.
    EXPECT_EQ(RichText::stripTags(deep), deep);
    // The length must be given because the literal contains zero bytes, at which a plain
    // conversion would stop. It counts 1 + 3 + 1 + 4 = 9. The first zero byte is a plain run and
    // the second a bold one, so two runs result.
    EXPECT_EQ(RichText::parse(std::string("\0<b>\0</b>", 9)).size(), 2u);
}

} // namespace
} // namespace engine::test
