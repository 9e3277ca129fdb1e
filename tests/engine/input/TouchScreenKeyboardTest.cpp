/*
 * Takes text prompts from opening to each way of ending: Done, Canceled or LostFocus. Open makes
 * the new prompt the current one, and typed text goes to that prompt through Input::feedText. A
 * prompt then ends by scriptedFinish, by a finishing key handled in frame(), by a second Open or
 * by setActive(false). The current prompt and the key state are shared by the whole process, so
 * all the tests run on the InputReset fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TouchScreenKeyboard.h"
#include "tests/engine/input/InputReset.h"

namespace engine {
namespace {

using Status = TouchScreenKeyboard::Status;
using TouchScreenKeyboardTest = test::InputReset;

// The single true flag is the one that alert() reports back, and the last argument comes back as
// placeholder().
std::shared_ptr<TouchScreenKeyboard> openPasswordPrompt() {
    return TouchScreenKeyboard::Open("", TouchScreenKeyboardType::Default, false, false, false, true,
                                     "Enter developer mode password..");
}

// ---- scripted entries (headless runs) ----------------------------------------------------------

struct ScriptedCase {
    bool done;
    Status expected;
};

class ScriptedEntry : public test::InputReset, public testing::WithParamInterface<ScriptedCase> {};

// scriptedFinish needs no frame: status, text and visibility have all changed by the time it
// returns. The text is stored for a canceled prompt too, so callers must look at the status and
// not at whether the text is empty.
TEST_P(ScriptedEntry, EndsWithItsTextAndStatus) {
    auto kb = openPasswordPrompt();
    EXPECT_EQ(kb->status(), Status::Visible);
    EXPECT_TRUE(kb->active());
    EXPECT_TRUE(TouchScreenKeyboard::visible());
    EXPECT_EQ(kb->placeholder(), "Enter developer mode password..");
    EXPECT_TRUE(kb->alert());
    EXPECT_FALSE(kb->autocorrection());

    ASSERT_TRUE(TouchScreenKeyboard::scriptedFinish("Sesame", GetParam().done));
    EXPECT_EQ(kb->status(), GetParam().expected);
    EXPECT_EQ(kb->text(), "Sesame");
    EXPECT_FALSE(kb->active());
    EXPECT_FALSE(TouchScreenKeyboard::visible());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ScriptedEntry,
                         testing::Values(ScriptedCase{true, Status::Done},
                                         ScriptedCase{false, Status::Canceled}),
                         [](const auto& info) { return info.param.done ? "Done" : "Canceled"; });

// Without an open prompt the call returns false and logs the reason, so a headless script that
// runs out of step can be noticed.
TEST_F(TouchScreenKeyboardTest, ScriptedEntryWithoutAPromptIsRefusedWithALogLine) {
    LogCapture log;
    EXPECT_FALSE(TouchScreenKeyboard::scriptedFinish("1234", true));
    EXPECT_TRUE(log.contains("no prompt is open"));
}

// ---- window prompt -----------------------------------------------------------------------------

struct FinishKeyCase {
    KeyCode key;
    Status expected;
};

class PromptKeys : public test::InputReset, public testing::WithParamInterface<FinishKeyCase> {};

// The first frame applies the backspace and the second the finishing key. The text goes from "ab"
// to "abc", then "abcdé", then "abcd" after the backspace.
TEST_P(PromptKeys, TypedTextFillsThePromptAndAKeyEndsIt) {
    auto kb = TouchScreenKeyboard::Open("ab");
    Input::feedText("c");
    // The é takes two bytes in UTF-8, so a backspace that removed one byte would leave half a
    // character behind.
    Input::feedText("d\xC3\xA9"); // "dé"
    Input::setKey(KeyCode::Backspace, true);
    frame();
    EXPECT_EQ(kb->text(), "abcd") << "backspace removes a whole character";
    // Released first, so that the finishing key is the only one held in the second frame.
    Input::setKey(KeyCode::Backspace, false);
    Input::setKey(GetParam().key, true);
    frame();
    EXPECT_EQ(kb->status(), GetParam().expected);
    EXPECT_EQ(kb->text(), "abcd");
    EXPECT_FALSE(TouchScreenKeyboard::visible());
    EXPECT_FALSE(Input::GetKeyDown(GetParam().key)) << "the key that closed the prompt is not game input";
    EXPECT_FALSE(Input::GetKey(GetParam().key));
    Input::feedText("zz");
    EXPECT_EQ(kb->text(), "abcd") << "text after the prompt closed goes nowhere";
}

INSTANTIATE_TEST_SUITE_P(Keys, PromptKeys,
                         testing::Values(FinishKeyCase{KeyCode::Return, Status::Done},
                                         FinishKeyCase{KeyCode::Escape, Status::Canceled}),
                         [](const auto& info) { return keyCodeName(info.param.key); });

// Follows one key, D, through a prompt: hidden while the prompt is open, still hidden after it
// closes because it is held down, and given back to the game only by a new press.
TEST_F(TouchScreenKeyboardTest, OpenPromptTakesTheKeyboardFromTheGame) {
    Input::setGamepadConnected(true);
    auto kb = TouchScreenKeyboard::Open("");
    Input::setKey(KeyCode::D, true);
    Input::setJoystickButton(0, true);
    frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::D));
    EXPECT_FALSE(Input::GetKey(KeyCode::D));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton0))
        << "the gamepad cannot type, so it stays game input";

    // D is still down when Return closes the prompt, which is the case where a held key could leak
    // into the game.
    Input::setKey(KeyCode::Return, true);
    frame();
    ASSERT_EQ(kb->status(), Status::Done);
    EXPECT_FALSE(Input::GetKey(KeyCode::D)) << "a key pressed during the prompt stays hidden until released";
    // The game was never shown the press, so it must not see a release without one either.
    Input::setKey(KeyCode::D, false);
    frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::D));
    // This press starts after the prompt has closed, so it counts as game input again and drives
    // the Horizontal axis to 1.
    Input::setKey(KeyCode::D, true);
    frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::D));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
}

// A single-line prompt drops both \n and \r, so "a\nb\r" leaves "ab".
TEST_F(TouchScreenKeyboardTest, SingleLinePromptDropsNewlinesMultilineKeepsThem) {
    auto single = TouchScreenKeyboard::Open("");
    Input::feedText("a\nb\r");
    EXPECT_EQ(single->text(), "ab");
    // Opening this prompt makes it the current one, so the text fed next goes here and not to the
    // single-line prompt.
    auto multi = TouchScreenKeyboard::Open("", TouchScreenKeyboardType::Default, true, true);
    Input::feedText("a\nb");
    EXPECT_EQ(multi->text(), "a\nb");
}

// Only one prompt can be current. The first keeps its text "one" and ends as LostFocus, and the
// typed "2" is added to the second alone.
TEST_F(TouchScreenKeyboardTest, OpeningAnotherPromptTakesTheFocus) {
    auto first = TouchScreenKeyboard::Open("one");
    auto second = TouchScreenKeyboard::Open("two", TouchScreenKeyboardType::NumberPad);
    EXPECT_EQ(first->status(), Status::LostFocus);
    EXPECT_FALSE(first->active());
    EXPECT_EQ(TouchScreenKeyboard::current(), second);
    Input::feedText("2");
    EXPECT_EQ(first->text(), "one");
    EXPECT_EQ(second->text(), "two2");
}

// Closing from code counts as LostFocus, neither Done nor Canceled. The same object can be opened
// again and becomes the current prompt once more.
TEST_F(TouchScreenKeyboardTest, DeactivatingClosesAndActivatingReopens) {
    auto kb = TouchScreenKeyboard::Open("x");
    kb->setActive(false);
    EXPECT_EQ(kb->status(), Status::LostFocus);
    EXPECT_FALSE(TouchScreenKeyboard::visible());
    kb->setActive(true);
    EXPECT_EQ(kb->status(), Status::Visible);
    EXPECT_EQ(TouchScreenKeyboard::current(), kb);
}

} // namespace
} // namespace engine
