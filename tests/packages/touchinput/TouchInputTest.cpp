/*
 * Drives the on-screen controls through simulated mouse input and checks what game code would read
 * back from VirtualInput by name. The fixture builds a headless world with a canvas, places
 * controls on it, and turns press, move and release into Input state followed by one world step.
 * Controls register their axis or button name when they are enabled, so a test that needs another
 * name disables the control, renames it and enables it again. Input and VirtualInput are static
 * state shared by all the tests, and the fixture clears both before and after each one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiModule.h"
#include "packages/touchinput/TouchAxisButton.h"
#include "packages/touchinput/TouchButton.h"
#include "packages/touchinput/TouchInputModule.h"
#include "packages/touchinput/TouchJoystick.h"
#include "packages/touchinput/VirtualInput.h"
#include "tests/support/EngineFixture.h"

namespace touchinput::test {
namespace {

using namespace engine;

// Moves Input on by one 0.02 s frame whenever the world polls its subsystems, so a test only has
// to set the mouse state and call step().
class InputRoll : public Subsystem {
public:
    void pollInput() override { Input::beginFrame(0.02f); }
};

// A headless world with the UI on an 800 x 600 screen (one canvas unit a pixel).
class TouchInput : public engine::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registerUiTypes();
        // Both sets of types are registered before any test adds their components.
        registerTouchInputTypes();
        Input::reset();
        Input::setScreenSize(800, 600);
        VirtualInput::clear();
        world->addSubsystem(std::make_shared<InputRoll>());
        createUiSubsystem(*world, true);
        // The reference resolution equals the screen size, which keeps the canvas scale at one and
        // lets tests use the same numbers for canvas units and pixels.
        canvas = make("Canvas");
        canvas->addComponent<Canvas>()->referenceResolution = {800, 600};
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // Cleared after the base teardown, so whatever components write while the world goes away
        // does not reach the next test.
        Input::reset();
        VirtualInput::clear();
    }
    // A control of type T on a 100 x 100 image centred `pos` canvas units from the screen centre.
    template <class T> T* control(const std::string& name, Vector2 pos) {
        GameObject* go = make(name);
        go->transform()->setParent(canvas->transform(), false);
        auto* rt = go->addComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = {100, 100};
        go->addComponent<UiImage>();
        // The control goes on last, when the rect and image it works with are already in place. It
        // is enabled at once under its default name.
        return go->addComponent<T>();
    }
    // Turns an offset from the screen centre into pixels: {-150, 0} becomes (250, 300).
    static Vector2 screen(Vector2 pos) { return {400 + pos.x, 300 + pos.y}; }
    void press(Vector2 p) {
        // The pointer is moved before the button goes down, so the press lands on the control at
        // `p`.
        Input::setMousePosition(screen(p));
        Input::setMouseButton(0, true);
        step();
    }
    void moveTo(Vector2 p) {
        Input::setMousePosition(screen(p));
        step();
    }
    void release() {
        Input::setMouseButton(0, false);
        step();
    }
    GameObject* canvas = nullptr;
};

class MenuNames : public TouchInput, public testing::WithParamInterface<const char*> {};

TEST_P(MenuNames, AnUnregisteredAxisStaysGoneUntilTheControlsRegisterItAgain) {
    const std::string name = GetParam();
    auto* stick = control<TouchAxisButton>("Control", {0, 0});
    stick->setEnabled(false);
    stick->axisName = name;
    stick->responseValue = 1.0f;
    stick->setEnabled(true);
    ASSERT_TRUE(VirtualInput::axisExists(name));
    press({0, 0});
    EXPECT_EQ(VirtualInput::getAxis(name), 1.0f);

    // Unregistering must win over a control that is still pressed: the value drops from 1 to 0 at
    // once, without a step.
    VirtualInput::unregisterAxis(name); // the menu, while the old control is still held
    EXPECT_FALSE(VirtualInput::axisExists(name));
    EXPECT_EQ(VirtualInput::getAxis(name), 0.0f);
    VirtualInput::setAxis(name, 0.5f);
    EXPECT_EQ(VirtualInput::getAxis(name), 0.0f) << "writes by name reach nothing";
    release();
    press({0, 0});
    EXPECT_FALSE(VirtualInput::axisExists(name)) << "pressing the old control does not bring it back";
    EXPECT_EQ(VirtualInput::getAxis(name), 0.0f);
    release();

    // A scene's controls coming up register it again.
    stick->setEnabled(false);
    stick->setEnabled(true);
    EXPECT_TRUE(VirtualInput::axisExists(name));
    // The axis comes back at rest, not with the value it held when it was unregistered.
    EXPECT_EQ(VirtualInput::getAxis(name), 0.0f);
    press({0, 0});
    EXPECT_EQ(VirtualInput::getAxis(name), 1.0f);
}

TEST_P(MenuNames, AnUnregisteredButtonStaysGoneUntilTheControlsRegisterItAgain) {
    const std::string name = GetParam();
    auto* button = control<TouchButton>("Control", {0, 0});
    button->setEnabled(false);
    button->buttonName = name;
    button->setEnabled(true);
    press({0, 0});
    EXPECT_TRUE(VirtualInput::getButton(name));
    VirtualInput::unregisterButton(name);
    EXPECT_FALSE(VirtualInput::buttonExists(name));
    EXPECT_FALSE(VirtualInput::getButton(name));
    release();
    press({0, 0});
    EXPECT_FALSE(VirtualInput::getButton(name));
    // Losing the name affects only lookups through VirtualInput; the control goes on tracking its
    // own pressed state.
    EXPECT_TRUE(button->held()) << "the control itself still works";
    release();
    button->setEnabled(false);
    button->setEnabled(true);
    press({0, 0});
    EXPECT_TRUE(VirtualInput::getButton(name));
}

INSTANTIATE_TEST_SUITE_P(TheMenusList, MenuNames,
                         testing::Values("Analog X", "Analog Y", "Horizontal", "Vertical", "Jump", "Sprint"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             std::string s = i.param;
                             // Test name suffixes may not contain spaces, so "Analog X" becomes
                             // "AnalogX".
                             s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
                             return s;
                         });

TEST_F(TouchInput, UnknownNamesReadAsNothing) {
    EXPECT_EQ(VirtualInput::getAxis("Nope"), 0.0f);
    EXPECT_FALSE(VirtualInput::getButton("Nope"));
    EXPECT_FALSE(VirtualInput::getButtonDown("Nope"));
    VirtualInput::unregisterAxis("Nope");
    // Pressing an unknown name must not create it, as the next check shows.
    VirtualInput::pressButton("Nope");
    EXPECT_FALSE(VirtualInput::buttonExists("Nope"));
    EXPECT_EQ(VirtualInput::registerAxis(""), nullptr);
}

TEST_F(TouchInput, LeftAndRightButtonsShareOneAxis) {
    auto* left = control<TouchAxisButton>("Left", {-150, 0});
    left->responseValue = -1.0f;
    auto* right = control<TouchAxisButton>("Right", {150, 0});
    // Both controls register under the default name, yet the axis is listed once.
    EXPECT_EQ(VirtualInput::axisNames(), std::vector<std::string>{"Horizontal"});
    press({-150, 0});
    EXPECT_EQ(VirtualInput::getAxis("Horizontal"), -1.0f);
    // The simulated mouse is a single pointer, so the second finger calls the control directly.
    // The latest press decides the value while both are held.
    right->press(); // a second finger
    EXPECT_EQ(VirtualInput::getAxis("Horizontal"), 1.0f);
    release(); // the left finger lifts: the right one still holds
    EXPECT_EQ(VirtualInput::getAxis("Horizontal"), 1.0f);
    right->release();
    EXPECT_EQ(VirtualInput::getAxis("Horizontal"), 0.0f);
    EXPECT_EQ(VirtualInput::getAxis("Horizontal", true), 0.0f);
}

// Reads a virtual button every frame, as game code does.
struct ButtonProbe : Component {
    std::string name;
    std::string seen; // one letter a frame: D down this frame, H held, U up this frame, . nothing
    void update() override {
        // Down is tested before held because getButton is already true in the frame of the press;
        // the other order would never record a D.
        seen += VirtualInput::getButtonDown(name) ? 'D'
                : VirtualInput::getButtonUp(name) ? 'U'
                : VirtualInput::getButton(name)   ? 'H'
                                                  : '.';
    }
};

TEST_F(TouchInput, ButtonsReportTheFrameTheyWentDownAndUp) {
    auto* jump = control<TouchButton>("Jump", {0, 0});
    jump->setEnabled(false);
    jump->buttonName = "Jump";
    jump->setEnabled(true);
    auto* probe = make("Probe")->addComponent<ButtonProbe>();
    probe->name = "Jump";
    step();
    press({0, 0});
    step();
    step();
    release();
    step();
    // One letter per step: idle, press, two held frames, release, idle.
    EXPECT_EQ(probe->seen, ".DHHU.");
}

TEST_F(TouchInput, DisablingAControlLetsGoOfItsInput) {
    auto* sprint = control<TouchButton>("Sprint", {0, 0});
    sprint->setEnabled(false);
    sprint->buttonName = "Sprint";
    sprint->setEnabled(true);
    press({0, 0});
    ASSERT_TRUE(VirtualInput::getButton("Sprint"));
    sprint->gameObject()->setActive(false);
    // Checked without a step or a mouse release, so deactivating the object must itself let go of
    // the button.
    EXPECT_FALSE(VirtualInput::getButton("Sprint"));
}

TEST_F(TouchInput, TheJoystickWritesItsDeflectionToTwoAxes) {
    auto* stick = control<TouchJoystick>("Stick", {0, 0});
    stick->setEnabled(false);
    stick->horizontalAxisName = "Analog X";
    stick->verticalAxisName = "Analog Y";
    // Deflection is the offset divided by this range: {25, -10} gives 25 / 50 = 0.5 and -10 / 50 =
    // -0.2.
    stick->movementRange = 50.0f;
    stick->setEnabled(true);
    press({0, 0});
    moveTo({25, -10});
    EXPECT_NEAR(VirtualInput::getAxis("Analog X"), 0.5f, 0.02f);
    EXPECT_NEAR(VirtualInput::getAxis("Analog Y"), -0.2f, 0.02f);
    EXPECT_NEAR(stick->getComponent<RectTransform>()->anchoredPosition.x, 25.0f, 1.0f);
    // Far outside the range, the offset is limited to 50 units, so the axis reads 1 and not 6.
    moveTo({300, 0});
    EXPECT_NEAR(VirtualInput::getAxis("Analog X"), 1.0f, 1e-4f) << "full deflection at the edge of its range";
    VirtualInput::unregisterAxis("Analog X");
    // Dragging on with one axis gone must neither fail nor bring it back; the vertical axis stays
    // registered.
    moveTo({-300, 0});
    EXPECT_EQ(VirtualInput::getAxis("Analog X"), 0.0f);
    release();
    EXPECT_EQ(VirtualInput::getAxis("Analog Y"), 0.0f);
    // Letting go also returns the stick's rect to where it started.
    EXPECT_NEAR(stick->getComponent<RectTransform>()->anchoredPosition.x, 0.0f, 1e-4f);
}

} // namespace
} // namespace touchinput::test
