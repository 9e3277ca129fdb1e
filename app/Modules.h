#pragma once
// The one place that registers every module's types and starts its services.

namespace engine {

class World;
struct RunOptions;

// Registers the reflected types of every module (engine, packages, game). Safe to call repeatedly.
void registerAllTypes();
// Adds the services (input, physics, rendering, audio, UI) to a world.
void createSubsystems(World& world, const RunOptions& options);

} // namespace engine
