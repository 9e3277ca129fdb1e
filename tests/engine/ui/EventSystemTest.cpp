/*
 * Drives a scripted pointer over overlapping UI elements and checks which of them are hit and
 * which handlers answer. Positions are given relative to the screen centre through at, and the
 * fixture's press, moveHeld, release and click carry them into Input and the event system. Raycast
 * tests skip the clicking and read the hit list directly, front element first. Click counts are
 * held in local ints that the buttons write to, so they accumulate through a test and later
 * expectations build on earlier clicks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

class EventSystemTest : public UiFixture {
protected:
    // Keeps the order raycastAll returns, so the expected lists check depth as well as membership.
    std::vector<std::string> namesUnder(Vector2 p) {
        std::vector<std::string> out;
        for (auto& hit : ui->eventSystem().raycastAll(p))
            out.push_back(hit.gameObject->name());
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(EventSystemTest, AClickOnOverlappingButtonsReachesOnlyTheTopOne) {
    Canvas* canvas = makeCanvas();
    int below = 0, above = 0;
    // Below covers x from -100 to 100 and Above from -50 to 150. So x = 100 lies right on Below's
    // edge and still counts as inside, while -80 misses Above.
    makeButton(canvas->gameObject(), "Below", {0, 0}, {200, 100}, &below);
    makeButton(canvas->gameObject(), "Above", {50, 0}, {200, 100}, &above); // later sibling: on top
    click(at(100, 0));                                                      // inside both
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    click(at(-80, 0)); // only the lower one is there
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);
}

TEST_F(EventSystemTest, ACanvasGroupThatDoesNotBlockLetsTheClickThrough) {
    Canvas* canvas = makeCanvas();
    int below = 0, overlay = 0;
    makeButton(canvas->gameObject(), "Below", {0, 0}, {200, 100}, &below);
    RectTransform* panel = makeRect(canvas->gameObject(), "Overlay", {0, 0}, {400, 300});
    panel->gameObject()->addComponent<UiImage>();
    makeButton(panel->gameObject(), "OverlayButton", {0, 0}, {200, 100}, &overlay);

    click(at(0, 0));
    EXPECT_EQ(overlay, 1);
    EXPECT_EQ(below, 0);

    auto* group = panel->gameObject()->addComponent<CanvasGroup>();
    // The group covers the panel's own image as well as the button inside it, so both vanish from
    // the hit list and the click falls to Below.
    group->blocksRaycasts = false;
    click(at(0, 0));
    EXPECT_EQ(overlay, 1);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(namesUnder(at(0, 0)), Names{"Below"});

    // A group that blocks but is not interactable swallows the click without acting on it.
    group->blocksRaycasts = true;
    // Blocking and interactable are separate: the overlay still takes the hit, so Below is not
    // reached, but its button refuses to act. Both counts stay at 1.
    group->interactable = false;
    click(at(0, 0));
    EXPECT_EQ(overlay, 1);
    EXPECT_EQ(below, 1);

    // Faded out completely, it no longer catches the pointer either.
    group->interactable = true;
    group->alpha = 0.0f;
    click(at(0, 0));
    EXPECT_EQ(below, 2);
}

TEST_F(EventSystemTest, RaycastAllListsNestedElementsFrontToBack) {
    Canvas* canvas = makeCanvas();
    UiImage* outer = makeImage(canvas->gameObject(), "Outer", {0, 0}, {300, 300});
    UiImage* inner = makeImage(outer->gameObject(), "Inner", {0, 0}, {100, 100});
    RectTransform* label = makeRect(inner->gameObject(), "Label", {0, 0}, {50, 20});
    label->gameObject()->addComponent<Text>()->text = "Go";

    // Children are drawn over their parents, so the deepest element comes first. Label reaches 25
    // by 10 from the centre, Inner 50 and Outer 150, which is why (40, 40) misses Label and 160
    // misses everything.
    EXPECT_EQ(namesUnder(at(0, 0)), (Names{"Label", "Inner", "Outer"}));
    EXPECT_EQ(namesUnder(at(40, 40)), (Names{"Inner", "Outer"}));
    EXPECT_EQ(namesUnder(at(140, 0)), (Names{"Outer"}));
    EXPECT_TRUE(namesUnder(at(160, 0)).empty());

    // Turning raycastTarget off removes that one element from the hits; it stays active, unlike
    // with setActive below, which also takes its children away.
    inner->raycastTarget = false;
    EXPECT_EQ(namesUnder(at(40, 40)), (Names{"Outer"}));
    inner->raycastTarget = true;
    inner->gameObject()->setActive(false); // takes the label with it
    EXPECT_EQ(namesUnder(at(0, 0)), (Names{"Outer"}));
    inner->gameObject()->setActive(true);
    // Disabling the canvas component hides its whole tree from the pointer although the objects
    // themselves remain active.
    canvas->setEnabled(false);
    EXPECT_TRUE(namesUnder(at(0, 0)).empty());
}

TEST_F(EventSystemTest, HigherSortingOrderCanvasesAreInFront) {
    Canvas* hud = makeCanvas("Hud", 5);
    Canvas* menu = makeCanvas("Menu", 0); // created later but sorted below
    int hudClicks = 0, menuClicks = 0;
    makeButton(hud->gameObject(), "HudButton", {0, 0}, {100, 100}, &hudClicks);
    makeButton(menu->gameObject(), "MenuButton", {0, 0}, {100, 100}, &menuClicks);
    EXPECT_EQ(namesUnder(at(0, 0)), (Names{"HudButton", "MenuButton"}));
    click(at(0, 0));
    EXPECT_EQ(hudClicks, 1);
    EXPECT_EQ(menuClicks, 0);
    // The new order counts from the next click on, without recreating the canvas.
    menu->sortingOrder = 10;
    click(at(0, 0));
    EXPECT_EQ(menuClicks, 1);
}

TEST_F(EventSystemTest, AClickNeedsPressAndReleaseOnTheSameButton) {
    Canvas* canvas = makeCanvas();
    int left = 0, right = 0;
    makeButton(canvas->gameObject(), "Left", {-100, 0}, {100, 100}, &left);
    makeButton(canvas->gameObject(), "Right", {100, 0}, {100, 100}, &right);
    // Left spans x from -150 to -50 and Right from 50 to 150, so press and release land on
    // different buttons and neither counts a click.
    press(at(-100, 0));
    moveHeld(at(100, 0));
    release();
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    // Pressed and released within one frame still clicks.
    Input::setMousePosition(at(100, 0));
    // Both changes happen before the one step, so by then the button is up again. The press can be
    // noticed only as something that happened since the last frame, not from the held state.
    Input::setMouseButton(0, true);
    Input::setMouseButton(0, false);
    step();
    EXPECT_EQ(right, 1);
}

TEST_F(EventSystemTest, AClickOnALabelGoesToTheButtonAboveIt) {
    Canvas* canvas = makeCanvas();
    int clicks = 0;
    Button* b = makeButton(canvas->gameObject(), "Play", {0, 0}, {200, 80}, &clicks);
    RectTransform* label = makeRect(b->gameObject(), "Text", {0, 0}, {180, 60});
    label->gameObject()->addComponent<Text>()->text = "Play";
    // The topmost hit is the label's Text, which handles no click, so the event climbs to the
    // parent button.
    click(at(0, 0));
    EXPECT_EQ(clicks, 1);
    b->interactable = false;
    click(at(0, 0));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, PointerOverUiIsReportedForGameCode) {
    Canvas* canvas = makeCanvas();
    makeImage(canvas->gameObject(), "Panel", {0, 0}, {100, 100});
    // Game code reaches the event system through the static current, which must be the one
    // belonging to this world's UI.
    ASSERT_EQ(EventSystem::current(), &ui->eventSystem());
    pointerTo(at(0, 0));
    EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject());
    pointerTo(at(300, 0));
    EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject());
}

TEST_F(EventSystemTest, RotatedElementsAreHitInsideTheirTurnedRectangle) {
    Canvas* canvas = makeCanvas();
    UiImage* bar = makeImage(canvas->gameObject(), "Bar", {0, 0}, {200, 20});
    bar->transform()->setLocalEulerAngles({0, 0, 90}); // now 20 wide, 200 high
    // Turned by 90 degrees the bar reaches 10 sideways and 100 up. An unrotated test would give
    // the opposite answer for both points.
    EXPECT_EQ(namesUnder(at(0, 90)), Names{"Bar"});
    EXPECT_TRUE(namesUnder(at(90, 0)).empty());
}

// Each handler writes one word, so the log shows both how often and in what order the trigger
// fired.
struct Recorder : Component {
    std::vector<std::string> log;
    void down() { log.push_back("down"); }
    void up() { log.push_back("up"); }
    void clicked() { log.push_back("click"); }
    void enter() { log.push_back("enter"); }
    void exit() { log.push_back("exit"); }
};

TEST_F(EventSystemTest, EventTriggerSeesPressReleaseAndHover) {
    // Persistent calls find their handler by component and method name, so the type and its
    // methods have to be registered under the strings that wire uses.
    TypeRegistry::instance()
        .add<Recorder>("UiRecorder")
        .method("down", &Recorder::down)
        .method("up", &Recorder::up)
        .method("clicked", &Recorder::clicked)
        .method("enter", &Recorder::enter)
        .method("exit", &Recorder::exit);
    Canvas* canvas = makeCanvas();
    UiImage* pedal = makeImage(canvas->gameObject(), "Gas", {0, 0}, {100, 100});
    auto* trigger = pedal->gameObject()->addComponent<EventTrigger>();
    auto* rec = make("Recorder")->addComponent<Recorder>();
    // Fills in a call the way a scene file would: the object that holds the component, the
    // registered type name and the method name.
    auto wire = [&](UiEvent<>& e, const char* method) {
        PersistentCall c;
        c.target = rec->gameObject();
        c.component = "UiRecorder";
        c.method = method;
        e.persistentCalls.push_back(c);
    };
    wire(trigger->pointerDown, "down");
    wire(trigger->pointerUp, "up");
    wire(trigger->pointerClick, "clicked");
    wire(trigger->pointerEnter, "enter");
    wire(trigger->pointerExit, "exit");

    press(at(0, 0));
    step(3); // held: nothing more
    release();
    // The pointer is already up here; the move merely takes it 300 units away, beyond the image's
    // half width of 50, so exit follows up and click.
    moveHeld(at(300, 0));
    EXPECT_EQ(rec->log, (std::vector<std::string>{"down", "enter", "up", "click", "exit"}));
}

} // namespace
} // namespace engine::test
