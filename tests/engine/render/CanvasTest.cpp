/*
 * Draws sprites through the CPU rasterizer into a small render texture and compares single pixels
 * with values worked out by hand. A test places stamps, renders with a frame step or a direct call
 * to the camera, then reads the canvas back. The scale of one texel to one pixel lets positions be
 * counted: world x lands at pixel x + 32. The checks cover sorting, blending, filtering,
 * transforms, clearing and the choice between CPU and GPU rendering.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRasterizer.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

// A 64x64 canvas seen by an orthographic camera where one world unit is one pixel and the world
// origin is the canvas centre.
class CanvasTest : public RenderFixture {
protected:
    // The orthographic size is half the view's height, so 32 shows 64 units on 64 pixels. The
    // camera stands at z -10 and looks along +z, so a smaller z is nearer. The black background
    // gives untouched pixels a known value.
    void SetUp() override {
        RenderFixture::SetUp();
        canvas = std::make_shared<RenderTexture>(64, 64, 0);
        cam = makeCamera({0, 0, -10}, {}, "CanvasCamera");
        cam->orthographic = true;
        cam->orthographicSize = 32;
        cam->targetTexture = canvas;
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color::black();
        createRenderer(*world, true, 320, 240);
    }

    // With the default 16x16 size and a centred pivot, a stamp reaches 8 pixels to either side of
    // its position.
    static std::shared_ptr<Texture2D> solid(Color32 c, int w = 16, int h = 16) {
        auto t = std::make_shared<Texture2D>(w, h);
        t->Fill(c);
        t->filterMode = FilterMode::Point;
        return t;
    }

    // The pivot is a fraction of the sprite's size and is the point that lands on pos; {0, 0} puts
    // the lower left corner there. The last argument of Sprite::create is pixels per unit, and 1
    // keeps a texel as large as a canvas pixel. The renderer is returned so that a test can change
    // its colour or transform before rendering.
    SpriteRenderer* stamp(std::shared_ptr<Texture2D> tex, Vector3 pos, int order = 0,
                          Vector2 pivot = {0.5f, 0.5f}) {
        GameObject* go = make("Stamp");
        go->transform()->setPosition(pos);
        auto* s = go->addComponent<SpriteRenderer>();
        s->sprite = Sprite::create(tex, Rect{0, 0, float(tex->width()), float(tex->height())}, pivot, 1.0f);
        s->sortingOrder = order;
        return s;
    }

    // Reads the canvas back the way game code does.
    Texture2D readBack() {
        Texture2D out(64, 64);
        // ReadPixels takes its pixels from the active render texture, which is static state, so it
        // is set just before the read and cleared right after.
        RenderTexture::setActive(canvas);
        out.ReadPixels(Rect{0, 0, 64, 64}, 0, 0);
        RenderTexture::setActive(nullptr);
        return out;
    }

    std::shared_ptr<RenderTexture> canvas;
    Camera* cam = nullptr;
};

// Two overlapping sprites: the sorting order and z of A (red) and B (green), and which of them
// must win.
struct Overlap {
    const char* name;
    int orderA;
    float zA;
    int orderB;
    float zB;
    bool frontIsB;
    friend void PrintTo(const Overlap& c, std::ostream* os) { *os << c.name; }
};

class CanvasOverlap : public CanvasTest, public testing::WithParamInterface<Overlap> {};

TEST_P(CanvasOverlap, TheFrontSpriteShowsWhereTheyOverlap) {
    const Overlap& c = GetParam();
    const Color32 red(255, 0, 0, 255), green(0, 255, 0, 255);
    stamp(solid(red), {-4, 0, c.zA}, c.orderA);  // pixels 20..35
    stamp(solid(green), {4, 0, c.zB}, c.orderB); // pixels 28..43
    step();
    EXPECT_TRUE(cam->rendersOnCpu());
    Texture2D px = readBack();
    // Column 32 lies in both sprites, 22 only in the red one and 41 only in the green one; (5, 5)
    // shows that the background was cleared to opaque black.
    EXPECT_EQ(px.GetPixel32(32, 32), c.frontIsB ? green : red);
    EXPECT_EQ(px.GetPixel32(22, 32), red);
    EXPECT_EQ(px.GetPixel32(41, 32), green);
    EXPECT_EQ(px.GetPixel32(5, 5), Color32(0, 0, 0, 255));
}

// Order is compared first, then distance, then age. In NearerOnTop A is 11 units from the camera
// and B 10, so B covers A. In OrderBeatsDistance A wins with order 1 although B is 4 units nearer.
INSTANTIATE_TEST_SUITE_P(Sprites, CanvasOverlap,
                         testing::Values(Overlap{"HigherOrderOnTop", 0, 0, 1, 0, true},
                                         Overlap{"LowerOrderBelow", 1, 0, 0, 0, false},
                                         Overlap{"NearerOnTop", 0, 1, 0, 0, true},
                                         Overlap{"FartherBelow", 0, -1, 0, 0, false},
                                         Overlap{"OrderBeatsDistance", 1, 2, 0, -2, false},
                                         Overlap{"LaterEnabledOnTopWhenTied", 0, 0, 0, 0, true}),
                         [](const testing::TestParamInfo<Overlap>& i) { return std::string(i.param.name); });

TEST_F(CanvasTest, HalfTransparentSpritesBlendOverTheCanvas) {
    auto* s = stamp(solid(Color32(255, 255, 255, 255)), {0, 0, 0});
    s->color = Color(1, 1, 1, 128 / 255.0f);
    step();
    // White at alpha 128/255 over black gives 255 * 128/255 = 128, and the canvas stays opaque.
    EXPECT_EQ(readBack().GetPixel32(32, 32), Color32(128, 128, 128, 255));
}

TEST_F(CanvasTest, AStampAtNativeSizeCopiesItsTexelsExactly) {
    // 13 columns: not a multiple of four, so the wide and the single-pixel paths both run.
    auto tex = std::make_shared<Texture2D>(13, 7);
    // Point filtering takes one texel unchanged; bilinear would mix neighbours at this fractional
    // position.
    tex->filterMode = FilterMode::Point;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            tex->SetPixel32(x, y,
                            Color32(static_cast<uint8_t>(x * 19), static_cast<uint8_t>(y * 35), 77, 255));
    // Texel (0, 0)'s corner lands at pixel (10.3, 20.3): pixel centres sample texel centres' cells.
    stamp(tex, {10.3f - 32, 20.3f - 32, 0}, 0, {0, 0});
    step();
    Texture2D px = readBack();
    // Pixel 10 has its centre at 10.5, which is 0.2 into the sprite and so in texel 0; pixel 22 is
    // 12.2 in and shows texel 12. The colours differ per column and row, so a shift by one would
    // show.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(px.GetPixel32(10 + x, 20 + y), tex->GetPixel32(x, y)) << x << "," << y;
    // The sprite fills columns 10 to 22 and rows 20 to 26, so these are the neighbours just
    // outside its left, right and upper edges.
    EXPECT_EQ(px.GetPixel32(9, 20), Color32(0, 0, 0, 255));
    EXPECT_EQ(px.GetPixel32(23, 20), Color32(0, 0, 0, 255));
    EXPECT_EQ(px.GetPixel32(10, 27), Color32(0, 0, 0, 255));
}

TEST_F(CanvasTest, BilinearStampsFilterBetweenTexels) {
    auto tex = std::make_shared<Texture2D>(2, 1);
    tex->SetPixel32(0, 0, Color32(0, 0, 0, 255));
    tex->SetPixel32(1, 0, Color32(255, 255, 255, 255));
    tex->filterMode = FilterMode::Bilinear;
    // Blue cannot come from mixing the black and white texels, so it marks pixels that the sprite
    // left alone.
    cam->backgroundColor = Color::blue();
    // Corner at pixel x 9.5: pixel 10's centre sits exactly between the two texel centres.
    stamp(tex, {9.5f - 32, 30.0f - 32, 0}, 0, {0, 0});
    step();
    Texture2D px = readBack();
    // Pixel 9's centre at 9.5 lies right on the left edge: it is covered and clamps to the first
    // texel. Pixel 11's centre at 11.5 lies on the right edge and is not covered. Halfway between
    // the texels, 127.5 rounds up to 128.
    EXPECT_EQ(px.GetPixel32(9, 30), Color32(0, 0, 0, 255));
    EXPECT_EQ(px.GetPixel32(10, 30), Color32(128, 128, 128, 255));
    EXPECT_EQ(px.GetPixel32(11, 30), Color32(0, 0, 255, 255)); // past the sprite's edge
}

// A uniform scale and a turn about z in degrees; a negative scale flips both axes.
struct Placing {
    const char* name;
    float scale;
    float angle;
    friend void PrintTo(const Placing& c, std::ostream* os) { *os << c.name; }
};

class CanvasPlacing : public CanvasTest, public testing::WithParamInterface<Placing> {};

TEST_P(CanvasPlacing, EachTexelLandsWhereTheCameraSeesIt) {
    auto tex = std::make_shared<Texture2D>(4, 3);
    tex->filterMode = FilterMode::Point;
    // Red depends on the column and green on the row, so each of the 12 texels has its own colour
    // and a misplaced one is noticed.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            tex->SetPixel32(
                x, y,
                Color32(static_cast<uint8_t>(60 * x + 10), static_cast<uint8_t>(80 * y + 10), 200, 255));
    // On a 4x3 texture this pivot lies 1 texel from the left and 1.5 from the bottom. Being off
    // centre, it exposes a turn or flip about the wrong point.
    auto* s = stamp(tex, {3.3f, -2.2f, 0}, 0, {0.25f, 0.5f});
    s->transform()->setLocalScale({GetParam().scale, GetParam().scale, 1});
    s->transform()->setEulerAngles({0, 0, GetParam().angle});
    step();
    Texture2D px = readBack();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Texel centre in the sprite's local space (pivot at the origin, one unit per texel).
            Vector3 local{x + 0.5f - 0.25f * 4, y + 0.5f - 0.5f * 3, 0};
            // The expected pixel comes from the camera's own projection, so the rasterizer is held
            // to the same mapping. Texels are at least 3 pixels wide here, which keeps their
            // centres away from the edges, where rounding could pick a neighbour.
            Vector3 screen = cam->WorldToScreenPoint(s->transform()->transformPoint(local));
            EXPECT_EQ(px.GetPixel32(int(screen.x), int(screen.y)), tex->GetPixel32(x, y)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Sprites, CanvasPlacing,
                         testing::Values(Placing{"ScaledUp", 3, 0}, Placing{"ScaledAndRotated", 5, 30},
                                         Placing{"Flipped", -4, 0}, Placing{"QuarterTurn", 4, 90}),
                         [](const testing::TestParamInfo<Placing>& i) { return std::string(i.param.name); });

// The filter mode is left at the texture's default, and the ramp appears only if that is bilinear.
TEST_F(CanvasTest, AScaledBilinearStampShadesSmoothlyBetweenItsTexels) {
    auto tex = std::make_shared<Texture2D>(2, 1);
    tex->SetPixel32(0, 0, Color32(0, 0, 0, 255));
    tex->SetPixel32(1, 0, Color32(255, 255, 255, 255));
    auto* s = stamp(tex, {-16, 0, 0}, 0, {0, 0.5f});
    s->transform()->setLocalScale({16, 4, 1}); // 32 x 4 pixels
    step();
    Texture2D px = readBack();
    // Left quarter clamps to black, right quarter to white, a steady ramp between.
    EXPECT_EQ(px.GetPixel32(16, 32), Color32(0, 0, 0, 255));
    // The sprite covers pixels 16 to 47, with texel centres at 24 and 40; outside those two the
    // colour is clamped.
    EXPECT_EQ(px.GetPixel32(47, 32), Color32(255, 255, 255, 255));
    // Starting below zero lets the first black pixel pass the comparison.
    int last = -1;
    for (int x = 16; x < 48; ++x) {
        const int v = px.GetPixel32(x, 32).r;
        EXPECT_GE(v, last) << x;
        last = v;
    }
    // Pixel 32's centre is (32.5 - 24) / 16 = 0.53 along the ramp, or about 135 exactly, so 9
    // leaves room for coarser filtering steps.
    EXPECT_NEAR(px.GetPixel32(32, 32).r, 128, 9);
}

TEST_F(CanvasTest, WideVectorKernelsGiveTheSameBytesAsNarrowOnes) {
    // A width of 37 is no multiple of 4 or 8, so rows leave a remainder after whole vectors.
    // Varied alpha makes the blending count as well.
    auto brush = std::make_shared<Texture2D>(37, 29);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 37; ++x)
            brush->SetPixel32(x, y,
                              Color32(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 9),
                                      static_cast<uint8_t>(x * y),
                                      static_cast<uint8_t>((x * 13 + y * 5) % 256)));
    brush->filterMode = FilterMode::Bilinear;
    // The stamps take turns being plain, scaled and rotated, at fractional positions with tints
    // and overlaps, so that different drawing paths are compared.
    for (int i = 0; i < 9; ++i) {
        auto* s = stamp(brush, {-25.0f + i * 6.37f, -20.0f + i * 4.21f, 0}, i % 2);
        s->color = Color(1, 0.8f, 0.6f, 0.7f + i * 0.03f);
        if (i % 3 == 1) s->transform()->setLocalScale({1.7f, 0.8f, 1});
        if (i % 3 == 2) s->transform()->setEulerAngles({0, 0, 20.0f * i});
    }
    auto paint = [&](bool wide) {
        SpriteRasterizer::setWideVectors(wide);
        brush->Apply(); // a new version: the pre-filtered brushes are made again with these kernels
        cam->Render();
        // The switch is static, so it is turned back on for later renders and tests.
        SpriteRasterizer::setWideVectors(true);
        return canvas->cpuPixels();
    };
    const auto narrow = paint(false);
    const auto wide = paint(true);
    EXPECT_TRUE(narrow == wide);
    // The switch was just set to true, so false here means that the CPU lacks the wide kernels.
    // The comparison has passed or failed by then; the skip reports that it compared like with
    // like.
    if (!SpriteRasterizer::wideVectors())
        GTEST_SKIP() << "this CPU has no AVX2: both runs used the same kernels";
}

TEST_F(CanvasTest, DontClearKeepsEarlierStampsLikeAPaintCanvas) {
    cam->clearFlags = CameraClearFlags::Nothing;
    auto* first = stamp(solid(Color32(255, 0, 0, 255), 4, 4), {-10, 0, 0});
    step();
    // With the first stamp disabled, red at pixel 22 can only be left over from the earlier frame.
    first->setEnabled(false);
    stamp(solid(Color32(0, 0, 255, 255), 4, 4), {10, 0, 0});
    step();
    Texture2D px = readBack();
    EXPECT_EQ(px.GetPixel32(22, 32), Color32(255, 0, 0, 255));
    EXPECT_EQ(px.GetPixel32(42, 32), Color32(0, 0, 255, 255));
}

TEST_F(CanvasTest, CameraRenderDrawsOnDemandWithoutAFrame) {
    cam->setEnabled(false); // a paint camera is often only rendered by hand
    stamp(solid(Color32(10, 200, 30, 255)), {0, 0, 0});
    // No frame has run, so the CPU path is asked for outright instead of being left to the
    // automatic choice.
    cam->renderOnCpu = true;
    cam->Render();
    EXPECT_EQ(readBack().GetPixel32(32, 32), Color32(10, 200, 30, 255));
}

TEST_F(CanvasTest, AMeshInViewMakesTheCameraAGpuCameraUnlessForced) {
    makeCube({0, 0, 0});
    step();
    EXPECT_FALSE(cam->rendersOnCpu());
    // The forced flag takes effect on the next query, without another step.
    cam->renderOnCpu = true;
    EXPECT_TRUE(cam->rendersOnCpu());
}

} // namespace
} // namespace engine::test
