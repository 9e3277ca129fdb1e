#pragma once
// Drives the UI gallery scene (content/scenes/uigallery.json): the parts that need code beside the
// scene wiring. It fills in the generated assets (a checker texture for the raw image, a beep when
// no sound was generated, a sprite when the content generator made one), opens the text prompt and
// shows what was typed, shows the toast, keeps the control captions in step, and draws the
// immediate-mode panel in the rectangle `panelArea` has on the canvas.

#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/TouchScreenKeyboard.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace gallery {

class GalleryController : public engine::Component {
public:
    engine::Ref<engine::Text> promptLabel; // the text last entered at the prompt, as typed
    engine::Ref<engine::AudioSource> speaker;
    std::string clipName = "beep_long"; // content sound for the speaker; a beep is made when missing
    engine::Ref<engine::RawImage> rawImage;
    engine::Ref<engine::UiImage> spriteImage;
    std::string spriteName = "icon_star"; // content sprite; the image keeps its flat colour without it
    engine::Ref<engine::Text> spriteCaption;
    engine::Ref<engine::Text> soundLabel;
    engine::Ref<engine::Text> toggleLabel;
    engine::Ref<engine::Text> sliderLabel;
    engine::Ref<engine::RectTransform> panelArea; // where the immediate-mode panel is drawn
    std::string toastText = "Toast: a short message for three seconds";

    // Written by the toggle's and the slider's value-changed calls just before their methods run.
    bool toggleOn = true;
    float sliderValue = 0.0f;

    // Clicks on the immediate-mode panel's button so far.
    int panelClicks = 0;

    // Button handlers.
    void openPrompt();
    void showToast();
    void toggleChanged();
    void sliderChanged();

    // True while the prompt opened here waits for text.
    bool promptOpen() const;

    void awake() override;
    void update() override;
    // Closes a prompt still open, so leaving the gallery does not leave the keyboard captured.
    void onDisable() override;
    void onGUI() override;

    // Seconds of the beep made when the content has no sound.
    static constexpr float kBeepSeconds = 0.5f;

private:
    void setupSpeaker();
    void setupSprite();
    std::shared_ptr<engine::TouchScreenKeyboard> keyboard_;
    bool wasPlaying_ = false;
};

} // namespace gallery
