/*
 * Fills the image, sprite and speaker of a scene once in awake, then keeps its captions current
 * through handler calls and a check in update. The prompt is shared state: openPrompt stores a
 * keyboard object, onGUI draws its text while it is visible, and update collects the result and
 * drops it once it is not. Scene references may be unset; each is tested before use and its step
 * is skipped when empty.
 */
#include "tools/gallery/GalleryController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Toast.h"

namespace gallery {
namespace {

using engine::Color;
using engine::Color32;
using engine::Rect;

constexpr int kCheckerCells = 8;
constexpr Color32 kCheckerLight{242, 242, 242};
constexpr Color32 kCheckerDark{58, 63, 74};

// A checkerboard drawn pixel for pixel, so a screenshot shows crisp cells.
std::shared_ptr<engine::Texture2D> checkerTexture() {
    // One texture pixel per cell. Even x + y is dark, so (0, 0) is dark and (1, 0) light. Point
    // filtering keeps the edges hard when these few pixels are stretched.
    auto tex = std::make_shared<engine::Texture2D>(kCheckerCells, kCheckerCells);
    tex->name = "gallery_checker";
    for (int y = 0; y < kCheckerCells; ++y)
        for (int x = 0; x < kCheckerCells; ++x)
            tex->SetPixel32(x, y, (x + y) % 2 == 0 ? kCheckerDark : kCheckerLight);
    tex->filterMode = engine::FilterMode::Point;
    tex->Apply();
    return tex;
}

// A 660 Hz sine with short fades, so it starts and ends without a click.
std::shared_ptr<engine::AudioClip> beepClip() {
    constexpr int rate = 22050;
    constexpr float freq = 660.0f, fade = 0.01f;
    // 0.5 s at 22050 samples per second gives 11025 frames.
    const int frames = static_cast<int>(GalleryController::kBeepSeconds * rate);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float left = GalleryController::kBeepSeconds - t;
        // The smallest of the three wins: a rise over the first 10 ms, full level, then a fall
        // over the last 10 ms. At t = 0.005 the factor is 0.5. Multiplied by 0.5 below, the wave
        // peaks at half scale.
        const float envelope = std::min({1.0f, t / fade, left / fade});
        samples[static_cast<size_t>(i)] = 0.5f * envelope * std::sin(2.0f * engine::Mathf::PI * freq * t);
    }
    return engine::AudioClip::create("gallery_beep", samples, 1, rate);
}

// A canvas rectangle in the panels' coordinates (pixels, y down from the top).
Rect panelRect(const engine::RectTransform& area) {
    // Flips y from the bottom edge to the top edge: on a screen 720 high, a rectangle at y 100 and
    // 200 high starts at 720 - 100 - 200 = 420.
    const Rect r = area.screenRect();
    return {r.x, engine::Canvas::screenSize().y - r.y - r.height, r.width, r.height};
}

} // namespace

void GalleryController::awake() {
    if (engine::RawImage* raw = rawImage.get()) raw->texture = checkerTexture();
    setupSprite();
    setupSpeaker();
}

// Without a sprite the image is left untouched and only the caption tells of it. Without an image
// the caption is not written either.
void GalleryController::setupSprite() {
    engine::UiImage* image = spriteImage.get();
    if (!image) return;
    auto sprite = spriteName.empty() ? nullptr : engine::Resources::load<engine::Sprite>(spriteName);
    if (sprite) {
        image->sprite = sprite;
        image->color = Color::white(); // the sprite's own colours
        image->preserveAspect = true;
    }
    if (engine::Text* caption = spriteCaption.get())
        caption->text = sprite ? "Sprite " + spriteName : "Sprite (not generated)";
}

// A clip already on the source wins, then the named content clip, then the made beep. The second
// test also catches a load that returned nothing.
void GalleryController::setupSpeaker() {
    engine::AudioSource* source = speaker.get();
    if (!source || source->clip) return;
    if (!clipName.empty()) source->clip = engine::Resources::load<engine::AudioClip>(clipName);
    if (!source->clip) source->clip = beepClip();
}

void GalleryController::openPrompt() {
    keyboard_ = engine::TouchScreenKeyboard::Open("", engine::TouchScreenKeyboardType::Default, false, false,
                                                  false, false, "Type something");
}

// False both before a prompt is opened and after it has closed but update has not yet dropped it.
bool GalleryController::promptOpen() const {
    return keyboard_ && keyboard_->status() == engine::TouchScreenKeyboard::Status::Visible;
}

void GalleryController::showToast() {
    engine::Toast::show(toastText);
}

void GalleryController::toggleChanged() {
    if (engine::Text* label = toggleLabel.get()) label->text = toggleOn ? "Toggle: on" : "Toggle: off";
}

void GalleryController::sliderChanged() {
    // snprintf cuts the text to the buffer's size, so an extreme value cannot write past it.
    char buf[32];
    std::snprintf(buf, sizeof buf, "Slider: %.2f", sliderValue);
    if (engine::Text* label = sliderLabel.get()) label->text = buf;
}

void GalleryController::update() {
    // Runs once per prompt, since the reset below ends it. Only Done copies the text; any other
    // ending leaves the label as it was.
    if (keyboard_ && !promptOpen()) {
        using Status = engine::TouchScreenKeyboard::Status;
        if (keyboard_->status() == Status::Done) {
            if (engine::Text* label = promptLabel.get()) label->text = keyboard_->text();
        } else {
            engine::Log::info("UI gallery: the text prompt closed without text");
        }
        keyboard_.reset();
    }
    const engine::AudioSource* source = speaker.get();
    const bool playing = source && source->isPlaying();
    // Rewrites the label only on a change. wasPlaying_ starts false, so the scene's own caption
    // stands until the first sound plays.
    if (playing != wasPlaying_) {
        wasPlaying_ = playing;
        if (engine::Text* label = soundLabel.get()) label->text = playing ? "Sound: playing" : "Sound: idle";
    }
}

void GalleryController::onDisable() {
    // Must come before the reset, which gives up the pointer needed to close the keyboard. Text
    // typed so far is not copied to the label.
    if (promptOpen()) keyboard_->setActive(false);
    keyboard_.reset();
}

void GalleryController::onGUI() {
    namespace GUI = engine::GUI;
    if (const engine::RectTransform* area = panelArea.get()) {
        const Rect r = panelRect(*area);
        GUI::Box(r, "Immediate-mode panel (GUI.Box)");
        GUI::Label({r.x + 16, r.y + 30, r.width - 32, 24}, "GUI.Label, drawn by onGUI every frame", 16);
        // Counted before the label is built, so the new number shows in the same pass.
        if (GUI::Button({r.x + 16, r.y + 66, 180, 40}, "GUI.Button")) ++panelClicks;
        // 212 is the 16 margin, the 180 button and a gap of 16; taking 228 off the width leaves 16
        // free on the right.
        GUI::Label({r.x + 212, r.y + 76, r.width - 228, 24},
                   "clicked " + std::to_string(panelClicks) + (panelClicks == 1 ? " time" : " times"), 16,
                   Color(1.0f, 0.85f, 0.3f));
    }
    // The desktop stand-in for the on-screen keyboard has no look of its own: show what is typed.
    if (promptOpen()) {
        const engine::Vector2 screen = engine::Canvas::screenSize();
        // Half of 600 by 140 is taken off the centre: on a 1280 by 720 screen the box starts at
        // (340, 290).
        const Rect box{screen.x * 0.5f - 300, screen.y * 0.5f - 70, 600, 140};
        // Twice: one panel is see-through, and the gallery behind would show through the text.
        GUI::Box(box, "");
        GUI::Box(box, "");
        GUI::Label({box.x + 20, box.y + 16, box.width - 40, 24},
                   "Text prompt: type, then Return when done or Escape to cancel", 18);
        const std::string& typed = keyboard_->text();
        // Nothing typed yet shows the placeholder in grey; otherwise an underscore after the text
        // serves as the cursor.
        GUI::Label({box.x + 20, box.y + 64, box.width - 40, 40},
                   typed.empty() ? "<color=#888888>" + keyboard_->placeholder() + "</color>" : typed + "_",
                   28);
    }
}

} // namespace gallery
