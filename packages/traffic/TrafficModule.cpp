#include "packages/traffic/TrafficModule.h"

namespace traffic {
void registerTrafficTypes() {}
} // namespace traffic
