/*
 * Wires audio into the engine: two component types go to reflection, a clip loader to the resource
 * system, and one audio subsystem to the world. registerAudioModule() registers the types before
 * its early return, so they are in place even when the world already has its subsystem.
 */
#include "engine/audio/AudioModule.h"

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSubsystem.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"

namespace engine {

AudioSubsystem& registerAudioModule(World& world, bool headless) {
    registerAudioTypes();
    // On a repeated call headless has no effect: the existing subsystem keeps the device it was
    // opened with.
    if (auto* existing = world.subsystem<AudioSubsystem>()) return *existing;
    auto s = std::make_shared<AudioSubsystem>(world, headless);
    // Taken before the move below, which leaves s empty.
    AudioSubsystem& ref = *s;
    world.addSubsystem(std::move(s));
    return ref;
}

void registerAudioTypes() {
    auto& reg = TypeRegistry::instance();
    reg.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .property<bool>(
            "isPlaying", [](AudioSource& s) { return s.isPlaying(); }, nullptr)
        .property<float>(
            "time", [](AudioSource& s) { return s.time(); },
            [](AudioSource& s, const float& t) { s.setTime(t); })
        .method("Play", &AudioSource::Play)
        .method("Stop", &AudioSource::Stop)
        .method("Pause", &AudioSource::Pause)
        .method("UnPause", &AudioSource::UnPause);
    reg.add<AudioListener>("AudioListener")
        .staticField("pause", &AudioListener::pause)
        .staticField("volume", &AudioListener::volume);

    // The type registrations above run again on every call; this flag limits only the loader, to
    // once per process rather than once per world.
    static bool loaderAdded = false;
    if (!loaderAdded) {
        loaderAdded = true;
        Resources::registerLoader<AudioClip>([](const std::string& name) -> std::shared_ptr<Asset> {
            const std::string path = Resources::findFile("sounds/" + name + ".wav");
            if (path.empty()) return nullptr;
            return AudioClip::loadWav(path, name);
        });
    }
}

} // namespace engine
