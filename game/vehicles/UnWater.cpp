/*
 * Splashing records who went in and stops the vehicle; the two update methods then count down
 * separate timers, waitMove for the push and waitScreen for the water screen. Both do nothing
 * until splash is set, and finished lets the screen open only once.
 */
#include "game/vehicles/UnWater.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/SceneObjects.h"
#include "game/flow/sfxPlay.h"
#include "game/flow/valueProgress1.h"

namespace game {

void UnWater::Splashing(bool insideo, bool isplayer) {
    inside = insideo;
    isPlayer = isplayer;
    // The player case wins when both flags are true, so no push is started then. Its zero
    // waitScreen opens the screen on the next update.
    if (isplayer) {
        if (valueProgress1* screen = waterValue.get()) screen->notVolumeDisable = true;
        SceneObjects::setShown(controlsPlayer, false, "UnWater", "controlsPlayer");
        SceneObjects::setShown(background, true, "UnWater", "background");
        waitScreen = 0.0f;
    } else if (insideo) {
        waitMove = kInsidePush;
        SceneObjects::setShown(controlsScreen, false, "UnWater", "controlsScreen");
    }
    if (sfxPlay* s = sfx.get()) {
        s->volumeChange = true;
        s->volumeOnce = kSplashVolume;
        s->play(audioSplash);
    }
    if (engine::Component* rig = camMove.get()) rig->setEnabled(false);
    if (engine::Rigidbody* rb = rigid.get()) {
        rb->setVelocity(engine::Vector3::zero());
        rb->setAngularVelocity(engine::Vector3::zero());
        rb->setDrag(kWaterDrag);
    }
    splash = true;
}

// The push is a force, so it goes in with the physics steps: the same distance at any frame rate.
void UnWater::fixedUpdate() {
    // At a physics step of 0.02 s, the 3 s of waitMove give about 150 pushes.
    if (!splash || waitMove <= 0.0f) return;
    if (engine::Rigidbody* rb = rigid.get()) rb->AddForce(rb->transform()->forward() * forceForward);
    waitMove -= engine::Time::fixedDeltaTime();
}

void UnWater::update() {
    // A splash with neither flag set still stops the vehicle but opens no screen.
    if (!splash || finished || !(inside || isPlayer)) return;
    waitScreen -= engine::Time::deltaTime();
    if (waitScreen > 0.0f) return;
    SceneObjects::setShown(waterScreen, true, "UnWater", "waterScreen");
    finished = true;
}

} // namespace game
