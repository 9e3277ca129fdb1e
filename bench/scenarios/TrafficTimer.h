#pragma once
// Times the lane traffic from outside the lane manager, which keeps no counters of its own: once
// attached, the manager is disabled and this component runs its frame and physics-step work in its
// place (the controllers of the traffic cars included), with a clock around each call.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "packages/traffic/TrafficLaneManager.h"

namespace bench {

class TrafficTimer : public engine::Component {
public:
    // Call after the manager's first frame (its start must have run while it was enabled).
    void attach(traffic::TrafficLaneManager* manager);
    // Milliseconds spent in the manager since the last call.
    double takeMs();

    void fixedUpdate() override;
    void update() override;

private:
    engine::Ref<traffic::TrafficLaneManager> manager_;
    double ms_ = 0.0;
};

} // namespace bench
