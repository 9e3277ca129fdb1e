#pragma once
// Put by the lane manager on every traffic vehicle it spawns: the vehicle's shared record (so the
// record lives exactly as long as the vehicle), its parts from VehicleRefData and its place in the
// lane network. The manager alone writes the lane state; scripts and dumps read it.

#include <limits>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "packages/traffic/BlockageReason.h"
#include "packages/traffic/VehicleTrafficData.h"

namespace engine {
class Rigidbody;
}

namespace traffic {

class TrafficCarController;

class TrafficVehicle : public engine::Component {
public:
    // ---- public state (reflected) ----
    int VehicleID = -1;
    int RoadID = -1; // -1: parked, on no lane (no network, or no free place yet)
    int LaneID = -1;
    float Progress = 0.0f;    // m along its lane
    int CalculationMode = -1; // -1 until first placed
    BlockageReason LastBlockageReason = BlockageReason::None;

    // ---- the manager's working state ----
    std::unique_ptr<VehicleTrafficData> Data;
    engine::Ref<engine::Rigidbody> Body;
    engine::Ref<TrafficCarController> Controller;
    engine::Ref<engine::Transform> HazardsOff, HazardsOn;
    float speedMps = 0.0f;    // lane speed (Data->Speed is the same in mph)
    float speedFactor = 1.0f; // this driver's share of the speed limit
    bool offLane = false;     // seen knocked off (Data->IsOnRoad false)
    bool blocksLane = true;   // an off-lane vehicle still on the lane's width holds up followers
    int nextJoint = -1;       // the continuation it will take at the lane's end (-1: none)
    float endWait = 0.0f;     // s it has stood at the lane's end waiting to carry on
    size_t nextBranch = 0;    // first exit of its lane not yet passed
    bool turnAtNext = false;  // it will take that exit
    float playerGap = std::numeric_limits<float>::infinity(); // m to the player's body ahead
    float recycleWait = 0.0f;     // s until the next try to move it near the player
    engine::Vector3 up{0, 1, 0};  // smoothed road normal
    engine::Quaternion blendFrom; // rotation it had when re-seated; eased out over blendT 0..1
    float blendT = 1.0f;
    int movedFrame = -1;
};

} // namespace traffic
