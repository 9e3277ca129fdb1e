/*
 * Checks who owns a material: renderers share one until a test asks for a private copy, and
 * changes to the copy must not reach the shared one. The fixture puts a red paint and the cube
 * mesh in the resource cache, and car() makes renderers that point at that same paint. The tests
 * then follow the paint through instancing, copying, cloning and scene loading. Comparing pointers
 * tells sharing from copying, while comparing colours tells whether the contents came along.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

class MaterialTest : public RenderFixture {
protected:
    // The cache is static, so it is emptied before filling and again in TearDown; otherwise
    // materials could carry over between tests. The paint gets its name before it is added, and
    // the scene file test looks it up as CarPaint.
    void SetUp() override {
        RenderFixture::SetUp();
        Resources::clearCache();
        paint = std::make_shared<Material>("Lit");
        paint->name = "CarPaint";
        paint->setColor(Color::red());
        paint->SetColor("_EmissionColor", Color(0.5f, 0.5f, 0.5f));
        Resources::add(paint);
        Resources::add(cube());
    }
    void TearDown() override {
        Resources::clearCache();
        RenderFixture::TearDown();
    }
    // makeCube gives the renderer a material of its own, so the list is replaced to make it share
    // the fixture's paint.
    MeshRenderer* car(const std::string& name) {
        MeshRenderer* r = makeCube({0, 0, 0}, Color::white(), 0, name);
        r->sharedMaterials = {paint};
        return r;
    }
    std::shared_ptr<Material> paint;
};

TEST_F(MaterialTest, MaterialsGivesEachRendererItsOwnCopies) {
    MeshRenderer* a = car("CarA");
    MeshRenderer* b = car("CarB");
    // The call itself makes the copies and installs them in the renderer, so even a caller that
    // only reads ends the sharing for this renderer.
    std::shared_ptr<Material> mine = a->materials()[0];
    mine->setColor(Color::blue());
    mine->SetColor("_EmissionColor", Color::white());

    EXPECT_EQ(paint->color(), Color::red()) << "the shared material is untouched";
    EXPECT_EQ(paint->GetColor("_EmissionColor"), Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(b->sharedMaterial(), paint);
    // b is asked for its copy after a's copy turned blue; red shows that it was made from the
    // shared paint.
    EXPECT_EQ(b->material()->color(), Color::red()) << "the other car's own copy starts from the shared one";
    EXPECT_NE(b->material(), mine);
    EXPECT_EQ(a->sharedMaterial(), mine) << "after materials() the renderer draws with its copy";
    // Without this, a second call would copy the copy, and changes made through mine would no
    // longer be seen.
    EXPECT_EQ(a->material(), mine) << "later calls hand back the same copy";
    EXPECT_EQ(mine->name, "CarPaint (Instance)");
    EXPECT_EQ(mine->GetColor("_EmissionColor"), Color::white());
}

// Copying covers the whole list, not just the first slot, and keeps each entry's shader.
TEST_F(MaterialTest, EveryMaterialOfTheRendererIsCopiedAndOwnMaterialsAreNot) {
    MeshRenderer* r = car("Car");
    auto glass = std::make_shared<Material>("Transparent");
    r->sharedMaterials.push_back(glass);
    auto list = r->materials();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[0], paint);
    EXPECT_NE(list[1], glass);
    EXPECT_EQ(list[1]->shader, "Transparent");

    auto own = std::make_shared<Material>("Unlit");
    r->setMaterial(own);
    // No second copy is made, so the caller's pointer keeps controlling what is drawn.
    EXPECT_EQ(r->material(), own) << "a material given with setMaterial is already the renderer's own";
}

TEST_F(MaterialTest, TheCopyConstructorCopiesEveryPropertyIndependently) {
    auto tex = std::make_shared<Texture2D>(2, 2);
    paint->setMainTexture(tex);
    paint->SetTexture("_SecondTex", tex);
    paint->SetFloat("_Glossiness", 0.25f);
    paint->renderQueue = 2450;
    Material copy(*paint);
    EXPECT_EQ(copy.shader, "Lit");
    EXPECT_EQ(copy.color(), Color::red());
    // Textures are shared by pointer, not duplicated; what the copy owns is its own table of
    // properties.
    EXPECT_EQ(copy.GetTexture("_SecondTex"), tex);
    EXPECT_EQ(copy.mainTexture(), tex);
    EXPECT_EQ(copy.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(copy.renderQueue, 2450);
    copy.setColor(Color::green());
    // Clearing the entry in the copy must leave the original's entry in place, which fails if both
    // use one table.
    copy.SetTexture("_SecondTex", nullptr);
    EXPECT_EQ(paint->color(), Color::red());
    EXPECT_EQ(paint->GetTexture("_SecondTex"), tex);
    // Absent properties give harmless defaults instead of an error: a null texture and white,
    // which leaves a tint unchanged.
    EXPECT_EQ(copy.GetTexture("_Missing"), nullptr);
    EXPECT_EQ(copy.GetColor("_Missing"), Color::white());
}

TEST_F(MaterialTest, QueuesComeFromTheShaderUnlessSet) {
    Material opaque("Lit"), glass("Transparent"), unknown("NoSuchShader");
    EXPECT_FALSE(opaque.isTransparent());
    EXPECT_TRUE(glass.isTransparent());
    // The material was built before the capture began, so the logged name must come from the
    // queries that follow. An unknown shader is reported but still usable, as a lit and opaque
    // one.
    LogCapture log;
    EXPECT_FALSE(unknown.isTransparent());
    EXPECT_TRUE(unknown.shaderInfo().lit);
    EXPECT_TRUE(log.contains("NoSuchShader"));
    // A queue set by hand outranks the shader's: the same Lit material counts as transparent at
    // 3000.
    opaque.renderQueue = 3000;
    EXPECT_TRUE(opaque.isTransparent());
}

TEST_F(MaterialTest, ACloneKeepsItsOwnPaintAndSharesResourceMaterials) {
    MeshRenderer* painted = car("Painted");
    // Calling material() first gives this car a private paint, while the plain car below keeps the
    // shared one. The clones must treat the two differently.
    painted->material()->setColor(Color::blue());
    MeshRenderer* plain = car("Plain");

    GameObject* paintedCopy = SceneLoader::clone(*world, painted->gameObject());
    GameObject* plainCopy = SceneLoader::clone(*world, plain->gameObject());
    ASSERT_TRUE(paintedCopy);
    ASSERT_TRUE(plainCopy);
    auto* pc = paintedCopy->getComponent<MeshRenderer>();
    auto* qc = plainCopy->getComponent<MeshRenderer>();
    ASSERT_TRUE(pc && qc);
    EXPECT_EQ(pc->sharedMaterial()->color(), Color::blue());
    // The private paint is copied again, so repainting the clone leaves the first car blue.
    EXPECT_NE(pc->sharedMaterial(), painted->sharedMaterial()) << "the clone paints independently";
    // A material from the resource cache is passed on by pointer, as is the cube mesh below, so
    // clones add no duplicates.
    EXPECT_EQ(qc->sharedMaterial(), paint);
    EXPECT_EQ(paintedCopy->getComponent<MeshFilter>()->sharedMesh, cube());
}

TEST_F(MaterialTest, SceneFilesNameMaterialsOrDescribeThemInline) {
    json doc = json::parse(R"({"objects": [
        {"id": 1, "name": "Car", "components": [
            {"type": "MeshFilter", "fields": {"mesh": "Cube"}},
            {"type": "MeshRenderer", "fields": {
                "materials": ["CarPaint", {"shader": "Unlit", "color": "#00FF00"}],
                "sortingOrder": 2}}]}]})");
    LoadResult res = SceneLoader::load(*world, doc, "car.json");
    ASSERT_TRUE(res.ok) << (res.errors.empty() ? "" : res.errors[0]);
    auto* r = res.roots[0]->getComponent<MeshRenderer>();
    ASSERT_EQ(r->sharedMaterials.size(), 2u);
    // A string is looked up in the resources and gives the very same object, while an inline
    // description builds a new material.
    EXPECT_EQ(r->sharedMaterials[0], paint);
    EXPECT_EQ(r->sharedMaterials[1]->shader, "Unlit");
    EXPECT_EQ(r->sharedMaterials[1]->color(), Color::green());
    EXPECT_EQ(r->sortingOrder, 2);

    json bad = json::parse(R"({"objects": [{"id": 1, "name": "Car", "components": [
        {"type": "MeshRenderer", "fields": {"materials": ["NoSuchPaint"]}}]}]})");
    LoadResult broken = SceneLoader::load(*world, bad, "broken.json");
    // This must be an ASSERT, since the next lines read the first error. The message has to hold
    // both the missing name and the component field, so that an author can find the spot in the
    // scene.
    ASSERT_FALSE(broken.ok);
    EXPECT_NE(broken.errors[0].find("NoSuchPaint"), std::string::npos);
    EXPECT_NE(broken.errors[0].find("MeshRenderer.materials"), std::string::npos);
}

} // namespace
} // namespace engine::test
