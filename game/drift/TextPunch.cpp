#include "game/drift/TextPunch.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

void TextPunch::awake() {
    baseScale_ = transform()->localScale();
}

void TextPunch::onEnable() {
    restart();
}

void TextPunch::restart() {
    elapsed = 0.0f;
    playing = true;
    apply(punchScale);
}

void TextPunch::update() {
    if (!playing) return;
    elapsed += engine::Time::deltaTime();
    const float t = duration > 0.0f ? engine::Mathf::clamp01(elapsed / duration) : 1.0f;
    // Ease out: most of the shrink happens at once, the last part settles gently.
    const float ease = 1.0f - (1.0f - t) * (1.0f - t);
    apply(punchScale + (1.0f - punchScale) * ease);
    if (t >= 1.0f) playing = false;
}

void TextPunch::apply(float factor) {
    transform()->setLocalScale(baseScale_ * factor);
}

} // namespace game
