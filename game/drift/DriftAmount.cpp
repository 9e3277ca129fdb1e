/*
 * Scores drifts through two flags that carry state between frames: detect raises canDrift and
 * clears stopCalculate while enough wheels slide, and settleAndDisplay drains the gauge once
 * canDrift falls, then pays and sets stopCalculate. addScore grows at a full gauge and is cleared
 * by the payout or by failDrift, so sliding again before the gauge is empty continues the same
 * score. The score raises the multiplier, which in turn speeds up both scoring and draining.
 */
#include "game/drift/DriftAmount.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/drift/TextPunch.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/sfxPlay.h"

namespace game {
namespace {

void setShown(engine::Component* c, bool shown) {
    if (c) c->gameObject()->setActive(shown);
}

// "F0": whole number, halves away from zero.
std::string wholeNumber(float v) {
    return std::to_string(static_cast<long long>(std::round(v)));
}

} // namespace

// The stored balance is read here and not again, and settlements write allScore over it, so code
// that changes the stored coins during play must update allScore too. Without a stored key the
// field's value stands.
void DriftAmount::awake() {
    if (engine::PlayerPrefs::HasKey(PrefKeys::coins)) allScore = engine::PlayerPrefs::GetInt(PrefKeys::coins);
    if (engine::Text* coins = driftCoins.get()) coins->text = std::to_string(allScore);
}

void DriftAmount::update() {
    settleAndDisplay();
    detect();
}

void DriftAmount::settleAndDisplay() {
    const float dt = engine::Time::deltaTime();

    engine::GameObject* gameplay = gameplayCanvas.get();
    engine::GameObject* drift = driftCanvas.get();
    if (gameplay && drift && drift->activeSelf() != gameplay->activeSelf())
        drift->setActive(gameplay->activeSelf());

    if (!stopCalculate && !canDrift) {
        if (driftAmount > 0.0f) {
            inst = false;
            // A high multiplier drains the gauge faster.
            const float f = MultimleScore == 4   ? 2.0f
                            : MultimleScore == 3 ? 1.75f
                            : MultimleScore == 2 ? 1.5f
                                                 : 1.0f;
            // With speedAdd 30 the gauge loses 20 units a second at 1X and 40 at 4X, so a full one
            // empties in 5 or 2.5 seconds.
            driftAmount -= dt * (speedAdd / 1.5f) * f;
        } else {
            stopCalculate = true;
            // The last drain step can end below 0; the exact 0 set here is what the idle test
            // further down compares with.
            driftAmount = 0.0f;
            canBeDrifting = false;
            // The tenth is truncated: a score of 259 pays 25, and one below 10 pays nothing and
            // shows no pop-up.
            const int coins = static_cast<int>(addScore / 10.0f);
            allScore += coins;
            // Written even for an empty drift: the balance the scorer holds is the stored one.
            engine::PlayerPrefs::SetInt(PrefKeys::coins, allScore);
            if (coins >= 1 && !inst) {
                showPopup(coins, completeColor);
                if (sfxPlay* player = sfx.get())
                    player->play(addSFX);
                else
                    warnOnce(warnedSound_, "\"sfx\" is not set; the payout sound is skipped");
                inst = true;
            }
            addScore = 0.0f;
        }
    }

    if (engine::Text* coins = driftCoins.get()) coins->text = std::to_string(allScore);

    if (gameFinished) return;

    engine::UiImage* gauge = driftWheel.get();
    if (driftAmount == 0.0f) {
        if (gauge) gauge->transform()->setLocalRotation(engine::Quaternion::identity());
        if (engine::Text* score = driftText.get()) score->text.clear();
        setShown(driftXText.get(), false);
        return;
    }

    if (gauge) gauge->fillAmount = driftAmount / 100.0f;

    // Stays true while the gauge drains, so score and multiplier remain on show until the drift is
    // settled; during the first fill only the gauge moves.
    if (!canBeDrifting) return;

    earnCoins = static_cast<int>(addScore) - 100;

    // The full gauge spins clockwise at 500 degrees per second.
    if (driftAmount >= 100.0f && gauge) gauge->transform()->rotate(engine::Vector3(0.0f, 0.0f, -500.0f * dt));

    if (engine::Text* score = driftText.get()) score->text = wholeNumber(addScore);
    setShown(driftXText.get(), true);

    stepMultiplier();
}

// The bands are on earnCoins, which lies 100 below the score: 2X needs a score of 301, 3X 701 and
// 4X 1101.
void DriftAmount::stepMultiplier() {
    engine::Text* label = driftXText.get();
    if (!label) {
        warnOnce(warnedLabel_,
                 "\"driftXText\" is not set; the multiplier stays at " + std::to_string(MultimleScore));
        return;
    }
    // Tested before the 3X step so that one call climbs one step: at 1050 a "2X" label becomes
    // "3X" now and "4X" on the next call.
    if (earnCoins > 1000 && label->text == "3X") setLabel("4X", 4, true);
    // One band only, chosen by the score alone: a label that missed its band stays where it is.
    if (earnCoins > 600) {
        if (label->text == "2X") setLabel("3X", 3, true);
    } else if (earnCoins > 200) {
        if (label->text == "1X") setLabel("2X", 2, true);
    } else if (earnCoins > 0) {
        // Repeats on each frame in this band, so it must not animate: the punch would keep
        // restarting. It also brings a label left by an earlier drift back to "1X".
        setLabel("1X", 1, false);
    }
}

// Needs driftXText to be set, which stepMultiplier has checked. Text and MultimleScore must change
// together, because the text decides the next step.
void DriftAmount::setLabel(const char* text, int multiplier, bool animate) {
    engine::Text* label = driftXText.get();
    if (animate) {
        if (auto* punch = label->getComponent<TextPunch>()) punch->restart();
    }
    label->text = text;
    MultimleScore = multiplier;
}

void DriftAmount::detect() {
    const float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < goDrift.size(); ++i)
        goDrift[i] = wheelSliding(static_cast<int>(i)) ? 1 : 0;

    if (goDrift.size() < 4)
        warnOnce(warnedFlags_,
                 "\"goDrift\" has " + std::to_string(goDrift.size()) +
                     " entries, fewer than the four wheels it needs; the missing ones count as not sliding");
    int sliding = 0;
    for (size_t i = 0; i < 4 && i < goDrift.size(); ++i)
        sliding += goDrift[i];

    if (sliding >= driftValue) {
        if (driftAmount < 100.0f) {
            // The step that fills the gauge may overshoot, say from 99 to 101; if the sliding goes
            // on, the next detection pins it to 100 and starts scoring.
            driftAmount += dt * speedAdd;
        } else {
            canBeDrifting = true;
            driftAmount = 100.0f;
            // MultimleScore must start at 1 or more; at 0 the score would never grow into the
            // first band.
            addScore += dt * scoreSpeed * static_cast<float>(MultimleScore);
            if (engine::Text* popup = addText.get(); popup && popup->gameObject()->activeSelf())
                popup->gameObject()->setActive(false);
        }
        // A new drift, or the continuation of one that has not been settled yet.
        canDrift = true;
        stopCalculate = false;
    } else if (canDrift) {
        canDrift = false;
    }
}

bool DriftAmount::wheelSliding(int index) const {
    if (slidingSource) return slidingSource(index);
    if (index < 0 || index >= static_cast<int>(wheels.size())) return false;
    const vehicle::CarWheel* wheel = wheels[static_cast<size_t>(index)].get();
    return wheel && wheel->isSliding();
}

void DriftAmount::failDrift() {
    canDrift = false;
    driftAmount = 0.0f;
    // Marks the drift as settled, so the next frame does not pay it.
    stopCalculate = true;
    canBeDrifting = false;
    if (engine::Text* popup = addText.get()) popup->color = failColor;
    // The loss is shown with the multiplier; a payout is not (the multiplier already sped the score).
    const int lost = static_cast<int>(addScore / 10.0f * static_cast<float>(MultimleScore));
    // 250 points at 3X show a loss of 75, where a payout would have been 25.
    if (lost >= 1) showPopup(lost, failColor);
    addScore = 0.0f;
}

void DriftAmount::stopDrift() {
    canDrift = false;
}

void DriftAmount::showPopup(int amount, engine::Color color) {
    engine::Text* source = addText.get();
    if (!source) {
        warnOnce(warnedTemplate_, "\"addText\" is not set; score pop-ups are skipped");
        return;
    }
    engine::GameObject* original = source->gameObject();
    engine::World* world = original->world();
    engine::GameObject* copy = world ? engine::SceneLoader::clone(*world, original) : nullptr;
    engine::Text* text = copy ? copy->getComponent<engine::Text>() : nullptr;
    if (!text) {
        engine::Log::error("DriftAmount on \"" + gameObject()->path() + "\": the pop-up template \"" +
                           original->path() + "\" could not be copied");
        if (copy) world->destroyImmediate(copy);
        return;
    }
    text->color = color;
    engine::Transform* t = copy->transform();
    engine::Transform* from = original->transform();
    // Zeroed as a child of the template to take its place, then moved beside it, because a child
    // would be hidden whenever the template is.
    t->setParent(from, true);
    t->setLocalPosition(engine::Vector3::zero());
    t->setLocalRotation(engine::Quaternion::identity());
    t->setParent(from->parent(), true);
    text->text = std::to_string(amount);
    text->fontSize = source->fontSize;
    t->setLocalScale(from->localScale());
    copy->setActive(true);
    world->destroy(copy, 1.5f);
}

void DriftAmount::warnOnce(bool& flag, const std::string& what) {
    if (flag) return;
    flag = true;
    engine::Log::warning("DriftAmount on \"" + gameObject()->path() + "\": " + what);
}

} // namespace game
