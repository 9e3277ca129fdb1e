/*
 * Clicks toggles on the fixture's simulated screen and checks the state, the mark's opacity, what
 * listeners hear, persistent calls and the rule of a group. A click takes two frames, press and
 * release, and results are read after the second. A toggle starts switched on, so tests that need
 * another starting point set isOn before the first frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Reflection.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

// Target of the persistent call: the field receives the toggle's state and the counter shows how
// often the method ran.
struct ConsentProbe : Component {
    bool personalised = false;
    int checks = 0;
    void check() { ++checks; }
};

class ToggleTest : public UiFixture {
protected:
    Toggle* makeToggle(GameObject* parent, const char* name, Vector2 pos) {
        UiImage* box = makeImage(parent, name, pos, {40, 40});
        UiImage* mark = makeImage(box->gameObject(), "Checkmark", {0, 0}, {30, 30});
        auto* t = box->gameObject()->addComponent<Toggle>();
        // The toggle shows its state through this graphic, whose renderer alpha is 1 when on and 0
        // when off.
        t->graphic = mark;
        return t;
    }
};

TEST_F(ToggleTest, AClickFlipsItShowsTheMarkAndReportsTheState) {
    Canvas* canvas = makeCanvas();
    Toggle* t = makeToggle(canvas->gameObject(), "Consent", {0, 0});
    std::vector<bool> heard;
    t->onValueChanged.addListener([&](bool on) { heard.push_back(on); });
    step();
    Graphic* mark = t->graphic.get();
    EXPECT_TRUE(t->isOn);
    EXPECT_FLOAT_EQ(mark->rendererColor().a, 1.0f);
    click(at(0, 0));
    EXPECT_FALSE(t->isOn);
    EXPECT_FLOAT_EQ(mark->rendererColor().a, 0.0f);
    static_cast<PointerClickHandler*>(t)->onPointerClick(); // a scripted click takes the same path
    EXPECT_TRUE(t->isOn);
    // The pointer click reports false and the scripted one true; the starting state is not
    // reported.
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(ToggleTest, PersistentCallsWriteTheStateIntoAFieldThenCallTheMethod) {
    // The call below refers to the component, field and method by name, so they are registered
    // before it is checked or fired.
    TypeRegistry::instance()
        .add<ConsentProbe>("ConsentProbe")
        .field("personalised", &ConsentProbe::personalised)
        .method("check", &ConsentProbe::check);
    Canvas* canvas = makeCanvas();
    Toggle* t = makeToggle(canvas->gameObject(), "Consent", {0, 0});
    // Starting off makes the first click write true, which differs from the probe's own default of
    // false.
    t->isOn = false;
    auto* probe = make("Screen")->addComponent<ConsentProbe>();
    PersistentCall call;
    call.target = probe->gameObject();
    call.component = "ConsentProbe";
    call.field = "personalised";
    call.method = "check";
    EXPECT_EQ(call.check(true), "");
    EXPECT_NE(call.check(false), ""); // a click carries no value for the field
    t->onValueChanged.persistentCalls.push_back(call);
    click(at(0, 0));
    EXPECT_TRUE(probe->personalised);
    EXPECT_EQ(probe->checks, 1);
    click(at(0, 0));
    EXPECT_FALSE(probe->personalised);
    EXPECT_EQ(probe->checks, 2);
}

TEST_F(ToggleTest, AGroupKeepsExactlyOneOn) {
    Canvas* canvas = makeCanvas();
    auto* group = make("Modes")->addComponent<ToggleGroup>();
    Toggle* a = makeToggle(canvas->gameObject(), "Tilt", {-100, 0});
    Toggle* b = makeToggle(canvas->gameObject(), "Buttons", {100, 0});
    // Both would otherwise start on, and the group would have no empty state to repair.
    a->isOn = b->isOn = false;
    a->setGroup(group);
    b->setGroup(group);
    step();
    EXPECT_TRUE(a->isOn); // nothing was on: the first member is switched on
    EXPECT_FALSE(b->isOn);
    std::vector<bool> heardA;
    a->onValueChanged.addListener([&](bool on) { heardA.push_back(on); });

    click(at(100, 0));
    EXPECT_TRUE(b->isOn);
    EXPECT_FALSE(a->isOn);
    // The listener was added after the group switched a on, so it hears just the switch-off caused
    // by clicking b.
    EXPECT_EQ(heardA, std::vector<bool>{false});
    click(at(100, 0)); // the only one on stays on
    EXPECT_TRUE(b->isOn);
    group->allowSwitchOff = true;
    click(at(100, 0));
    EXPECT_FALSE(b->isOn);
    EXPECT_FALSE(group->anyTogglesOn());
}

} // namespace
} // namespace engine::test
