// Reflected fields through templates, clones and saved files: every kind of value survives, and
// references inside a copy point into that copy.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "tests/engine/core/Gadget.h"

namespace engine::test {
namespace {

class Reflection : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        registerTestComponents();
        Resources::setSearchPaths({CORE_TEST_DATA});
    }
};

// Turns a missing child into nullptr, so a caller can assert on it instead of following a null
// Transform. go itself must not be null.
GameObject* childNamed(GameObject* go, const std::string& name) {
    Transform* t = go->transform()->find(name);
    return t ? t->gameObject() : nullptr;
}

TEST_F(Reflection, TemplateInstancesAreIndependentCopiesWithTheirOwnReferences) {
    GameObject* a = Resources::instantiate("gadget");
    GameObject* b = Resources::instantiate("gadget");
    ASSERT_TRUE(a && b);
    ASSERT_NE(a, b);
    // Both rigs are alive while the checks run, so a reference resolved into the wrong instance
    // would show up as a different pointer.
    for (GameObject* rig : {a, b}) {
        auto* g = rig->getComponent<Gadget>();
        GameObject* arm = childNamed(rig, "Arm");
        ASSERT_TRUE(g && arm);
        EXPECT_EQ(g->count, 3);
        EXPECT_FLOAT_EQ(g->speed, 2.5f);
        EXPECT_TRUE(g->armed);
        EXPECT_EQ(g->label, "rig");
        EXPECT_EQ(g->offset, (Vector3{1, 2, 3}));
        EXPECT_NEAR(g->tint.g, 128 / 255.0f, 1e-6f);
        EXPECT_NEAR(g->tint.a, 64 / 255.0f, 1e-6f);
        EXPECT_EQ(g->steps, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(g->target.get(), arm);
        EXPECT_EQ(g->partner.get(), arm->getComponent<Gadget>());
        // Root and arm refer to each other, so no creation order makes both targets exist in
        // advance; the references can only be resolved once both objects are built.
        EXPECT_EQ(arm->getComponent<Gadget>()->target.get(), rig);
    }
    // Growing the list in one instance shows that the other does not share its storage.
    a->getComponent<Gadget>()->steps.push_back(4);
    EXPECT_EQ(b->getComponent<Gadget>()->steps.size(), 3u);
}

TEST_F(Reflection, CloneCopiesEveryFieldAndRetargetsReferencesInsideTheCopy) {
    // Stays out of the cloned subtree; the kid refers to it so the test can tell a kept reference
    // from a retargeted one.
    GameObject* outside = make("Outside");
    GameObject* holder = make("Holder");
    holder->transform()->setPosition({10, 0, 0});
    GameObject* src = make("Src");
    src->transform()->setParent(holder->transform());
    // With the parent at x = 10, this local offset gives a world position of (10, 0, 5), which the
    // unparented copy is expected to keep.
    src->transform()->setLocalPosition({0, 0, 5});
    src->setTag("Player");
    src->setLayer(9);
    GameObject* kid = make("Kid");
    kid->transform()->setParent(src->transform(), false);
    auto* g = src->addComponent<Gadget>();
    g->count = -7;
    g->speed = 0.125f;
    g->armed = true;
    // Quotes and a non-ASCII letter would expose a copy that goes through text without proper
    // escaping.
    g->label = "wheels \"quoted\" ü";
    g->offset = {0.5f, -1, 2};
    g->tint = {0.1f, 0.2f, 0.3f, 0.4f};
    g->steps = {5, 6};
    auto* kg = kid->addComponent<Gadget>();
    // target holds an object and partner a component; both point into the subtree, so both have to
    // move to the copy.
    g->target = Ref<GameObject>(kid);
    g->partner = Ref<Component>(kg);
    kg->target = Ref<GameObject>(outside);

    GameObject* copy = SceneLoader::clone(*world, src);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, src);
    auto* cg = copy->getComponent<Gadget>();
    GameObject* copyKid = childNamed(copy, "Kid");
    ASSERT_TRUE(cg && copyKid);
    EXPECT_NE(copyKid, kid);
    EXPECT_EQ(cg->count, -7);
    EXPECT_EQ(cg->speed, 0.125f);
    EXPECT_TRUE(cg->armed);
    EXPECT_EQ(cg->label, g->label);
    EXPECT_EQ(cg->offset, g->offset);
    EXPECT_EQ(cg->tint, g->tint);
    EXPECT_EQ(cg->steps, g->steps);
    EXPECT_EQ(cg->target.get(), copyKid) << "inside the copy";
    EXPECT_EQ(cg->partner.get(), copyKid->getComponent<Gadget>());
    EXPECT_EQ(copyKid->getComponent<Gadget>()->target.get(), outside) << "outside references stay";
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 9);
    // The copy becomes a root object although the original sits under Holder.
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_EQ(copy->transform()->position(), (Vector3{10, 0, 5})) << "the copy appears where the original is";

    // The original is untouched by changes to the copy.
    cg->steps.clear();
    EXPECT_EQ(g->steps.size(), 2u);
    EXPECT_EQ(g->target.get(), kid);
}

TEST_F(Reflection, ACloneIsAsActiveAsTheOriginalIsByItself) {
    GameObject* src = make("Sleeper");
    src->addComponent<Tracer>();
    src->setActive(false);
    // Drops what the original logged when its Tracer was added, so the lines that follow belong to
    // the copy. The copy has the same name, so its line also reads "Sleeper".
    journal.lines.clear();
    GameObject* copy = SceneLoader::clone(*world, src);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(journal.text(), "") << "an inactive copy does not wake";
    copy->setActive(true);
    EXPECT_EQ(journal.text(), "Sleeper.awake");
}

TEST_F(Reflection, ASavedObjectReadsBackWithoutErrors) {
    GameObject* rig = Resources::instantiate("gadget");
    ASSERT_NE(rig, nullptr);
    json saved = SceneLoader::save(rig);
    EXPECT_TRUE(SceneLoader::check(saved, "saved.json").empty());
    GameObject* again = SceneLoader::instantiate(*world, saved, "saved.json");
    ASSERT_NE(again, nullptr);
    // Compares whole documents saved from two different objects, so what is written must not
    // depend on the instance, such as its address or a running id.
    EXPECT_EQ(SceneLoader::save(again), saved) << "save, load, save gives the same file";
}

TEST_F(Reflection, APropertyHoldingAReferenceGetsTheResolvedObject) {
    // Hook refers to id 2 before the file has introduced it, so the property can be set only after
    // both objects exist.
    json doc = json::parse(R"({"objects": [
        {"id": 1, "name": "Hook", "components": [{"type": "Gadget", "fields": {"link": {"ref": 2}}}]},
        {"id": 2, "name": "Eye"}]})");
    LoadResult r = SceneLoader::load(*world, doc, "link.json");
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
    EXPECT_EQ(GameObject::find("Hook")->getComponent<Gadget>()->linked().get(), GameObject::find("Eye"));
}

TEST_F(Reflection, ASetterThatThrowsFailsTheLoadCleanly) {
    json doc = json::parse(R"({"objects": [
        {"id": 1, "name": "Bomb", "components": [{"type": "Gadget", "fields": {"fuse": -1}}]}]})");
    LoadResult r = SceneLoader::load(*world, doc, "bomb.json");
    EXPECT_FALSE(r.ok);
    // One failing setter gives one error, which must name the file and carry the reason.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("bomb.json"), std::string::npos);
    EXPECT_NE(r.errors[0].find("fuse below zero"), std::string::npos);
    EXPECT_TRUE(world->objects().empty()) << "nothing half-built is left behind";
    // A load that left awake calls deferred would keep this one out of the journal, since no frame
    // runs in between.
    make("After")->addComponent<Tracer>();
    EXPECT_EQ(journal.text(), "After.awake") << "the world is not left holding its callbacks";
}

TEST_F(Reflection, ATemplateThatIncludesItselfIsAnErrorNotACrash) {
    LogCapture log;
    EXPECT_EQ(Resources::instantiate("loop"), nullptr);
    EXPECT_TRUE(log.contains("template \"loop\" includes itself"));
    EXPECT_TRUE(world->objects().empty());
}

TEST_F(Reflection, InstantiatingAnUnknownTemplateLogs) {
    LogCapture log;
    EXPECT_EQ(Resources::instantiate("nothing"), nullptr);
    EXPECT_TRUE(log.contains("nothing"));
}

// Field values as a file gives them: accepted, or refused with the reason.
struct ValueCase {
    const char* field;
    // Pasted into the document as it stands, so a string value brings its own quotes.
    const char* value; // JSON text
    // A part of the expected message, searched for with find, not the full text.
    const char* error; // empty when the value is fine
};

// Reflection is already a fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class FieldValues : public Reflection, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(FieldValues, AreCheckedAgainstTheFieldsType) {
    const ValueCase& c = GetParam();
    // The probed component sits on object 1, so {"ref": 1} is a valid self-reference, and asking
    // that object for a Tracer fails.
    json doc =
        json::parse(std::string(R"({"objects": [{"id": 1, "name": "Probe", "components": [{"type": "Gadget",
        "fields": {")") +
                    c.field + "\": " + c.value + "}}]}]}");
    auto errors = SceneLoader::check(doc, "values.json");
    if (std::string(c.error).empty()) {
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    } else {
        // Fatal, because the lines below index errors[0].
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(std::string("field \"Gadget.") + c.field + "\""), std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

// Integers are judged by value, not spelling: 12.0 passes and 2.5 does not. 4294967296 is 2^32,
// one past the largest 32-bit unsigned value, and 1e39 fits a double but not a float, whose limit
// is about 3.4e38. List positions count from 0, so "element 1" is the second entry.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldValues,
    ::testing::Values(
        ValueCase{"count", "12", ""}, ValueCase{"count", "12.0", ""},
        ValueCase{"count", "2.5", "expected an integer"}, ValueCase{"count", "1e20", "out of range"},
        ValueCase{"count", "4294967296", "out of range"}, ValueCase{"count", "-1e300", "out of range"},
        ValueCase{"count", "\"3\"", "expected a number"}, ValueCase{"speed", "1e3", ""},
        ValueCase{"speed", "1e300", "out of range"}, ValueCase{"offset", "[0, 1e39, 0]", "out of range"},
        ValueCase{"armed", "false", ""}, ValueCase{"armed", "\"yes\"", "expected a boolean"},
        ValueCase{"label", "7", "expected a string"}, ValueCase{"offset", "[1, 2]", "[x, y, z]"},
        ValueCase{"offset", "[1, 2, \"z\"]", "[x, y, z]"}, ValueCase{"tint", "\"#FF0000\"", ""},
        ValueCase{"tint", "[1, 0, 0]", ""}, ValueCase{"tint", "\"#12345g\"", "colour"},
        ValueCase{"tint", "\"red\"", "colour"}, ValueCase{"steps", "[1, 2]", ""},
        ValueCase{"steps", "[1, \"x\"]", "element 1"}, ValueCase{"steps", "{}", "expected a list"},
        ValueCase{"target", "null", ""}, ValueCase{"target", "{\"ref\": 1}", ""},
        ValueCase{"target", "\"Probe\"", "a reference"},
        ValueCase{"target", "{\"ref\": \"one\"}", "must be an integer"},
        ValueCase{"partner", "{\"ref\": 1, \"component\": \"Gadget\"}", ""},
        ValueCase{"partner", "{\"ref\": 1, \"component\": \"Tracer\"}", "has no Tracer"},
        ValueCase{"partner", "{\"ref\": 1, \"component\": 5}", "must be a type name"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace engine::test
