#pragma once

namespace engine {

// Whether a ray cast, sphere cast or overlap query reports trigger colliders.
enum class QueryTriggerInteraction {
    UseGlobal, // the world's queriesHitTriggers setting (default true)
    Ignore,
    Collide,
};

} // namespace engine
