#pragma once
// Where the mix goes. The SDL device pulls from the mixer on its own thread in real time; the null
// device renders as much as the frame's real delta each frame, so playback (and "the clip has
// ended") follows game time in headless runs.

#include <memory>
#include <string>

namespace engine {

class AudioMixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // "null", or the SDL driver playing the sound ("alsa", "pulseaudio", "dummy", ...).
    virtual std::string name() const = 0;
    virtual bool isNull() const { return false; }
    // Once per frame with the unscaled frame delta, in seconds.
    virtual void update(float unscaledDeltaTime) {}

    // The device for a run: the null device when headless; else SDL's default driver, then SDL's
    // "dummy" driver, then the null device, with one log line when it has to fall back.
    static std::unique_ptr<AudioDevice> open(const std::shared_ptr<AudioMixer>& mixer, bool headless);
};

} // namespace engine
