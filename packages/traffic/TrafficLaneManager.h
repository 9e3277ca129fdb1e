#pragma once
// What the game asks of the traffic lane manager: the scene's one manager (absent in maps without
// lane traffic), the transforms traffic is spawned and culled around, the lane network of the map,
// and spawning pooled traffic vehicles. The lane network and vehicle pool live in implementations.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace traffic {

class TrafficLaneManager : public engine::Component {
public:
    static constexpr int kAny = -1; // any road, any lane

    // The scene's manager, or null when the map has none (or it has been destroyed).
    static TrafficLaneManager* instance() { return instance_.get(); }
    // Implementations call this on creation: the first manager keeps the slot.
    static void claimInstance(TrafficLaneManager* manager) {
        if (!instance_.get()) instance_ = engine::Ref<TrafficLaneManager>(manager);
    }

    // Traffic is spawned and culled around every monitored transform.
    virtual void addMonitoredTransform(engine::Transform* target) = 0;
    // Selects the lane network of the map with this id.
    virtual void setActiveMap(int mapId) = 0;
    // Places one pooled vehicle on `road` and `lane`; kAny picks either at random.
    virtual void spawnRandomTrafficVehicle(int road, int lane) = 0;

private:
    inline static engine::Ref<TrafficLaneManager> instance_;
};

} // namespace traffic
