/*
 * Acts on the first matching trigger only: already is set even without a controller, and later
 * entries are ignored.
 */
#include "game/vehicles/waterCheck.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace game {

void waterCheck::onTriggerEnter(engine::Collider* other) {
    if (already || !other || other->gameObject()->name() != kWaterName) return;
    if (engine::Component* controller = car.get()) controller->setEnabled(false);
    already = true;
}

} // namespace game
