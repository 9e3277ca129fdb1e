#pragma once
// Plugs audio into a world and its types into reflection.

namespace engine {

class World;
class AudioSubsystem;

// Adds the audio subsystem once (calling again returns the one already there): the null device
// when headless, else the SDL device with its fallbacks. Registers the audio types too.
AudioSubsystem& registerAudioModule(World& world, bool headless);
// AudioSource and AudioListener (fields, methods, static fields) and the loader of clips from
// content "sounds/<name>.wav". Safe to call more than once.
void registerAudioTypes();

} // namespace engine
