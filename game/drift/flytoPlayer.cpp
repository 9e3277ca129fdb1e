/*
 * Looks the target up once on creation, keeping the wired one if the search fails, then steers by
 * its current position at each step.
 */
#include "game/drift/flytoPlayer.h"

#include "engine/core/GameObject.h"

namespace game {

void flytoPlayer::awake() {
    if (engine::GameObject* player = engine::GameObject::find("Player")) Player = player->transform();
}

void flytoPlayer::fixedUpdate() {
    engine::Transform* target = Player.get();
    if (!target) return;
    transform()->lookAt(target->position());
    transform()->translate(engine::Vector3::forward() * SpeedFly);
}

} // namespace game
