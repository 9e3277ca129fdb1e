#pragma once
// Registers the lane-traffic car components with the engine's registry.

namespace game {
void registerLaneTrafficTypes();
}
