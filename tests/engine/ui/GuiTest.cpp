#include <gtest/gtest.h>

#include <string>

#include "engine/ui/GUI.h"
#include "engine/ui/Toast.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

// A debug panel: one button 100 px from the left and 50 px from the top, 120x30.
struct Panel : Component {
    int frames = 0;
    int clicks = 0;
    void onGUI() override {
        ++frames;
        GUI::Box({90, 40, 140, 100}, "Viewer");
        GUI::Label({100, 90, 200, 20}, "<b>hair</b> 2");
        if (GUI::Button({100, 50, 120, 30}, "next hair")) ++clicks;
    }
};

class GuiTest : public UiFixture {};

TEST_F(GuiTest, PanelsRunOncePerFrameWhileActive) {
    auto* panel = make("Viewer")->addComponent<Panel>();
    step(3);
    EXPECT_EQ(panel->frames, 3);
    panel->gameObject()->setActive(false);
    step(2);
    EXPECT_EQ(panel->frames, 3);
}

TEST_F(GuiTest, ButtonsReportClicksFromTheScriptedPointerWithYFromTheTop) {
    auto* panel = make("Viewer")->addComponent<Panel>();
    // Screen y grows upwards; the panel's y = 50..80 from the top is 520..550 from the bottom.
    click({160, 535});
    EXPECT_EQ(panel->clicks, 1);
    click({160, 65}); // the same y counted from the bottom misses
    EXPECT_EQ(panel->clicks, 1);
    press({160, 535});
    moveHeld({400, 300});
    release(); // released elsewhere: no click
    press({400, 300});
    moveHeld({160, 535});
    release(); // pressed elsewhere: no click
    EXPECT_EQ(panel->clicks, 1);
}

TEST_F(GuiTest, OutsideThePassGuiCallsDoNothing) {
    Input::setMousePosition({160, 535});
    EXPECT_FALSE(GUI::Button({100, 50, 120, 30}, "x"));
    GUI::Label({0, 0, 10, 10}, "y"); // must not crash
}

TEST_F(GuiTest, AToastShowsForItsSecondsOfRealTime) {
    Toast::show("Saved Successfully!", 1.0f);
    EXPECT_TRUE(Toast::visible());
    EXPECT_EQ(Toast::text(), "Saved Successfully!");
    world->time().timeScale = 0.0f; // paused games still see their toasts go
    step(10, 0.05f);
    EXPECT_NEAR(Toast::remaining(), 0.5f, 1e-4f);
    Toast::show("Restart the app", 2.0f); // replaces the one showing
    EXPECT_EQ(Toast::text(), "Restart the app");
    step(41, 0.05f);
    EXPECT_FALSE(Toast::visible());
    EXPECT_EQ(Toast::text(), "");
    EXPECT_EQ(Toast::remaining(), 0.0f);
}

} // namespace
} // namespace engine::test
