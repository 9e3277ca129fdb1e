// UI costs per frame on a menu-sized canvas (buttons with labels, a few nested panels): the
// event system's ray cast under the pointer, a whole event-system frame, building the canvas
// geometry, and laying text out with the DejaVu atlas. Rich-text parsing of a HUD label as well.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFontSet.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace engine;

// Menu adds this ahead of the UI subsystem. It begins an Input frame with the same 0.016 s step
// that the benchmarks pass to World::frame.
class InputRoll : public Subsystem {
public:
    void pollInput() override { Input::beginFrame(0.016f); }
};

// `panels` panels of 8 buttons each, every button with a label, on a 1280x720 screen.
struct Menu {
    // Types are registered before any object is created. Input is static state shared by all the
    // benchmarks, so it is reset here: BM_FrameWithPointerDrag leaves button 0 held down, and the
    // next Menu must not start with it.
    explicit Menu(int panels) {
        registerCoreTypes();
        registerUiTypes();
        Input::reset();
        Input::setScreenSize(1280, 720);
        world = std::make_unique<World>();
        world->addSubsystem(std::make_shared<InputRoll>());
        ui = createUiSubsystem(*world, true);
        GameObject* canvasGo = world->createObject("Canvas");
        canvasGo->addComponent<Canvas>()->referenceResolution = {1280, 720};
        for (int p = 0; p < panels; ++p) {
            // Nine columns, 120 apart, run from x = -500 to 460. Panel 9 wraps back to -500, so
            // with 16 panels the last seven lie exactly over the first seven.
            RectTransform* panel = rect(canvasGo, "Panel", {-500.0f + 120.0f * (p % 9), 0}, {110, 600});
            panel->gameObject()->addComponent<UiImage>();
            for (int b = 0; b < 8; ++b) {
                // Centres step by 70 from -280 to 210, which leaves a gap of 10 between buttons 60
                // high.
                RectTransform* button =
                    rect(panel->gameObject(), "Button", {0, -280.0f + 70.0f * b}, {100, 60});
                button->gameObject()->addComponent<UiImage>();
                button->gameObject()->addComponent<Button>();
                auto* label =
                    rect(button->gameObject(), "Text", {0, 0}, {90, 40})->gameObject()->addComponent<Text>();
                label->text = "<b>Play</b> " + std::to_string(b);
            }
        }
        // One untimed frame, so first-frame work stays out of the measured loops.
        world->frame(0.016f);
    }
    RectTransform* rect(GameObject* parent, const char* name, Vector2 pos, Vector2 size) {
        GameObject* go = world->createObject(name);
        go->transform()->setParent(parent->transform(), false);
        auto* rt = go->addComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    std::unique_ptr<World> world;
    UiSystem* ui = nullptr;
};

void BM_RaycastAll(benchmark::State& state) {
    Menu menu(static_cast<int>(state.range(0)));
    // 140 is 640 - 500, the first column's offset from the screen centre, and 70 is one button
    // step from the middle. With 16 panels, panel 9 is stacked at this point too.
    const Vector2 p{140, 360 - 70}; // over a button of the first panel
    for (auto _ : state)
        benchmark::DoNotOptimize(menu.ui->eventSystem().raycastAll(p));
    // Counts components, not objects: one panel image plus an image, a Button and a Text for each
    // of 8 buttons makes 25, so 4 panels report 100.
    state.counters["elements"] = static_cast<double>(state.range(0) * 25);
}
BENCHMARK(BM_RaycastAll)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_FrameWithPointerDrag(benchmark::State& state) {
    Menu menu(static_cast<int>(state.range(0)));
    // Stays pressed for the whole run, so every timed frame is part of a drag.
    Input::setMouseButton(0, true);
    float x = 100;
    for (auto _ : state) {
        // Moves the pointer on each frame: 103, 106 and so on up to 1201, then back to 100.
        x = x > 1200 ? 100 : x + 3;
        Input::setMousePosition({x, 300});
        menu.world->frame(0.016f);
    }
}
BENCHMARK(BM_FrameWithPointerDrag)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_BuildCanvasDrawList(benchmark::State& state) {
    Menu menu(static_cast<int>(state.range(0)));
    // One list serves all iterations and is cleared before each build.
    UiDrawList list;
    for (auto _ : state) {
        list.clear();
        menu.ui->buildCanvasDrawList(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
}
BENCHMARK(BM_BuildCanvasDrawList)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_RichTextParse(benchmark::State& state) {
    const std::string label = "<b>Mode:</b><color=purple>DECAL</color> <size=30>x2</size> <i>drift!</i>";
    for (auto _ : state)
        benchmark::DoNotOptimize(RichText::parse(label));
}
BENCHMARK(BM_RichTextParse);

void BM_TextLayoutParagraph(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the font set is then built only once. The text is parsed before the loop,
    // so only layout is timed.
    static UiFontSet fonts;
    UiTextBlock b;
    b.runs = RichText::parse("<b>Garage:</b> paint the body, pick a decal and drag the size slider; "
                             "<color=orange>saved liveries</color> come back on the next start.");
    b.rect = {0, 0, 400, 200};
    b.fontSize = 22;
    for (auto _ : state)
        benchmark::DoNotOptimize(TextLayout::layout(b, fonts));
}
BENCHMARK(BM_TextLayoutParagraph)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
