/*
 * Each process() call reads the mouse, ray casts the canvases once and handles press, release,
 * hover and drag in that order, all from the one topmost hit. A hit is turned into a receiver by
 * handlerFor(), which climbs to the nearest active handler, and send() then delivers to that
 * object's handlers. What must last between frames (the pressed and dragged objects, the hovered
 * chain, the last position) stays in pointer_ and hovered_, and the stored objects are looked up
 * again on use because they may be gone by then.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/DragHandler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHoverHandler.h"
#include "engine/ui/PointerPressHandler.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

template <class H> bool hasHandler(const GameObject* go) {
    // A disabled handler does not count, so the search in handlerFor() passes over it and the
    // event can reach an ancestor instead.
    for (auto& c : go->components())
        if (!c->isDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The object itself or its nearest ancestor that has an active handler of kind H.
template <class H> GameObject* handlerFor(GameObject* go) {
    // A null object ends the loop at once, so a ray cast that hit nothing simply yields no
    // handler.
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (hasHandler<H>(t->gameObject())) return t->gameObject();
    return nullptr;
}

// Sends an event to every active handler of kind H on the object.
template <class H, class F> void send(GameObject* go, const char* what, F&& f) {
    // Null and destroyed objects are ignored here, which lets callers pass on whatever a stored
    // reference returns.
    if (!go || go->isDestroyed()) return;
    auto comps = go->components(); // a handler may add or remove components
    for (auto& c : comps) {
        if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c.get())) World::guarded(what, c.get(), [&] { f(*h); });
    }
}

} // namespace

EventSystem* EventSystem::current() {
    World* w = World::current();
    UiSystem* ui = w ? w->subsystem<UiSystem>() : nullptr;
    return ui ? &ui->eventSystem() : nullptr;
}

std::vector<RaycastResult> EventSystem::raycastAll(Vector2 p) const {
    std::vector<RaycastResult> hits;
    for (Canvas* canvas : Canvas::rootCanvasesInDrawOrder(world_)) {
        std::vector<RaycastResult> inCanvas;
        CanvasWalker::walk(*canvas, [&](const CanvasWalker::Visit& v) {
            Graphic* g = v.graphic;
            if (!g || !g->raycastTarget || !v.group.blocksRaycasts || v.group.alpha <= 0.0f) return;
            Vector2 local;
            // If the transform cannot be inverted there is no local point to test, and the graphic
            // counts as missed.
            if (!v.toScreen.inverseApply(p, local) || !g->hitsLocalPoint(local, v.rect)) return;
            inCanvas.push_back({v.object, g, canvas, p, canvas->sortingOrder, v.depth});
        });
        // Canvases come back to front, and so do elements within one: prepend reversed.
        std::reverse(inCanvas.begin(), inCanvas.end());
        // With canvas A behind B and elements numbered in draw order, hits is A2, A1 after the
        // first canvas and B2, B1, A2, A1 after the second.
        hits.insert(hits.begin(), inCanvas.begin(), inCanvas.end());
    }
    return hits;
}

bool EventSystem::IsPointerOverGameObject() const {
    return !raycastAll(Input::mousePosition()).empty();
}

// No exit, release or end-drag events are sent. The next process() reports a zero delta, because
// the last position is forgotten too.
void EventSystem::reset() {
    pointer_ = PointerEventData{};
    hovered_.clear();
    hasLastPosition_ = false;
}

void EventSystem::updateHover(GameObject* target) {
    GameObject* old = pointer_.pointerEnter.get();
    // A null target goes on even when the old one is null: the old element may have been destroyed
    // while its ancestors are still in hovered_ and are owed an exit.
    if (target == old && target) return;
    // The chain from the new target up to the root; objects shared with the old chain stay hovered.
    std::vector<GameObject*> chain;
    for (const Transform* t = target ? target->transform() : nullptr; t; t = t->parent())
        chain.push_back(t->gameObject());
    auto inChain = [&](GameObject* go) { return std::find(chain.begin(), chain.end(), go) != chain.end(); };
    std::vector<Ref<GameObject>> kept;
    for (auto& h : hovered_) {
        GameObject* go = h.get();
        if (!go) continue;
        if (inChain(go)) {
            kept.push_back(h);
        } else {
            // Exits go out before pointerEnter changes, so these handlers still see the old target
            // there, while the enter handlers below see the new one. Moving from a button to a
            // label in the same panel sends an exit to the button and an enter to the label; the
            // panel hears nothing.
            send<PointerHoverHandler>(go, "onPointerExit",
                                      [&](PointerHoverHandler& x) { x.onPointerExit(pointer_); });
        }
    }
    pointer_.pointerEnter = target;
    std::vector<Ref<GameObject>> now;
    for (GameObject* go : chain) {
        bool was = std::any_of(kept.begin(), kept.end(), [go](auto& k) { return k.get() == go; });
        if (!was)
            send<PointerHoverHandler>(go, "onPointerEnter",
                                      [&](PointerHoverHandler& x) { x.onPointerEnter(pointer_); });
        now.push_back(Ref<GameObject>(go));
    }
    // Storing the whole chain, not just the newly entered objects, keeps hovered_ innermost first
    // for the next round of exits.
    hovered_ = std::move(now);
}

void EventSystem::process() {
    const Vector2 pos = Input::mousePosition();
    // The first frame has no earlier position to compare with, so it counts as no movement rather
    // than a jump from the origin.
    pointer_.delta = hasLastPosition_ ? pos - lastPosition_ : Vector2{};
    pointer_.position = pos;
    lastPosition_ = pos;
    hasLastPosition_ = true;
    const bool moved = pointer_.delta.sqrMagnitude() > 0.0f;

    const std::vector<RaycastResult> hits = raycastAll(pos);
    GameObject* over = hits.empty() ? nullptr : hits.front().gameObject;

    if (Input::GetMouseButtonDown(0)) {
        pointer_.pressPosition = pos;
        pointer_.eligibleForClick = true;
        pointer_.dragging = false;
        // A press handler anywhere up the chain wins over a click handler, even a nearer one. Only
        // when there is none does the click handler's object become the pressed one, so that the
        // release can be matched to it.
        GameObject* press = handlerFor<PointerPressHandler>(over);
        if (press)
            send<PointerPressHandler>(press, "onPointerDown",
                                      [&](PointerPressHandler& h) { h.onPointerDown(pointer_); });
        else
            press = handlerFor<PointerClickHandler>(over);
        pointer_.pointerPress = press;
        pointer_.pointerDrag = handlerFor<DragHandler>(over);
        if (GameObject* drag = pointer_.pointerDrag.get()) {
            bool immediate = false;
            // One handler that refuses the threshold is enough to start the drag at once for every
            // drag handler on the object.
            send<DragHandler>(drag, "useDragThreshold",
                              [&](DragHandler& h) { immediate |= !h.useDragThreshold(); });
            if (immediate) {
                pointer_.dragging = true;
                send<DragHandler>(drag, "onBeginDrag", [&](DragHandler& h) { h.onBeginDrag(pointer_); });
            }
        }
    }

    // This follows the press block, so a press and release that arrive in the same frame still
    // give a full down, up and click.
    if (Input::GetMouseButtonUp(0)) {
        GameObject* press = pointer_.pointerPress.get();
        // The release goes to the object that took the press, wherever the pointer is now.
        send<PointerPressHandler>(press, "onPointerUp",
                                  [&](PointerPressHandler& h) { h.onPointerUp(pointer_); });
        GameObject* click = handlerFor<PointerClickHandler>(over);
        // A click needs the pressed object to be the nearest click handler under the pointer at
        // release. A drag on that same object does not cancel it.
        if (press && press == click && pointer_.eligibleForClick)
            send<PointerClickHandler>(click, "onPointerClick",
                                      [](PointerClickHandler& h) { h.onPointerClick(); });
        if (pointer_.dragging)
            send<DragHandler>(pointer_.pointerDrag.get(), "onEndDrag",
                              [&](DragHandler& h) { h.onEndDrag(pointer_); });
        // Cleared only after the events are sent, so the release handlers can still read the press
        // and drag state.
        pointer_.pointerPress = nullptr;
        pointer_.pointerDrag = nullptr;
        pointer_.dragging = false;
        pointer_.eligibleForClick = false;
    }

    // Hover changes after press and release, so those handlers see the pointerEnter of the
    // previous frame.
    updateHover(over);

    GameObject* drag = pointer_.pointerDrag.get();
    if (drag && Input::GetMouseButton(0)) {
        // Squared lengths are compared to avoid a square root: with the default of 10, a move of
        // (6, 8) gives 36 + 64 = 100 and just starts the drag.
        if (!pointer_.dragging &&
            (pos - pointer_.pressPosition).sqrMagnitude() >= pixelDragThreshold * pixelDragThreshold) {
            pointer_.dragging = true;
            send<DragHandler>(drag, "onBeginDrag", [&](DragHandler& h) { h.onBeginDrag(pointer_); });
            // A drag that belongs to something else (a list behind a button) cancels the press.
            if (GameObject* press = pointer_.pointerPress.get(); press && press != drag) {
                send<PointerPressHandler>(press, "onPointerUp",
                                          [&](PointerPressHandler& h) { h.onPointerUp(pointer_); });
                // With no pressed object left, the later release sends no second onPointerUp.
                pointer_.pointerPress = nullptr;
                pointer_.eligibleForClick = false;
            }
        }
        // The frame that begins a drag can also send the first onDrag; a pointer held still sends
        // none.
        if (pointer_.dragging && moved)
            send<DragHandler>(drag, "onDrag", [&](DragHandler& h) { h.onDrag(pointer_); });
    }
}

} // namespace engine
