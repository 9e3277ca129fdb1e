#pragma once
// One vehicle's place on a lane, kept by the lane manager.

#include "packages/traffic/BlockageReason.h"

namespace traffic {

class AIVehicleLaneData {
public:
    AIVehicleLaneData(int vehicleId, float vehicleProgress, float vehicleSpeed, int calculationMode)
        : VehicleID(vehicleId), VehicleProgress(vehicleProgress), VehicleSpeed(vehicleSpeed),
          CalculationMode(calculationMode) {}

    int VehicleID = 0;
    float VehicleProgress = 0.0f; // metres along the lane
    float VehicleSpeed = 0.0f;
    // Level of detail, 0 (nearest) to 3 (far: lane motion only).
    int CalculationMode = 0;
    BlockageReason LastBlockageReason = BlockageReason::None;
    float TimeUntilNextProgressCheck = 0.0f;
    float TimeUntilNextDistanceCheck = 0.0f;
    float TimeUntilHornCanBeUsedAgain = 0.0f;
};

} // namespace traffic
