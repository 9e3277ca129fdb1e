/*
 * Polls the shared star balance every frame, so no caller has to report a change. A missing anchor
 * affects the label's position but not its text.
 */
#include "game/drift/coinsCollected.h"

#include <string>

#include "engine/core/Log.h"
#include "game/drift/UiPlacement.h"
#include "game/flow/Config.h"

namespace game {

void coinsCollected::update() {
    engine::Text* label = texto.get();
    if (!label) return;
    const int stars = Config::stars;
    label->text = std::to_string(stars);
    // 42 stars give slot 1 and 1000 stars give slot 3; a negative balance takes slot 0 whatever
    // its length.
    const size_t slot = stars <= 9 ? 0 : stars < 100 ? 1 : stars < 1000 ? 2 : 3;
    const engine::Transform* anchor = slot < pos.size() ? pos[slot].get() : nullptr;
    if (!anchor) {
        if (!warned_) {
            warned_ = true;
            engine::Log::warning("coinsCollected on \"" + gameObject()->path() + "\": anchor pos[" +
                                 std::to_string(slot) + "] is not set; the label stays where it is");
        }
        return;
    }
    UiPlacement::moveTo(label->transform(), anchor);
}

} // namespace game
