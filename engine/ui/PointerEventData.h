#pragma once
// What the event system tells handlers about the primary pointer.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;

struct PointerEventData {
    Vector2 position;      // screen pixels, origin bottom-left
    Vector2 delta;         // movement since the last frame
    Vector2 pressPosition; // where the current press started
    int button = 0;
    Ref<GameObject> pointerEnter; // topmost object hit now
    Ref<GameObject> pointerPress; // handler of the current press
    Ref<GameObject> pointerDrag;  // handler of the current drag
    bool dragging = false;
    bool eligibleForClick = false; // a release on the press handler will click it
};

} // namespace engine
