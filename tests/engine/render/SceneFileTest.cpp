/*
 * Checks that render components written as JSON scene text load with the right field values and
 * with assets found by name, and that faulty fields are reported. SetUp writes a small content
 * folder and points Resources at it; the loader then builds objects in the fixture's world, where
 * tests find them again by name. A parameterised suite pastes one bad component into a scene and
 * expects a failed result that names the culprit. Another test reads a computed field through the
 * type registry.
 */
#include <gtest/gtest.h>

#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/render/TempFolder.h"

namespace engine::test {
namespace {

// Render components written in scene files, with their assets from a content folder.
class SceneFileTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Texture2D brush(8, 8);
        brush.Fill(Color32(255, 255, 255, 255));
        content.write("textures/brush.png", brush.EncodeToPNG());
        // The rect covers the left half of the 8x8 brush; at 8 pixels per unit the sprite measures
        // 0.5 by 1 units.
        content.write("sprites/brushTip.json",
                      std::string(R"({"texture": "brush", "rect": [0, 0, 4, 8], "pivot": [0, 0],
                                                             "pixelsPerUnit": 8})"));
        content.write("rendertextures/canvas.json",
                      std::string(R"({"width": 256, "height": 128, "depth": 0})"));
        content.write("materials/paint.json",
                      std::string(R"({"shader": "Transparent", "color": [0, 0, 1, 0.5],
            "mainTexture": "brush", "floats": {"_Glossiness": 0.3}})"));
        Resources::setSearchPaths({content.path()});
        // Drops anything an earlier test loaded under the same names, so the lookups below reach
        // the files just written.
        Resources::clearCache();
    }
    // The search path outlives the test, so it is emptied while the content folder still exists.
    // The folder itself goes later, when the fixture object and its content member are destroyed.
    void TearDown() override {
        Resources::setSearchPaths({});
        Resources::clearCache();
        RenderFixture::TearDown();
    }
    LoadResult load(const char* text) { return SceneLoader::load(*world, json::parse(text), "scene.json"); }
    TempFolder content;
};

// Objects refer to assets by bare name, and an asset can pull in another: paint names brush as its
// main texture, so loading the material loads the texture too.
TEST_F(SceneFileTest, EveryRenderComponentLoadsItsFieldsAndAssets) {
    LoadResult r = load(R"({"objects": [
        {"id": 1, "name": "PaintCamera", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {
            "orthographic": true, "orthographicSize": 2, "clearFlags": 2, "backgroundColor": "#FF0000",
            "cullingMask": 256, "layerCullDistances": [0, 50], "targetTexture": "canvas", "renderOnCpu": true,
            "depth": -1, "rect": [0, 0, 0.5, 1]}}]},
        {"id": 2, "name": "Tip", "components": [{"type": "SpriteRenderer", "fields": {
            "sprite": "brushTip", "color": [1, 0, 0, 1], "sortingOrder": 4, "flipX": true}}]},
        {"id": 3, "name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "fields": {
            "type": 1, "intensity": 0.5, "color": "#FFEEDD"}}]},
        {"id": 4, "name": "Dust", "components": [{"type": "ParticleSystem", "fields": {
            "emissionRate": 5, "startLifetime": 2, "looping": false, "material": "paint",
            "simulationSpace": 1}}]},
        {"id": 5, "name": "Body", "components": [
            {"type": "MeshFilter", "fields": {"mesh": "Sphere"}},
            {"type": "MeshRenderer", "fields": {"materials": ["paint"]}}]}]})");
    // The message after << is evaluated only when the assertion fails, so errors[0] is not touched
    // after a successful load.
    ASSERT_TRUE(r.ok) << r.errors[0];

    auto* cam = GameObject::find("PaintCamera")->getComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(cam->backgroundColor, Color::red());
    // 256 is 1 << 8, so this camera sees layer 8 alone.
    EXPECT_EQ(cam->cullingMask, 256);
    EXPECT_EQ(cam->layerCullDistances[1], 50);
    // The scene lists two distances; layers past the end of that list keep 0.
    EXPECT_EQ(cam->layerCullDistances[2], 0);
    ASSERT_TRUE(cam->targetTexture);
    EXPECT_EQ(cam->targetTexture->width(), 256);
    // The viewport is a share of the target texture, not of the 320 pixel wide screen: 0.5 * 256 =
    // 128.
    EXPECT_EQ(cam->pixelWidth(), 128);
    EXPECT_EQ(Camera::main(), cam);

    auto* tip = GameObject::find("Tip")->getComponent<SpriteRenderer>();
    ASSERT_TRUE(tip && tip->sprite && tip->sprite->texture);
    EXPECT_EQ(tip->sprite->rect, (Rect{0, 0, 4, 8}));
    EXPECT_EQ(tip->sprite->pixelsPerUnit, 8);
    EXPECT_EQ(tip->sortingOrder, 4);
    EXPECT_TRUE(tip->flipX);

    // Passes only if type 1 in the scene text was read as the directional kind.
    EXPECT_EQ(Light::mainDirectional(), GameObject::find("Sun")->getComponent<Light>());
    EXPECT_FLOAT_EQ(Light::mainDirectional()->intensity, 0.5f);

    auto* dust = GameObject::find("Dust")->getComponent<ParticleSystem>();
    ASSERT_TRUE(dust && dust->material);
    EXPECT_FALSE(dust->looping);
    EXPECT_EQ(dust->simulationSpace, ParticleSystemSimulationSpace::World);

    auto* body = GameObject::find("Body")->getComponent<MeshRenderer>();
    ASSERT_EQ(body->sharedMaterials.size(), 1u);
    const Material& paint = *body->sharedMaterial();
    EXPECT_EQ(paint.shader, "Transparent");
    EXPECT_TRUE(paint.isTransparent());
    EXPECT_EQ(paint.color(), Color(0, 0, 1, 0.5f));
    // Compares pointers: the texture inside the material and a separate load by name must be one
    // cached object.
    EXPECT_EQ(paint.mainTexture(), Resources::load<Texture>("brush"));
    EXPECT_FLOAT_EQ(paint.GetFloat("_Glossiness"), 0.3f);
    EXPECT_EQ(dust->material, body->sharedMaterial()) << "one material resource, shared";
    // The content folder has no asset called Sphere, so the name has to reach a built-in mesh,
    // here with 425 vertices.
    EXPECT_EQ(body->getComponent<MeshFilter>()->sharedMesh->vertices().size(), 25u * 17u);
}

TEST_F(SceneFileTest, StateIsReadableThroughTheRegistry) {
    createRenderer(*world, true, 320, 240);
    makeCamera({0, 0, -5});
    MeshRenderer* seen = makeCube({0, 0, 0});
    // Visibility is worked out against the cameras during a frame, so one has to run before the
    // field is read.
    step();
    const TypeInfo* info = TypeRegistry::instance().typeOf(*seen);
    ASSERT_TRUE(info);
    const FieldInfo* f = info->field("isVisible");
    ASSERT_TRUE(f);
    SaveContext ctx;
    EXPECT_EQ(f->get(*seen, ctx), json(true));
    EXPECT_FALSE(f->set) << "visibility is computed, never set";
    for (const char* type :
         {"Camera", "Light", "MeshFilter", "MeshRenderer", "SpriteRenderer", "ParticleSystem"})
        EXPECT_TRUE(TypeRegistry::instance().create(type)) << type;
}

// One broken component and the text its error must contain. The component string has to be a
// complete JSON object, because it is pasted in as the only element of the components array.
struct BadField {
    const char* name;
    const char* component;
    const char* complaint;
    // GoogleTest finds this overload by argument-dependent lookup and prints the name in its
    // output instead of the raw struct.
    friend void PrintTo(const BadField& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds only the parameter, since the base is already a test fixture. Deriving
// from SceneFileTest keeps the content folder in place, so a missing asset is missing from a
// working search path.
class BrokenRenderScene : public SceneFileTest, public testing::WithParamInterface<BadField> {};

TEST_P(BrokenRenderScene, NamesTheFieldAndWhy) {
    std::string doc = std::string(R"({"objects": [{"id": 1, "name": "Thing", "components": [)") +
                      GetParam().component + "]}]}";
    LoadResult r = SceneLoader::load(*world, json::parse(doc), "broken.json");
    // Stops here if the scene loaded after all, because the next line reads the first error.
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.errors[0].find(GetParam().complaint), std::string::npos) << r.errors[0];
}

// Each complaint is matched as a substring of the first error. Field errors are expected in the
// form Type.field, such as Camera.fov; asset errors must quote the missing name, such as Blimp.
// The last case requires an unknown key inside an inline material to be refused rather than
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Scene, BrokenRenderScene,
    testing::Values(
        BadField{"UnknownField", R"({"type": "Camera", "fields": {"fov": 60}})", "Camera.fov"},
        BadField{"UnknownMesh", R"({"type": "MeshFilter", "fields": {"mesh": "Blimp"}})", "Blimp"},
        BadField{"UnknownTexture", R"({"type": "Camera", "fields": {"targetTexture": "nothing"}})",
                 "nothing"},
        BadField{"WrongType", R"({"type": "Light", "fields": {"intensity": "bright"}})", "Light.intensity"},
        BadField{
            "BadInlineMaterial",
            R"({"type": "MeshRenderer", "fields": {"materials": [{"shader": "Lit", "colour": [1, 0, 0]}]}})",
            "colour"}),
    [](const testing::TestParamInfo<BadField>& i) { return std::string(i.param.name); });

} // namespace
} // namespace engine::test
