/*
 * Drives three audio sources on child objects from the state of the car beside it. On waking it
 * fills in absent clips and finds or makes the sources; each update then sets engine pitch and
 * volume from rpm and throttle, and skid volume from the wheels. Crashes are not polled: a caller
 * passes an impact speed to playCrash, which picks a clip and its loudness.
 */
#include "packages/vehicle/CarAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/CarSoundClips.h"
#include "packages/vehicle/CarWheel.h"

namespace vehicle {

using engine::Mathf::clamp01;

// Fallback clips must be in place before the sources are made, since makeSource hands each source
// its clip.
void CarAudio::awake() {
    car_ = engine::Ref<CarController>(getComponent<CarController>());
    if (!engineClip) engineClip = CarSoundClips::engineLoop();
    if (!skidClip) skidClip = CarSoundClips::skidLoop();
    if (crashClips.empty())
        for (int i = 0; i < 3; ++i)
            crashClips.push_back(CarSoundClips::crash(i));
    engine_ = engine::Ref<engine::AudioSource>(makeSource("EngineSound", engineClip, true));
    skid_ = engine::Ref<engine::AudioSource>(makeSource("SkidSound", skidClip, true));
    crash_ = engine::Ref<engine::AudioSource>(makeSource("CrashSound", nullptr, false));
    // Starts silent so that update can ease the squeal in from zero.
    if (auto* s = skid_.get()) s->volume = 0.0f;
}

// Reuses a child of this name and any source on it, so a scene can supply its own; clip and loop
// are overwritten either way. A new child takes the car's tag and layer.
engine::AudioSource* CarAudio::makeSource(const char* name, std::shared_ptr<engine::AudioClip> clip,
                                          bool loop) {
    engine::GameObject* go = nullptr;
    if (engine::Transform* existing = transform()->find(name)) {
        go = existing->gameObject();
    } else {
        go = engine::GameObject::create(name);
        go->setTag(gameObject()->tag());
        go->setLayer(gameObject()->layer());
        go->transform()->setParent(transform(), false);
    }
    auto* source = go->getComponent<engine::AudioSource>();
    if (!source) {
        source = go->addComponent<engine::AudioSource>();
        source->playOnAwake = false;
    }
    source->clip = std::move(clip);
    source->loop = loop;
    return source;
}

engine::AudioSource* CarAudio::engineSource() const {
    return engine_.get();
}

engine::AudioSource* CarAudio::skidSource() const {
    return skid_.get();
}

int CarAudio::crashClipFor(float speed) const {
    // Written as a negated comparison so that a NaN speed is also rejected.
    if (crashClips.empty() || !(speed >= crashMinSpeed)) return -1;
    const float strength =
        clamp01((speed - crashMinSpeed) / std::max(crashHeavySpeed - crashMinSpeed, 1e-3f));
    const int n = static_cast<int>(crashClips.size());
    // With the default speeds and three clips, 8.5 m/s gives strength 0.5 and index 1. At 15 m/s
    // the product is 3, one past the end, so the minimum brings it back to 2.
    return std::min(n - 1, static_cast<int>(strength * n));
}

void CarAudio::playCrash(float speed) {
    const int i = crashClipFor(speed);
    engine::AudioSource* s = crash_.get();
    if (i < 0 || !s || !crashClips[static_cast<size_t>(i)]) return;
    // Loudness is scaled from zero speed, not from crashMinSpeed: by default a 2 m/s hit plays at
    // 0.48 and one of 15 m/s or more at 1.
    const float volume = 0.4f + 0.6f * clamp01(speed / crashHeavySpeed);
    s->PlayOneShot(crashClips[static_cast<size_t>(i)], volume);
}

void CarAudio::update() {
    CarController* car = car_.get();
    engine::AudioSource* eng = engine_.get();
    engine::AudioSource* sk = skid_.get();
    if (!car) return;
    const bool driving = car->isActiveAndEnabled();
    if (eng) {
        // The floor of 1 avoids dividing by zero when idle and maximum rpm are equal.
        const float span = std::max(car->engine.maxRpm - car->engine.idleRpm, 1.0f);
        const float r = clamp01((car->engineRpm() - car->engine.idleRpm) / span);
        eng->pitch = engineMinPitch + (engineMaxPitch - engineMinPitch) * r;
        const float throttle = driving ? car->lastInput().throttle : 0.0f;
        // Half the rpm share acts as a minimum, so a fast-turning engine stays audible off the
        // throttle: at maximum rpm with none applied, the default volume is 0.575, not 0.35.
        eng->volume = engineIdleVolume + (engineFullVolume - engineIdleVolume) * std::max(throttle, 0.5f * r);
        if (eng->clip && !eng->isPlaying()) eng->Play();
    }
    if (sk) {
        float slide = 0.0f;
        if (driving && car->speed() > 1.0f)
            for (CarWheel* w : car->wheels())
                slide = std::max(slide, w->isSliding() ? std::max(w->skidAmount(), 0.3f) : 0.0f);
        // Eased, so the squeal swells and fades instead of clicking with each step.
        const float target = skidVolume * slide;
        // Closes a sixth of the gap per frame at 60 fps. The clamp keeps a frame longer than 0.1 s
        // from overshooting the target.
        sk->volume += (target - sk->volume) * clamp01(10.0f * engine::Time::deltaTime());
        // Easing only approaches zero, so a small threshold decides when the loop really stops.
        if (sk->volume > 0.01f) {
            if (sk->clip && !sk->isPlaying()) sk->Play();
        } else if (sk->isPlaying()) {
            sk->Stop();
        }
        sk->pitch = 0.9f + 0.3f * slide;
    }
}

// Both loops need stopping here because update no longer runs to do it; update starts them again
// once it resumes.
void CarAudio::onDisable() {
    if (auto* e = engine_.get()) e->Stop();
    if (auto* s = skid_.get()) s->Stop();
}

} // namespace vehicle
