/*
 * awake looks the body up once; each physics step then pushes along the current forward direction,
 * so the boost turns with the vehicle.
 */
#include "game/vehicles/nitro.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void nitro::awake() {
    rigid = getComponent<engine::Rigidbody>();
    if (!rigid) engine::Log::warning("nitro on \"" + gameObject()->path() + "\" has no rigid body; no boost");
}

void nitro::fixedUpdate() {
    if (!GO) return;
    if (engine::Rigidbody* rb = rigid.get()) rb->AddForce(transform()->forward() * force);
}

} // namespace game
