/*
 * Hands the traffic centre and the map to the lane manager first and then requests the vehicles,
 * so the spawn calls come after both are set.
 */
#include "game/vehicles/InitTraffic.h"

#include "engine/core/Log.h"
#include "packages/traffic/TrafficLaneManager.h"

namespace game {

void InitTraffic::start() {
    using traffic::TrafficLaneManager;
    TrafficLaneManager* lanes = TrafficLaneManager::instance();
    if (!lanes) {
        engine::Log::error("InitTraffic: the scene has no traffic lane manager; no traffic is started");
        return;
    }
    // A missing centre is only warned about; the map is still set and the vehicles are still
    // requested.
    if (player)
        lanes->addMonitoredTransform(player.get());
    else
        engine::Log::warning("InitTraffic: \"player\" is not set in the scene; traffic has no centre");
    lanes->setActiveMap(map);
    for (int i = 0; i < AiCount; ++i)
        lanes->spawnRandomTrafficVehicle(TrafficLaneManager::kAny, TrafficLaneManager::kAny);
}

} // namespace game
