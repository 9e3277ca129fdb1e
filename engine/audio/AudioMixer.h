#pragma once
// Mixes every playing voice into stereo float output at one fixed rate. Each AudioSource owns a
// slot of settings (volume, pitch, loop, mute, pause) that applies to all of its voices: its main
// clip and any one-shots layered over it. Pitch resamples (linear interpolation), so a voice at
// pitch 2 plays its clip in half the time. Thread safe: the SDL device thread calls mix() while
// the game thread starts and steers voices.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioClip;

class AudioMixer {
public:
    static constexpr int sampleRate = 48000; // frames per second of clips and output
    static constexpr int channels = 2;       // output is interleaved stereo
    static constexpr int maxVoices = 64;
    static constexpr float maxPitch = 3.0f;

    using VoiceId = uint64_t; // 0 is no voice
    using SourceId = uint64_t;

    struct SourceSettings {
        float volume = 1.0f; // 0..1
        float pitch = 1.0f;  // 0..maxPitch; 0 (or less) holds the voice silent in place
        bool loop = false;   // main voice only; one-shots never loop
        bool mute = false;   // silent, but time still runs
        bool ignoreListenerPause = false;
        bool paused = false;
    };

    SourceId addSource();
    // Stops the source's voices and forgets it.
    void removeSource(SourceId source);
    void setSource(SourceId source, const SourceSettings& settings);

    // Starts `clip` for `source` at `startSeconds` into it. A one-shot never loops and is not the
    // source's main voice. When every voice is busy the oldest non-looping one makes room; with
    // none, nothing starts and 0 is returned.
    VoiceId play(SourceId source, std::shared_ptr<const AudioClip> clip, float volumeScale, bool oneShot,
                 double startSeconds = 0.0);
    void stopVoice(VoiceId voice);
    void stopSource(SourceId source);
    bool voiceAlive(VoiceId voice) const;
    // Any voice of the source still has clip left to play (paused ones included).
    bool sourceSounding(SourceId source) const;
    // Seconds into the voice's clip; -1 once the voice has ended.
    double voiceTime(VoiceId voice) const;
    void seekVoice(VoiceId voice, double seconds);

    // The listener: pause freezes voices of sources that do not ignore it; volume scales the mix.
    void setListener(bool paused, float volume);

    // Writes `frames` interleaved stereo frames (overwriting `out`) and advances every voice.
    void mix(float* out, int frames);
    int voiceCount() const;

private:
    struct Voice {
        VoiceId id = 0;
        SourceId source = 0;
        std::shared_ptr<const AudioClip> clip;
        double position = 0.0; // clip frames
        float volumeScale = 1.0f;
        bool oneShot = false;
    };
    // Renders into out (adding) and advances; false once the voice has ended.
    bool render(Voice& v, const SourceSettings& s, float* out, int frames) const;

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::unordered_map<SourceId, SourceSettings> sources_;
    VoiceId nextVoice_ = 1;
    SourceId nextSource_ = 1;
    bool listenerPaused_ = false;
    float listenerVolume_ = 1.0f;
    bool warnedFull_ = false;
};

} // namespace engine
