/*
 * Turns button presses, Escape and the waterLoading flag into changes of shared state: the static
 * isPause, the time scale, the audio listener's pause and the panels that show. Each frame
 * update() runs a pending timed load first, then a water recovery, and reads Escape only when
 * neither is left. Restart and afterFuel share that timed load, and waitRefuel decides how it
 * ends; Garage and Menu skip it and load the menu scene directly. The water recovery ends through
 * resume(), so it leaves the same state as an unpause.
 */
#include "game/flow/pauseMenu.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/Config.h"
#include "game/flow/DrowInWater.h"
#include "game/flow/SceneObjects.h"
#include "game/flow/sfxPlay.h"
#include "packages/vehicle/CarCamera.h"
#include "packages/vehicle/CarController.h"
#include "services/ads/AdMob_Manager.h"
#include "services/ads/IAS_Manager.h"

namespace game {

using engine::Time;
using services::IAS_Manager;
using services::IASAdSize;

bool pauseMenu::isPause = false;

void pauseMenu::awake() {
    // The flag is static: a map left from the pause panel must not start the next one "paused",
    // or its first Escape would resume instead of pausing.
    isPause = false;
    // At 0 the first recovery would skip the sinking phase and put the car back at once.
    waterWait = maxWaterWait;
}

void pauseMenu::start() {
    // The drive interface comes as one template dropped into a map; the map's follow camera is found.
    if (!camera) {
        if (engine::World* w = gameObject()->world()) camera = w->findObjectOfType<vehicle::CarCamera>();
    }
    engine::Rigidbody* rb = carRigid.get();
    if (!rb) {
        engine::Log::warning(
            "pauseMenu: no player car was handed over; the water recovery has no start pose");
        return;
    }
    pos = rb->transform()->position();
    rot = rb->transform()->eulerAngles();
}

void pauseMenu::update() {
    timedLoad();
    if (waterLoading) waterRecovery();
    // Escape waits out a load or a recovery: pausing then could stop the clock their countdowns
    // run on.
    if (!waterLoading && !goLoad) escapeKey();
}

void pauseMenu::escapeKey() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // An unwired refuel slot counts as not showing, so Escape still works.
    engine::GameObject* refuelScreen = refuel.get();
    if (refuelScreen && refuelScreen->activeInHierarchy()) return;
    // One press toggles once: resuming must not fall through into pausing again.
    if (isPause)
        resume();
    else
        pause();
}

void pauseMenu::timedLoad() {
    if (!goLoad) return;
    // With waitLoad 1.0 and frames of 0.25 s, four frames count down and the fifth acts.
    if (waitLoad > 0.0f) {
        waitLoad -= Time::deltaTime();
        return;
    }
    if (waitRefuel) {
        show(pauseUI, false, "pauseUI");
        show(loadingScreen, false, "loadingScreen");
        show(controlsUI, true, "controlsUI");
        // afterFuel overwrote waitLoad with waitRefuelT, so the next Restart gets its delay back
        // here.
        waitLoad = maxWait;
        waitRefuel = false;
    } else {
        engine::SceneManagement::LoadScene(kLoadingScene);
    }
    goLoad = false;
}

void pauseMenu::waterRecovery() {
    // Set on each frame of the recovery, so a pause cannot hold up the countdown.
    Time::setTimeScale(1.0f);
    engine::Rigidbody* rb = carRigid.get();
    vehicle::CarController* controller = car.get();
    if (waterWait > 0.0f) {
        waterWait -= Time::deltaTime();
        if (rb) rb->setDrag(kWaterDrag);
        if (controller) controller->setEnabled(false);
        return;
    }
    if (!intShowed) {
        showInterstitial();
        intShowed = true;
    }
    if (controller) controller->setEnabled(true);
    if (rb) {
        rb->setDrag(kDrivingDrag);
        // The spin goes too, or the car would start its new run turning on the spot.
        rb->setVelocity(engine::Vector3::zero());
        rb->setAngularVelocity(engine::Vector3::zero());
        rb->setPosition(pos);
        rb->setRotation(engine::Quaternion::euler(rot));
    }
    show(UnWater, false, "UnWater");
    // Also clears a pause that was on when the recovery began: panel hidden, sound and clock
    // running.
    resume();
    show(allUI, true, "allUI");
    waterLoading = false;
    // awake() fills this once, so the next recovery needs it refilled here.
    waterWait = maxWaterWait;
    if (DrowInWater* trigger = drowWwater.get())
        trigger->Drowned = false;
    else
        engine::Log::warning(
            "pauseMenu: \"drowWwater\" is not set in the scene; the water trigger stays spent");
    if (vehicle::CarCamera* c = camera.get()) c->switchToThirdPerson();
    intShowed = false;
}

void pauseMenu::pauseGame(bool hideControls) {
    engine::AudioListener::pause = true;
    if (hideControls) show(controlsUI, false, "controlsUI");
    show(pauseUI, true, "pauseUI");
    isPause = true;
    Time::setTimeScale(0.0f);
    sound();
}

void pauseMenu::pause() {
    pauseGame(true);
}

void pauseMenu::pauseCar() {
    pauseGame(false);
}

void pauseMenu::resume() {
    IAS_Manager::RefreshBanners(IASAdSize::Square);
    show(controlsUI, true, "controlsUI");
    show(pauseUI, false, "pauseUI");
    isPause = false;
    // Back to 1 before the click, because sfxPlay takes the pitch from the time scale.
    Time::setTimeScale(1.0f);
    sound();
    engine::AudioListener::pause = false;
}

void pauseMenu::Restart() {
    engine::AudioListener::pause = false;
    showInterstitial();
    sound();
    // timedLoad counts in frame time, so the clock must run again for the restart to happen.
    Time::setTimeScale(1.0f);
    isPause = false;
    show(pauseUI, false, "pauseUI");
    show(controlsUI, false, "controlsUI");
    show(UnWater, false, "UnWater");
    show(loadingScreen, true, "loadingScreen");
    goLoad = true;
}

void pauseMenu::leave(bool toGarage) {
    engine::AudioListener::pause = false;
    showInterstitial();
    sound();
    Time::setTimeScale(1.0f);
    isPause = false;
    show(pauseUI, false, "pauseUI");
    show(controlsUI, false, "controlsUI");
    show(UnWater, false, "UnWater");
    show(loadingScreen, true, "loadingScreen");
    IAS_Manager::RefreshBanners(IASAdSize::Tall);
    // Set before the load, as the same menu scene serves both Garage and Menu.
    Config::isGarage = toGarage;
    engine::SceneManagement::LoadScene(kMenuScene);
}

void pauseMenu::Garage() {
    leave(true);
}

void pauseMenu::Menu() {
    leave(false);
}

void pauseMenu::afterFuel() {
    sound();
    Time::setTimeScale(1.0f);
    // The caller sets waitRefuel as well; without it timedLoad would end this wait by loading the
    // loading scene.
    waitLoad = waitRefuelT;
    show(pauseUI, false, "pauseUI");
    show(controlsUI, false, "controlsUI");
    show(loadingScreen, true, "loadingScreen");
    goLoad = true;
    engine::AudioListener::pause = false;
}

void pauseMenu::show(const engine::Ref<engine::GameObject>& object, bool shown, const char* field) {
    SceneObjects::setShown(object, shown, "pauseMenu", field);
}

void pauseMenu::sound() {
    if (sfxPlay* s = sfx.get()) s->play(click);
}

void pauseMenu::showInterstitial() {
    // Whether or not an advert is ready, the flow goes on; the ad manager handles the rest.
    if (services::AdMob_Manager* ads = services::AdMob_Manager::instance.get())
        ads->ShowInterstitialAd(true, 0);
}

} // namespace game
