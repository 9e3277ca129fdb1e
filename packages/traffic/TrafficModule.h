#pragma once
// Registers the traffic package's component types with the engine's registry.

namespace traffic {
void registerTrafficTypes();
}
