#pragma once
// Pick-up messages: showPick copies the message template beside it with the message of the pick-up.
// The copy's own components (a score pop-up, say) animate and remove it.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {

class PickUpManager : public engine::Component {
public:
    engine::Ref<engine::GameObject> textPick; // message template, an object with a text

    // 0 "Pick Up Ammo", 1 "Pick Up Health", 2 "Pick Up Coin"; any other id shows nothing.
    void showPick(int id);
    // Argument-free forms, for buttons and scripts.
    void showAmmo() { showPick(0); }
    void showHealth() { showPick(1); }
    void showCoin() { showPick(2); }
};

} // namespace game
