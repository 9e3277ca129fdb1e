#pragma once
// The drift scorer on the map's "Drifting" object. While enough wheels of the player's car slide
// the gauge fills; a full gauge scores, faster with each multiplier step ("1X" to "4X"). When the
// sliding stops the gauge drains, and an empty gauge settles the drift: a tenth of the score is
// paid into "coins" at once and shown in a rising pop-up. A collision fails the drift.
//
// Each frame: settlement and display first, then detection (so a frame shows what the previous
// frame detected). The multiplier label's text is the multiplier state: a step up is taken only
// from the label one below it, and only while the score lies in that step's band.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/flow/sfxPlay.h"
#include "packages/vehicle/CarWheel.h"

namespace game {

class DriftAmount : public engine::Component {
public:
    // --- Settings (scene wiring) ---
    // The player car's wheels in goDrift order; the wheels put themselves here when they are created.
    std::vector<engine::Ref<vehicle::CarWheel>> wheels;
    std::vector<int> goDrift; // this frame's sliding flag per wheel (1 sliding); at least 4 entries
    int driftValue = 0;       // sliding wheels among the first four that count as drifting
    float speedAdd = 0.0f;    // gauge units per second while drifting (the gauge runs 0..100)
    float scoreSpeed = 0.0f;  // score per second per multiplier unit while the gauge is full
    engine::Ref<engine::GameObject> gameplayCanvas; // the drift canvas follows its active state
    engine::Ref<engine::GameObject> driftCanvas;
    engine::Ref<engine::Text> driftCoins;    // coin balance
    engine::Ref<engine::UiImage> driftWheel; // the radial gauge
    engine::Ref<engine::Text> driftText;     // running score
    engine::Ref<engine::Text> driftXText; // multiplier label "1X".."4X"; its TextPunch is restarted per step
    engine::Ref<engine::Text> addText;    // pop-up template, hidden while a drift scores
    engine::Ref<sfxPlay> sfx;
    std::shared_ptr<engine::AudioClip> addSFX; // played when a drift is paid
    engine::Color completeColor = engine::Color::white();
    engine::Color failColor = engine::Color::white();
    bool gameFinished = false; // stops the gauge and labels; settlement still runs
    int MultimleScore = 0;     // current multiplier 1..4, starting at the scene's value

    // --- State ---
    float driftAmount = 0.0f;   // gauge 0..100 (above 100 for the one frame in which it fills)
    float addScore = 0.0f;      // score of the current drift
    bool canDrift = false;      // the wheels slid in the last detection step
    bool canBeDrifting = false; // the gauge has been full in this drift: it scores
    bool stopCalculate = false; // the current drift has been settled (paid or failed)
    int earnCoins = 0;          // int(addScore) - 100, drives the multiplier steps
    int allScore = 0;           // the coin balance as the scorer knows it
    bool inst = false;          // a completion pop-up was shown for this settlement

    // Where the per-wheel sliding flags come from. Empty (the game): each wheel's own flag. Tests
    // script sliding sequences through it without a car.
    std::function<bool(int wheelIndex)> slidingSource;

    // The car collided: the drift's points are lost and shown in the failure colour; nothing is paid.
    void failDrift();
    // Ends drifting as if the wheels had stopped sliding; the gauge then drains and pays as usual.
    void stopDrift();

    void awake() override;
    void update() override;

private:
    void settleAndDisplay();
    void detect();
    void stepMultiplier();
    void setLabel(const char* text, int multiplier, bool animate);
    bool wheelSliding(int index) const;
    void showPopup(int amount, engine::Color color);
    void warnOnce(bool& flag, const std::string& what);

    bool warnedFlags_ = false;
    bool warnedLabel_ = false;
    bool warnedTemplate_ = false;
    bool warnedSound_ = false;
};

} // namespace game
