// Render costs that game code leans on:
// - the paint canvas: 2,000 stamps of a 64x64 brush into a 1024x1024 CPU canvas, through the whole
//   camera path (gather, sort, rasterise) and through the rasteriser alone, nearest and bilinear;
// - a headless frame of a 2,000-object scene seen by 4 cameras (visibility only), per frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRasterizer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"

namespace {

using namespace engine;

constexpr int kCanvas = 1024;
constexpr int kStamps = 2000;

// A soft round brush: opaque centre, transparent corners, like a paint brush.
std::shared_ptr<Texture2D> brush(FilterMode filter) {
    auto t = std::make_shared<Texture2D>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Maps texel centres to -1..1 around the middle of the brush: x = 0 gives -0.984 and x
            // = 31 gives -0.016.
            float dx = (x + 0.5f) / 32 - 1, dy = (y + 0.5f) / 32 - 1;
            // Alpha is full out to a third of the radius, then falls in a straight line to zero at
            // the rim: distance 0.5 gives 0.75. Corners lie beyond 1, where the clamp stops alpha
            // going negative.
            float a = Mathf::clamp01(1.5f * (1.0f - std::sqrt(dx * dx + dy * dy)));
            // Blue rises with x up to 63 * 4 = 252, which still fits a byte.
            t->SetPixel32(x, y, Color32(200, 40, static_cast<uint8_t>(x * 4), static_cast<uint8_t>(a * 255)));
        }
    t->filterMode = filter;
    return t;
}

// One brush mark: x and y place the brush's texture origin, not its centre, in canvas pixels.
struct Stamp {
    float x, y;
    Color32 tint;
};

// The fixed seed gives every benchmark the same list, so their times can be compared.
std::vector<Stamp> stamps() {
    std::mt19937 rng(1234);
    // Positions run from -32 to 992, so a 64-pixel brush can hang up to half its width over any
    // side and clipping is part of the cost.
    std::uniform_real_distribution<float> pos(-32.0f, kCanvas - 32.0f);
    std::uniform_int_distribution<int> c(64, 255);
    std::vector<Stamp> out;
    for (int i = 0; i < kStamps; ++i)
        out.push_back({pos(rng), pos(rng),
                       Color32(static_cast<uint8_t>(c(rng)), static_cast<uint8_t>(c(rng)),
                               static_cast<uint8_t>(c(rng)), 255)});
    return out;
}

void BM_CanvasCamera2000Stamps(benchmark::State& state) {
    const FilterMode filter = state.range(0) ? FilterMode::Bilinear : FilterMode::Point;
    World world;
    auto canvas = std::make_shared<RenderTexture>(kCanvas, kCanvas, 0);
    GameObject* camGo = world.createObject("PaintCamera");
    // Centred on the canvas, so with a half-height of 512 the view spans 0 to 1024 on both axes
    // and world positions equal canvas pixels.
    camGo->transform()->setPosition({kCanvas / 2.0f, kCanvas / 2.0f, -10});
    auto* cam = camGo->addComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = kCanvas / 2.0f; // one world unit per canvas pixel
    cam->targetTexture = canvas;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->renderOnCpu = true;
    cam->setEnabled(false); // drawn by hand below, as a painter does
    // With one pixel per unit and the pivot at the origin, the sprite covers 64 x 64 canvas pixels
    // from its object's position. That is the same placement the direct rasteriser calls use. All
    // stamps share this sprite and differ only in position and tint.
    auto sprite = Sprite::create(brush(filter), Rect{0, 0, 64, 64}, {0, 0}, 1.0f);
    for (const Stamp& s : stamps()) {
        GameObject* go = world.createObject("Stamp");
        go->transform()->setPosition({s.x, s.y, 0});
        auto* r = go->addComponent<SpriteRenderer>();
        r->sprite = sprite;
        r->color = s.tint.toColor();
    }
    for (auto _ : state) {
        cam->Render();
        benchmark::DoNotOptimize(canvas->cpuPixels().data());
    }
    // The library multiplies this by the iteration count and divides by the elapsed time: 10 ms
    // per iteration reads as 200,000 stamps per second.
    state.counters["stamps_per_s"] =
        benchmark::Counter(kStamps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CanvasCamera2000Stamps)->ArgName("bilinear")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Rasterizer2000Stamps(benchmark::State& state) {
    const bool bilinear = state.range(0) != 0;
    // Filtering is chosen twice, on the texture and in the flag passed to draw; both come from the
    // same argument so they agree.
    auto tex = brush(bilinear ? FilterMode::Bilinear : FilterMode::Point);
    std::vector<Color32> canvas(static_cast<size_t>(kCanvas) * kCanvas);
    const auto list = stamps();
    for (auto _ : state) {
        SpriteRasterizer r(canvas.data(), kCanvas, kCanvas);
        // Inside the timed loop, so the result includes filling about a million pixels. Each
        // iteration therefore blends onto white and not onto the previous result.
        r.clear(Color32(255, 255, 255, 255));
        for (const Stamp& s : list)
            r.draw(*tex, 0, 0, 64, 64, {s.x, s.y}, {1, 0}, {0, 1}, s.tint, bilinear);
        benchmark::DoNotOptimize(canvas.data());
    }
}
BENCHMARK(BM_Rasterizer2000Stamps)->ArgName("bilinear")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A bigger brush (scaled 1.5x, unrotated): the separable bilinear path.
void BM_Rasterizer2000ScaledStamps(benchmark::State& state) {
    auto tex = brush(FilterMode::Bilinear);
    std::vector<Color32> canvas(static_cast<size_t>(kCanvas) * kCanvas);
    const auto list = stamps();
    for (auto _ : state) {
        SpriteRasterizer r(canvas.data(), kCanvas, kCanvas);
        r.clear(Color32(255, 255, 255, 255));
        // The two vectors are the brush's x and y axes on the canvas. At 1.5 each stamp covers 96
        // x 96 = 9,216 pixels against 4,096 unscaled, so allow for 2.25 times the area when
        // comparing times.
        for (const Stamp& st : list)
            r.draw(*tex, 0, 0, 64, 64, {st.x, st.y}, {1.5f, 0}, {0, 1.5f}, st.tint, true);
        benchmark::DoNotOptimize(canvas.data());
    }
}
BENCHMARK(BM_Rasterizer2000ScaledStamps)->Unit(benchmark::kMillisecond);

// The general path (rotated stamps) for comparison with the native-size one above.
void BM_Rasterizer2000RotatedStamps(benchmark::State& state) {
    auto tex = brush(FilterMode::Bilinear);
    std::vector<Color32> canvas(static_cast<size_t>(kCanvas) * kCanvas);
    const auto list = stamps();
    // The axes (c, s) and (-s, c) are perpendicular and of unit length, so a stamp turned by 0.5
    // radians keeps its 64 x 64 area. A time difference from the unrotated case is then not due to
    // larger stamps.
    const float a = 0.5f, c = std::cos(a), s = std::sin(a);
    for (auto _ : state) {
        SpriteRasterizer r(canvas.data(), kCanvas, kCanvas);
        r.clear(Color32(255, 255, 255, 255));
        for (const Stamp& st : list)
            r.draw(*tex, 0, 0, 64, 64, {st.x, st.y}, {c, s}, {-s, c}, st.tint, true);
        benchmark::DoNotOptimize(canvas.data());
    }
}
BENCHMARK(BM_Rasterizer2000RotatedStamps)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrame2000Objects4Cameras(benchmark::State& state) {
    World world;
    // Same size as given to createRenderer below; keep the two in step.
    Input::setScreenSize(1280, 720);
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> spread(-400.0f, 400.0f);
    auto mesh = PrimitiveMesh::cube();
    auto mat = std::make_shared<Material>("Lit");
    for (int i = 0; i < 2000; ++i) {
        GameObject* go = world.createObject("Prop");
        // Spreads the props evenly over layers 0 to 3, 500 on each, so the per-layer cull distance
        // set below affects a quarter of them.
        go->setLayer(i % 4);
        // Props fill an 800 m square but only 20 m up or down, like objects scattered over flat
        // ground.
        go->transform()->setPosition({spread(rng), spread(rng) * 0.05f, spread(rng)});
        go->transform()->setEulerAngles({0, spread(rng), 0});
        go->addComponent<MeshFilter>()->sharedMesh = mesh;
        go->addComponent<MeshRenderer>()->setSharedMaterial(mat);
    }
    for (int c = 0; c < 4; ++c) {
        GameObject* go = world.createObject("Camera");
        go->transform()->setPosition({c * 50.0f, 10, -300});
        // Yaws of 0, 90, 180 and 270 degrees point the cameras in four directions, so each has a
        // different set of props to find.
        go->transform()->setEulerAngles({5, c * 90.0f, 0});
        auto* cam = go->addComponent<Camera>();
        cam->farClipPlane = 600;
        // Layer 3 is cut off at 150 instead of the far plane's 600, which brings the per-layer
        // distance test into the measurement.
        cam->layerCullDistances[3] = 150;
        // Distinct depths give the cameras a definite order.
        cam->depth = static_cast<float>(c);
    }
    createRenderer(world, true, 1280, 720);
    // One untimed frame first, so that work done only on the first frame stays out of the result.
    world.frame(0.02f);
    for (auto _ : state)
        world.frame(0.02f);
}
BENCHMARK(BM_HeadlessFrame2000Objects4Cameras)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
