/*
 * Runs the input module inside a world's frame loop and checks when SDL parts are started and
 * stopped, that registering again is harmless, and that axes and scripted text entry advance with
 * the frames. The fixture sets up the world first, then clears Input and registers the module;
 * Input is cleared again before the world is torn down.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputSubsystem.h"
#include "engine/input/TouchScreenKeyboard.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class InputSubsystemTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Input::reset();
        registerInputModule(*world);
    }
    void TearDown() override {
        Input::reset();
        EngineFixture::TearDown();
    }
};

TEST_F(InputSubsystemTest, HeadlessFramesNeverStartSdl) {
    step(5);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(InputSubsystemTest, RegisteringTwiceKeepsOneSubsystem) {
    InputSubsystem& again = registerInputModule(*world);
    EXPECT_EQ(&again, world->subsystem<InputSubsystem>());
    Input::setKey(KeyCode::Space, true);
    step();
    // A second subsystem would roll the edge away before game code sees it.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
}

TEST_F(InputSubsystemTest, FrameLoopEasesAxesByRealTime) {
    Input::setKey(KeyCode::D, true);
    world->time().timeScale = 0.0f; // a paused game still steers its menus
    // Twelve frames of 1/60 s ease to about 3 * 0.2 = 0.6, while scaled time would leave the axis
    // at 0. The bounds allow for a small difference in the frame count.
    step(12, 1.0f / 60.0f);
    const float early = Input::GetAxis("Horizontal");
    EXPECT_GT(early, 0.45f);
    EXPECT_LT(early, 0.65f);
    step(12, 1.0f / 60.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
}

TEST_F(InputSubsystemTest, ScriptedKeyboardEntryCompletesDuringTheRun) {
    auto kb = TouchScreenKeyboard::Open("");
    step();
    ASSERT_TRUE(kb->active());
    ASSERT_TRUE(TouchScreenKeyboard::scriptedFinish("letmein", true));
    // The answer is given between frames, and its outcome is read after the next one.
    step();
    EXPECT_EQ(kb->status(), TouchScreenKeyboard::Status::Done);
    EXPECT_EQ(kb->text(), "letmein");
}

TEST_F(InputSubsystemTest, WindowModeStartsGamepadsAndTextInputFollowsThePrompt) {
    // The final 0 keeps a driver that the environment already sets.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Starting video can switch text input on by itself, so it is turned off here; the later check
    // then shows that the prompt did it.
    SDL_StopTextInput();
    step();
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    EXPECT_FALSE(Input::gamepadConnected()) << "no controller on this machine";

    auto kb = TouchScreenKeyboard::Open("");
    step();
    EXPECT_TRUE(SDL_IsTextInputActive());
    ASSERT_TRUE(TouchScreenKeyboard::scriptedFinish("", false));
    step();
    EXPECT_FALSE(SDL_IsTextInputActive());

    world.reset(); // the subsystem lets go of the controller subsystem
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    // Balances the SDL_InitSubSystem call above.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
} // namespace engine
