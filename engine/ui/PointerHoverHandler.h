#pragma once
// Components told when the pointer comes over them or their children, and when it leaves.

namespace engine {

struct PointerEventData;

class PointerHoverHandler {
public:
    virtual ~PointerHoverHandler() = default;
    virtual void onPointerEnter(const PointerEventData& e) {}
    virtual void onPointerExit(const PointerEventData& e) {}
};

} // namespace engine
