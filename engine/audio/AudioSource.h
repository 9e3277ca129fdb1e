#pragma once
// Plays clips from a scene object: one main clip (Play/Stop/Pause, optionally looping) and any
// number of one-shots layered over it. Settings may change at any time; they reach the mixer at
// once through the calls below and every frame otherwise. Mixing is 2D: spatialBlend is kept for
// content but not applied.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSubsystem;

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f; // 0..1
    float pitch = 1.0f;  // playback speed, 0..3; 0 holds the sound silent
    bool loop = false;
    bool playOnAwake = true; // plays `clip` each time the source is enabled
    bool mute = false;
    bool ignoreListenerPause = false;
    float spatialBlend = 0.0f; // 0 2D .. 1 3D; not applied

    // Starts `clip` from the beginning (or from a time set while stopped), replacing the main clip.
    void Play();
    // Stops the main clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once over whatever is playing, at volume × volumeScale, following the source's
    // pitch, mute and pause.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);

    // The main clip or a one-shot is sounding; false when paused with Pause(), true while the
    // listener pause holds it.
    bool isPlaying() const;
    // Seconds into the main clip; 0 when it is not playing.
    float time() const;
    void setTime(float seconds);

    void onEnable() override;
    void onDisable() override;

    // The settings as the mixer applies them; the audio subsystem pushes them each frame.
    AudioMixer::SourceSettings settings() const;
    void pushSettings();

private:
    bool attach();
    void detach();

    AudioSubsystem* audio_ = nullptr;
    std::shared_ptr<AudioMixer> mixer_;
    AudioMixer::SourceId id_ = 0;
    AudioMixer::VoiceId main_ = 0;
    bool paused_ = false;
    float pendingTime_ = 0.0f;
};

} // namespace engine
