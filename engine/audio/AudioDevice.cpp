/*
 * Chooses the output for a mixer by trying devices in order of preference. Every candidate gets
 * the same mixer, and the null device ends the chain, so the caller always receives a device.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<AudioDevice> AudioDevice::open(const std::shared_ptr<AudioMixer>& mixer, bool headless) {
    if (headless) return std::make_unique<NullAudioDevice>(mixer);
    std::string error;
    if (auto dev = SdlAudioDevice::open(mixer, nullptr, error)) return dev;
    // Kept apart from the first error, so the warnings can still say why the default driver
    // failed.
    std::string dummyError;
    if (auto dev = SdlAudioDevice::open(mixer, "dummy", dummyError)) {
        Log::warning("Audio: no sound device (" + error + "); playing silently on SDL's dummy driver");
        return dev;
    }
    Log::warning("Audio: no sound device (" + error + "; dummy driver: " + dummyError +
                 "); playing silently on the null device");
    return std::make_unique<NullAudioDevice>(mixer);
}

} // namespace engine
