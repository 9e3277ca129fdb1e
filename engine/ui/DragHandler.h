#pragma once
// Components that follow a held pointer: a drag begins once the pointer has moved past the drag
// threshold from where it went down (at once when useDragThreshold() is false), then onDrag runs
// each frame the pointer moves, and onEndDrag when it is released.

namespace engine {

struct PointerEventData;

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual bool useDragThreshold() const { return true; }
    virtual void onBeginDrag(const PointerEventData& e) {}
    virtual void onDrag(const PointerEventData& e) {}
    virtual void onEndDrag(const PointerEventData& e) {}
};

} // namespace engine
