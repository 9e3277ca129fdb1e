/*
 * Drives mixer voices on behalf of one component. attach() takes a source slot through the world's
 * audio subsystem and detach() gives it back; audio_, mixer_ and id_ are set and cleared together,
 * so a null mixer_ means not attached. main_ holds the voice started by Play(), while one-shot ids
 * are dropped, leaving those voices reachable only through the source. Pausing is a flag in the
 * settings, so it holds all voices of the source at once.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSubsystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

bool AudioSource::attach() {
    if (audio_) return true;
    World* w = gameObject() ? gameObject()->world() : nullptr;
    AudioSubsystem* audio = w ? w->subsystem<AudioSubsystem>() : nullptr;
    if (!audio) {
        static bool warned = false;
        if (!warned)
            Log::warning("AudioSource on " + name() + ": the world has no audio module; sounds are ignored");
        warned = true;
        return false;
    }
    audio_ = audio;
    mixer_ = audio->sharedMixer();
    id_ = mixer_->addSource();
    audio_->addSource(this);
    pushSettings();
    return true;
}

void AudioSource::detach() {
    if (!audio_) return;
    mixer_->removeSource(id_);
    // Takes this pointer off the subsystem's list, so endFrame() no longer calls pushSettings()
    // through it.
    audio_->removeSource(this);
    audio_ = nullptr;
    mixer_.reset();
    id_ = main_ = 0;
    paused_ = false;
}

AudioMixer::SourceSettings AudioSource::settings() const {
    AudioMixer::SourceSettings s;
    s.volume = std::clamp(volume, 0.0f, 1.0f);
    s.pitch = std::clamp(pitch, 0.0f, AudioMixer::maxPitch);
    s.loop = loop;
    s.mute = mute;
    s.ignoreListenerPause = ignoreListenerPause;
    s.paused = paused_;
    return s;
}

void AudioSource::pushSettings() {
    if (mixer_) mixer_->setSource(id_, settings());
}

void AudioSource::onEnable() {
    attach();
    if (playOnAwake && clip) Play();
}

void AudioSource::onDisable() {
    detach();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::warning("AudioSource on " + name() + ": cannot play a disabled audio source");
        return;
    }
    if (!attach()) return;
    // main_ may name a voice that has already ended; stopVoice() then matches nothing.
    if (main_) mixer_->stopVoice(main_);
    main_ = 0;
    paused_ = false;
    // Must come before play(): a pause still set in the mixer would hold the new voice.
    pushSettings();
    if (clip) main_ = mixer_->play(id_, clip, 1.0f, false, pendingTime_);
    pendingTime_ = 0.0f;
}

void AudioSource::Stop() {
    pendingTime_ = 0.0f;
    if (!mixer_) return;
    mixer_->stopSource(id_);
    main_ = 0;
    paused_ = false;
    pushSettings();
}

void AudioSource::Pause() {
    // Ignored when nothing sounds, so an idle source does not hold back a later one-shot.
    if (!mixer_ || !mixer_->sourceSounding(id_)) return;
    paused_ = true;
    pushSettings();
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    pushSettings();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::warning("AudioSource on " + name() + ": PlayOneShot was called with no clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::warning("AudioSource on " + name() + ": cannot play a disabled audio source");
        return;
    }
    if (!attach()) return;
    // Sends field changes made since the last frame, so the one-shot starts with them.
    pushSettings();
    mixer_->play(id_, oneShot, volumeScale, true);
}

bool AudioSource::isPlaying() const {
    return mixer_ && !paused_ && mixer_->sourceSounding(id_);
}

float AudioSource::time() const {
    if (mixer_ && main_) {
        const double t = mixer_->voiceTime(main_);
        // A negative time means the main voice has ended, and the pending time is reported
        // instead.
        if (t >= 0.0) return static_cast<float>(t);
    }
    return pendingTime_;
}

void AudioSource::setTime(float seconds) {
    const float length = clip ? clip->length() : 0.0f;
    const float t = std::clamp(seconds, 0.0f, length);
    // Without a live main voice the time is stored, and the next Play() starts there and clears
    // it.
    if (mixer_ && main_ && mixer_->voiceAlive(main_))
        mixer_->seekVoice(main_, t);
    else
        pendingTime_ = t;
}

} // namespace engine
