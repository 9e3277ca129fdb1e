// The player camera rig as both maps wire it: one main camera carrying the rig, the render limiter and
// the car camera; the map's sky dome drawn by its own camera behind the player's view; and the three
// views following the car the map spawns.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiSystem.h"
#include "game/camera/CameraMove.h"
#include "game/camera/LimitRenderDistance.h"
#include "game/camera/RealSky.h"
#include "game/vehicles/SelectCar.h"
#include "packages/vehicle/CarCamera.h"
#include "tests/tools/ContentTestSupport.h"

namespace engine::test {
namespace {

using S = ContentTestSupport;

// One run of the suite. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores.
struct MapCase {
    const char* name;
    int scene;
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, where it
// would otherwise print the bytes of the struct.
void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.name << " (scene " << c.scene << ")";
}

// Loads a map afresh for each test, because the tests press view buttons and advance time, which
// changes the rig for good. SetUp finds the main camera by its tag and keeps the camera and rig on
// it; these pointers belong to the world in scene_ and last as long as it does. Tests then act
// through click() and frames() and read the result from the transforms. A failed assertion in
// SetUp keeps the test body from running, so bodies use the pointers without checking them.
class MapCamera : public ::testing::TestWithParam<MapCase> {
protected:
    void SetUp() override {
        S::setUp();
        scene_ = S::loadScene(GetParam().scene);
        ASSERT_TRUE(scene_.ok) << (scene_.errors.empty() ? "" : scene_.errors.front());
        const auto tagged = GameObject::findGameObjectsWithTag("MainCamera");
        ASSERT_EQ(tagged.size(), 1u) << "the map has one main camera";
        main_ = tagged.front();
        camera_ = main_->getComponent<Camera>();
        rig_ = main_->getComponent<game::CameraMove>();
        ASSERT_NE(camera_, nullptr);
        ASSERT_NE(rig_, nullptr);
    }
    // Each frame is 0.02 s, so 250 frames are 5 s and 30 frames are 0.6 s. The fixed step keeps
    // the timing independent of the machine.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            scene_.world->frame(0.02f);
    }
    // The car the map's spawner put on the road.
    Transform* playerCar() const {
        // Null when the map has no spawner or the spawner has no car, so callers check before
        // using it.
        auto* spawner = scene_.world->findObjectOfType<game::SelectCar>();
        return spawner && spawner->car ? spawner->car->transform() : nullptr;
    }
    Vector3 cameraPosition() const { return main_->transform()->position(); }
    // True when the camera stands inside a building or a barrier.
    bool insideAWall() const {
        return Physics::CheckSphere(cameraPosition(), 0.3f, S::kObstructMask,
                                    QueryTriggerInteraction::Ignore);
    }
    void click(const std::string& button) {
        // Calls the button's handler directly, without a pointer position or a UI raycast, so it
        // works although most tests here create no UI subsystem. The assertions leave only this
        // helper, not the test that called it.
        Transform* t = main_->transform()->find("CameraButtons/" + button);
        ASSERT_NE(t, nullptr) << button;
        auto* b = t->gameObject()->getComponent<Button>();
        ASSERT_NE(b, nullptr) << button;
        b->onPointerClick();
    }

    S::LoadedScene scene_;
    GameObject* main_ = nullptr;
    Camera* camera_ = nullptr;
    game::CameraMove* rig_ = nullptr;
};

TEST_P(MapCamera, OneMainCameraCarriesTheRigTheLimiterAndTheCarCamera) {
    EXPECT_EQ(main_->name(), "MainCamera");
    EXPECT_EQ(Camera::main(), camera_);
    EXPECT_TRUE(rig_->isWork);
    EXPECT_GT(rig_->distance, 0.0f);
    EXPECT_EQ(scene_.world->findObjectsOfType<game::CameraMove>(true).size(), 1u);

    auto* limit = main_->getComponent<game::LimitRenderDistance>();
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->SelfCamera.get(), camera_);
    ASSERT_EQ(limit->RenderLimitData.size(), 2u);
    // The order of the two entries matters: the first is for layer 4 and the second for layer 9.
    // The chase test relies on it when it compares the cull distances.
    EXPECT_EQ(Layers::nameToLayer(limit->RenderLimitData[0].LayerName), 4);
    EXPECT_EQ(Layers::nameToLayer(limit->RenderLimitData[1].LayerName), 9);

    // The spawner hands the car to the car camera beside the rig, which stays off: the rig places
    // the camera, the car camera only picks the render distance of its views.
    auto* carCamera = main_->getComponent<vehicle::CarCamera>();
    ASSERT_NE(carCamera, nullptr);
    EXPECT_FALSE(carCamera->enabled());
    auto* spawner = scene_.world->findObjectOfType<game::SelectCar>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->cam.get(), carCamera);
    ASSERT_NE(playerCar(), nullptr);
    // The spawner's car must have reached both the car camera and the rig. If only one got it, the
    // view and the render distances would follow different cars.
    EXPECT_EQ(carCamera->target.get(), playerCar());
    EXPECT_EQ(rig_->myAircraft.get(), playerCar());

    for (const char* b : {"ViewChase", "ViewInterior", "ViewFree", "SwingLeft", "SwingRight"})
        EXPECT_NE(main_->transform()->find(std::string("CameraButtons/") + b), nullptr) << b;
}

TEST_P(MapCamera, SkyIsDrawnFirstByItsOwnCameraFollowingTheMainCamera) {
    GameObject* skyObject = GameObject::find("Sky");
    ASSERT_NE(skyObject, nullptr);
    auto* sky = skyObject->getComponent<game::RealSky>();
    ASSERT_NE(sky, nullptr);
    ASSERT_EQ(sky->cameras.size(), 1u);
    EXPECT_EQ(sky->cameras[0].get(), camera_);
    const int skyLayer = Layers::nameToLayer("Sky");
    EXPECT_EQ(sky->skyBoxLayer, skyLayer);
    EXPECT_EQ(skyObject->layer(), skyLayer);

    // Set up on load, before the first frame.
    Camera* skyCam = sky->skyCam.get();
    ASSERT_NE(skyCam, nullptr);
    EXPECT_EQ(skyCam->transform()->parent(), skyObject->transform());
    EXPECT_FLOAT_EQ(skyCam->depth, -10.0f);
    EXPECT_LT(skyCam->depth, camera_->depth);
    // The masks are complementary: the sky camera sees the sky layer and nothing else, and the
    // main camera sees everything it likes except that layer. Otherwise the dome would be drawn
    // twice.
    EXPECT_EQ(skyCam->cullingMask, 1 << skyLayer);
    EXPECT_EQ(skyCam->clearFlags, CameraClearFlags::SolidColor);
    // The main camera draws second, so it may clear only depth. Clearing colour would wipe out the
    // sky already drawn.
    EXPECT_EQ(camera_->clearFlags, CameraClearFlags::Depth);
    EXPECT_EQ(camera_->cullingMask & (1 << skyLayer), 0);

    frames(30);
    const Quaternion turned = skyCam->transform()->rotation();
    // The sky camera copies the turn and the field of view of the main camera but stays at the
    // dome's centre, so the sky turns with the view and never comes nearer.
    EXPECT_NEAR(Quaternion::angle(turned, main_->transform()->rotation()), 0.0f, 1e-2f);
    EXPECT_FLOAT_EQ(skyCam->fieldOfView, camera_->fieldOfView);
    EXPECT_EQ(skyCam->transform()->position(), skyObject->transform()->position()) << "the sky never moves";
}

TEST_P(MapCamera, ChaseViewSettlesBehindTheSpawnedCarOutsideTheWalls) {
    frames(250); // the opening swing and the pull-out from the start are over in 5 s
    Transform* car = playerCar();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(rig_->target.get(), car);
    EXPECT_FALSE(rig_->isRotation) << "the opening swing has eased back";

    // The rig looks at a point UpDefault above the car's origin, so distance and direction are
    // measured from there.
    const Vector3 aim = car->position() + Vector3{0, rig_->UpDefault, 0};
    const Vector3 off = cameraPosition() - aim;
    // The distance is an upper limit, not an exact value. The lower limit of 1 m shows that the
    // camera has not ended up inside the car.
    EXPECT_LE(off.magnitude(), rig_->distance + 1e-3f);
    EXPECT_GT(off.magnitude(), 1.0f);
    EXPECT_LT(Vector3::dot(off, car->forward()), 0.0f) << "behind the car";
    EXPECT_GT(off.y, 0.0f) << "above the aim point";
    // A dot product above 0.999 means the view is within about 2.6 degrees of the aim point.
    EXPECT_GT(Vector3::dot(main_->transform()->forward(), (aim - cameraPosition()).normalized()), 0.999f);
    EXPECT_FALSE(insideAWall());

    // The limiter applied the map's distances to the obstructing layers, nothing else.
    auto* limit = main_->getComponent<game::LimitRenderDistance>();
    ASSERT_NE(limit, nullptr);
    // All 32 layers are walked so that a distance set on the wrong layer shows up. Layer 4 takes
    // the first entry of renderDist, layer 9 takes midleCull, and the rest must still be 0.
    for (int layer = 0; layer < 32; ++layer) {
        const float expected = layer == 4 ? limit->renderDist.at(0) : layer == 9 ? limit->midleCull : 0.0f;
        EXPECT_FLOAT_EQ(camera_->layerCullDistances[static_cast<size_t>(layer)], expected) << layer;
    }
}

TEST_P(MapCamera, ViewButtonsTakeTheCameraIntoTheCarAndToTheRoadside) {
    frames(5);
    Transform* car = playerCar();
    ASSERT_NE(car, nullptr);

    click("ViewInterior");
    // The click selects the view, and the frame gives the rig the chance to place the camera
    // before it is measured.
    frames(1);
    Transform* seat = car->find("Chassis/InteriorCamera");
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(rig_->InterieurCam.get(), seat);
    EXPECT_LT(Vector3::distance(cameraPosition(), seat->position()), 1e-3f);
    EXPECT_FLOAT_EQ(camera_->nearClipPlane, 0.1f);

    click("ViewFree");
    frames(1);
    EXPECT_EQ(cameraPosition(), rig_->cameraFreePos);
    const Vector3 off = cameraPosition() - car->position();
    // The free view stands 5 to 9 m above the car. The extra millimetre at both limits absorbs
    // rounding.
    EXPECT_GE(off.y, 5.0f - 1e-3f);
    EXPECT_LE(off.y, 9.0f + 1e-3f);
    EXPECT_GT(Vector3::dot(main_->transform()->forward(), (car->position() - cameraPosition()).normalized()),
              0.999f);

    click("ViewChase");
    // The way back to the chase view gets the same 5 s to settle as the opening does.
    frames(250);
    EXPECT_EQ(rig_->ModeAngle, 0);
    EXPECT_LT(Vector3::dot(cameraPosition() - car->position(), car->forward()), 0.0f);
    EXPECT_FALSE(insideAWall());
}

// The buttons of the drive screen each answer a press anywhere on them, and none of them covers
// another control, a gauge or a read-out (fuel, high score, drift gauge, coins).
TEST_P(MapCamera, DriveButtonsSitClearOfEachOtherAndOfTheGauges) {
    // The canvases' reference resolution, so the layout is measured as it was authored.
    const int width = Input::screenWidth(), height = Input::screenHeight();
    Input::setScreenSize(1280, 720);
    // The screen size is global, so it must be put back for later tests. A destructor does this
    // even when a fatal assertion leaves the test early.
    struct RestoreScreen {
        int w, h;
        ~RestoreScreen() { Input::setScreenSize(w, h); }
    } restore{width, height};
    UiSystem* ui = createUiSubsystem(*scene_.world, true);
    // Gives the new UI subsystem time to lay out the canvases before rectangles are read.
    frames(2);
    auto overlap = [](const Rect& a, const Rect& b) {
        // The comparisons are strict, so rectangles that only touch do not overlap: one from 0 to
        // 100 and one from 100 to 150 are clear of each other.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    for (const char* path :
         {"MainCamera/CameraButtons/ViewChase", "MainCamera/CameraButtons/ViewInterior",
          "MainCamera/CameraButtons/ViewFree", "MainCamera/CameraButtons/SwingLeft",
          "MainCamera/CameraButtons/SwingRight", "PlayerSpawn/HUD/ResetButton",
          "PlayerSpawn/HUD/SteeringMode", "PauseMenu/DriveCanvas/AllUI/Controls/PauseButton"}) {
        GameObject* button = GameObject::find(path);
        ASSERT_NE(button, nullptr) << path;
        auto* rect = button->getComponent<RectTransform>();
        ASSERT_NE(rect, nullptr) << path;
        const Rect r = rect->screenRect();
        EXPECT_GE(r.x, 0.0f) << path;
        EXPECT_LE(r.x + r.width, 1280.0f) << path;
        EXPECT_GE(r.y, 0.0f) << path;
        EXPECT_LE(r.y + r.height, 720.0f) << path;

        // The corners are probed 2 units inside the edge, where rounding cannot push the point off
        // the button. A button from 10 to 110 is tried at 12 and 108.
        const float in = 2.0f, left = r.x + in, right = r.x + r.width - in, bottom = r.y + in,
                    top = r.y + r.height - in;
        for (Vector2 p : {Vector2{r.x + r.width / 2, r.y + r.height / 2}, Vector2{left, bottom},
                          Vector2{right, bottom}, Vector2{left, top}, Vector2{right, top}}) {
            const auto hits = ui->eventSystem().raycastAll(p);
            ASSERT_FALSE(hits.empty()) << path << " is not hit at " << p.x << ", " << p.y;
            // The first hit must be the button's own object. A label on it that catches the
            // pointer would fail this as surely as a foreign panel.
            EXPECT_EQ(hits.front().gameObject, button)
                << path << " is covered by \"" << hits.front().gameObject->path() << "\"";
        }
        // Anything drawn, pressable or not, outside the button itself.
        for (Graphic* g : scene_.world->findObjectsOfType<Graphic>()) {
            Transform* gt = g->transform();
            // The button's own graphics and those of its parents overlap it by design, so both are
            // passed over.
            if (gt == button->transform() || gt->isChildOf(button->transform())) continue;
            if (button->transform()->isChildOf(gt)) continue; // a panel the button sits on
            auto* other = g->gameObject()->getComponent<RectTransform>();
            if (!other) continue;
            EXPECT_FALSE(overlap(r, other->screenRect()))
                << path << " overlaps \"" << g->gameObject()->path() << "\"";
        }
    }
}

// Every test above runs once for each map, and the last argument names the runs after the map
// instead of a number. The names must differ from each other.
INSTANTIATE_TEST_SUITE_P(Maps, MapCamera, ::testing::Values(MapCase{"Highway", 3}, MapCase{"Town", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine::test
