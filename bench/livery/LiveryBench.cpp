// Saving and loading a painted livery of a 1024x1024 canvas through the stored form (ms, median of
// repetitions), with the PNG encode (write) or decode (read) share of each shown as counters.
// The store is a real file, so every write pays its durable commit. Goals on one core: write
// under 60 ms, read under 25 ms, for the painted canvas; the noise canvas is the worst case.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/image/Base64.h"
#include "engine/image/Image.h"
#include "engine/image/PngCodec.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Texture2D.h"
#include "game/vehicles/LiveryStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kSize = 1024;

// A preference store file in a scratch folder on a real disk (SIDESLIP_BENCH_DIR, else the temp dir).
class ScratchStore {
public:
    // Opens the process-wide PlayerPrefs on a new folder, so only one ScratchStore may exist at a
    // time. Each benchmark creates its own before touching the livery store.
    ScratchStore() {
        const char* base = std::getenv("SIDESLIP_BENCH_DIR");
        std::string pattern =
            ((base ? fs::path(base) : fs::temp_directory_path()) / "bench-livery-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why it gets the string's own writable
        // buffer. dir_ is set only once the folder exists, so the destructor removes nothing
        // otherwise.
        if (mkdtemp(pattern.data())) dir_ = pattern;
        engine::PlayerPrefs::open(dir_);
    }
    ~ScratchStore() {
        // The store is closed before its folder is deleted. The error_code form of remove_all
        // reports failure without throwing, as a destructor needs.
        engine::PlayerPrefs::close();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

private:
    std::string dir_;
};

// What a painted body looks like: a gradient base, soft round brush strokes and flat decals.
engine::Texture2D paintedCanvas() {
    engine::Texture2D tex(kSize, kSize, engine::TextureFormat::RGB24);
    auto& px = tex.mutablePixels();
    // Red runs from 40 to 167 down the rows and blue from 200 to 73 across the columns, so both
    // stay within a byte.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            px[static_cast<size_t>(y) * kSize + x] =
                engine::Color32(static_cast<uint8_t>(40 + y / 8), 60, static_cast<uint8_t>(200 - x / 8), 255);
    for (int s = 0; s < 40; ++s) {
        // The multipliers scatter the centres without a random generator, so the canvas is
        // identical in each run: stroke 1 lands at (331, 577), stroke 4 at (300, 260).
        const float cx = static_cast<float>((s * 331) % kSize), cy = static_cast<float>((s * 577) % kSize);
        // Radii go from 20 to 74 pixels in steps of 9.
        const float r = 20.0f + (s % 7) * 9.0f;
        // The casts wrap on purpose of variety only in the sense of modulo 256: stroke 5 has red
        // 265, stored as 9.
        const engine::Color32 c(static_cast<uint8_t>(s * 53), static_cast<uint8_t>(s * 97),
                                static_cast<uint8_t>(s * 31), 255);
        // The bounding box is cut to the canvas, since strokes near an edge would otherwise index
        // outside the pixels.
        for (int y = std::max(0, int(cy - r)); y < std::min(kSize, int(cy + r)); ++y)
            for (int x = std::max(0, int(cx - r)); x < std::min(kSize, int(cx + r)); ++x) {
                const float d = std::hypot(x - cx, y - cy) / r;
                // d is the distance as a fraction of the radius, so this drops the corners of the
                // box that lie outside the circle.
                if (d >= 1.0f) continue;
                auto& p = px[static_cast<size_t>(y) * kSize + x];
                // The weight is 1 at the centre, 0.75 halfway out and falls to 0 at the rim,
                // blending into what earlier strokes left there.
                const float a = 1.0f - d * d; // soft brush edge
                p.r = static_cast<uint8_t>(p.r + (c.r - p.r) * a);
                p.g = static_cast<uint8_t>(p.g + (c.g - p.g) * a);
                p.b = static_cast<uint8_t>(p.b + (c.b - p.b) * a);
            }
    }
    // Six flat bars of 420 by 60 pixels, the last on rows 800 to 859. Drawn after the strokes, so
    // they cover them.
    for (int d = 0; d < 6; ++d)
        for (int y = 100 + d * 140; y < 160 + d * 140; ++y)
            for (int x = 300; x < 720; ++x)
                px[static_cast<size_t>(y) * kSize + x] =
                    engine::Color32(250, 250, static_cast<uint8_t>(d * 40), 255);
    tex.Apply();
    return tex;
}

engine::Texture2D noiseCanvas() {
    engine::Texture2D tex(kSize, kSize, engine::TextureFormat::RGB24);
    // Fixed and non-zero: the noise repeats from run to run, and the xorshift would stick at zero.
    uint32_t s = 12345;
    for (auto& p : tex.mutablePixels()) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Three separate bytes of one draw become the channels, so neighbouring pixels are
        // unrelated and the PNG filters find nothing to predict.
        p = engine::Color32(s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF, 255);
    }
    tex.Apply();
    return tex;
}

engine::Texture2D canvas(int kind) {
    return kind == 0 ? paintedCanvas() : noiseCanvas();
}

engine::Image rgbImage(const engine::Texture2D& tex) {
    engine::Image img = engine::Image::blank(tex.width(), tex.height(), 3);
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x) {
            // Flips the rows: image row 0 takes texture row 1023 on these canvases. Alpha is
            // dropped, as the image has 3 channels.
            const auto c = tex.GetPixel32(x, tex.height() - 1 - y);
            uint8_t* d = img.at(x, y);
            d[0] = c.r, d[1] = c.g, d[2] = c.b;
        }
    return img;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts the times and takes the middle one, so a single slow run does not shift the result. With 5
// runs that is index 2; runs must be at least 1.
template <class F> double medianMs(int runs, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        t.push_back(ms(Clock::now() - start));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void setKind(benchmark::State& state, int kind) {
    state.SetLabel(kind == 0 ? "painted" : "noise");
}

void BM_LiveryWrite(benchmark::State& state) {
    engine::Log::setQuiet(true);
    const int kind = static_cast<int>(state.range(0));
    ScratchStore store;
    const engine::Texture2D tex = canvas(kind);
    const engine::Image img = rgbImage(tex);
    // The encode is timed separately on the same pixels, before the loop. The share below is
    // therefore a ratio of two measurements, not a timer inside the write.
    const double encodeMs = medianMs(5, [&] { benchmark::DoNotOptimize(engine::PngCodec::encode(img)); });
    const auto png = engine::PngCodec::encode(img);

    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        game::LiveryStore::WriteTextureToStore("car3", tex);
        const double t = ms(Clock::now() - start);
        total += t;
        // The library expects seconds here, while the totals are kept in milliseconds.
        state.SetIterationTime(t / 1000.0);
    }
    const double perWrite = total / static_cast<double>(state.iterations());
    state.counters["png_encode_ms"] = encodeMs;
    // An encode of 30 ms in a write of 50 ms gives 0.6; the rest is everything else the write
    // does.
    state.counters["png_share"] = encodeMs / perWrite;
    // Base64 length: every 3 bytes, or part of 3, become 4 characters, so 10 bytes give 16.
    state.counters["text_chars"] = static_cast<double>(png ? (png->size() + 2) / 3 * 4 : 0);
    setKind(state, kind);
}

void BM_LiveryRead(benchmark::State& state) {
    engine::Log::setQuiet(true);
    const int kind = static_cast<int>(state.range(0));
    ScratchStore store;
    const engine::Texture2D tex = canvas(kind);
    // One untimed write under the same key gives the loop something to read.
    game::LiveryStore::WriteTextureToStore("car3", tex);
    const auto png = engine::PngCodec::encode(rgbImage(tex));
    const double decodeMs = medianMs(5, [&] { benchmark::DoNotOptimize(engine::PngCodec::decode(*png)); });

    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto read = game::LiveryStore::ReadTextureFromStore("car3");
        const double t = ms(Clock::now() - start);
        // Checked after the clock has stopped, so it adds nothing to the time. A missing or
        // wrongly sized livery must not pass as a fast read.
        if (!read || read->width() != kSize) state.SkipWithError("livery did not read back");
        benchmark::DoNotOptimize(read);
        total += t;
        state.SetIterationTime(t / 1000.0);
    }
    const double perRead = total / static_cast<double>(state.iterations());
    state.counters["png_decode_ms"] = decodeMs;
    state.counters["png_share"] = decodeMs / perRead;
    setKind(state, kind);
}

// 0 painted canvas, 1 noise canvas.
BENCHMARK(BM_LiveryWrite)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Ten iterations in each of five repetitions, with only the aggregates printed. Every repetition
// calls the function anew and so starts with a fresh scratch store.
BENCHMARK(BM_LiveryRead)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
