#pragma once
// The sound-effect player every button and event sound goes through.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class sfxPlay : public engine::Component {
public:
    engine::Ref<engine::AudioSource> audios;
    bool volumeChange = false; // play the next sound at volumeOnce, then back to full volume
    float volumeOnce = 0.0f;

    // Plays the clip once over whatever the source plays, pitched with the time scale so sounds
    // slow down with the game.
    void play(const std::shared_ptr<engine::AudioClip>& clip);
};

} // namespace game
