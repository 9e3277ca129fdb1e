/*
 * Checks the down, held and up states of a key as a component sees them in its update. A recorder
 * component samples the three queries once per frame, and each parameterised test changes the key
 * between steps and compares the latest sample. Two plain tests cover joystick button names and
 * the release on disconnect without a world.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// What game code saw of one key in each frame's update.
struct KeySeen {
    bool down, held, up;
    bool operator==(const KeySeen&) const = default;
};

// Lets GoogleTest print a readable sample when a comparison fails; it stands in the same namespace
// as KeySeen so that it is found.
std::ostream& operator<<(std::ostream& os, const KeySeen& k) {
    return os << "{down " << k.down << ", held " << k.held << ", up " << k.up << "}";
}

class KeyRecorder : public Component {
public:
    KeyCode key = KeyCode::None;
    std::vector<KeySeen> seen;
    void update() override {
        seen.push_back({Input::GetKeyDown(key), Input::GetKey(key), Input::GetKeyUp(key)});
    }
};

class KeyEdges : public test::EngineFixture, public testing::WithParamInterface<KeyCode> {
protected:
    // The base goes first, because the module and the recorder are added to the world it provides.
    void SetUp() override {
        EngineFixture::SetUp();
        Input::reset();
        registerInputModule(*world);
        recorder = make("Recorder")->addComponent<KeyRecorder>();
        recorder->key = GetParam();
    }
    void TearDown() override {
        Input::reset();
        EngineFixture::TearDown();
    }
    // Needs at least one step beforehand, since back() on an empty vector is undefined.
    KeySeen last() const { return recorder->seen.back(); }

    KeyRecorder* recorder = nullptr;
};

TEST_P(KeyEdges, DownAndUpLastExactlyOneFrame) {
    Input::setKey(GetParam(), true);
    step();
    EXPECT_EQ(last(), (KeySeen{true, true, false}));
    step(3);
    // Sample from the third further frame: held stays on while the down edge is gone.
    EXPECT_EQ(last(), (KeySeen{false, true, false}));
    Input::setKey(GetParam(), false);
    step();
    EXPECT_EQ(last(), (KeySeen{false, false, true}));
    step();
    EXPECT_EQ(last(), (KeySeen{false, false, false}));
}

TEST_P(KeyEdges, TapBetweenTwoFramesShowsBothEdgesInOneFrame) {
    // Press and release both arrive before a frame has run. The final state alone would hide the
    // tap, so both edges must be kept while held reads false.
    Input::setKey(GetParam(), true);
    Input::setKey(GetParam(), false);
    step();
    EXPECT_EQ(last(), (KeySeen{true, false, true}));
    step();
    EXPECT_EQ(last(), (KeySeen{false, false, false}));
}

TEST_P(KeyEdges, RepeatedPressWhileHeldIsNoNewEdge) {
    Input::setKey(GetParam(), true);
    step();
    Input::setKey(GetParam(), true); // key repeat
    step();
    EXPECT_EQ(last(), (KeySeen{false, true, false}));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyEdges,
                         testing::Values(KeyCode::W, KeyCode::Escape, KeyCode::Space,
                                         KeyCode::JoystickButton0, KeyCode::JoystickButton14),
                         [](const auto& info) { return keyCodeName(info.param); });

TEST(KeyCodeNames, JoystickButtonsHaveScriptNames) {
    EXPECT_EQ(keyCodeFromName("JoystickButton0"), KeyCode::JoystickButton0);
    EXPECT_EQ(keyCodeFromName("JoystickButton19"), KeyCode::JoystickButton19);
    EXPECT_EQ(joystickButton(7), KeyCode::JoystickButton7);
    // Button numbers run from 0 to 19; one past the end maps to None.
    EXPECT_EQ(joystickButton(20), KeyCode::None);
}

TEST(JoystickButtons, FeedTheirKeyCodesAndADisconnectReleasesThem) {
    // No fixture here, so Input is reset by hand at both ends and frames are started directly.
    Input::reset();
    Input::setGamepadConnected(true);
    Input::setJoystickButton(3, true);
    Input::beginFrame(0.02f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton3));
    Input::setGamepadConnected(false);
    // The test does not release the button itself, so the up edge must come from the disconnect.
    Input::beginFrame(0.02f);
    EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton3));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::JoystickButton3));
    Input::reset();
}

} // namespace
} // namespace engine
