/*
 * Feeds hand-built SDL events to SdlInputEvents::handle and checks what the game can then read
 * from Input and TouchScreenKeyboard. Key and button checks follow a fixed order: hand over the
 * event, call frame(), then read, since a press or release shows up as an edge of one frame. Text
 * is different and reaches the open prompt without a frame.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/input/Input.h"
#include "engine/input/SdlInputEvents.h"
#include "engine/input/TouchScreenKeyboard.h"
#include "tests/engine/input/InputReset.h"

namespace engine {
namespace {

using SdlInputEventsTest = test::InputReset;
constexpr int kHeight = 720;

SDL_Event keyEvent(SDL_Keycode sym, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

struct KeyMapCase {
    SDL_Keycode sdl;
    KeyCode ours;
};

class SdlKeyMap : public test::InputReset, public testing::WithParamInterface<KeyMapCase> {};

// Two frames run for each key: the press must show as a down edge in the first and the release as
// an up edge in the second. The ASSERT stops a case early if handle does not accept the key at
// all.
TEST_P(SdlKeyMap, WindowKeysArriveAsTheGameKeyCodes) {
    ASSERT_TRUE(SdlInputEvents::handle(keyEvent(GetParam().sdl, true), kHeight));
    frame();
    EXPECT_TRUE(Input::GetKeyDown(GetParam().ours)) << keyCodeName(GetParam().ours);
    SdlInputEvents::handle(keyEvent(GetParam().sdl, false), kHeight);
    frame();
    EXPECT_TRUE(Input::GetKeyUp(GetParam().ours));
}

// SDLK_ESCAPE and SDLK_AC_BACK both map to KeyCode::Escape, and gtest needs unique case names, so
// the case index is appended; these two end in 3 and 4.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeyMap,
    testing::Values(KeyMapCase{SDLK_w, KeyCode::W}, KeyMapCase{SDLK_a, KeyCode::A},
                    KeyMapCase{SDLK_7, KeyCode::Alpha7}, KeyMapCase{SDLK_ESCAPE, KeyCode::Escape},
                    KeyMapCase{SDLK_AC_BACK, KeyCode::Escape}, KeyMapCase{SDLK_RETURN, KeyCode::Return},
                    KeyMapCase{SDLK_SPACE, KeyCode::Space}, KeyMapCase{SDLK_UP, KeyCode::UpArrow},
                    KeyMapCase{SDLK_LEFT, KeyCode::LeftArrow}, KeyMapCase{SDLK_F3, KeyCode::F3},
                    KeyMapCase{SDLK_LSHIFT, KeyCode::LeftShift}),
    [](const auto& info) { return keyCodeName(info.param.ours) + std::to_string(info.index); });

TEST_F(SdlInputEventsTest, KeyRepeatIsNoNewPress) {
    SdlInputEvents::handle(keyEvent(SDLK_d, true), kHeight);
    frame();
    // SDL sends further key-down events while a key is held, marked by the repeat flag. The key
    // must stay held, but without a second down edge.
    SdlInputEvents::handle(keyEvent(SDLK_d, true, true), kHeight);
    frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::D));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::D));
}

TEST_F(SdlInputEventsTest, MouseUsesABottomLeftOriginAndGameButtonNumbers) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 100;
    // SDL counts y from the top of the window and the game from the bottom, so 20 in a window 720
    // high becomes 720 - 20 = 700.
    e.button.y = 20;
    SdlInputEvents::handle(e, kHeight);
    frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::mousePosition().x, 100.0f);
    EXPECT_EQ(Input::mousePosition().y, 700.0f);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    // Both wheel fields describe the same single step, which must come out as 0.1 on the axis.
    wheel.wheel.preciseY = 1.0f;
    SdlInputEvents::handle(wheel, kHeight);
    frame();
    EXPECT_NEAR(Input::GetAxis("Mouse ScrollWheel"), 0.1f, 1e-6f);
}

TEST_F(SdlInputEventsTest, TextEventsFillTheOpenPrompt) {
    auto kb = TouchScreenKeyboard::Open("");
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "hi");
    EXPECT_TRUE(SdlInputEvents::handle(e, kHeight));
    EXPECT_EQ(kb->text(), "hi");
}

} // namespace
} // namespace engine
