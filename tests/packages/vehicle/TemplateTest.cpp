/*
 * Checks the content of the thirteen cars without driving them: object templates "car<n>",
 * liveries "scar<n>" and meshes "carbody<n>", tied together by the number n. The parameterised
 * tests look at one car at a time, first its object tree and then the texture layout of its
 * painted triangles, while the last test compares all pairs. liveryIndex() links the two views,
 * since the same index selects the textured material and the triangle list it paints. No track is
 * loaded; the fixture's registered types, layers and search paths are enough.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "tests/packages/vehicle/VehicleFixture.h"

namespace vehicle::test {
namespace {

// Index of the livery material in the body renderer's list: what the car spawner's `ids` holds.
int liveryIndex(int car) {
    // The slot cycles through the body's three materials: car 0 gives 0, car 5 gives 2 and car 7
    // gives 1.
    return car % 3;
}

class CarTemplates : public VehicleFixture, public testing::WithParamInterface<int> {
protected:
    // A missing template records a failure but still returns null, because a fatal ASSERT cannot
    // be used in a function that returns a value. Callers have to check the pointer before using
    // it.
    GameObject* instantiate() {
        GameObject* go = Resources::instantiate("car" + std::to_string(GetParam()));
        EXPECT_NE(go, nullptr);
        return go;
    }
};

TEST_P(CarTemplates, HaveTheHierarchyTheGameReliesOn) {
    const int n = GetParam();
    GameObject* root = instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), Layers::nameToLayer("Player"));
    EXPECT_NE(root->getComponent<CarController>(), nullptr);
    EXPECT_NE(root->getComponent<Rigidbody>(), nullptr);

    Transform* body = root->transform()->find("Chassis/body");
    ASSERT_NE(body, nullptr);
    auto* filter = body->gameObject()->getComponent<MeshFilter>();
    auto* renderer = body->gameObject()->getComponent<MeshRenderer>();
    auto* collider = body->gameObject()->getComponent<MeshCollider>();
    ASSERT_TRUE(filter && renderer && collider);
    ASSERT_NE(filter->sharedMesh, nullptr);
    EXPECT_EQ(collider->sharedMesh(), filter->sharedMesh);
    ASSERT_EQ(renderer->sharedMaterials.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        auto tex = renderer->sharedMaterials[i]->mainTexture();
        // This works in both directions: the livery slot must have a texture and the other two
        // must have none. For car 7 only material 1 may have one.
        EXPECT_EQ(tex != nullptr, i == liveryIndex(n)) << "material " << i;
        if (tex) {
            EXPECT_EQ(tex->name, "scar" + std::to_string(n));
        }
    }

    for (const char* part : {"Chassis/InteriorCamera", "Chassis/SteeringWheel", "Chassis/DriverSeat_Man",
                             "Chassis/DriverSeat_Woman"}) {
        Transform* t = root->transform()->find(part);
        ASSERT_NE(t, nullptr) << part;
        // The part's position is relative to Chassis and the bounds are in mesh space, so the
        // comparison relies on the body having no offset, rotation or scale of its own under
        // Chassis.
        EXPECT_TRUE(filter->sharedMesh->bounds().contains(t->localPosition())) << part << " inside the body";
    }

    std::set<int> numbers;
    for (CarWheel* w : root->getComponentsInChildren<CarWheel>()) {
        // A set makes the check independent of the order in which the child wheels are found.
        numbers.insert(w->wheelNumber);
        EXPECT_NE(w->getComponent<WheelCollider>(), nullptr);
        ASSERT_TRUE(w->visual);
        EXPECT_NE(w->visual->gameObject()->getComponent<MeshRenderer>(), nullptr);
    }
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, 3}));
}

TEST_P(CarTemplates, HaveAFactoryLiveryWhereEveryPaintedPointHasItsOwnTexels) {
    const int n = GetParam();
    auto livery = Resources::load<Texture2D>("scar" + std::to_string(n));
    ASSERT_NE(livery, nullptr);
    EXPECT_EQ(livery->width(), 1024);
    EXPECT_EQ(livery->height(), 1024);
    EXPECT_EQ(livery->format(), TextureFormat::RGB24);

    auto mesh = Resources::load<Mesh>("carbody" + std::to_string(n));
    ASSERT_NE(mesh, nullptr);
    const auto& uv = mesh->uv();
    // One UV per vertex is needed here because the triangle indices are used below to index `uv`
    // directly.
    ASSERT_EQ(uv.size(), mesh->vertices().size());
    const std::vector<int>& tris = mesh->triangles(liveryIndex(n));
    // Three indices make a triangle, so this asks for more than 100 painted triangles.
    ASSERT_GT(tris.size(), 300u);
    // Rasterise the painted triangles into texture space: no texel centre may lie in two of them.
    constexpr int kRes = 512;
    // One byte per cell of a 512 x 512 grid, half the livery's resolution each way, so a cell
    // stands for 2 x 2 livery texels.
    std::vector<uint8_t> cover(kRes * kRes, 0);
    int overlaps = 0, covered = 0;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Vector2 a = uv[tris[t]] * kRes, b = uv[tris[t + 1]] * kRes, c = uv[tris[t + 2]] * kRes;
        // Corners must stay within the texture, UV 0 to 1; anything outside would be cut off by
        // the grid limits and escape the overlap count.
        for (const Vector2& p : {a, b, c}) {
            ASSERT_GE(p.x, 0.0f);
            ASSERT_LE(p.x, kRes);
            ASSERT_GE(p.y, 0.0f);
            ASSERT_LE(p.y, kRes);
        }
        // Twice the signed area of the triangle. The sign depends on the winding and is kept,
        // because dividing by it makes the weights of inside points positive for either winding.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // Triangles with practically no area cover no texel centre and would cause a division by
        // almost zero.
        if (std::fabs(area) < 1e-9f) continue;
        const int x0 = static_cast<int>(std::floor(std::min({a.x, b.x, c.x})));
        const int x1 = static_cast<int>(std::ceil(std::max({a.x, b.x, c.x})));
        const int y0 = static_cast<int>(std::floor(std::min({a.y, b.y, c.y})));
        const int y1 = static_cast<int>(std::ceil(std::max({a.y, b.y, c.y})));
        for (int y = std::max(y0, 0); y < std::min(y1, kRes); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, kRes); ++x) {
                const Vector2 p{x + 0.5f, y + 0.5f};
                // Barycentric weights of the cell centre; it lies inside when all three are
                // positive. With a = (0,0), b = (4,0), c = (0,4) the area value is 16, and p =
                // (0.5,0.5) gives w0 = 12/16 = 0.75, w1 = 2/16 = 0.125 and w2 = 0.125.
                const float w0 = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
                const float w1 = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
                const float w2 = 1.0f - w0 - w1;
                // Centres on an edge count as outside, so two triangles that share an edge are not
                // reported as overlapping.
                if (w0 <= 1e-5f || w1 <= 1e-5f || w2 <= 1e-5f) continue;
                uint8_t& cell = cover[static_cast<size_t>(y) * kRes + x];
                // Both counters read the cell before it is marked: the first triangle adds to
                // `covered`, each later one to `overlaps`.
                overlaps += cell ? 1 : 0;
                covered += cell ? 0 : 1;
                cell = 1;
            }
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_GT(covered, kRes * kRes / 3) << "the paint uses a good part of the texture";
}

INSTANTIATE_TEST_SUITE_P(Cars, CarTemplates, testing::Range(0, 13));

TEST_F(VehicleFixture, TheThirteenCarsLookAndDriveDifferently) {
    std::vector<std::shared_ptr<Texture2D>> liveries;
    std::vector<Vector3> sizes;
    std::set<std::pair<int, int>> handling;
    for (int n = 0; n < 13; ++n) {
        liveries.push_back(Resources::load<Texture2D>("scar" + std::to_string(n)));
        ASSERT_NE(liveries.back(), nullptr);
        sizes.push_back(Resources::load<Mesh>("carbody" + std::to_string(n))->bounds().size());
        GameObject* go = Resources::instantiate("car" + std::to_string(n));
        ASSERT_NE(go, nullptr);
        auto* c = go->getComponent<CarController>();
        // Both values are cut to whole numbers, so cars that differ by less than one unit can
        // collapse into one entry and make the set smaller than 13.
        handling.insert(
            {static_cast<int>(go->getComponent<Rigidbody>()->mass()), static_cast<int>(c->engine.maxTorque)});
    }
    EXPECT_EQ(handling.size(), 13u) << "no two cars share mass and torque";
    // Starting b at a + 1 visits each pair once, 13 * 12 / 2 = 78 pairs, and never compares a car
    // with itself.
    for (int a = 0; a < 13; ++a)
        for (int b = a + 1; b < 13; ++b) {
            const Vector3 d = sizes[a] - sizes[b];
            // A clear difference along a single axis is enough.
            EXPECT_GT(std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}), 0.04f) << a << " vs " << b;
            // Liveries: sampled on a coarse grid, the mean colour difference must be clear.
            float diff = 0.0f;
            int samples = 0;
            // Coordinates run 8, 40, ... 1000, which is 32 per axis and 1024 samples for each
            // pair.
            for (int y = 8; y < 1024; y += 32)
                for (int x = 8; x < 1024; x += 32) {
                    const Color p = liveries[a]->GetPixel(x, y), q = liveries[b]->GetPixel(x, y);
                    diff += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
                    ++samples;
                }
            // The three channel differences are summed, so 0.15 corresponds to an average of 0.05
            // per channel.
            EXPECT_GT(diff / samples, 0.15f) << "scar" << a << " vs scar" << b;
        }
}

} // namespace
} // namespace vehicle::test
