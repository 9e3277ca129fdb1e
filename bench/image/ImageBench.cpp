// 1024x1024 RGB PNG encode and decode: engine::PngCodec against the codecs we weighed for it.
// Every iteration runs the candidate and then engine::PngCodec on the same input, so the vs_chosen
// counter (candidate time / chosen time, below 1 = candidate faster) compares them under the same
// load of this shared machine. Reported time is the candidate's alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "bench/image/CandidateCodecs.h"
#include "engine/core/Log.h"
#include "engine/image/PngCodec.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;
using Encoder = std::function<std::optional<Bytes>(const engine::Image&)>;
using Decoder = std::function<std::optional<engine::Image>(std::span<const uint8_t>)>;

constexpr int kSize = 1024;

// Smooth: gradients and a slow wave, like a flat-painted livery. Noisy: the same plus +-8 grain per
// channel, like a photo; it compresses, but slowly.
engine::Image makeImage(bool noisy) {
    engine::Image image = engine::Image::blank(kSize, kSize, 3);
    // A fixed seed gives the same grain in each run, so sizes and times stay comparable. It must
    // not be zero, because this xorshift would then return zero forever.
    uint32_t state = 0x9E3779B9u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Dividing by 4 spreads 0..1023 over 0..255, and the wave stays within 28..228.
            const int base[3] = {x / 4, y / 4, static_cast<int>(128 + 100 * std::sin((x + y) / 90.0))};
            uint8_t* p = image.at(x, y);
            for (int c = 0; c < 3; ++c) {
                // The remainder is 0..16, so the grain is -8..8. The clamp below matters at the
                // edges: 255 + 8 = 263 would wrap to 7 in a byte instead of staying at 255.
                const int grain = noisy ? static_cast<int>(next() % 17) - 8 : 0;
                p[c] = static_cast<uint8_t>(std::clamp(base[c] + grain, 0, 255));
            }
        }
    }
    return image;
}

// Both images are built on the first call, whichever is asked for, and live until the program
// ends. The benchmarks fetch theirs before the timed loop, so building is never measured.
const engine::Image& image(bool noisy) {
    static const engine::Image smooth = makeImage(false);
    static const engine::Image grainy = makeImage(true);
    return noisy ? grainy : smooth;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

Bytes chosenEncode(const engine::Image& img) {
    // value() throws if nothing was encoded, so a broken engine codec stops the run instead of
    // yielding an empty result.
    return engine::PngCodec::encode(img).value();
}

// Runs the candidate once untimed and decodes its output with engine::PngCodec, so a fast encoder
// that damages pixels is rejected before it gets a score. The timed loop then runs the candidate
// and the engine codec back to back.
void encodeBench(benchmark::State& state, bool noisy, const Encoder& candidate) {
    const engine::Image& img = image(noisy);
    const auto reference = candidate(img);
    if (!reference) {
        state.SkipWithError("candidate failed to encode");
        return;
    }
    if (engine::PngCodec::decode(*reference).value() != img) {
        state.SkipWithError("candidate output does not decode to the same pixels");
        return;
    }
    double candidateTotal = 0, chosenTotal = 0;
    size_t candidateBytes = 0, chosenBytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto png = candidate(img);
        auto mid = Clock::now();
        auto ours = chosenEncode(img);
        auto end = Clock::now();
        // Keeps both results alive for the optimiser, so neither encode can be dropped as unused.
        benchmark::DoNotOptimize(png);
        benchmark::DoNotOptimize(ours);
        state.SetIterationTime(seconds(mid - start));
        candidateTotal += seconds(mid - start);
        chosenTotal += seconds(end - mid);
        // The input does not change between iterations, so the sizes of the last one stand for all
        // of them.
        candidateBytes = png ? png->size() : 0;
        chosenBytes = ours.size();
    }
    // A candidate at 30 ms against 20 ms for the engine codec gives 1.5, that is, slower. Dividing
    // the totals weights every iteration by its length.
    state.counters["vs_chosen"] = candidateTotal / chosenTotal;
    state.counters["chosen_ms"] = 1000.0 * chosenTotal / static_cast<double>(state.iterations());
    state.counters["KiB"] = static_cast<double>(candidateBytes) / 1024.0;
    // Above 1 means the candidate writes a larger file, which has to be weighed against its speed.
    state.counters["size_vs_chosen"] = static_cast<double>(candidateBytes) / static_cast<double>(chosenBytes);
}

void decodeBench(benchmark::State& state, bool noisy, const Bytes& png, const Decoder& candidate) {
    const engine::Image& img = image(noisy);
    const auto decoded = candidate(png);
    // PNG is lossless, so anything but an exact match with the source image counts as a failure
    // and ends the benchmark before timing.
    if (!decoded || *decoded != img) {
        state.SkipWithError("candidate does not decode to the exact pixels");
        return;
    }
    double candidateTotal = 0, chosenTotal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto a = candidate(png);
        auto mid = Clock::now();
        auto b = engine::PngCodec::decode(png);
        auto end = Clock::now();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        state.SetIterationTime(seconds(mid - start));
        candidateTotal += seconds(mid - start);
        chosenTotal += seconds(end - mid);
    }
    // Same ratio as in encodeBench, with both decoders reading the same bytes.
    state.counters["vs_chosen"] = candidateTotal / chosenTotal;
    state.counters["chosen_ms"] = 1000.0 * chosenTotal / static_cast<double>(state.iterations());
}

// Registers at run time because the set is a product: for each of the two images, 9 encoders plus
// 2 PNG sources times 4 decoders, which makes 17 per image and 34 in all.
void registerAll() {
    using bench::PngSettings;
    // The engine codec is also listed as a candidate. Its vs_chosen compares it with itself, so
    // its distance from 1 shows the noise of the measurement.
    const std::pair<const char*, Encoder> encoders[] = {
        {"engine_PngCodec", [](const engine::Image& i) { return engine::PngCodec::encode(i); }},
        {"spng_L1_sub",
         [](const engine::Image& i) {
             return bench::encodeSpng(i, PngSettings{1, true});
         }},
        {"libpng_L1_sub",
         [](const engine::Image& i) {
             return bench::encodeLibpng(i, PngSettings{1, true});
         }},
        {"stb_fast_sub",
         [](const engine::Image& i) {
             return bench::encodeStb(i, PngSettings{1, true});
         }},
        {"spng_L1_adaptive",
         [](const engine::Image& i) {
             return bench::encodeSpng(i, PngSettings{1, false});
         }},
        {"libpng_L1_adaptive",
         [](const engine::Image& i) {
             return bench::encodeLibpng(i, PngSettings{1, false});
         }},
        {"spng_L6_adaptive",
         [](const engine::Image& i) {
             return bench::encodeSpng(i, PngSettings{6, false});
         }},
        {"libpng_L6_adaptive",
         [](const engine::Image& i) {
             return bench::encodeLibpng(i, PngSettings{6, false});
         }},
        {"stb_default",
         [](const engine::Image& i) {
             // encodeStb turns every level above 1 into stb's default quality, so the 8 here would
             // act the same as a 6.
             return bench::encodeStb(i, PngSettings{8, false});
         }},
    };
    const std::pair<const char*, Decoder> decoders[] = {
        {"engine_PngCodec", [](std::span<const uint8_t> b) { return engine::PngCodec::decode(b); }},
        {"spng", bench::decodeSpng},
        {"libpng", bench::decodeLibpng},
        {"stb", bench::decodeStb},
    };
    // The loop also encodes the decoder inputs, so that cost is paid once per image during
    // registration and not inside any benchmark.
    for (bool noisy : {true, false}) {
        const std::string kind = noisy ? "noisy" : "smooth";
        for (const auto& entry : encoders) {
            const auto& name = entry.first;
            // The benchmarks run after registerAll has returned and its arrays are gone, so the
            // lambda must capture the encoder by value.
            auto encoder = entry.second;
            benchmark::RegisterBenchmark(
                ("encode/" + kind + "/" + name).c_str(),
                [noisy, encoder](benchmark::State& s) { encodeBench(s, noisy, encoder); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        }
        // Decode what our encoder writes (stored liveries) and what a typical tool writes (level 6,
        // adaptive filters: content and advert images).
        const std::pair<std::string, Bytes> sources[] = {
            {"ours", chosenEncode(image(noisy))},
            {"libpng_L6", bench::encodeLibpng(image(noisy), PngSettings{6, false}).value()},
        };
        for (const auto& src : sources) {
            const std::string source = src.first;
            // Captured by value for the same reason; every registered decode benchmark carries its
            // own copy of the PNG bytes.
            const Bytes png = src.second;
            for (const auto& dec : decoders) {
                const std::string name = dec.first;
                const auto decoder = dec.second;
                benchmark::RegisterBenchmark(
                    ("decode/" + kind + "/" + source + "/" + name).c_str(),
                    [noisy, png, decoder](benchmark::State& s) { decodeBench(s, noisy, png, decoder); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(1.0);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    engine::Log::setQuiet(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Comes after the flag check, so a bad flag exits before any image is generated or encoded,
    // and before RunSpecifiedBenchmarks, which runs only what is registered by then.
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
