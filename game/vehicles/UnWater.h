#pragma once
// The splash sequence of a vehicle landing in water: the splash sound, the camera rig stops
// following, the vehicle is stopped and held by heavy drag, a vehicle driven in from inside is
// pushed on for 3 s, and (for the player or from inside) the water screen opens after waitScreen
// seconds. Scene events start it with Splashing.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
}

namespace game {

class sfxPlay;
class valueProgress1;

class UnWater : public engine::Component {
public:
    static constexpr float kInsidePush = 3.0f;   // s of forward push after a splash from inside
    static constexpr float kSplashVolume = 0.3f; // volume of the splash sound
    static constexpr float kWaterDrag = 5.0f;    // 1/s that holds the vehicle in the water

    // Settings (scene wiring).
    engine::Ref<engine::Rigidbody> rigid;
    float forceForward = 0.0f; // N along the vehicle's forward direction, per physics step
    // The player camera rig, stopped on a splash. Kept as a plain component reference: any rig
    // component is switched off the same way.
    engine::Ref<engine::Component> camMove;
    engine::Ref<sfxPlay> sfx;
    std::shared_ptr<engine::AudioClip> audioSplash;
    float waitScreen = 0.0f; // s before the water screen opens
    engine::Ref<engine::GameObject> waterScreen;
    engine::Ref<engine::GameObject> controlsScreen;
    engine::Ref<engine::GameObject> controlsPlayer;
    engine::Ref<engine::GameObject> background;
    engine::Ref<valueProgress1> waterValue; // the water screen's progress

    // State.
    bool splash = false;   // the sequence has started
    bool finished = false; // the water screen has opened
    bool inside = false;   // the vehicle went in with the player inside
    bool isPlayer = false; // the player on foot went in
    float waitMove = 0.0f; // s of forward push left

    // Starts the splash sequence.
    void Splashing(bool insideo, bool isplayer);

    void fixedUpdate() override;
    void update() override;
};

} // namespace game
