/*
 * Draws a small known scene and compares chosen pixels, once by reading back a window frame and
 * once by decoding a headless screenshot. Both tests create the renderer, then the UI subsystem,
 * then the scene, and run frames before looking at the picture. They share buildUi and expectUi,
 * so a change to a position or colour in one must be matched in the other. Pixel arrays are row by
 * row with y counted from the bottom, while the GUI panel and the decoded image count from the
 * top.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/image/PngCodec.h"
#include "engine/input/Input.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GUI.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toast.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace engine::test {
namespace {

// The canvas uses this size as its reference resolution, so one canvas unit is one pixel and the
// coordinates below hold for this size alone.
constexpr int kW = 160, kH = 120;

// Drawn through the immediate GUI, not the canvas, so its y runs down from the top: x 100..150, y
// 10..30. The click result is of no interest here.
struct PanelButton : Component {
    void onGUI() override { (void)GUI::Button({100, 10, 50, 20}, "OK"); }
};

// The UI drawn for real: Dear ImGui over a GL frame with no cameras (black), on SDL's offscreen
// driver, read back pixel by pixel. Skipped where no GL 3.3 context can be made.
class UiDrawing : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The 0 leaves a driver already set in the environment in place. This runs before a test
        // creates its renderer.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        registerRenderTypes();
        registerUiTypes();
        // Input and Toast are reached through static calls rather than the world, so both are
        // cleared before a scene is built.
        Input::reset();
        Toast::hide();
    }
    void TearDown() override {
        Toast::hide();
        EngineFixture::TearDown();
    }

    // Screen pixels: a red square left of centre, a half-filled green radial gauge right of centre,
    // a white square at half alpha along the top, a white "W" bottom-left and a panel button.
    void buildUi() {
        GameObject* canvasGo = make("Canvas");
        auto* canvas = canvasGo->addComponent<Canvas>();
        canvas->referenceResolution = {kW, kH};
        // Positions are offsets from the screen centre at (80, 60). Red at -40 with width 40
        // therefore covers 80 - 40 - 20 = 20 up to 60.
        auto image = [&](const char* name, Vector2 pos, Vector2 size, Color c) {
            GameObject* go = make(name);
            go->transform()->setParent(canvasGo->transform(), false);
            auto* rt = go->addComponent<RectTransform>();
            rt->anchoredPosition = pos;
            rt->sizeDelta = size;
            auto* img = go->addComponent<UiImage>();
            img->color = c;
            return img;
        };
        image("Red", {-40, 0}, {40, 40}, Color::red()); // x 20..60, y 40..80
        // The texture is solid green and the image's tint is white, so the green that is checked
        // later comes from the sprite.
        auto green = std::make_shared<Texture2D>(4, 4);
        green->Fill(Color32(0, 255, 0, 255));
        green->Apply();
        UiImage* gauge = image("Gauge", {40, 0}, {40, 40}, Color::white()); // x 100..140
        gauge->sprite = Sprite::create(green);
        gauge->type = UiImage::Type::Filled;
        gauge->fillAmount = 0.5f; // from the bottom, clockwise: the left half
        UiImage* faded = image("Faded", {0, 45}, {40, 20}, Color::white()); // x 60..100, y 95..115
        // White at half alpha over the black frame gives about 255 * 0.5, the 128 that expectUi
        // looks for.
        faded->gameObject()->addComponent<CanvasGroup>()->alpha = 0.5f;
        GameObject* label = make("Label");
        label->transform()->setParent(canvasGo->transform(), false);
        auto* lrt = label->addComponent<RectTransform>();
        // With both anchors and the pivot in the bottom-left corner, the rectangle grows right and
        // up from pixel (0, 0).
        lrt->anchorMin = lrt->anchorMax = lrt->pivot = {0, 0};
        lrt->sizeDelta = {40, 40}; // x 0..40, y 0..40
        auto* text = label->addComponent<Text>();
        text->text = "<b>W</b>";
        text->fontSize = 30;
        text->color = Color::white();
        text->alignment = TextAnchor::MiddleCenter;
        make("Panel")->addComponent<PanelButton>();
    }

    // Rows are kW long, so (40, 60) is element 60 * 160 + 40 = 9640. Coordinates are not
    // range-checked; callers stay inside the frame.
    static Color32 at(const std::vector<Color32>& px, int x, int y) {
        return px[static_cast<size_t>(y) * kW + x];
    }
    // Counts pixels bright in all three channels, so pure red or green shapes do not add to it.
    // The upper bounds are exclusive.
    static int brightIn(const std::vector<Color32>& px, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(px, x, y).r > 128 && at(px, x, y).g > 128 && at(px, x, y).b > 128) ++n;
        return n;
    }
    void expectUi(const std::vector<Color32>& px) {
        auto near = [](Color32 c, int r, int g, int b, const char* where) {
            EXPECT_NEAR(c.r, r, 3) << where;
            EXPECT_NEAR(c.g, g, 3) << where;
            EXPECT_NEAR(c.b, b, 3) << where;
        };
        near(at(px, 40, 60), 255, 0, 0, "inside the red square");
        near(at(px, 70, 60), 0, 0, 0, "between the squares");
        // The gauge spans x 100..140 with its centre at 120, so 110 and 130 fall in the middle of
        // each half.
        near(at(px, 110, 60), 0, 255, 0, "filled half of the gauge");
        near(at(px, 130, 60), 0, 0, 0, "empty half of the gauge");
        near(at(px, 80, 105), 128, 128, 128, "white at half alpha");
        // The box holds 1600 pixels and ends just below the red square, which starts at y 40. The
        // wide limits allow for differences in glyph rasterising but catch a missing letter or a
        // filled block.
        const int w = brightIn(px, 0, 0, 40, 40);
        EXPECT_GT(w, 40) << "the W is drawn";
        EXPECT_LT(w, 800) << "only the W is drawn";
        // The panel button (y 10..30 from the top) is a grey box with a bright edge.
        Color32 b = at(px, 125, kH - 20);
        // The sample at x 125, 20 from the top, is the middle of the button. Nearly equal red and
        // blue make it grey, and the limits keep it apart from black and from white.
        EXPECT_NEAR(b.r, b.b, 2);
        EXPECT_GT(b.r, 30);
        EXPECT_LT(b.r, 120);
    }
};

TEST_F(UiDrawing, AWindowFrameShowsCanvasesTextAndPanels) {
    RenderSystem* rs = createRenderer(*world, false, kW, kH);
    // A window renderer was asked for, so finding it headless means that no context could be made.
    if (rs->headless()) GTEST_SKIP() << "no OpenGL 3.3 context on this machine (SDL offscreen driver)";
    createUiSubsystem(*world, false);
    buildUi();
    step(2);
    std::vector<Color32> px;
    int w = 0, h = 0;
    ASSERT_TRUE(rs->readFrame(px, w, h));
    // The pixel lookup assumes rows of kW, so a frame of another size must stop the test here.
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    expectUi(px);

    // A toast goes on top, centred near the bottom.
    Toast::show("Saved", 2.0f);
    step(20);
    ASSERT_TRUE(rs->readFrame(px, w, h));
    // The box starts at x 40, right of the W, and ends at y 30, below the red square. The scene
    // itself leaves it black, so bright pixels there come from the toast.
    EXPECT_GT(brightIn(px, 40, 5, 120, 30), 10);
}

TEST_F(UiDrawing, AHeadlessScreenshotShowsTheUiToo) {
    RenderSystem* rs = createRenderer(*world, true, kW, kH);
    UiSystem* ui = createUiSubsystem(*world, true);
    buildUi();
    step(2);
    const std::string path = (std::filesystem::temp_directory_path() / "sideslip-ui-shot.png").string();
    for (int shot = 0; shot < 2; ++shot) { // a second offscreen context starts the UI renderer afresh
        if (!rs->saveScreenshot(path)) GTEST_SKIP() << "no offscreen GL context on this machine";
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto img = PngCodec::decode(bytes);
        ASSERT_TRUE(img.has_value());
        std::vector<Color32> px(static_cast<size_t>(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The decoded image has its top row first, so y 0 takes row 119. Flipping here
                // lets expectUi serve both tests.
                const uint8_t* p = img->at(x, kH - 1 - y);
                px[static_cast<size_t>(y) * kW + x] = Color32(p[0], p[1], p[2]);
            }
        expectUi(px);
        step();
        // Checked after one more frame, which shows that an ordinary headless frame does not bring
        // a renderer back either.
        EXPECT_EQ(ui->renderer(), nullptr) << "nothing of the offscreen context is kept";
    }
    std::filesystem::remove(path);
}

} // namespace
} // namespace engine::test
