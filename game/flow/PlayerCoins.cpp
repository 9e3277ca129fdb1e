#include "game/flow/PlayerCoins.h"

#include <string>

#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/PrefKeys.h"

namespace game {

void PlayerCoins::update() {
    // Without a stored balance the label keeps the text the scene gave it.
    if (!engine::PlayerPrefs::HasKey(PrefKeys::coins)) return;
    if (engine::Text* label = text.get())
        label->text = std::to_string(engine::PlayerPrefs::GetInt(PrefKeys::coins));
}

} // namespace game
