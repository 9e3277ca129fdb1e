#pragma once

#include "engine/core/FieldCodec.h"

namespace vehicle {

// Help that keeps the car tidy: anti-roll bars, a yaw damper, traction control and aerodynamics.
// The yaw damper and traction control back off while the car is drifting (driftAssist), and the yaw
// damper's torque is capped (maxAssistTorque), so a committed drift always overcomes them.
struct CarStabilitySettings {
    float antiRollFront = 6000.0f;   // N per unit of travel difference across the front axle
    float antiRollRear = 4000.0f;    // the same at the rear
    float yawAssist = 2000.0f;       // N·m per rad/s of yaw beyond what the steering asks for
    float maxAssistTorque = 2400.0f; // N·m cap of the yaw damper
    float driftAssist = 0.25f;       // share of the help left while drifting
    bool tractionControl = true;
    float tractionSlip = 0.2f;     // forward slip of a driven wheel above which the drive is cut back
    float driftAngle = 12.0f;      // degrees between heading and travel from which the car counts as drifting
    float driftRearGrip = 0.85f;   // rear side grip (share of normal) while drifting, so a slide can be held
    float downforce = 0.6f;        // N per (m/s)² pressing the car down
    float dragCoefficient = 0.38f; // N per (m/s)² of air resistance

    static void reflectRecord(engine::RecordFields<CarStabilitySettings>& r) {
        r.field("antiRollFront", &CarStabilitySettings::antiRollFront)
            .field("antiRollRear", &CarStabilitySettings::antiRollRear)
            .field("yawAssist", &CarStabilitySettings::yawAssist)
            .field("maxAssistTorque", &CarStabilitySettings::maxAssistTorque)
            .field("driftAssist", &CarStabilitySettings::driftAssist)
            .field("tractionControl", &CarStabilitySettings::tractionControl)
            .field("tractionSlip", &CarStabilitySettings::tractionSlip)
            .field("driftAngle", &CarStabilitySettings::driftAngle)
            .field("driftRearGrip", &CarStabilitySettings::driftRearGrip)
            .field("downforce", &CarStabilitySettings::downforce)
            .field("dragCoefficient", &CarStabilitySettings::dragCoefficient);
    }
};

} // namespace vehicle
