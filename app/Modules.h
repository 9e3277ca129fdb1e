#pragma once
// The one place that registers every module's types and starts its services.

#include <string>

namespace engine {

class World;
struct RunOptions;

// Registers the reflected types of every module (engine, packages, game). Safe to call repeatedly.
void registerAllTypes();
// Adds the services (input, physics, rendering, audio, UI) to a world.
void createSubsystems(World& world, const RunOptions& options);
// Writes the last frame as a PNG (headless: through an offscreen context); false when impossible.
bool saveScreenshot(const std::string& path);

} // namespace engine
