#pragma once

#include "engine/physics/ContactPhase.h"
#include "engine/physics/PhysicsHandle.h"

namespace engine {

// A trigger collider and another collider started, kept or stopped overlapping. Reported once per
// pair; when both are triggers, `trigger` is the one created first.
struct TriggerEvent {
    ContactPhase phase = ContactPhase::Enter;
    ColliderHandle trigger;
    ColliderHandle other;
    BodyHandle triggerBody;
    BodyHandle otherBody;
    PairEndCause triggerEnd = PairEndCause::Separated; // Exit only
    PairEndCause otherEnd = PairEndCause::Separated;   // Exit only
};

} // namespace engine
