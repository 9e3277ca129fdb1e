/*
 * Plays clips as one-shots on the wired source; a missing source is logged, a null clip skipped
 * silently.
 */
#include "game/flow/sfxPlay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace game {

void sfxPlay::play(const std::shared_ptr<engine::AudioClip>& clip) {
    engine::AudioSource* source = audios.get();
    if (!source) {
        engine::Log::warning("sfxPlay on \"" + gameObject()->path() +
                             "\" has no audio source; sound skipped");
        return;
    }
    if (!clip) return;
    source->pitch = engine::Time::timeScale();
    float volume = 1.0f;
    // Used up by one sound; a call that returned above leaves it pending.
    if (volumeChange) {
        volume = volumeOnce;
        volumeChange = false;
    }
    source->PlayOneShot(clip, volume);
}

} // namespace game
