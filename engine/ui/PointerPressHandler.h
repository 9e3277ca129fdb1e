#pragma once
// Components told when the primary pointer goes down on them, and when that press ends (wherever
// the pointer is then). A click (core's PointerClickHandler) follows a release over the same handler.

namespace engine {

struct PointerEventData;

class PointerPressHandler {
public:
    virtual ~PointerPressHandler() = default;
    virtual void onPointerDown(const PointerEventData& e) {}
    virtual void onPointerUp(const PointerEventData& e) {}
};

} // namespace engine
