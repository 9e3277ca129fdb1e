/*
 * Runs the wait as a cycle: onEnable pauses the sound and, unless waterScreen is set, stores the
 * car's motion and freezes it; update counts tim up to timMax and then shows the button; GO ends
 * the stop; onDisable resets the wait for the next opening and releases the car. The froze_ and
 * pausedSound_ flags record what this screen itself changed. In the refuel case the sound comes
 * back through pauseMenu::afterFuel.
 */
#include "game/flow/valueProgress1.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/Config.h"
#include "game/flow/SceneObjects.h"
#include "game/flow/pauseMenu.h"
#include "game/flow/valueProgress.h"
#include "services/ads/AdMob_Manager.h"
#include "services/ads/IAS_Manager.h"

namespace game {

namespace {
void showInterstitial() {
    if (services::AdMob_Manager* ads = services::AdMob_Manager::instance.get())
        ads->ShowInterstitialAd(true, 0);
}
} // namespace

void valueProgress1::onEnable() {
    if (!notVolumeDisable) {
        engine::AudioListener::pause = true;
        pausedSound_ = true;
    }
    if (waterScreen) return;
    // Prefers the gauge's body; without a wired gauge the one already in rigid is used.
    if (valueProgress* gauge = fuel.get()) rigid = gauge->rigid;
    if (engine::Rigidbody* rb = rigid.get()) {
        // Read before the body turns kinematic, since this is the motion onDisable gives back.
        velocit = rb->velocity();
        angularVelocit = rb->angularVelocity();
        rb->setIsKinematic(true);
        froze_ = true;
    }
}

void valueProgress1::update() {
    valueProgress::drawBar(bar.get(), coeficientPos, maxo, value);
    // A tim of 2 with timMax 5 gives 0.4; a wait of 0 counts as full instead of dividing by zero.
    value = timMax > 0.0f ? engine::Mathf::clamp01(tim / timMax) : 1.0f;
    if (refueling) return;
    if (tim < timMax) {
        tim += engine::Time::deltaTime();
        return;
    }
    tim = timMax;
    SceneObjects::setShown(loadingText, false, "valueProgress1", "loadingText");
    SceneObjects::setShown(goButton, true, "valueProgress1", "goButton");
    refueling = true;
}

void valueProgress1::GO() {
    // The button only shows once the wait is over; a scripted or stray call before that is ignored.
    if (!refueling) return;
    if (waterScreen) {
        showInterstitial();
        // The map reloads with its sound on, whatever this screen paused.
        if (pausedSound_) engine::AudioListener::pause = false;
        pausedSound_ = false;
        engine::SceneManagement::LoadScene(engine::SceneManagement::activeSceneIndex());
        return;
    }
    // Filled before the gauge's refueling flag is cleared below, or the gauge could reopen this
    // screen at once.
    Config::fuelNow = Config::fuelMax;
    showInterstitial();
    SceneObjects::setShown(RefuelScreen, false, "valueProgress1", "RefuelScreen");
    SceneObjects::setShown(GameplayScreen, true, "valueProgress1", "GameplayScreen");
    if (valueProgress* gauge = fuel.get())
        gauge->refueling = false;
    else
        engine::Log::warning("valueProgress1: \"fuel\" is not set in the scene; the gauge stays dry");
    if (pauseMenu* menu = pause.get()) {
        // Makes the wait that afterFuel starts end by bringing the controls back rather than
        // loading a scene.
        menu->waitRefuel = true;
        menu->afterFuel();
    } else {
        engine::Log::warning("valueProgress1: \"pause\" is not set in the scene; the refuel stop cannot end");
    }
}

void valueProgress1::onDisable() {
    services::IAS_Manager::RefreshBanners(services::IASAdSize::Square);
    refueling = false;
    tim = 0.0f;
    pausedSound_ = false;
    // Quietly: on a scene unload these objects may already be gone.
    if (engine::GameObject* go = loadingText.get()) go->setActive(true);
    if (engine::GameObject* go = goButton.get()) go->setActive(false);
    // Only a body this screen froze gets motion back; it would otherwise be handed zero velocity.
    if (engine::Rigidbody* rb = rigid.get(); rb && froze_) {
        // Dynamic again first, then the stored velocities.
        rb->setIsKinematic(false);
        rb->setVelocity(velocit);
        rb->setAngularVelocity(angularVelocit);
    }
    froze_ = false;
    value = 0.0f;
    valueProgress::drawBar(bar.get(), coeficientPos, maxo, value);
}

} // namespace game
