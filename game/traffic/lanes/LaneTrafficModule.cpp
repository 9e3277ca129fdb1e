#include "game/traffic/lanes/LaneTrafficModule.h"

namespace game {
void registerLaneTrafficTypes() {}
} // namespace game
