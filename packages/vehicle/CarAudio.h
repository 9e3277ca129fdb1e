#pragma once
// The car's sounds, beside its CarController: an engine loop whose pitch follows the rpm and whose
// volume follows the throttle, a tyre squeal whose volume follows how hard the wheels slide, and
// one-shot crash sounds picked by impact strength. Clips not set in the scene are made in code
// (CarSoundClips). The sources live on child objects the component makes on creation.

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

namespace vehicle {

class CarController;

class CarAudio : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> engineClip;              // looped; null: the generated engine
    std::shared_ptr<engine::AudioClip> skidClip;                // looped; null: the generated squeal
    std::vector<std::shared_ptr<engine::AudioClip>> crashClips; // light to heavy; empty: generated
    float engineMinPitch = 0.7f;                                // pitch at idle
    float engineMaxPitch = 2.6f;                                // pitch at the rev limit
    float engineIdleVolume = 0.35f;
    float engineFullVolume = 0.8f; // at full throttle
    float skidVolume = 0.7f;       // at full slide
    float crashMinSpeed = 2.0f;    // m/s of impact below which nothing sounds
    float crashHeavySpeed = 15.0f; // m/s of impact that plays the heaviest crash at full volume

    // Plays the crash clip for an impact of `speed` m/s (closing speed); nothing below crashMinSpeed.
    void playCrash(float speed);
    // Which crash clip an impact of `speed` m/s plays: -1 none, else an index into the clips.
    int crashClipFor(float speed) const;

    engine::AudioSource* engineSource() const;
    engine::AudioSource* skidSource() const;

    void awake() override;
    void update() override;
    void onDisable() override;

private:
    engine::AudioSource* makeSource(const char* name, std::shared_ptr<engine::AudioClip> clip, bool loop);
    engine::Ref<CarController> car_;
    engine::Ref<engine::AudioSource> engine_;
    engine::Ref<engine::AudioSource> skid_;
    engine::Ref<engine::AudioSource> crash_;
};

} // namespace vehicle
