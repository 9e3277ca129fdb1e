/*
 * Registers the drift components and their members by name in the shared type registry, then
 * installs two callbacks in VehicleHooks. Both callbacks receive the drifting object, find its
 * DriftAmount through scorerOn and do no more than warn when there is none. Wheels reach the
 * scorer by number, and that number becomes the index DriftAmount uses for both wheels and
 * goDrift.
 */
#include "game/drift/DriftModule.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "game/drift/DriftAmount.h"
#include "game/drift/PickUpManager.h"
#include "game/drift/TextPunch.h"
#include "game/drift/addScore.h"
#include "game/drift/coinsCollected.h"
#include "game/drift/flytoPlayer.h"
#include "packages/vehicle/VehicleHooks.h"

namespace game {
namespace {

// Returns null after the warning, so callers must test the result; `hook` only tells the log lines
// apart.
DriftAmount* scorerOn(engine::GameObject& drifting, const char* hook) {
    auto* scorer = drifting.getComponent<DriftAmount>();
    if (!scorer) engine::Log::warning(std::string(hook) + ": \"" + drifting.path() + "\" has no DriftAmount");
    return scorer;
}

// A wheel of the player's car was created: it takes its slot in the scorer's wheel list.
void registerWheel(engine::GameObject& drifting, vehicle::CarWheel& wheel, int wheelNumber) {
    DriftAmount* scorer = scorerOn(drifting, "wheel registration");
    if (!scorer) return;
    // Must come before the cast: as a size_t, -1 would become the largest value and slot + 1 below
    // would wrap to 0, leaving no slot to write to.
    if (wheelNumber < 0) {
        engine::Log::error("wheel registration: \"" + wheel.gameObject()->path() + "\" has wheel number " +
                           std::to_string(wheelNumber) + "; it is not watched for drifts");
        return;
    }
    const size_t slot = static_cast<size_t>(wheelNumber);
    // With 4 slots and wheel number 5 the new list has 6: slots 0 to 3 are copied, 4 stays empty
    // and 5 takes the wheel. goDrift is not grown with it, and detect counts only its first four
    // flags.
    if (slot >= scorer->wheels.size()) {
        // The scene sized the list for fewer wheels: grow it rather than lose the wheel.
        engine::Log::warning("wheel registration: wheel number " + std::to_string(wheelNumber) + " of \"" +
                             wheel.gameObject()->path() + "\" is past the " +
                             std::to_string(scorer->wheels.size()) + " slots of \"" + drifting.path() +
                             "\"; the list is grown");
        std::vector<engine::Ref<vehicle::CarWheel>> grown(slot + 1);
        for (size_t i = 0; i < scorer->wheels.size(); ++i)
            grown[i] = scorer->wheels[i];
        scorer->wheels = std::move(grown);
    }
    // A second wheel with the same number replaces the first.
    scorer->wheels[slot] = engine::Ref<vehicle::CarWheel>(&wheel);
}

void failDrift(engine::GameObject& drifting) {
    if (DriftAmount* scorer = scorerOn(drifting, "drift failure")) scorer->failDrift();
}

} // namespace

void registerDriftTypes() {
    auto& r = engine::TypeRegistry::instance();
    // Fields here match the settings section of the class and states its state section, so a new
    // member belongs in the matching group. slidingSource is left out, so reflection does not see
    // it.
    r.add<DriftAmount>("DriftAmount")
        .field("wheels", &DriftAmount::wheels)
        .field("goDrift", &DriftAmount::goDrift)
        .field("driftValue", &DriftAmount::driftValue)
        .field("speedAdd", &DriftAmount::speedAdd)
        .field("scoreSpeed", &DriftAmount::scoreSpeed)
        .field("gameplayCanvas", &DriftAmount::gameplayCanvas)
        .field("driftCanvas", &DriftAmount::driftCanvas)
        .field("driftCoins", &DriftAmount::driftCoins)
        .field("driftWheel", &DriftAmount::driftWheel)
        .field("driftText", &DriftAmount::driftText)
        .field("driftXText", &DriftAmount::driftXText)
        .field("addText", &DriftAmount::addText)
        .field("sfx", &DriftAmount::sfx)
        .field("addSFX", &DriftAmount::addSFX)
        .field("completeColor", &DriftAmount::completeColor)
        .field("failColor", &DriftAmount::failColor)
        .field("gameFinished", &DriftAmount::gameFinished)
        .field("MultimleScore", &DriftAmount::MultimleScore)
        .state("driftAmount", &DriftAmount::driftAmount)
        .state("addScore", &DriftAmount::addScore)
        .state("canDrift", &DriftAmount::canDrift)
        .state("canBeDrifting", &DriftAmount::canBeDrifting)
        .state("stopCalculate", &DriftAmount::stopCalculate)
        .state("earnCoins", &DriftAmount::earnCoins)
        .state("allScore", &DriftAmount::allScore)
        .state("inst", &DriftAmount::inst)
        .method("failDrift", &DriftAmount::failDrift)
        .method("stopDrift", &DriftAmount::stopDrift);

    // The base scale is not listed, since awake measures it from the transform.
    r.add<TextPunch>("TextPunch")
        .field("punchScale", &TextPunch::punchScale)
        .field("duration", &TextPunch::duration)
        .state("elapsed", &TextPunch::elapsed)
        .state("playing", &TextPunch::playing)
        .method("restart", &TextPunch::restart);

    // addScore is the component class here; the DriftAmount score of the same name is registered
    // above as a state.
    r.add<addScore>("addScore")
        .field("tet", &addScore::tet)
        .field("colors", &addScore::colors)
        .field("speedMove", &addScore::speedMove)
        .field("cvs", &addScore::cvs)
        .field("speedAlpha", &addScore::speedAlpha)
        .state("y", &addScore::y);

    r.add<coinsCollected>("coinsCollected")
        .field("texto", &coinsCollected::texto)
        .field("pos", &coinsCollected::pos);

    // showPick takes an id, so the argument-free forms are registered in its place.
    r.add<PickUpManager>("PickUpManager")
        .field("textPick", &PickUpManager::textPick)
        .method("showAmmo", &PickUpManager::showAmmo)
        .method("showHealth", &PickUpManager::showHealth)
        .method("showCoin", &PickUpManager::showCoin);

    r.add<flytoPlayer>("flytoPlayer")
        .field("Player", &flytoPlayer::Player)
        .field("SpeedFly", &flytoPlayer::SpeedFly);

    // Must run before the player's car is created, because a wheel registers itself at that
    // moment. Both functions are local to this unit, and these calls are their only link to the
    // vehicle package.
    vehicle::VehicleHooks::setWheelRegistration(registerWheel);
    vehicle::VehicleHooks::setDriftFailure(failDrift);
}

} // namespace game
