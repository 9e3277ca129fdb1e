#include "packages/traffic/TrafficLaneManager.h"

#include "packages/traffic/MapTrafficData.h"

namespace traffic {

struct TrafficLaneManager::Impl {};

TrafficLaneManager::TrafficLaneManager() : impl_(std::make_unique<Impl>()) {}
TrafficLaneManager::~TrafficLaneManager() = default;

void TrafficLaneManager::awake() {
    claimInstance(this);
}
void TrafficLaneManager::onDestroy() {}
void TrafficLaneManager::addMonitoredTransform(engine::Transform*) {}
void TrafficLaneManager::setActiveMap(int mapId) {
    ActiveMap = mapId;
}
void TrafficLaneManager::spawnRandomTrafficVehicle(int, int) {}
void TrafficLaneManager::PlaySparkAt(const engine::Vector3&) {}
MapTrafficData* TrafficLaneManager::activeMapData() {
    return nullptr;
}

} // namespace traffic
