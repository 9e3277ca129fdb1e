#pragma once
// A value between minValue and maxValue set by pressing or dragging along the slider. The fill
// rectangle stretches from the start to the value (or, when it is a filled image, keeps its size
// and takes the value as its fill amount) and the handle sits at the value; both are re-anchored
// inside their parents every frame. onValueChanged fires when a change comes from the
// player or from setValue(); writing `value` directly changes it silently.

#include "engine/core/Ref.h"
#include "engine/ui/DragHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public DragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    float value = 0.0f;
    UiEvent<float> onValueChanged;

    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void setNormalizedValue(float n);

    void onEnable() override;
    void update() override;
    void onPointerDown(const PointerEventData& e) override;
    bool useDragThreshold() const override { return false; }
    void onDrag(const PointerEventData& e) override;

private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    void updateHandle(float normalized, int axis);
    void updateDrag(Vector2 screenPoint);
    bool mayDrag(const PointerEventData& e) const;
    int axis() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    }
    bool reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }
    Vector2 grabOffset_; // where on the handle the press began, so the handle does not jump
};

} // namespace engine
