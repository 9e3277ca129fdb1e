#pragma once
// Turns the primary pointer of engine::Input into UI events. Once a frame, after input is polled
// and before any component updates, it ray casts the canvases at the pointer and sends press,
// release, click, hover and drag events to the nearest handler on or above the topmost element hit.
//
// What is hit: graphics with raycastTarget on enabled canvases on active objects, inside their
// (possibly rotated) rectangle, not under a canvas group that stops blocking ray casts or has faded
// to zero alpha. Front to back means higher canvas sortingOrder first, then later in draw order
// (children over parents, later siblings over earlier ones).

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class GameObject;
class World;

class EventSystem {
public:
    explicit EventSystem(World& world) : world_(world) {}

    // The event system of the current world's UI subsystem (null without one).
    static EventSystem* current();

    // Every UI element under a screen point (pixels, origin bottom-left), front to back.
    std::vector<RaycastResult> raycastAll(Vector2 screenPoint) const;
    // Whether the pointer is over any UI element now.
    bool IsPointerOverGameObject() const;

    // One frame of pointer events from engine::Input.
    void process();
    // Forgets the current press and hover (objects may be gone after a scene load).
    void reset();

    const PointerEventData& pointer() const { return pointer_; }
    // Pixels the pointer must move while held before a drag begins.
    float pixelDragThreshold = 10.0f;

private:
    void updateHover(GameObject* target);
    World& world_;
    PointerEventData pointer_;
    std::vector<Ref<GameObject>> hovered_; // objects told the pointer entered them, innermost first
    Vector2 lastPosition_;
    bool hasLastPosition_ = false;
};

} // namespace engine
