#pragma once
// One UI element under a screen point, as EventSystem::raycastAll lists them (front to back).

#include "engine/core/Math.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr; // the root canvas
    Vector2 screenPosition;
    int sortingOrder = 0;
    int depth = 0; // draw order within the canvas (higher is drawn later, on top)
};

} // namespace engine
