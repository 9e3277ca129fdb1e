// The showroom template of the main menu: thirteen named car stands, walls and floor the paint ray
// ignores, a paint bay and a light.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "tests/tools/ContentTestSupport.h"

namespace engine::test {
namespace {

using S = ContentTestSupport;

// Loads the showroom template into a new world for each test and inspects the object tree that
// results. Set-up makes the world first and then instantiates the root, and a missing template
// ends the test there. The tests about cars and lighting flatten the tree with all() and filter it
// by tag or component, while the others look objects up by their path.
class Showroom : public ::testing::Test {
protected:
    void SetUp() override {
        S::setUp();
        world = std::make_unique<World>();
        root = Resources::instantiate("showroom");
        ASSERT_NE(root, nullptr);
    }
    // Depth first from the root, each parent before its children, with the root itself included.
    // The walk is a std::function because the lambda has to call itself.
    std::vector<GameObject*> all() const {
        std::vector<GameObject*> out;
        std::function<void(Transform*)> walk = [&](Transform* t) {
            out.push_back(t->gameObject());
            for (Transform* c : t->children())
                walk(c);
        };
        walk(root->transform());
        return out;
    }
    std::unique_ptr<World> world;
    GameObject* root = nullptr;
};

TEST_F(Showroom, HasThirteenCarsNamedAndTaggedForSelection) {
    std::set<std::string> cars;
    for (GameObject* go : all())
        if (go->compareTag("Car")) {
            // A set drops duplicates silently, so the insert result is checked too; otherwise two
            // objects called Car4 would still leave a matching set.
            EXPECT_TRUE(cars.insert(go->name()).second) << go->name() << " twice";
            EXPECT_NE(go->getComponent("BoxCollider"), nullptr) << go->name() << " has no collider";
        }
    std::set<std::string> want;
    // Builds Car1 to Car13. Comparing whole sets catches a missing name as well as an extra one,
    // and the tree order of the cars doesn't matter.
    for (int k = 1; k <= 13; ++k)
        want.insert("Car" + std::to_string(k));
    EXPECT_EQ(cars, want);
}

TEST_F(Showroom, StandsAreApartAndInsideTheHall) {
    std::vector<Vector3> spots;
    for (GameObject* go : all())
        if (go->compareTag("Car")) spots.push_back(go->transform()->position());
    ASSERT_EQ(spots.size(), 13u);
    for (size_t i = 0; i < spots.size(); ++i) {
        EXPECT_LT(std::abs(spots[i].x), 29.0f);
        EXPECT_LT(std::abs(spots[i].z), 17.0f);
        // Starting at i + 1 measures each pair once, 78 pairs for 13 stands. The numbers in the
        // message are positions in the tree walk, not the numbers in the car names.
        for (size_t j = i + 1; j < spots.size(); ++j)
            EXPECT_GT(Vector3::distance(spots[i], spots[j]), 7.0f) << "stands " << i + 1 << " and " << j + 1;
    }
}

TEST_F(Showroom, WallsAndFloorAreTaggedGarage) {
    for (const char* name : {"Showroom/Walls", "Showroom/Floor"}) {
        GameObject* go = GameObject::find(name);
        ASSERT_NE(go, nullptr) << name;
        EXPECT_TRUE(go->compareTag("garage")) << name;
    }
}

TEST_F(Showroom, HasAPaintBayAndALight) {
    EXPECT_NE(GameObject::find("Showroom/PaintBay/CarPoint"), nullptr);
    EXPECT_NE(GameObject::find("Showroom/PaintBay/CameraPoint"), nullptr);
    bool lit = false;
    for (GameObject* go : all())
        lit = lit || go->getComponent<Light>() != nullptr;
    EXPECT_TRUE(lit);
}

} // namespace
} // namespace engine::test
