/*
 * Shows the consent screen until it is passed, then hands over to the next one. Creation decides
 * whether to skip it, and each frame matches the buttons and labels to the toggle. Skipping and
 * continuing both end in leave, which marks the screen as passed for this process.
 */
#include "game/flow/Personalisation.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/Config.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/SceneObjects.h"

namespace game {

using engine::PlayerPrefs;

void Personalisation::awake() {
    if (!PlayerPrefs::HasKey(PrefKeys::person)) PlayerPrefs::SetString(PrefKeys::person, "1");
    // Any value but "0" (including one of another type) keeps the screen up.
    if (PlayerPrefs::GetString(PrefKeys::person) == "0" || Config::personSkip) leave();
}

void Personalisation::update() {
    check();
}

void Personalisation::manage() {
    if (engine::Toggle* t = toggle.get()) {
        engine::GameObject* go = t->gameObject();
        go->setActive(!go->activeSelf());
    }
}

void Personalisation::check() {
    engine::Toggle* t = toggle.get();
    if (!t) return;
    const bool on = t->isOn;
    // Every frame: unwired slots are skipped quietly here rather than logged sixty times a second.
    auto show = [](const engine::Ref<engine::GameObject>& o, bool shown) {
        // Acts only on a difference, so objects already in the right state are not set again each
        // frame.
        if (engine::GameObject* go = o.get(); go && go->activeSelf() != shown) go->setActive(shown);
    };
    show(btnOk, on);
    show(toggleTxtOk, on);
    show(btnNo, !on);
    show(toggleTxtNo, !on);
}

void Personalisation::continueClick() {
    // Only acceptance is stored; with the toggle off or unwired the key keeps its value and only
    // this run skips the screen.
    if (engine::Toggle* t = toggle.get(); t && t->isOn) PlayerPrefs::SetString(PrefKeys::person, "0");
    leave();
}

void Personalisation::leave() {
    SceneObjects::setShown(thisScreen, false, "Personalisation", "thisScreen");
    SceneObjects::setShown(nextScreen, true, "Personalisation", "nextScreen");
    Config::personSkip = true;
}

} // namespace game
