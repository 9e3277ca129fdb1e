/*
 * Keeps a list of playing voices and a table of per-source settings, and turns them into samples
 * on demand. play() appends a voice, mix() runs render() on each voice and drops those that report
 * their end, and the stop calls erase by voice or by source. One mutex covers voices, settings and
 * listener state; render() takes no lock itself and relies on mix() holding it.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// Seeks land on whole frames: a time such as 0.9f is a hair off its decimal value.
double startFrame(double seconds, const AudioClip& clip) {
    // At 48000 Hz, 0.9f gives about 43199.999, which rounds to 43200. The upper bound is one past
    // the last frame, so a voice placed there ends at its next unpaused render, or wraps to 0 if
    // it loops.
    return std::clamp(std::round(seconds * clip.frequency()), 0.0, static_cast<double>(clip.samples()));
}
} // namespace

AudioMixer::SourceId AudioMixer::addSource() {
    std::lock_guard lock(mutex_);
    SourceId id = nextSource_++;
    sources_[id] = SourceSettings{};
    return id;
}

void AudioMixer::removeSource(SourceId source) {
    std::lock_guard lock(mutex_);
    sources_.erase(source);
    std::erase_if(voices_, [source](const Voice& v) { return v.source == source; });
}

void AudioMixer::setSource(SourceId source, const SourceSettings& settings) {
    std::lock_guard lock(mutex_);
    // Creates the slot if the id has none, so calling this after removeSource() would bring the
    // entry back.
    sources_[source] = settings;
}

AudioMixer::VoiceId AudioMixer::play(SourceId source, std::shared_ptr<const AudioClip> clip,
                                     float volumeScale, bool oneShot, double startSeconds) {
    if (!clip || clip->samples() <= 0) return 0;
    std::lock_guard lock(mutex_);
    if (voices_.size() >= static_cast<size_t>(maxVoices)) {
        auto settingsOf = [this](const Voice& v) {
            // A voice whose source has no slot falls back to default settings, where loop is
            // false, so it can be chosen as the victim.
            auto it = sources_.find(v.source);
            return it == sources_.end() ? SourceSettings{} : it->second;
        };
        // Voices are kept in start order, so the first non-looping one is the oldest.
        auto victim = std::find_if(voices_.begin(), voices_.end(),
                                   [&](const Voice& v) { return v.oneShot || !settingsOf(v).loop; });
        if (victim == voices_.end()) {
            if (!warnedFull_) Log::warning("Audio: all voices are looping; a new sound was dropped");
            warnedFull_ = true;
            return 0;
        }
        // erase() keeps the remaining voices in order, which the oldest-first search above depends
        // on.
        voices_.erase(victim);
    }
    Voice v;
    v.id = nextVoice_++;
    v.source = source;
    v.clip = std::move(clip);
    v.volumeScale = std::max(0.0f, volumeScale);
    v.oneShot = oneShot;
    // Reads the length through v.clip, because clip was moved from just above.
    v.position = startFrame(startSeconds, *v.clip);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioMixer::stopVoice(VoiceId voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::stopSource(SourceId source) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [source](const Voice& v) { return v.source == source; });
}

bool AudioMixer::voiceAlive(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

bool AudioMixer::sourceSounding(SourceId source) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [source](const Voice& v) { return v.source == source; });
}

double AudioMixer::voiceTime(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.id == voice) return v.position / v.clip->frequency();
    return -1.0;
}

void AudioMixer::seekVoice(VoiceId voice, double seconds) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.id == voice) v.position = startFrame(seconds, *v.clip);
}

void AudioMixer::setListener(bool paused, float volume) {
    std::lock_guard lock(mutex_);
    listenerPaused_ = paused;
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

int AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

bool AudioMixer::render(Voice& v, const SourceSettings& s, float* out, int frames) const {
    // Returning true keeps the voice in the list with its position untouched, so it resumes where
    // it was held.
    if (s.paused || (listenerPaused_ && !s.ignoreListenerPause)) return true;
    const double pitch = std::min(static_cast<double>(s.pitch), static_cast<double>(maxPitch));
    // The negated test also catches a NaN pitch, which would otherwise spoil the position.
    if (!(pitch > 0.0)) return true;
    const bool loop = s.loop && !v.oneShot;
    const AudioClip& clip = *v.clip;
    const size_t n = static_cast<size_t>(clip.samples());
    const double length = static_cast<double>(n);
    const float gain = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * v.volumeScale * listenerVolume_;

    // Advances in one step what the loop below does frame by frame: 512 output frames at pitch 2
    // move 1024 clip frames.
    if (gain == 0.0f) {
        // Silent voices still move through their clip.
        v.position += pitch * frames;
    } else {
        const float* data = clip.data().data();
        const bool stereo = clip.channels() == 2;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= length) {
                if (!loop) return false;
                // fmod keeps the overshoot, so the loop stays in time: in a 100-frame clip, 101.5
                // becomes 1.5. It also copes with a step longer than the clip.
                v.position = std::fmod(v.position, length);
            }
            const size_t i0 = static_cast<size_t>(v.position);
            // The last frame blends towards frame 0 when looping, to join the seam, and towards
            // itself otherwise, so the read stays inside the clip.
            const size_t i1 = i0 + 1 < n ? i0 + 1 : (loop ? 0 : i0);
            // At position 10.25, i0 is 10 and t is 0.25: three quarters of frame 10 and one
            // quarter of frame 11.
            const float t = static_cast<float>(v.position - static_cast<double>(i0));
            if (stereo) {
                const float l = data[2 * i0] + (data[2 * i1] - data[2 * i0]) * t;
                const float r = data[2 * i0 + 1] + (data[2 * i1 + 1] - data[2 * i0 + 1]) * t;
                out[2 * f] += l * gain;
                out[2 * f + 1] += r * gain;
            } else {
                const float m = (data[i0] + (data[i1] - data[i0]) * t) * gain;
                out[2 * f] += m;
                out[2 * f + 1] += m;
            }
            v.position += pitch;
        }
    }
    // Checked again after the block, so a clip that ends exactly on the block's last frame is
    // dropped now and not one mix later.
    if (v.position >= length) {
        if (!loop) return false;
        v.position = std::fmod(v.position, length);
    }
    return true;
}

void AudioMixer::mix(float* out, int frames) {
    if (frames <= 0) return;
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * channels);
    std::lock_guard lock(mutex_);
    static const SourceSettings orphan{};
    std::erase_if(voices_, [&](Voice& v) {
        auto it = sources_.find(v.source);
        return !render(v, it == sources_.end() ? orphan : it->second, out, frames);
    });
    // Limits the sum, not the single voices: two at 0.75 add up to 1.5 and come out as 1.0.
    for (int i = 0; i < frames * channels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace engine
