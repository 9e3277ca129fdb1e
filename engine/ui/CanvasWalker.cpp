/*
 * Visits each active element under a root canvas, giving the callback its screen transform,
 * rectangle, group state and depth. Walk::object computes these from the parent's values, calls
 * the visitor, then recurses into the children with the results. A parent is therefore visited
 * before its children, and earlier siblings before later ones.
 */
#include "engine/ui/CanvasWalker.h"

#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// The UI parts of an object in one look at its components (this runs for every element every frame).
struct Parts {
    Canvas* canvas = nullptr;
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;
    Graphic* graphic = nullptr;
    explicit Parts(const GameObject* go) {
        for (const auto& c : go->components()) {
            Component* p = c.get();
            if (p->isDestroyed()) continue;
            // Comparing exact types is cheaper than a dynamic_cast for each kind. Graphic is
            // matched as a base class, so it does need the cast. The first component of each kind
            // wins.
            const std::type_info& t = typeid(*p);
            if (t == typeid(Transform)) continue;
            if (t == typeid(RectTransform)) {
                if (!rect) rect = static_cast<RectTransform*>(p);
            } else if (t == typeid(CanvasGroup)) {
                if (!group) group = static_cast<CanvasGroup*>(p);
            } else if (t == typeid(Canvas)) {
                if (!canvas) canvas = static_cast<Canvas*>(p);
            } else if (!graphic) {
                graphic = dynamic_cast<Graphic*>(p);
            }
        }
    }
};

struct Walk {
    const std::function<void(const CanvasWalker::Visit&)>& visit;
    int depth = 0;

    void object(GameObject* go, const Affine2& parentToScreen, const Rect& parentRect,
                CanvasGroup::State group, bool isRoot) {
        // Leaves out the whole subtree. Checking activeSelf is enough, since walk() has already
        // checked the root's ancestors.
        if (!go->activeSelf()) return;
        const Parts parts(go);
        if (!isRoot && parts.canvas && !parts.canvas->enabled()) return;
        CanvasWalker::Visit v;
        v.object = go;
        // Only the root takes its frame from the screen; a nested canvas is placed like any other
        // element.
        if (isRoot && parts.canvas) {
            v.toScreen = parts.canvas->canvasToScreen();
            v.rect = parts.canvas->rect();
        } else if (parts.rect) {
            RectTransform::Placement p = parts.rect->placeIn(parentRect);
            v.toScreen = parentToScreen * p.toParent;
            v.rect = p.rect;
        } else {
            v.toScreen = parentToScreen; // a plain Transform passes its parent's frame through
            v.rect = parentRect;
        }
        // group is passed by value, so the change reaches this object's children but not its
        // siblings.
        if (parts.group && parts.group->enabled()) group = parts.group->applyTo(group);
        v.group = group;
        if (parts.graphic && parts.graphic->enabled()) v.graphic = parts.graphic;
        // Skipped objects use up no number, so depths run without gaps.
        v.depth = depth++;
        visit(v);
        for (Transform* child : go->transform()->children())
            object(child->gameObject(), v.toScreen, v.rect, group, false);
    }
};

} // namespace

void CanvasWalker::walk(Canvas& root, const std::function<void(const Visit&)>& visit) {
    GameObject* go = root.gameObject();
    if (!go->activeInHierarchy() || !root.enabled()) return;
    CanvasGroup::State above;
    // Starts at the parent because object() applies the canvas's own group. Starting at the canvas
    // would count it twice, turning an alpha of 0.5 into 0.25.
    if (const Transform* parent = go->transform()->parent())
        above = CanvasGroup::effective(parent->gameObject());
    Walk w{visit};
    w.object(go, Affine2::identity(), Rect{}, above, true);
}

} // namespace engine
