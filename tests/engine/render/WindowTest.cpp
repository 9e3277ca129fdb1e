/*
 * Feeds synthetic SDL events into a real window renderer and checks what comes out in Input,
 * Application, the world and component callbacks. Events are pushed onto SDL's queue, pollInput
 * drains them, and in the input test Input::beginFrame then turns them into per-frame key and
 * button state. Overlay tests go through step instead, which renders the cameras and then calls
 * the registered callbacks. Quit and focus live in Application's static settings, so teardown puts
 * them back for the next test. Without an OpenGL 3.3 context the tests are skipped.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Application.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

// A real window (SDL's offscreen driver) whose event pump and overlays are driven by hand.
class WindowTest : public RenderFixture {
protected:
    // The driver has to be chosen before createRenderer, since SDL reads the variable when its
    // video part starts. The final 0 keeps a value already set in the environment. A skip here
    // leaves out the test body, but TearDown still runs.
    void SetUp() override {
        RenderFixture::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Input::reset();
        rs = createRenderer(*world, false, 200, 100);
        if (rs->headless()) GTEST_SKIP() << "no OpenGL 3.3 context on this machine (SDL offscreen driver)";
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // start from an empty queue
    }
    void TearDown() override {
        Application::settings().quit = false;
        Application::settings().focused = true;
        Input::reset();
        RenderFixture::TearDown();
    }
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on error. A failed ASSERT returns from this helper, not from the test that called it.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        return e;
    }
    static SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    RenderSystem* rs = nullptr;
};

TEST_F(WindowTest, KeysMouseAndWheelReachInputWithTheOriginAtTheBottomLeft) {
    push(key(SDL_KEYDOWN, SDLK_w));
    push(key(SDL_KEYDOWN, SDLK_UP));
    push(key(SDL_KEYDOWN, SDLK_F13)); // no key code of ours: ignored
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 10;
    move.motion.y = 20;
    push(move);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 10;
    click.button.y = 20;
    push(click);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    // Both wheel fields carry the same amount, so the expected two notches hold whether the whole
    // or the precise value is read.
    wheel.wheel.preciseY = 2.0f;
    push(wheel);

    rs->pollInput();
    Input::beginFrame(0.02f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::GetKey(KeyCode::UpArrow));
    // SDL numbers the right button 3 and Input numbers it 1, so the poll has to translate; button
    // 0 must stay up.
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // SDL counts y down from the top row, Input counts up from the bottom row. In a window 100
    // high, row 20 becomes 100 - 1 - 20 = 79.
    EXPECT_EQ(Input::mousePosition(), Vector2(10, 100 - 1 - 20));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 2 * Input::scrollSensitivity); // two notches
    EXPECT_EQ(Input::screenWidth(), 200);
    EXPECT_EQ(Input::screenHeight(), 100);

    push(key(SDL_KEYUP, SDLK_w));
    rs->pollInput();
    Input::beginFrame(0.02f);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
}

class FocusRecorder : public Component {
public:
    void onApplicationFocus(bool f) override { calls.push_back(f ? "focus" : "blur"); }
    void onApplicationPause(bool p) override { calls.push_back(p ? "pause" : "resume"); }
    std::vector<std::string> calls;
};

TEST_F(WindowTest, QuitFocusAndMinimiseReachTheGame) {
    auto* rec = make("Recorder")->addComponent<FocusRecorder>();
    step(); // let it start
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    push(windowEvent(SDL_WINDOWEVENT_RESTORED));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    rs->pollInput();
    // The four window events are handled in one poll, yet each must give its own callback in queue
    // order; merging lost and gained into a final state would leave the list empty.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_TRUE(world->quitRequested);
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(WindowTest, EventListenersSeeEveryEventUntilRemoved) {
    std::vector<Uint32> seen;
    // The lambda holds seen by reference, so it must not be called once this test body has ended.
    int id = rs->addEventListener([&](const SDL_Event& e) { seen.push_back(e.type); });
    push(key(SDL_KEYDOWN, SDLK_a));
    rs->pollInput();
    ASSERT_EQ(seen, std::vector<Uint32>{SDL_KEYDOWN});
    rs->removeEventListener(id);
    push(key(SDL_KEYUP, SDLK_a));
    rs->pollInput();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(WindowTest, OverlaysRunInOrderAfterTheCameras) {
    Camera* cam = makeCamera({0, 0, -5});
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color::green();
    std::vector<int> order;
    Color32 seenByFirst;
    // Callbacks are added with 20, 10, 10 and 15. The lower number runs first and equal numbers
    // keep the order they were added in, which gives 1, 3, the throwing one, then 2.
    rs->addOverlay(20, [&] { order.push_back(2); });
    rs->addOverlay(10, [&] {
        order.push_back(1);
        std::vector<Color32> px;
        int w = 0, h = 0;
        // Picks the centre pixel of a row-by-row image: for 200x100 that is 50 * 200 + 100 =
        // 10100. With nothing but the camera's clear colour behind it, the pixel is green.
        if (rs->readFrame(px, w, h)) seenByFirst = px[static_cast<size_t>(h / 2) * w + w / 2];
    });
    const int third = rs->addOverlay(10, [&] { order.push_back(3); });
    rs->addOverlay(15, [&] { throw std::runtime_error("a broken panel"); }); // logged, the rest still run
    step();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(seenByFirst, Color32(0, 255, 0, 255)) << "the cameras have drawn when overlays run";
    rs->removeOverlay(third);
    order.clear();
    step();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(WindowTest, TheUiGetsTheWindowAndItsContext) {
    ASSERT_NE(rs->sdlWindow(), nullptr);
    ASSERT_NE(rs->glContext(), nullptr);
    // GL calls act on the thread's current context, so UI code can draw only if the renderer's
    // context is the current one here.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), rs->glContext());
}

} // namespace
} // namespace engine::test
