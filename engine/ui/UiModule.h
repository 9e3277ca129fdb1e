#pragma once
// Start-up of the UI module: its reflected types and its subsystem.

namespace engine {

class UiSystem;
class World;

// Registers every UI component type with its fields and events. Safe to call repeatedly.
void registerUiTypes();
// Adds the UI subsystem to a world and returns it (owned by the world). Add it after the input and
// render subsystems: pointer edges must be current when the event system runs, and a RenderSystem
// already in the world gets the UI drawn from its overlay hook.
UiSystem* createUiSubsystem(World& world, bool headless);

} // namespace engine
