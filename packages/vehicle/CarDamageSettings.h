#pragma once

#include "engine/core/FieldCodec.h"

namespace vehicle {

// How impacts dent the body mesh.
struct CarDamageSettings {
    float minImpactSpeed = 3.0f;   // m/s of closing speed below which nothing dents
    float deformRadius = 0.55f;    // m round the contact point that gives way
    float deformPerSpeed = 0.012f; // m of dent per m/s of closing speed above minImpactSpeed
    float maxDeform = 0.18f;       // m: no vertex moves further than this from its place
    float fullDamage = 1.5f;       // m of dents in total that count as a wreck (damage 1)

    static void reflectRecord(engine::RecordFields<CarDamageSettings>& r) {
        r.field("minImpactSpeed", &CarDamageSettings::minImpactSpeed)
            .field("deformRadius", &CarDamageSettings::deformRadius)
            .field("deformPerSpeed", &CarDamageSettings::deformPerSpeed)
            .field("maxDeform", &CarDamageSettings::maxDeform)
            .field("fullDamage", &CarDamageSettings::fullDamage);
    }
};

} // namespace vehicle
