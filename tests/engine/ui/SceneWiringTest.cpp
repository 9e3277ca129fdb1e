/*
 * Loads scenes from JSON text in which a button's onClick names an object, a component type and a
 * method, and checks that clicks reach that method. The type is registered by name in SetUp,
 * before a scene mentions it. A click arrives either through the fixture's pointer and the event
 * system or straight at the object's click handlers, and MenuProbe's counters show the outcome.
 * Wrong wiring has to fail at load time with a useful message, while a target that disappears
 * later is skipped and logged.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

// Stands in for a menu controller whose handlers buttons call by name.
struct MenuProbe : Component {
    int play1 = 0;
    int later = 0;
    void Play1() { ++play1; }
    // The counter rises only after the wait for the next frame, so it proves that the returned
    // routine was really resumed and not just created.
    Coroutine PlayLater() {
        co_await nextFrame();
        ++later;
    }
};

// Objects refer to one another by id. The button's calls point at id 5, which comes later in the
// list, so references have to resolve forwards too. MainMenu fills the canvas, which puts the
// 160x40 button's centre at (400, 350) on an 800x600 screen.
const char* kScene = R"({"objects": [
  {"id": 1, "name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [800, 600]}}]},
  {"id": 2, "name": "MainMenu", "parent": 1, "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]},
  {"id": 3, "name": "Play1", "parent": 2, "components": [
    {"type": "RectTransform", "fields": {"anchoredPosition": [0, 50], "sizeDelta": [160, 40]}},
    {"type": "Image", "fields": {"color": "#3366CC"}},
    {"type": "Button", "fields": {"onClick": [
      {"target": {"ref": 5}, "component": "MenuProbe", "method": "Play1"},
      {"target": {"ref": 5}, "component": "MenuProbe", "method": "PlayLater"}]}}]},
  {"id": 5, "name": "Menu", "components": [{"type": "MenuProbe"}]}
]})";

class SceneWiring : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        TypeRegistry::instance()
            .add<MenuProbe>("MenuProbe")
            .method("Play1", &MenuProbe::Play1)
            .method("PlayLater", &MenuProbe::PlayLater);
    }
    // The text is parsed from memory; "menu.json" is passed along as a name and no file of that
    // name is opened here.
    LoadResult load(const std::string& text) {
        return SceneLoader::load(*world, json::parse(text), "menu.json");
    }
    // What the automation's {"click": path} does: every click handler on the object answers.
    void scriptedClick(const std::string& path) {
        // A failed assertion leaves this helper but not the calling test, whose following count
        // check then fails as well.
        GameObject* go = GameObject::find(path);
        ASSERT_NE(go, nullptr) << path;
        for (auto& c : go->components())
            if (auto* h = dynamic_cast<PointerClickHandler*>(c.get())) h->onPointerClick();
    }
    // Looks the object up afresh on each call, so no pointer is kept across loading or destroying.
    // Menu must still exist, as the result of find is used directly.
    MenuProbe* menu() { return GameObject::find("Menu")->getComponent<MenuProbe>(); }
};

TEST_F(SceneWiring, AButtonWiredInTheFileCallsTheNamedMethodOnAPointerClick) {
    LoadResult r = load(kScene);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    step();
    click({400, 350}); // the button's centre: 50 units above the screen centre
    EXPECT_EQ(menu()->play1, 1);
    // PlayLater is waiting for a frame after the click, so its counter is read after one more
    // step.
    step();
    EXPECT_EQ(menu()->later, 1); // the routine handler ran as a routine
    // The button covers y from 330 to 370, so 250 misses it and the count stays at 1.
    click({400, 250});           // below the button
    EXPECT_EQ(menu()->play1, 1);
}

TEST_F(SceneWiring, AScriptedClickTakesTheSamePath) {
    ASSERT_TRUE(load(kScene).ok);
    step();
    scriptedClick("Canvas/MainMenu/Play1");
    EXPECT_EQ(menu()->play1, 1);
    // A scripted click goes past the raycast and calls the handler directly, so the refusal has to
    // come from the button's own click handling.
    GameObject::find("Canvas/MainMenu/Play1")->getComponent<Button>()->interactable = false;
    scriptedClick("Canvas/MainMenu/Play1");
    EXPECT_EQ(menu()->play1, 1);
}

TEST_F(SceneWiring, TheWiringSurvivesSavingAndLoadingAgain) {
    ASSERT_TRUE(load(kScene).ok);
    GameObject* canvas = GameObject::find("Canvas");
    json saved = SceneLoader::save(canvas);
    // Removing the original first leaves one button at that spot, so the click can be answered
    // only by the reloaded copy. Menu is a separate root and survives, and its counter shows that
    // the new button found it.
    world->destroyImmediate(canvas);
    // The handler's object lies outside the saved subtree, so it comes back by instance.
    LoadResult again = SceneLoader::load(*world, saved, "saved canvas");
    ASSERT_TRUE(again.ok) << (again.errors.empty() ? "" : again.errors.front());
    step();
    click({400, 350});
    EXPECT_EQ(menu()->play1, 1);
}

// One row holds the JSON of a single onClick entry and a piece of text the load error must
// contain, so that the message points at the actual mistake.
struct BadWiring {
    const char* call;
    const char* mentions;
};

void PrintTo(const BadWiring& c, std::ostream* os) {
    *os << c.call;
}

class SceneWiringErrors : public SceneWiring, public ::testing::WithParamInterface<BadWiring> {};

TEST_P(SceneWiringErrors, AreLoadErrorsNamingTheField) {
    // The entry is spliced into a scene that is otherwise the same for each row, with Menu present
    // as id 5, so a failed load comes down to the entry under test.
    std::string scene = R"({"objects": [
      {"id": 1, "name": "Canvas", "components": [{"type": "Canvas"}]},
      {"id": 2, "name": "Go", "parent": 1, "components": [{"type": "Image"},
        {"type": "Button", "fields": {"onClick": [)" +
                        std::string(GetParam().call) + R"(]}}]},
      {"id": 5, "name": "Menu", "components": [{"type": "MenuProbe"}]}]})";
    LogCapture log;
    LoadResult r = load(scene);
    EXPECT_FALSE(r.ok);
    // This must be an ASSERT, because calling front on an empty vector is undefined.
    ASSERT_FALSE(r.errors.empty());
    EXPECT_NE(r.errors.front().find("onClick"), std::string::npos) << r.errors.front();
    EXPECT_NE(r.errors.front().find(GetParam().mentions), std::string::npos) << r.errors.front();
}

// The rows cover an unknown method, an unknown component type, an id that no object has, a key
// that does not belong there and a field given without a value to set.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneWiringErrors,
    ::testing::Values(
        BadWiring{R"({"target": {"ref": 5}, "component": "MenuProbe", "method": "Play9"})", "Play9"},
        BadWiring{R"({"target": {"ref": 5}, "component": "NoSuchMenu", "method": "Play1"})", "NoSuchMenu"},
        BadWiring{R"({"target": {"ref": 99}, "component": "MenuProbe", "method": "Play1"})", "99"},
        BadWiring{R"({"target": {"ref": 5}, "component": "MenuProbe", "method": "Play1", "extra": 1})",
                  "extra"},
        BadWiring{R"({"target": {"ref": 5}, "component": "MenuProbe", "field": "play1"})", "no value"}));

TEST_F(SceneWiring, AHandlerWhoseObjectIsGoneIsSkippedWithALogLine) {
    ASSERT_TRUE(load(kScene).ok);
    step();
    // The scene loaded with valid wiring, so the target is lost only at run time. The click must
    // then get through without calling anything.
    world->destroyImmediate(GameObject::find("Menu"));
    LogCapture log;
    click({400, 350});
    // The log names the path of the button that holds the wiring, which is where someone would
    // have to look, since the target itself no longer exists.
    EXPECT_TRUE(log.contains("Canvas/MainMenu/Play1"));
}

} // namespace
} // namespace engine::test
