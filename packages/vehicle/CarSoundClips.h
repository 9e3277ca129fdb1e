#pragma once
// The car sounds made in code, so a car drives with sound without any sound files: a seamless engine
// loop (pitched by rpm at run time), a tyre-squeal loop and three crash bursts from light to heavy.
// Each is made once and shared through Resources under its name.

#include <memory>

#include "engine/audio/AudioClip.h"

namespace vehicle {

class CarSoundClips {
public:
    static std::shared_ptr<engine::AudioClip> engineLoop(); // "vehicle_engine_loop"
    static std::shared_ptr<engine::AudioClip> skidLoop();   // "vehicle_skid_loop"
    // 0 light, 1 medium, 2 heavy ("vehicle_crash_0" ... "vehicle_crash_2").
    static std::shared_ptr<engine::AudioClip> crash(int strength);
};

} // namespace vehicle
