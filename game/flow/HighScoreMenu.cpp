/*
 * Reads the best score once, on creation, and writes it to the label; a stored zero is treated
 * like no score.
 */
#include "game/flow/HighScoreMenu.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/flow/PrefKeys.h"

namespace game {

std::string HighScoreMenu::defaultDecimal(float value) {
    char buffer[32];
    // Without a format argument to_chars picks the shorter of fixed and exponent notation. It
    // writes no terminator, so the string is built from the end pointer.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return std::to_string(value);
    return std::string(buffer, end);
}

void HighScoreMenu::awake() {
    if (!engine::PlayerPrefs::HasKey(PrefKeys::highscore)) return;
    const float best = engine::PlayerPrefs::GetFloat(PrefKeys::highscore);
    if (best == 0.0f) return;
    engine::Text* label = text.get();
    if (!label) {
        engine::Log::warning("HighScoreMenu: \"text\" is not set in the scene; the high score is not shown");
        return;
    }
    label->text = "HIGHSCORE : " + defaultDecimal(best);
}

} // namespace game
