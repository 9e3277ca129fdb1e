#pragma once
// Plugs input into a world: the InputSubsystem polls devices and rolls Input's frame state at the
// start of every frame.

namespace engine {

class World;
class InputSubsystem;

// Adds the input subsystem once; calling it again returns the one already there.
InputSubsystem& registerInputModule(World& world);

} // namespace engine
