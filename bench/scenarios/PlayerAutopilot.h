#pragma once
// Drives the player's car down the highway for the soak: it steers along one of the three
// northbound lanes a little faster than the traffic, so it catches up with cars and bumps them,
// moves to another lane every so often, and puts the car back on its lane when it is stuck, far off
// the road or on its side (after a crash, as a player would press reset).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace vehicle {
class CarController;
}
namespace traffic {
class LaneBezier;
}

namespace bench {

class PlayerAutopilot : public engine::Component {
public:
    float CruiseSpeed = 33.0f;    // m/s; the highway traffic keeps to 27-30
    float LookAhead = 25.0f;      // m along the lane to the point it steers at
    float LaneChangeTime = 15.0f; // s between two lane changes
    int Lane = 1;                 // 0..2: the northbound lanes of the highway (road 0)

    int Recoveries = 0;    // times the car was put back on its lane
    double Distance = 0.0; // m driven

    void start() override;
    void fixedUpdate() override;

private:
    const traffic::LaneBezier* lane() const;
    void recover(const traffic::LaneBezier& curve, float progress);

    engine::Ref<vehicle::CarController> controller_;
    float stuck_ = 0.0f;      // s below walking pace
    float tipped_ = 0.0f;     // s on its side or roof
    float nextChange_ = 0.0f; // s until the next lane change
};

} // namespace bench
