#pragma once
// The drive's controller in a map: pause and resume (buttons and the Escape key), restart through a
// timed load of the loading scene, leaving for the menu or the garage, the refuel stop's loading
// pause, and the recovery after the car has driven into deep water (back to its start pose).
// SelectCar hands it the player's car (controller and body) before the first frame.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
}
namespace vehicle {
class CarCamera;
class CarController;
} // namespace vehicle

namespace game {

class DrowInWater;
class sfxPlay;

class pauseMenu : public engine::Component {
public:
    static constexpr int kLoadingScene = 2; // reloads Config::SelectedMap
    static constexpr int kMenuScene = 1;
    static constexpr float kWaterDrag = 1.5f;    // 1/s while the car sinks during a recovery
    static constexpr float kDrivingDrag = 0.05f; // 1/s once the car is back on the road

    // Settings (scene wiring).
    engine::Ref<engine::GameObject> controlsUI;    // the on-screen driving controls
    engine::Ref<engine::GameObject> pauseUI;       // the pause panel
    engine::Ref<engine::GameObject> UnWater;       // the under-water overlay
    engine::Ref<engine::GameObject> loadingScreen; // shown while a load or the refuel pause runs
    engine::Ref<engine::GameObject> allUI;         // the whole gameplay interface
    engine::Ref<engine::GameObject> refuel;        // the refuel screen; Escape is ignored while it shows
    engine::Ref<sfxPlay> sfx;
    std::shared_ptr<engine::AudioClip> click;
    float waitLoad = 0.0f;     // s left before the pending load; the scene value serves the first restart
    float maxWait = 0.0f;      // s, the value of waitLoad after a refuel stop
    float waitRefuelT = 0.0f;  // s the loading overlay shows after a refuel
    float maxWaterWait = 0.0f; // s a water recovery lasts
    engine::Ref<DrowInWater> drowWwater;    // the water trigger, re-armed after a recovery
    engine::Ref<vehicle::CarCamera> camera; // third person again after a recovery; unwired: the scene's

    // State.
    engine::Ref<vehicle::CarController> car; // the player's car controller, set by SelectCar
    engine::Ref<engine::Rigidbody> carRigid; // its rigid body, set by SelectCar
    engine::Vector3 pos;                     // start position of the car, taken on the first frame
    engine::Vector3 rot;                     // its start Euler angles
    bool goLoad = false;                     // a timed load is pending
    bool waitRefuel = false;   // the pending timed load ends a refuel stop instead of loading a scene
    bool waterLoading = false; // a water recovery is running
    float waterWait = 0.0f;    // s left of the recovery; starts at maxWaterWait
    bool intShowed = false;    // the recovery's interstitial was asked for
    static bool isPause;

    // Button handlers.
    void pause();
    void pauseCar(); // pause with the driving controls left on screen
    void resume();
    void Restart();
    void Garage();
    void Menu();
    // End of a refuel stop, called by the refuel screen's continue button.
    void afterFuel();

    void awake() override;
    void start() override;
    void update() override;

private:
    void pauseGame(bool hideControls);
    void leave(bool toGarage);
    void timedLoad();
    void waterRecovery();
    void escapeKey();
    void show(const engine::Ref<engine::GameObject>& object, bool shown, const char* field);
    void sound();
    static void showInterstitial();
};

} // namespace game
