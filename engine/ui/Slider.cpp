/*
 * Maps a pointer position to a value and the value back to the anchors of the fill and handle. A
 * press or drag is converted into the local space of the area the handle moves in, turned into a 0
 * to 1 fraction and passed through setNormalizedValue() to set(), which clamps, redraws and
 * notifies. onPointerDown() must run before the drags of a gesture, because it sets the grab
 * offset they subtract.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace engine {
namespace {

// Returns a reference, so the same code can read or write either axis.
float& component(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

} // namespace

float Slider::clampValue(float v) const {
    // The limits may be given in descending order, while the clamp needs them ascending.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    // Equal limits would make the fraction a division by zero, so the slider reads as empty.
    if (Mathf::approximately(minValue, maxValue)) return 0.0f;
    return Mathf::inverseLerp(minValue, maxValue, value);
}

void Slider::setNormalizedValue(float n) {
    setValue(Mathf::lerp(minValue, maxValue, n));
}

// The value and visuals are updated before the event fires, so a handler sees the new state. The
// comparison uses the clamped value, so dragging on past an end does not fire repeatedly.
void Slider::set(float v, bool notify) {
    const float nv = clampValue(v);
    const bool changed = nv != value;
    value = nv;
    updateVisuals();
    if (notify && changed) onValueChanged.invoke(owner(), value);
}

void Slider::setValue(float v) {
    set(v, true);
}

void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

void Slider::onEnable() {
    Selectable::onEnable();
    set(value, false);
}

void Slider::update() {
    Selectable::update();
    // `value` may have been written straight; keep it in range and the visuals in step.
    value = clampValue(value);
    updateVisuals();
}

// At n = 0.25 the fill spans anchors 0 to 0.25, or 0.75 to 1 when reversed. The other axis keeps 0
// to 1.
void Slider::updateVisuals() {
    const float n = normalizedValue();
    const int a = axis();
    if (RectTransform* fill = fillRect.get()) {
        Vector2 mn{0, 0}, mx{1, 1};
        // A filled image shows the value by its fill amount and keeps its whole rectangle.
        if (auto* img = fill->getComponent<UiImage>(); img && img->type == UiImage::Type::Filled)
            img->fillAmount = n;
        else if (reversed())
            component(mn, a) = 1.0f - n;
        else
            component(mx, a) = n;
        fill->anchorMin = mn;
        fill->anchorMax = mx;
    }
    updateHandle(n, a);
}

void Slider::updateHandle(float n, int a) {
    if (RectTransform* handle = handleRect.get()) {
        Vector2 mn{0, 0}, mx{1, 1};
        // Equal anchors pin the handle to one point along the axis, so its length there is just
        // its sizeDelta.
        component(mn, a) = component(mx, a) = reversed() ? 1.0f - n : n;
        handle->anchorMin = mn;
        handle->anchorMax = mx;
    }
}

// Checked on every drag event too, so a slider that becomes unusable in mid-drag stops following
// the pointer.
bool Slider::mayDrag(const PointerEventData& e) const {
    return isActiveAndEnabled() && isInteractable() && e.button == 0;
}

void Slider::updateDrag(Vector2 screenPoint) {
    // The rectangle the handle (or else the fill) moves in; the slider's own as a last resort.
    RectTransform* area = nullptr;
    // Measures against the parent, since the part itself moves with the value. The handle's parent
    // is preferred, and the fill's is used if that yields no rectangle.
    for (RectTransform* part : {handleRect.get(), fillRect.get()}) {
        if (!part || area) continue;
        if (const Transform* p = part->transform()->parent())
            area = p->gameObject()->getComponent<RectTransform>();
    }
    if (!area) area = getComponent<RectTransform>();
    if (!area) return;
    Vector2 local;
    if (!area->screenPointToLocalPoint(screenPoint, local)) return;
    const Rect r = area->rect();
    const int a = axis();
    const float size = a == 0 ? r.width : r.height;
    if (size <= 0.0f) return;
    const float start = a == 0 ? r.x : r.y;
    // For an area 200 wide starting at -100, a pointer at -40 with a grab offset of 10 gives (-40
    // - 10 + 100) / 200 = 0.25.
    float n = Mathf::clamp01((component(local, a) - component(grabOffset_, a) - start) / size);
    setNormalizedValue(reversed() ? 1.0f - n : n);
}

void Slider::onPointerDown(const PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (!mayDrag(e)) return;
    // Cleared first, so a press beside the handle does not reuse the offset of an earlier grab.
    grabOffset_ = {};
    RectTransform* handle = handleRect.get();
    Vector2 onHandle;
    if (handle && handle->gameObject()->activeInHierarchy() && handle->containsScreenPoint(e.position) &&
        handle->screenPointToLocalPoint(e.position, onHandle)) {
        // Pressing the handle itself grabs it where it was touched instead of snapping its centre.
        const Rect hr = handle->rect();
        // Measured from the rectangle's centre, which is not the local origin unless the pivot is
        // central. With pivot x 0 and width 20 the centre is at 10, so a touch at 14 stores 4. The
        // value stays as it is until a drag arrives.
        grabOffset_ = onHandle - Vector2(hr.x + hr.width * 0.5f, hr.y + hr.height * 0.5f);
    } else {
        updateDrag(e.position);
    }
}

void Slider::onDrag(const PointerEventData& e) {
    if (mayDrag(e)) updateDrag(e.position);
}

} // namespace engine
