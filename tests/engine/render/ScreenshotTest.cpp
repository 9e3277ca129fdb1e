/*
 * Renders small scenes through real OpenGL contexts and compares single pixels with colours worked
 * out by hand. Tests build the scene, create a renderer, run step() to draw a frame, and then read
 * it back as a PNG, as a raw frame or through a render texture. Window tests skip themselves when
 * the renderer falls back to headless; the headless tests check that a screenshot borrows a
 * context only while it is taken. The last test paints one canvas in both modes and requires equal
 * pixels.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/image/PngCodec.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/render/TempFolder.h"

namespace engine::test {
namespace {

// The known scene: a 1 m red cube at the origin seen head-on from 3 m by a 60 degree camera, on a
// clear blue background, lit by one directional light plus 0.2 ambient.
class ScreenshotTest : public RenderFixture {
protected:
    // The final 0 means do not overwrite: a driver already chosen in the environment wins. The
    // variable is set before any test body creates a renderer.
    void SetUp() override {
        RenderFixture::SetUp();
        // Window mode without a display: SDL's offscreen driver gives a real GL context.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }

    // Fills cam, cube and, if asked for, light. The shader is changed on the cube's own material,
    // which makeCube creates anew, so no other object is affected. A yaw of 0 sends the light
    // along +z onto the face the camera sees, and 180 sends it onto the back.
    void buildScene(const std::string& shader = "Lit", bool withLight = true, float lightYaw = 0,
                    float intensity = 0.5f) {
        cam = makeCamera({0, 0, -3}, {}, "Main Camera");
        cam->gameObject()->setTag("MainCamera");
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color::blue();
        cube = makeCube({0, 0, 0});
        cube->sharedMaterial()->shader = shader;
        if (withLight) {
            GameObject* sun = make("Sun");
            sun->transform()->setEulerAngles({0, lightYaw, 0});
            light = sun->addComponent<Light>();
            light->intensity = intensity;
        }
        RenderSettings::setAmbientLight(Color(0.2f, 0.2f, 0.2f));
    }

    // Asks for a window, but the result can still be headless when no GL context is available.
    // Callers check headless() and skip before they compare pixels.
    RenderSystem* windowRenderer() {
        RenderSystem* rs = createRenderer(*world, false, kW, kH);
        return rs;
    }

    // Gives an empty image when the bytes do not decode, which the callers' check of the width
    // then catches.
    static Image readPng(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto img = PngCodec::decode(bytes);
        return img ? *img : Image{};
    }
    // Pixel (x, y) counted from the bottom-left, as screen points are.
    static Color32 at(const Image& img, int x, int y) {
        // Image rows run top-down, so y is flipped: with 120 rows, y = 3 reads row 116. The
        // coordinates must lie inside the image.
        const uint8_t* p = img.at(x, img.height - 1 - y);
        return Color32(p[0], p[1], p[2], 255);
    }
    // Compares red, green and blue, each within tol; alpha is left out.
    static void expectColor(Color32 got, Color32 want, int tol, const char* where) {
        EXPECT_NEAR(got.r, want.r, tol) << where;
        EXPECT_NEAR(got.g, want.g, tol) << where;
        EXPECT_NEAR(got.b, want.b, tol) << where;
    }

    // The size is 4:3, and the pixel offsets in the tests depend on it.
    static constexpr int kW = 160, kH = 120;
    Camera* cam = nullptr;
    MeshRenderer* cube = nullptr;
    Light* light = nullptr;
    TempFolder dir;
};

struct Lighting {
    const char* name;
    const char* shader;
    bool withLight;
    float lightYaw;   // 0: the light travels along +z, straight onto the front face
    // Head on, 255 * (0.2 + 0.5) = 178.5, so 179. At 60 degrees the cosine is 0.5, which gives 255
    // * 0.45 = 114.75, so 115. Without light on the face, 255 * 0.2 = 51.
    uint8_t frontRed; // expected red of the face towards the camera
    friend void PrintTo(const Lighting& c, std::ostream* os) { *os << c.name; }
};

class ScreenshotLighting : public ScreenshotTest, public testing::WithParamInterface<Lighting> {};

TEST_P(ScreenshotLighting, TheLitCubeOnBlueHasTheExpectedColours) {
    const Lighting& c = GetParam();
    buildScene(c.shader, c.withLight, c.lightYaw);
    RenderSystem* rs = windowRenderer();
    // Must come before step() and the readback, because the checks below need a frame drawn by
    // OpenGL.
    if (rs->headless()) GTEST_SKIP() << "no OpenGL 3.3 context on this machine (SDL offscreen driver)";
    step();
    const std::string path = dir.file("shot.png");
    ASSERT_TRUE(rs->saveScreenshot(path));
    Image img = readPng(path);
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    // The front face spans about +-20 pixels around the centre at this distance.
    expectColor(at(img, kW / 2, kH / 2), Color32(c.frontRed, 0, 0), 2, "centre");
    // The face is 2.5 m from the camera, where the view is 2 * 2.5 * tan(30) = 2.89 m tall. That
    // makes about 41.6 pixels per metre, so half the face is about 20.8 pixels: an offset of 15
    // lies on it and one of 30 lies past it.
    expectColor(at(img, kW / 2 + 15, kH / 2 - 15), Color32(c.frontRed, 0, 0), 2, "inside the face");
    expectColor(at(img, 3, 3), Color32(0, 0, 255), 0, "corner");
    expectColor(at(img, kW / 2, kH / 2 + 30), Color32(0, 0, 255), 0, "above the cube");
    expectColor(at(img, kW / 2 + 30, kH / 2), Color32(0, 0, 255), 0, "right of the cube");
}

// red = 255 * (ambient 0.2 + 0.5 * max(0, cos(angle between the face normal and the light)))
INSTANTIATE_TEST_SUITE_P(Window, ScreenshotLighting,
                         testing::Values(Lighting{"LightHeadOn", "Lit", true, 0, 179},
                                         Lighting{"LightAtSixtyDegrees", "Lit", true, 60, 115},
                                         Lighting{"LightFromBehind", "Lit", true, 180, 51},
                                         Lighting{"NoLightOnlyAmbient", "Lit", false, 0, 51},
                                         Lighting{"UnlitIgnoresLight", "Unlit", true, 180, 255}),
                         [](const testing::TestParamInfo<Lighting>& i) { return std::string(i.param.name); });

TEST_F(ScreenshotTest, AWireframeCameraDrawsOnlyTheEdges) {
    buildScene();
    RenderSystem* rs = windowRenderer();
    if (rs->headless()) GTEST_SKIP() << "no OpenGL 3.3 context on this machine (SDL offscreen driver)";
    step();
    std::vector<Color32> filled, lines;
    int w = 0, h = 0;
    ASSERT_TRUE(rs->readFrame(filled, w, h));
    // The same camera and scene are drawn again, so wireframe is the only difference between the
    // two frames.
    cam->wireframe = true;
    step();
    ASSERT_TRUE(rs->readFrame(lines, w, h));
    // Inside the front face, away from its edges and its diagonal.
    const size_t inside = static_cast<size_t>(h / 2 - 8) * w + w / 2 + 12;
    // The sample lies 12 pixels across and 8 down from the centre. Both diagonals of the face pass
    // through offsets of equal size, so it misses either one, whichever way the face is split.
    expectColor(filled[inside], Color32(179, 0, 0), 2, "filled");
    expectColor(lines[inside], Color32(0, 0, 255), 0, "wireframe");
}

TEST_F(ScreenshotTest, ParticlesDrawAsCameraFacingSquares) {
    buildScene();
    // The front of the cube is nearer to the camera than the particle at the origin and would
    // cover it.
    cube->setEnabled(false);
    RenderSystem* rs = windowRenderer();
    if (rs->headless()) GTEST_SKIP() << "no OpenGL 3.3 context on this machine (SDL offscreen driver)";
    auto* ps = make("Puff")->addComponent<ParticleSystem>();
    // With no automatic start and no speed, the single emitted particle is the only one and stays
    // at the origin, in the centre of the view.
    ps->playOnAwake = false;
    ps->startSpeed = 0;
    ps->startSize = 1;
    ps->Emit(1);
    step();
    std::vector<Color32> px;
    int w = 0, h = 0;
    ASSERT_TRUE(rs->readFrame(px, w, h));
    const Color32 centre = px[static_cast<size_t>(h / 2) * w + w / 2];
    // The background has no red, so red at the centre can only come from the particle.
    EXPECT_GT(centre.r, 200) << "a white particle over the blue background";
    // At 3 m there are about 34.6 pixels per metre, so a 1 m square reaches about 17 pixels from
    // the centre and 30 is clear of it.
    expectColor(px[static_cast<size_t>(h / 2) * w + w / 2 + 30], Color32(0, 0, 255), 0,
                "beside the particle");
}

TEST_F(ScreenshotTest, AGpuRenderTextureReadsBackWhatItsCameraDrew) {
    buildScene();
    RenderSystem* rs = windowRenderer();
    if (rs->headless()) GTEST_SKIP() << "no OpenGL 3.3 context on this machine (SDL offscreen driver)";
    // 40x30 keeps the 4:3 shape of the window, so the cube stays in the middle with background at
    // the corners.
    auto rt = std::make_shared<RenderTexture>(40, 30);
    cam->targetTexture = rt;
    step();
    Texture2D shot(40, 30, TextureFormat::RGB24);
    // ReadPixels copies from the active render texture, so rt has to be active during the call; it
    // is released straight after.
    RenderTexture::setActive(rt);
    shot.ReadPixels(Rect{0, 0, 40, 30}, 0, 0);
    RenderTexture::setActive(nullptr);
    expectColor(shot.GetPixel32(20, 15), Color32(179, 0, 0), 2, "centre");
    expectColor(shot.GetPixel32(1, 1), Color32(0, 0, 255), 0, "corner");
}

TEST_F(ScreenshotTest, AHeadlessScreenshotDrawsThroughAnOffscreenContext) {
    buildScene();
    RenderSystem* rs = createRenderer(*world, true, kW, kH);
    step();
    EXPECT_TRUE(rs->headless());
    const std::string path = dir.file("headless.png");
    // There is no skip here: on a machine without a usable offscreen driver this test fails.
    ASSERT_TRUE(rs->saveScreenshot(path)) << "this machine has Mesa and SDL's offscreen driver";
    EXPECT_TRUE(rs->headless()) << "no GL context outlives the screenshot";
    Image img = readPng(path);
    ASSERT_EQ(img.width, kW);
    expectColor(at(img, kW / 2, kH / 2), Color32(179, 0, 0), 2, "centre");
    expectColor(at(img, 3, 3), Color32(0, 0, 255), 0, "corner");
}

TEST_F(ScreenshotTest, WithoutAnyGlAHeadlessScreenshotWritesNothingAndSaysWhy) {
    buildScene();
    RenderSystem* rs = createRenderer(*world, true, kW, kH);
    const char* old = getenv("SDL_VIDEODRIVER");
    // Copied into a string because the setenv call below may invalidate the pointer that getenv
    // returned.
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    // Starts after the renderer exists, so the count below covers only what the screenshot logs.
    LogCapture log;
    const std::string path = dir.file("none.png");
    // EXPECT rather than ASSERT, so the driver is restored on the next line even if this check
    // fails.
    EXPECT_FALSE(rs->saveScreenshot(path));
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(log.count("Screenshot"), 1u);
}

TEST_F(ScreenshotTest, ACanvasHasTheSamePixelsInAWindowAndHeadless) {
    // Sprites at odd positions, scales and angles, filtered and not, blended over each other.
    auto paint = [this](bool headless) {
        // Each run starts from an empty world. The old one is destroyed before its successor is
        // created, so the two never exist side by side.
        world.reset();
        world = std::make_unique<World>();
        auto canvas = std::make_shared<RenderTexture>(96, 64, 0);
        Camera* c = makeCamera({0, 0, -5}, {}, "PaintCamera");
        c->orthographic = true;
        // The view is 6 units tall over 64 pixels, about 10.7 pixels per unit, and 9 units wide,
        // so the stamps fit on the canvas.
        c->orthographicSize = 3;
        c->targetTexture = canvas;
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = Color(0.9f, 0.9f, 0.8f, 1);
        auto brush = std::make_shared<Texture2D>(8, 8);
        // Each texel differs in red, green or both, and alpha rises towards one corner. The
        // largest values are 7 * 30 = 210 and 14 * 16 = 224, so nothing overflows a byte.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                brush->SetPixel32(x, y,
                                  Color32(static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 30), 128,
                                          static_cast<uint8_t>((x + y) * 16)));
        for (int i = 0; i < 12; ++i) {
            GameObject* go = make("Stamp");
            go->transform()->setPosition({-2.5f + i * 0.43f, -1.3f + (i % 5) * 0.61f, 0});
            go->transform()->setEulerAngles({0, 0, i * 17.0f});
            go->transform()->setLocalScale(Vector3::one() * (0.5f + 0.2f * (i % 4)));
            auto* s = go->addComponent<SpriteRenderer>();
            s->sprite = Sprite::create(brush, Rect{0, 0, 8, 8}, {0.5f, 0.5f}, 8);
            s->color = Color(1, 1 - i * 0.05f, 1, 0.9f);
            // Twelve stamps share three orders, so both modes must also agree on how they draw
            // stamps with equal order.
            s->sortingOrder = i % 3;
        }
        brush->filterMode = FilterMode::Bilinear;
        // The 64x48 screen differs from the 96x64 canvas on purpose of the check: the canvas
        // pixels must follow the texture's size, not the screen's.
        RenderSystem* rs = createRenderer(*world, headless, 64, 48);
        step();
        return std::make_pair(canvas->cpuPixels(), rs->headless());
    };
    auto [windowPixels, windowHeadless] = paint(false);
    if (windowHeadless) GTEST_SKIP() << "no OpenGL 3.3 context on this machine (SDL offscreen driver)";
    auto [headlessPixels, headless] = paint(true);
    ASSERT_TRUE(headless);
    // Equality is exact, with no tolerance. Comparing inside EXPECT_TRUE also keeps a mismatch
    // from printing thousands of pixels.
    EXPECT_TRUE(windowPixels == headlessPixels);
    // The background as bytes: 0.9 * 255 = 229.5, so 230, and 0.8 * 255 = 204.
    const auto painted = std::count_if(windowPixels.begin(), windowPixels.end(),
                                       [](Color32 p) { return !(p == Color32(230, 230, 204, 255)); });
    // Two blank canvases would also be equal, so more than 500 of the 6144 pixels must differ from
    // the background.
    EXPECT_GT(painted, 500) << "the stamps drew over a good part of the canvas";
}

} // namespace
} // namespace engine::test
