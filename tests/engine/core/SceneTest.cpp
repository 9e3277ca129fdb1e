// Scene files by build index: loading at the end of the frame, survivors, and broken files.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "tests/engine/core/Gadget.h"

namespace engine::test {
namespace {

class Scenes : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        registerTestComponents();
        Resources::setSearchPaths({CORE_TEST_DATA});
        // ASSERT in SetUp stops a test before its body runs, so no test goes on without its scene
        // table. The indices used below, such as 0 for Garage and 1 for Track, come from this
        // file.
        ASSERT_TRUE(scenes().loadRegistry(std::string(CORE_TEST_DATA) + "/scenes/scenes.json"));
    }
    SceneManager& scenes() { return world->scenes(); }
};

void expectNear(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST_F(Scenes, ASceneFileBuildsItsObjects) {
    // loadNow builds the scene within the call, so objects can be looked up without running a
    // frame.
    ASSERT_TRUE(scenes().loadNow(0));
    EXPECT_EQ(scenes().activeIndex(), 0);
    EXPECT_EQ(scenes().activeName(), "Garage");
    GameObject* player = GameObject::find("Player");
    GameObject* wheel = GameObject::find("Player/Wheel");
    ASSERT_TRUE(player && wheel);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(player->layer(), 8);
    expectNear(wheel->transform()->position(), {2, 1.5f, 3}); // file placement is local to the parent
    EXPECT_EQ(player->getComponent<Gadget>()->target.get(), wheel);
    EXPECT_EQ(journal.text(), "Ground.awake Player.awake Wheel.awake")
        << "awake in file order, start not yet";
    // start waits for the first frame; the bar in the journal text marks where that frame begins.
    frames(1);
    EXPECT_EQ(journal.text(),
              "Ground.awake Player.awake Wheel.awake | Ground.start Player.start Wheel.start");
}

TEST_F(Scenes, ATemplateInASceneKeepsItsReferencesAndTakesOverrides) {
    ASSERT_TRUE(scenes().loadNow(0));
    GameObject* crate = GameObject::find("Crate");
    ASSERT_NE(crate, nullptr);
    // Fetches all of them, because a second Gadget added by the override could go unnoticed with
    // getComponent.
    auto gadgets = crate->getComponents<Gadget>();
    ASSERT_EQ(gadgets.size(), 1u) << "the override sets the template's Gadget, it adds none";
    EXPECT_EQ(gadgets[0]->count, 9);
    EXPECT_EQ(gadgets[0]->label, "rig") << "fields the scene does not name keep the template's values";
    EXPECT_EQ(gadgets[0]->target.get(), GameObject::find("Crate/Arm"));
    expectNear(crate->transform()->position(), {5, 0, 0});
}

TEST_F(Scenes, ALoadAtTheEndOfTheFrameDestroysWhatDoesNotSurvive) {
    ASSERT_TRUE(scenes().loadNow(0));
    GameObject* player = GameObject::find("Player");
    player->dontDestroyOnLoad();
    // Ref reads as false once its object is destroyed, so these handles can be tested after the
    // load, where raw pointers would dangle. player may stay raw because that object survives.
    Ref<GameObject> ground(GameObject::find("Ground"));
    Ref<GameObject> wheel(GameObject::find("Player/Wheel"));
    Ref<GameObject> temp(make("Temp")); // made at run time: belongs to the scene
    std::vector<int> loaded;
    // Writes to the same journal as the components, so the text below also fixes that sceneLoaded
    // fires after Ground is destroyed and Finish is awake.
    Connection c = scenes().sceneLoaded.subscribe([&](int index) {
        loaded.push_back(index);
        journal.add("loaded");
    });

    auto* script = temp->addComponent<Recorder>();
    bool groundInLateUpdate = false;
    // Requested in the middle of the frame; lateUpdate of the same frame then looks whether Ground
    // is still there.
    script->at("update", 0, [&] { SceneManagement::LoadScene(1); });
    script->at("lateUpdate", 0, [&] { groundInLateUpdate = static_cast<bool>(ground); });
    journal.lines.clear();
    frames(1);

    EXPECT_TRUE(groundInLateUpdate) << "the load waits for the end of the frame";
    EXPECT_FALSE(ground);
    EXPECT_FALSE(temp);
    EXPECT_TRUE(wheel) << "children of a surviving object survive";
    EXPECT_EQ(GameObject::find("Player"), player);
    ASSERT_NE(GameObject::find("Finish"), nullptr);
    EXPECT_EQ(loaded, std::vector<int>{1});
    EXPECT_EQ(scenes().activeIndex(), 1);
    EXPECT_EQ(SceneManagement::activeSceneName(), "Track");
    // The order matters: the old objects still get their start in this frame, then Ground is
    // destroyed, then Finish wakes.
    EXPECT_EQ(journal.text(), "| Ground.start Player.start Wheel.start Ground.onDestroy Finish.awake loaded")
        << "the inactive Hidden stays asleep; survivors get nothing";
    frames(1);
    // Finish starts one frame after it wakes, and Player and Wheel do not start a second time.
    EXPECT_EQ(journal.text(),
              "| Ground.start Player.start Wheel.start Ground.onDestroy Finish.awake loaded | Finish.start");
    EXPECT_FALSE(GameObject::find("Finish")->survivesSceneLoad())
        << "only objects marked survive the next load";
}

TEST_F(Scenes, ABrokenSceneTableIsRefusedAndTheOldOneKept) {
    LogCapture log;
    EXPECT_FALSE(scenes().loadRegistry(std::string(CORE_TEST_DATA) + "/scenes/bad_registry.json"));
    EXPECT_FALSE(scenes().loadRegistry(std::string(CORE_TEST_DATA) + "/scenes/none.json"));
    EXPECT_EQ(log.count("Scene table"), 2u);
    // Entry 1 comes from the table loaded in SetUp, so a refused file must not clear it.
    ASSERT_NE(scenes().entry(1), nullptr);
    EXPECT_EQ(scenes().entry(1)->name, "Track");
}

TEST_F(Scenes, LoadByNameAndRefuseUnknownScenes) {
    LogCapture log;
    EXPECT_FALSE(scenes().loadScene(42));
    EXPECT_TRUE(log.contains("42"));
    EXPECT_FALSE(scenes().loadScene("Nowhere"));
    // A refused request must leave nothing queued, or the next frame would act on it.
    EXPECT_FALSE(scenes().loadPending());
    EXPECT_TRUE(scenes().loadScene("Track"));
    // loadScene has only queued the load; the active index changes during this step.
    step();
    EXPECT_EQ(scenes().activeIndex(), 1);
}

struct BrokenCase {
    // Doubles as the test name, so it must be unique and free of spaces and punctuation.
    const char* name;
    int index;
    std::vector<std::string> fragments; // the file, the object and the field, and why
};

class BrokenScenes : public Scenes, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenScenes, FailWithOneLineNamingFileObjectAndField) {
    const BrokenCase& c = GetParam();
    ASSERT_TRUE(scenes().loadNow(0));
    // Counted after the good load, so leftovers of the failed scene and losses from the running
    // one would both change it.
    const size_t before = world->objects().size();
    LogCapture log;
    std::vector<std::string> errors;
    EXPECT_FALSE(scenes().loadNow(c.index, &errors));
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    for (auto& f : c.fragments)
        EXPECT_NE(errors[0].find(f), std::string::npos) << errors[0] << "\nlacks: " << f;
    EXPECT_TRUE(log.contains(errors[0])) << "the error is logged too";
    // The same error arrives three ways: through the out parameter, in the log and in
    // lastErrors().
    EXPECT_EQ(scenes().lastErrors(), errors);
    // The scene that was running goes on untouched.
    EXPECT_EQ(scenes().activeIndex(), 0);
    EXPECT_EQ(world->objects().size(), before);
    // The count alone could hide one object swapped for another, so a known one is looked up too.
    EXPECT_NE(GameObject::find("Ground"), nullptr);
}

// Fragments run from file to object to field to reason. The last two cases fail before there are
// objects to read, so they name none.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenScenes,
    ::testing::Values(
        BrokenCase{"UnknownComponent",
                   20,
                   {"scenes/broken/unknown_component.json: ", "object \"Crate\"", "field \"components\"",
                    "unknown component \"Hovercraft\""}},
        BrokenCase{"UnknownField",
                   21,
                   {"scenes/broken/unknown_field.json: ", "object \"Crate\"", "field \"Gadget.speeed\"",
                    "unknown field"}},
        BrokenCase{"WrongValueType",
                   22,
                   {"scenes/broken/wrong_type.json: ", "object \"Crate\"", "field \"Gadget.count\"",
                    "expected a number, got \"three\""}},
        BrokenCase{"DanglingReference",
                   23,
                   {"scenes/broken/dangling_reference.json: ", "object \"Crate\"", "field \"Gadget.target\"",
                    "dangling reference to object id 99"}},
        BrokenCase{"UnknownTag",
                   24,
                   {"scenes/broken/unknown_tag.json: ", "object \"Crate\"", "field \"tag\"",
                    "unknown tag \"Boss\""}},
        BrokenCase{"BadLayer",
                   25,
                   {"scenes/broken/bad_layer.json: ", "object \"Crate\"", "field \"layer\"", "got 40"}},
        BrokenCase{"NotJson", 26, {"scenes/broken/not_json.json: ", "not valid JSON", "line 3"}},
        BrokenCase{"MissingFile", 27, {"scenes/broken/missing.json", "not found"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scenes, CheckReportsEveryProblemOfAFile) {
    // Four faults in three objects: A has an unknown tag and an unknown field x, B repeats id 1,
    // and C points to a parent 7 that is not in the file. A's count is valid and must not add a
    // fifth.
    json doc = json::parse(R"({"objects": [
        {"id": 1, "name": "A", "tag": "Nope", "components": [{"type": "Gadget", "fields": {"count": 2, "x": 1}}]},
        {"id": 1, "name": "B"},
        {"id": 3, "name": "C", "parent": 7}
    ]})");
    auto errors = SceneLoader::check(doc, "scenes/many.json");
    ASSERT_EQ(errors.size(), 4u) << ::testing::PrintToString(errors);
    // Errors come in document order, which the fixed indices rely on.
    EXPECT_NE(errors[0].find("field \"tag\""), std::string::npos);
    EXPECT_NE(errors[1].find("Gadget.x"), std::string::npos);
    EXPECT_NE(errors[2].find("id used twice"), std::string::npos);
    EXPECT_NE(errors[3].find("field \"parent\": dangling reference to object id 7"), std::string::npos);
    EXPECT_TRUE(world->objects().empty()) << "a check builds nothing in the running world";
}

} // namespace
} // namespace engine::test
