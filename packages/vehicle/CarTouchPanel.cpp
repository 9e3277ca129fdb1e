/*
 * Turns button states or device tilt into driving inputs, worked out afresh on each call. Panels
 * join a static list when enabled and leave it when disabled, and current() picks from that list.
 * The steering mode is one static flag, loaded from PlayerPrefs in start() and written back by the
 * two switch methods, which then update the steer buttons' visibility.
 */
#include "packages/vehicle/CarTouchPanel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"

namespace vehicle {
namespace {

// Weak, so a CarTouchPanel torn down without its disable callback can never be handed out.
std::vector<engine::Ref<CarTouchPanel>>& enabledPanels() {
    static std::vector<engine::Ref<CarTouchPanel>> list;
    return list;
}

constexpr const char* kControlsKey = "Controls";

} // namespace

bool CarTouchPanel::tiltSteering = false;

CarTouchPanel* CarTouchPanel::current() {
    for (auto& ref : enabledPanels())
        if (CarTouchPanel* c = ref.get(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void CarTouchPanel::onEnable() {
    enabledPanels().push_back(engine::Ref<CarTouchPanel>(this));
}

void CarTouchPanel::onDisable() {
    auto& list = enabledPanels();
    // Entries whose panel is already gone are dropped too, so dead references do not pile up.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const engine::Ref<CarTouchPanel>& r) { return !r || r.get() == this; }),
               list.end());
}

void CarTouchPanel::start() {
    tiltSteering = engine::PlayerPrefs::GetInt(kControlsKey, 0) == 1;
    showSteerButtons();
}

void CarTouchPanel::switchToTilt() {
    tiltSteering = true;
    engine::PlayerPrefs::SetInt(kControlsKey, 1);
    showSteerButtons();
}

void CarTouchPanel::switchToButtons() {
    tiltSteering = false;
    engine::PlayerPrefs::SetInt(kControlsKey, 0);
    showSteerButtons();
}

void CarTouchPanel::showSteerButtons() {
    const bool show = !(tiltSteering && hideSteerButtonsInTilt);
    for (auto* b : {leftButton.get(), rightButton.get()})
        if (b) b->gameObject()->setActive(show);
}

bool CarTouchPanel::held(const engine::Ref<touchinput::TouchButton>& b) {
    auto* button = b.get();
    // A missing or disabled button counts as released, whatever its own held() would report.
    return button && button->isActiveAndEnabled() && button->held();
}

float CarTouchPanel::throttle() const {
    return held(gasButton) ? 1.0f : 0.0f;
}

float CarTouchPanel::brake() const {
    return held(brakeButton) ? 1.0f : 0.0f;
}

float CarTouchPanel::steer() const {
    if (tiltSteering) {
        const float x = engine::Input::acceleration().x;
        // NaN would pass both the dead-zone test and std::clamp, so it is caught here.
        if (!std::isfinite(x) || std::fabs(x) <= tiltDeadZone) return 0.0f;
        // Measuring from the edge of the dead zone makes steering start at 0 without a jump. With
        // the defaults, x = 0.3 gives (0.3 - 0.05) * 2 = 0.5, and 0.55 reaches full lock.
        const float beyond = x > 0 ? x - tiltDeadZone : x + tiltDeadZone;
        return std::clamp(beyond * tiltSensitivity, -1.0f, 1.0f);
    }
    // Holding both buttons cancels out to 0.
    return (held(rightButton) ? 1.0f : 0.0f) - (held(leftButton) ? 1.0f : 0.0f);
}

bool CarTouchPanel::handbrake() const {
    return held(handbrakeButton);
}

} // namespace vehicle
