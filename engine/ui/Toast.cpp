/*
 * Keeps one message in state shared by the whole process and draws it in a fading box. Each public
 * method locks the state's mutex, and an empty text is what marks that nothing is showing. show
 * starts the two timers, tick advances them and clears the text at the end, and draw derives the
 * opacity from them.
 */
#include "engine/ui/Toast.h"

#include <algorithm>
#include <mutex>

#include "engine/ui/RichText.h"
#include "engine/ui/UiDrawList.h"

namespace engine {
namespace {

struct ToastState {
    std::mutex mutex;
    std::string text;
    float remaining = 0.0f;
    float shownFor = 0.0f;
};

ToastState& state() {
    // A function-local static is created on first use, and the language makes that creation
    // thread-safe.
    static ToastState s;
    return s;
}

constexpr float kFade = 0.25f; // seconds to fade in and out
constexpr float kFontSize = 18.0f;

} // namespace

void Toast::show(const std::string& text, float seconds) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.text = text;
    s.remaining = std::max(0.0f, seconds);
    s.shownFor = 0.0f;
    // A zero or negative duration therefore removes whatever message was showing.
    if (s.remaining <= 0.0f) s.text.clear();
}

void Toast::hide() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.text.clear();
    s.remaining = 0.0f;
}

bool Toast::visible() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return !s.text.empty();
}

std::string Toast::text() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.text;
}

float Toast::remaining() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.text.empty() ? 0.0f : s.remaining;
}

void Toast::tick(float dt) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.text.empty()) return;
    s.remaining -= dt;
    s.shownFor += dt;
    if (s.remaining <= 0.0f) {
        s.remaining = 0.0f;
        s.text.clear();
    }
}

void Toast::draw(UiDrawList& list, Vector2 screen) {
    std::string text;
    float alpha = 1.0f;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.text.empty()) return;
        text = s.text;
        // The smaller of time shown and time left drives both fades: 0.1 s after the start or
        // before the end gives 0.4. A message shorter than 0.5 s never becomes fully opaque.
        alpha = std::clamp(std::min(s.shownFor, s.remaining) / kFade, 0.0f, 1.0f);
    }
    // A dark pill near the bottom; its width follows a rough estimate of the text width.
    const std::string plain = RichText::stripTags(text);
    // Each byte of plain text counts as 9.9 pixels plus 40 of padding, so 20 bytes give 238.
    const float w =
        std::clamp(static_cast<float>(plain.size()) * kFontSize * 0.55f + 40.0f, 120.0f, screen.x * 0.9f);
    const float h = kFontSize * 2.2f;
    Rect box{(screen.x - w) * 0.5f, screen.y * 0.08f, w, h};
    list.addRect(box, Color(0.1f, 0.1f, 0.1f, 0.85f * alpha));
    UiTextBlock b;
    b.rect = box;
    b.runs = RichText::parse(text);
    b.fontSize = kFontSize;
    b.color = Color(1, 1, 1, alpha);
    b.alignment = TextAnchor::MiddleCenter;
    b.wrap = true;
    list.addText(std::move(b));
}

} // namespace engine
