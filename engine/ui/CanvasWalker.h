#pragma once
// Visits a canvas hierarchy in draw order (parents before children, earlier siblings first) with
// each object's frame and canvas-group state worked out once on the way down. Drawing and the
// event system's ray casts both walk canvases this way, so what is hit is what is seen on top.

#include <functional>

#include "engine/core/Math.h"
#include "engine/ui/Affine2.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;

class CanvasWalker {
public:
    struct Visit {
        GameObject* object = nullptr;
        Affine2 toScreen; // the object's local space to screen pixels
        Rect rect;        // its rectangle in local space
        CanvasGroup::State group;
        Graphic* graphic = nullptr; // the object's graphic, if it has an enabled one
        int depth = 0;              // position in draw order, from 0
    };
    // Inactive objects and everything under a disabled nested canvas are skipped.
    static void walk(Canvas& root, const std::function<void(const Visit&)>& visit);
};

} // namespace engine
