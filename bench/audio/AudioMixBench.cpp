// Cost of the mixer: 32 voices for one second of output, in the SDL device's 1024-frame blocks.
// Time per iteration is milliseconds of CPU per second of sound.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace {

using engine::AudioClip;
using engine::AudioMixer;

std::shared_ptr<AudioClip> noiseClip(int channels, float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * AudioMixer::sampleRate) * channels);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.05f * std::sin(static_cast<float>(i) * 0.013f);
    return AudioClip::create("bench", s, channels, AudioMixer::sampleRate);
}

// Args: channels of the clips, pitch × 100 (100 plays frames as they are; others interpolate).
void BM_Mix32VoicesOneSecond(benchmark::State& state) {
    engine::Log::setQuiet(true);
    const int channels = static_cast<int>(state.range(0));
    const float pitch = static_cast<float>(state.range(1)) / 100.0f;
    auto clip = noiseClip(channels, 2.0f);
    AudioMixer mixer;
    AudioMixer::SourceSettings looping;
    looping.loop = true;
    looping.pitch = pitch;
    looping.volume = 0.5f;
    for (int v = 0; v < 32; ++v) {
        const auto source = mixer.addSource();
        mixer.setSource(source, looping);
        mixer.play(source, clip, 1.0f, false, v * 0.05);
    }
    constexpr int block = 1024;
    std::vector<float> out(block * AudioMixer::channels);
    for (auto _ : state) {
        for (int done = 0; done < AudioMixer::sampleRate; done += block)
            mixer.mix(out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = mixer.voiceCount();
}

BENCHMARK(BM_Mix32VoicesOneSecond)
    ->ArgNames({"channels", "pitch_pct"})
    ->Args({1, 100})
    ->Args({2, 100})
    ->Args({1, 130})
    ->Args({2, 130})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
