/*
 * Connects the components of a world to the physics simulation that moves them. Attached
 * components are queued, and flush turns the queue into bodies, colliders and wheels. A step
 * pushes changed transforms into the simulation, advances it, writes the new poses back and then
 * raises trigger and collision callbacks. Between steps the transforms may show smoothed poses,
 * which are replaced by the physics poses before the next steps run. Link tables lead from
 * collider handles back to components, and keep removed colliders known for one more step so that
 * its events can still be matched. Queries flush the queue first, then translate their hits
 * through the same links.
 */
#include "engine/physics/PhysicsSubsystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/CollisionMesh.h"
#include "engine/physics/NavMeshBaker.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelModel.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

// A function-local static is built on first use, so a subsystem created during static
// initialisation elsewhere still finds a valid list.
std::vector<PhysicsSubsystem*>& instances() {
    static std::vector<PhysicsSubsystem*> list;
    return list;
}

// Counts the ancestors: a root object gives 0, its grandchild 2. Sorting by this number puts
// parents before the bodies below them.
int depthOf(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent())
        ++d;
    return d;
}

// Exact comparison of the parts of a definition that can differ between two builds for one
// collider. enabled and userData are left out because buildDef gives them the same values each
// time. A new field in ColliderDef must be added here too, or refresh will not notice its changes.
bool sameDef(const ColliderDef& a, const ColliderDef& b) {
    return a.shape == b.shape && a.center == b.center && a.rotation == b.rotation && a.size == b.size &&
           a.radius == b.radius && a.height == b.height && a.direction == b.direction && a.mesh == b.mesh &&
           a.meshScale == b.meshScale && a.isTrigger == b.isTrigger && a.layer == b.layer;
}

template <class T> void erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Every enabled component of `go` hears the callback; a callback may destroy or disable others.
template <class F> void notify(GameObject* go, const char* what, F&& call) {
    if (!go || go->isDestroyed()) return;
    // auto makes this a separate list, so a callback that adds or removes components does not
    // disturb the loop. For the same reason the destroyed and enabled checks are made for each
    // component just before its call.
    auto components = go->components();
    for (auto& c : components) {
        Component* raw = c.get();
        if (raw->isDestroyed() || !raw->isActiveAndEnabled()) continue;
        World::guarded(what, raw, [&] { call(raw); });
    }
}

// The objects that hear about a collider's contacts: its own and its body's.
std::pair<GameObject*, GameObject*> listeners(Collider* self, Rigidbody* body) {
    // When the collider sits on the body's own object the second entry is null, so that object
    // hears a contact once and not twice. A body that is missing or disabled also gives null.
    GameObject* own = self->gameObject();
    GameObject* bodyObject = body && body->isActiveAndEnabled() ? body->gameObject() : nullptr;
    return {own, bodyObject == own ? nullptr : bodyObject};
}

} // namespace

PhysicsSubsystem::PhysicsSubsystem(World& world) : world_(world) {
    instances().push_back(this);
    // The flag is read when a scene has loaded, not when subscribing, so it can still be switched
    // after construction.
    sceneLoaded_ = world.scenes().sceneLoaded.subscribe([this](int) {
        if (bakeNavMeshOnSceneLoad) bakeNavMesh();
    });
}

PhysicsSubsystem::~PhysicsSubsystem() {
    // Leaving the list first means of() no longer returns this object while the components are
    // being cut loose.
    auto& list = instances();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Components that outlive us must not call back in.
    for (Rigidbody* rb : bodies_) {
        // With system_ null, a later detach or refresh on a subsystem returns at its first check.
        // The handles are just cleared here, without destroying the objects one by one.
        rb->system_ = nullptr;
        rb->index_ = -1;
        rb->body_ = {};
        rb->colliders_.clear();
        rb->wheels_.clear();
    }
    for (Collider* c : colliders_) {
        c->system_ = nullptr;
        c->index_ = -1;
        c->handle_ = {};
        c->staticBody_ = {};
        c->owner_ = nullptr;
    }
    for (WheelCollider* w : wheels_) {
        w->system_ = nullptr;
        w->index_ = -1;
        w->handle_ = {};
        w->owner_ = nullptr;
    }
}

// Finds the subsystem by the address of its world; a null world, or one without physics, gives
// null.
PhysicsSubsystem* PhysicsSubsystem::of(const World* world) {
    if (!world) return nullptr;
    for (PhysicsSubsystem* s : instances())
        if (&s->world_ == world) return s;
    return nullptr;
}

PhysicsSubsystem* PhysicsSubsystem::current() {
    return of(World::current());
}

// ---------------------------------------------------------------------------------------------------
// Registration

template <class T> void PhysicsSubsystem::removeAt(std::vector<T*>& list, T* item) {
    // Removes in constant time by moving the last entry into the gap, so the order of the list is
    // not kept. Removing A from [A, B, C] puts C in slot 0, sets C's index_ to 0 and leaves [C,
    // B]. If the item is itself the last one, it is assigned to its own slot and popped; its
    // index_ becomes -1 either way.
    int i = item->index_;
    if (i >= 0 && i < static_cast<int>(list.size()) && list[i] == item) {
        list[i] = list.back();
        list[i]->index_ = i;
        list.pop_back();
    }
    item->index_ = -1;
}

// Nothing is created in the simulation yet: the body is queued and flush builds it. Attaching
// twice has no effect, because system_ already points here.
void PhysicsSubsystem::attach(Rigidbody* rb) {
    if (rb->system_ == this) return;
    rb->system_ = this;
    rb->index_ = static_cast<int>(bodies_.size());
    bodies_.push_back(rb);
    // weak_from_this gives a pointer to the base type, so it is cast back to Rigidbody. The entry
    // does not keep the component alive, and flush checks it again before use.
    pendingBodies_.push_back(
        Ref<Rigidbody>(std::static_pointer_cast<Rigidbody>(rb->weak_from_this().lock())));
    dirty_ = true;
    // Colliders and wheels below it may now belong to it instead of a body further up (or none).
    for (Collider* c : rb->gameObject()->getComponentsInChildren<Collider>())
        if (c->system_ == this) markPending(c);
    for (WheelCollider* w : rb->gameObject()->getComponentsInChildren<WheelCollider>())
        if (w->system_ == this) markPending(w);
}

// destroyBody queues the body's colliders and wheels again but does not place them. By the time
// the next flush looks for their owner, system_ is null and ownerFor passes over this body.
void PhysicsSubsystem::detach(Rigidbody* rb) {
    if (rb->system_ != this) return;
    destroyBody(rb);
    removeAt(bodies_, rb);
    rb->system_ = nullptr;
}

void PhysicsSubsystem::attach(Collider* c) {
    if (c->system_ == this) return;
    c->system_ = this;
    c->index_ = static_cast<int>(colliders_.size());
    colliders_.push_back(c);
    markPending(c);
}

// unplace needs the handle and the owner, so it runs before the collider leaves the list. An entry
// still waiting in the pending queue is skipped later, because system_ no longer matches.
void PhysicsSubsystem::detach(Collider* c) {
    if (c->system_ != this) return;
    unplace(c);
    removeAt(colliders_, c);
    c->system_ = nullptr;
}

void PhysicsSubsystem::attach(WheelCollider* w) {
    if (w->system_ == this) return;
    w->system_ = this;
    w->index_ = static_cast<int>(wheels_.size());
    wheels_.push_back(w);
    markPending(w);
}

void PhysicsSubsystem::detach(WheelCollider* w) {
    if (w->system_ != this) return;
    unplace(w);
    removeAt(wheels_, w);
    w->system_ = nullptr;
}

// Weak handles: a component may be destroyed before the next flush (or be on its way out now).
void PhysicsSubsystem::markPending(Collider* c) {
    // A collider may be queued several times before a flush. The extra entries do no work, since
    // place returns when the collider already has a handle under the right owner.
    pendingColliders_.push_back(
        Ref<Collider>(std::static_pointer_cast<Collider>(c->weak_from_this().lock())));
    dirty_ = true;
}

void PhysicsSubsystem::markPending(WheelCollider* w) {
    pendingWheels_.push_back(
        Ref<WheelCollider>(std::static_pointer_cast<WheelCollider>(w->weak_from_this().lock())));
    dirty_ = true;
}

// Repeating a detach does nothing, as each overload returns when system_ is not this subsystem.
void PhysicsSubsystem::objectDestroyed(GameObject* go) {
    // The components' onDisable has normally done this already.
    for (auto& c : go->components()) {
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
            detach(rb);
        else if (auto* col = dynamic_cast<Collider*>(c.get()))
            detach(col);
        else if (auto* w = dynamic_cast<WheelCollider*>(c.get()))
            detach(w);
    }
}

// ---------------------------------------------------------------------------------------------------
// Placement

Rigidbody* PhysicsSubsystem::ownerFor(const Component* c) const {
    // Walks from the component's own object to the root, so the nearest body wins. Bodies not
    // attached to this subsystem are passed over, and null means the component belongs to no body.
    for (const Transform* t = c->transform(); t; t = t->parent())
        for (auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->system_ == this) return rb;
    return nullptr;
}

void PhysicsSubsystem::flush() {
    // Bodies first, so the colliders placed after them find them.
    while (dirty_) {
        // The mark is cleared before the queues are taken. Anything queued during the pass sets it
        // again and gets a pass of its own.
        dirty_ = false;
        // The queue is moved into a local list, so that a markPending during the loop appends to
        // the empty member and not to the vector being walked.
        auto bodies = std::move(pendingBodies_);
        pendingBodies_.clear();
        for (auto& ref : bodies)
            if (Rigidbody* rb = ref.get(); rb && rb->system_ == this && !rb->body_) createBody(rb);
        auto colliders = std::move(pendingColliders_);
        pendingColliders_.clear();
        for (auto& ref : colliders)
            if (Collider* c = ref.get(); c && c->system_ == this) place(c);
        auto wheels = std::move(pendingWheels_);
        pendingWheels_.clear();
        for (auto& ref : wheels)
            if (WheelCollider* w = ref.get(); w && w->system_ == this) place(w);
    }
}

// The synced pose starts as the pose the body was created with, so the next syncTransforms sees no
// difference and does not push it again. Move requests made before the body existed are dropped.
void PhysicsSubsystem::createBody(Rigidbody* rb) {
    BodyDef def = rb->definition();
    def.userData = rb;
    rb->body_ = physics_.createBody(def);
    rb->syncedPosition_ = def.position;
    rb->syncedRotation_ = def.rotation;
    rb->movePosition_.reset();
    rb->moveRotation_.reset();
}

// The velocities must be read while the handle is still valid, before physics_.destroyBody. For a
// kinematic body the stored values are left as they are.
void PhysicsSubsystem::destroyBody(Rigidbody* rb) {
    if (!rb->body_) return;
    if (!rb->isKinematic_) {
        // The body leaves with its motion and comes back with it.
        rb->velocity_ = physics_.velocity(rb->body_);
        rb->angularVelocity_ = physics_.angularVelocity(rb->body_);
    }
    for (Collider* c : rb->colliders_) {
        // The link is retired, not dropped, so that the events of the next step can still name
        // this collider. Clearing the handle makes a later unplace return at once, which matters
        // because the simulation's collider goes away with the body below.
        retire(c->handle_);
        c->handle_ = {};
        c->owner_ = nullptr;
        if (c->system_ == this) markPending(c); // static now, or part of a body further up
    }
    for (WheelCollider* w : rb->wheels_) {
        w->handle_ = {};
        w->owner_ = nullptr;
        if (w->system_ == this) markPending(w);
    }
    rb->colliders_.clear();
    rb->wheels_.clear();
    physics_.destroyBody(rb->body_); // with its colliders and wheels
    rb->body_ = {};
}

// Describes the collider as the simulation should hold it, and returns false when the component
// has no shape to offer. Callers must then leave it out or take it out.
bool PhysicsSubsystem::buildDef(Collider* c, Rigidbody* owner, ColliderDef& def) const {
    const Transform* t = c->transform();
    if (!c->buildShape(def, t->lossyScale())) return false;
    def.isTrigger = c->isTrigger_;
    def.enabled = true;
    def.layer = c->gameObject()->layer();
    def.userData = c;
    if (owner) {
        // In the body's frame: the collider's offset from the body's object, scale already applied.
        const Transform* bt = owner->transform();
        // The object's offset is turned into the body's frame and the shape's own centre is added
        // after the relative rotation. With both objects unrotated, a body at (10, 0, 0), a
        // collider object at (12, 0, 0) and a shape centre of (0, 1, 0) give (2, 1, 0).
        // Normalising keeps rounding in the product from leaving a quaternion that is not of unit
        // length.
        Quaternion inverse = bt->rotation().inverse();
        Quaternion relative = (inverse * t->rotation()).normalized();
        def.center = inverse * (t->position() - bt->position()) + relative * def.center;
        def.rotation = relative;
    } else {
        // The static body made in place carries the object's position and rotation, so the shape
        // adds no rotation of its own. Giving it here as well would apply it twice.
        def.rotation = Quaternion::identity();
    }
    return true;
}

// Brings the collider under the body that should own it now. If it is already there nothing
// happens; if the owner changed, it is taken out and added again, which gives it a new handle.
void PhysicsSubsystem::place(Collider* c) {
    Rigidbody* want = ownerFor(c);
    if (c->handle_ && c->owner_ == want) return;
    if (c->handle_) unplace(c);
    if (want && !want->body_) createBody(want); // a body enabled in this same flush
    ColliderDef def;
    if (!buildDef(c, want, def)) return;
    if (want) {
        c->handle_ = physics_.addCollider(want->body_, def);
        if (!c->handle_) return;
        c->owner_ = want;
        want->colliders_.push_back(c);
    } else {
        // A collider without a Rigidbody gets a static body of its own, at the pose of its object.
        // If the simulation refuses the collider, that body is destroyed again so that no empty
        // one stays behind.
        const Transform* t = c->transform();
        BodyDef body;
        body.isStatic = true;
        body.position = t->position();
        body.rotation = t->rotation();
        c->staticBody_ = physics_.createBody(body);
        c->handle_ = physics_.addCollider(c->staticBody_, def);
        if (!c->handle_) {
            physics_.destroyBody(c->staticBody_);
            c->staticBody_ = {};
            return;
        }
    }
    // placed_ is what refresh compares against later. The link holds the owner too, so callbacks
    // and hits can name the body even after the collider's owner_ has been cleared.
    c->placed_ = def;
    links_[c->handle_.key()] = Link{Ref<Collider>(c), Ref<Rigidbody>(want)};
}

// Takes the collider out of the simulation but leaves it attached, so it can be placed again. A
// part of a body is removed alone; a static one goes by destroying the body made for it.
void PhysicsSubsystem::unplace(Collider* c) {
    if (!c->handle_) return;
    retire(c->handle_);
    if (c->owner_) {
        if (physics_.isValid(c->handle_)) physics_.removeCollider(c->handle_);
        erase(c->owner_->colliders_, c);
    } else if (c->staticBody_) {
        physics_.destroyBody(c->staticBody_);
    }
    c->handle_ = {};
    c->staticBody_ = {};
    c->owner_ = nullptr;
}

// Brings a placed collider up to date after a setting or its transform changed. One that has no
// handle, for instance a mesh collider that had no mesh before, is queued for another try at
// placement.
void PhysicsSubsystem::refresh(Collider* c) {
    if (c->system_ != this) return;
    if (!c->handle_) {
        markPending(c);
        return;
    }
    ColliderDef def;
    if (!buildDef(c, c->owner_, def)) {
        unplace(c); // a mesh collider lost its mesh
        return;
    }
    if (sameDef(def, c->placed_)) return;
    // The handle stays the same through an update, so the entry in links_ needs no change.
    physics_.updateCollider(c->handle_, def);
    c->placed_ = def;
}

void PhysicsSubsystem::wheelPlacement(const WheelCollider* w, const Rigidbody* owner, Vector3& center,
                                      Quaternion& rotation) const {
    // transformPoint takes the wheel's centre to world space with the object's scale included; the
    // body's inverse rotation then brings it into the body's frame. For an unrotated body at (0,
    // 1, 0), a wheel centre at world (1, 0.5, 2) becomes (1, -0.5, 2).
    const Transform* wt = w->transform();
    const Transform* bt = owner->transform();
    Quaternion inverse = bt->rotation().inverse();
    center = inverse * (wt->transformPoint(w->def_.center) - bt->position());
    rotation = (inverse * wt->rotation()).normalized();
}

// Unlike a collider, a wheel cannot stand alone: without a body above it, it stays unplaced.
// Attaching a Rigidbody later queues the wheels below it again, so it gets another chance then.
void PhysicsSubsystem::place(WheelCollider* w) {
    Rigidbody* want = ownerFor(w);
    if (w->handle_ && w->owner_ == want) return;
    if (w->handle_) unplace(w);
    if (!want) {
        // A car being destroyed loses its body before its wheels; that is no wiring fault.
        for (const Transform* t = w->transform(); t; t = t->parent())
            if (t->gameObject()->isBeingDestroyed()) return;
        Log::warning("WheelCollider on " + w->gameObject()->path() +
                     " has no Rigidbody on its object or above it; it does nothing");
        return;
    }
    if (!want->body_) createBody(want);
    WheelDef def = w->def_;
    wheelPlacement(w, want, def.center, def.rotation);
    def.layer = w->gameObject()->layer();
    def.enabled = true;
    def.userId = static_cast<int64_t>(w->gameObject()->instanceId());
    w->handle_ = physics_.createWheel(want->body_, def);
    if (!w->handle_) return;
    w->owner_ = want;
    want->wheels_.push_back(w);
    // These three values are the baseline for refresh, which sends the model only what differs
    // from them.
    w->placedCenter_ = def.center;
    w->placedRotation_ = def.rotation;
    w->placedLayer_ = def.layer;
    // Keep what the model accepted, so the settings read back as they act.
    if (const WheelModel* m = physics_.wheel(w->handle_)) {
        const WheelDef& s = m->settings();
        w->def_.radius = s.radius;
        w->def_.suspensionDistance = s.suspensionDistance;
        w->def_.suspensionSpring = s.suspensionSpring;
        w->def_.mass = s.mass;
        w->def_.wheelDampingRate = s.wheelDampingRate;
        w->def_.forwardFriction = s.forwardFriction;
        w->def_.sidewaysFriction = s.sidewaysFriction;
        w->def_.motorTorque = s.motorTorque;
        w->def_.brakeTorque = s.brakeTorque;
        w->def_.steerAngle = s.steerAngle;
    }
}

// The model may already be gone, so it is looked up before it is destroyed. Wheels have no entry
// in the link tables, hence nothing to retire.
void PhysicsSubsystem::unplace(WheelCollider* w) {
    if (!w->handle_) return;
    if (physics_.wheel(w->handle_)) physics_.destroyWheel(w->handle_);
    if (w->owner_) erase(w->owner_->wheels_, w);
    w->handle_ = {};
    w->owner_ = nullptr;
}

// Updates the wheel's placement and layer in the running model, which avoids creating the wheel
// anew. Each assignment inside a call stores the new baseline and passes it on in one go. Other
// wheel settings are not sent from here.
void PhysicsSubsystem::refresh(WheelCollider* w) {
    if (w->system_ != this) return;
    WheelModel* m = w->handle_ ? physics_.wheel(w->handle_) : nullptr;
    if (!m || !w->owner_) {
        markPending(w);
        return;
    }
    Vector3 center;
    Quaternion rotation;
    wheelPlacement(w, w->owner_, center, rotation);
    if (center != w->placedCenter_) m->setCenter(w->placedCenter_ = center);
    if (rotation != w->placedRotation_) m->setLocalRotation(w->placedRotation_ = rotation);
    int layer = w->gameObject()->layer();
    if (layer != w->placedLayer_) m->setLayer(w->placedLayer_ = layer);
}

// ---------------------------------------------------------------------------------------------------
// Links from physics handles back to components

void PhysicsSubsystem::retire(ColliderHandle h) {
    // Moves the link over to retired_, where link() still finds it. An unknown handle is ignored.
    auto it = links_.find(h.key());
    if (it == links_.end()) return;
    retired_[h.key()] = std::move(it->second);
    links_.erase(it);
}

const PhysicsSubsystem::Link* PhysicsSubsystem::link(ColliderHandle h) const {
    // Live colliders are searched first, then those removed before the current step, then those
    // removed since. The generation is part of the key, so a reused slot does not lead to the
    // collider that held it before.
    for (auto* map : {&links_, &retiring_, &retired_}) {
        auto it = map->find(h.key());
        if (it != map->end()) return &it->second;
    }
    return nullptr;
}

Collider* PhysicsSubsystem::colliderOf(ColliderHandle h) const {
    const Link* l = link(h);
    return l ? l->collider.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Stepping

void PhysicsSubsystem::syncTransforms() {
    // Bodies, colliders and wheels queued since the last step must exist before their poses can be
    // compared.
    flush();
    for (Rigidbody* rb : bodies_) {
        Transform* t = rb->transform();
        // hasChanged is a cheap first test; the comparison with the synced pose decides. That way
        // a transform that was marked but ends where the simulation already has it is not pushed,
        // which would be a needless teleport for a dynamic body.
        if (!rb->body_ || !t->hasChanged) continue;
        Vector3 p;
        Quaternion q;
        rb->requestedPose(p, q);
        if (p == rb->syncedPosition_ && q == rb->syncedRotation_) continue;
        if (rb->isKinematic_)
            physics_.moveKinematic(rb->body_, p, q); // travels there in the step, pushing what is in the way
        else
            physics_.setPose(rb->body_, p, q);
        rb->syncedPosition_ = p;
        rb->syncedRotation_ = q;
    }
    for (Collider* c : colliders_) {
        Transform* t = c->transform();
        if (!c->handle_) continue;
        // A layer change does not show in hasChanged, so it is compared with the layer the
        // collider was placed with.
        if (!t->hasChanged && c->gameObject()->layer() == c->placed_.layer) continue;
        if (ownerFor(c) != c->owner_) {
            markPending(c); // moved under another body (or out from under one)
            continue;
        }
        // A static collider's pose lives in its own body, not in the definition, so it is moved
        // here; refresh then deals with scale and layer. Colliders of a Rigidbody travel with that
        // body and skip this part.
        if (!c->owner_) {
            Vector3 p = t->position();
            Quaternion q = t->rotation();
            if (p != physics_.position(c->staticBody_) || q != physics_.rotation(c->staticBody_))
                physics_.setPose(c->staticBody_, p, q);
        }
        refresh(c); // scale, offset from its body, layer
    }
    for (WheelCollider* w : wheels_) {
        if (!w->handle_) continue;
        if (!w->transform()->hasChanged && w->gameObject()->layer() == w->placedLayer_) continue;
        if (ownerFor(w) != w->owner_)
            markPending(w);
        else
            refresh(w);
    }
    // The flags are cleared after all three passes, because a body, its colliders and a wheel can
    // share one transform. Clearing them in the first loop would hide the move from the later
    // ones.
    for (Rigidbody* rb : bodies_)
        rb->transform()->hasChanged = false;
    for (Collider* c : colliders_)
        c->transform()->hasChanged = false;
    for (WheelCollider* w : wheels_)
        w->transform()->hasChanged = false;
    // Places what the loops above queued for a new owner, so the step runs with the right bodies.
    flush();
}

void PhysicsSubsystem::writeBack() {
    struct Moved {
        Rigidbody* rb;
        int depth;
        Vector3 position;
        Quaternion rotation;
    };
    std::vector<Moved> moved;
    for (Rigidbody* rb : bodies_) {
        // A move request counts for one step, so it is dropped here whether or not the body moved.
        rb->movePosition_.reset();
        rb->moveRotation_.reset();
        if (!rb->body_) continue;
        Vector3 p = physics_.position(rb->body_);
        Quaternion q = physics_.rotation(rb->body_);
        // A body that did not move, such as a sleeping one, leaves its transform untouched.
        if (p == rb->syncedPosition_ && q == rb->syncedRotation_) continue;
        moved.push_back({rb, depthOf(rb->transform()), p, q});
    }
    // Parents first: a body under another body keeps its own pose, not the one its parent carries it to.
    std::stable_sort(moved.begin(), moved.end(),
                     [](const Moved& a, const Moved& b) { return a.depth < b.depth; });
    for (const Moved& m : moved) {
        Transform* t = m.rb->transform();
        // Setting the pose marks the transform as changed. Storing it as the synced pose and
        // clearing the flags below keep the next syncTransforms from reading the simulation's own
        // result as a move by the game.
        t->setPositionAndRotation(m.position, m.rotation);
        m.rb->syncedPosition_ = m.position;
        m.rb->syncedRotation_ = m.rotation;
        m.rb->smoothed_ = false;
        // Its colliders and wheels moved with it: nothing of them to sync before the next step.
        t->hasChanged = false;
        for (Collider* c : m.rb->colliders_)
            c->transform()->hasChanged = false;
        for (WheelCollider* w : m.rb->wheels_)
            w->transform()->hasChanged = false;
    }
}

void PhysicsSubsystem::physicsStep(float dt) {
    // Placing and re-parenting in here can retire links, so the tables are rotated after this call
    // and not before it.
    syncTransforms();
    // Links retired since the previous step stay readable through this one. A collider removed
    // between steps 4 and 5 moves to retiring_ here, can be named in step 5's events and is
    // forgotten at the end of it. Colliders removed by the callbacks go into the fresh retired_
    // and last through step 6.
    retiring_ = std::move(retired_);
    retired_.clear();
    physics_.step(dt);
    writeBack();
    // Copies: callbacks may add, remove and query while we walk the step's events.
    std::vector<TriggerEvent> triggers = physics_.triggerEvents();
    std::vector<CollisionEvent> collisions = physics_.collisionEvents();
    raiseCallbacks(triggers, collisions);
    retiring_.clear();

    // The frame loop has taken this step's time off its accumulator: when what is left is less than
    // a step (or the loop's cap stops it and drops the rest), this was the frame's last step.
    ++stepsThisFrame_;
    const TimeState& time = world_.time();
    // With a fixed step of 0.02, an accumulator of 0.03 means another step follows, while 0.01
    // means this was the last. Tolerance keeps rounding from turning a full step into one that
    // just misses.
    const bool more = time.timeScale > 0.0f && time.accumulator + TimeState::Tolerance >= time.fixedDeltaTime;
    if (more && stepsThisFrame_ < time.maxFixedStepsPerFrame) return;
    showSmoothedPoses(more ? 0.0 : time.accumulator);
}

// ---------------------------------------------------------------------------------------------------
// Smoothing

void PhysicsSubsystem::pollInput() {
    // The frame loop adds this frame's time and then steps while a whole step is there; the same test
    // here tells whether steps follow.
    const TimeState& time = world_.time();
    // The step count starts over each frame, as physicsStep compares it with the cap per frame.
    // With 0.005 left over and a fixed step of 0.02, a frame of 0.016 gives 0.021: steps follow,
    // so they must start from physics poses. A frame of 0.010 gives 0.015, and the smoothed poses
    // move on instead.
    stepsThisFrame_ = 0;
    const double ahead = time.accumulator + time.deltaTime;
    if (time.timeScale > 0.0f && ahead + TimeState::Tolerance >= time.fixedDeltaTime)
        showPhysicsPoses();
    else
        showSmoothedPoses(ahead);
}

void PhysicsSubsystem::showSmoothedPoses(double sinceStep) {
    const double fixedDt = world_.time().fixedDeltaTime;
    // While frames end exactly on steps the physics poses are smooth already, and the same run
    // without smoothing must give the same numbers. Otherwise Interpolate draws a step behind.
    const bool onStep = std::abs(sinceStep) <= TimeState::Tolerance;
    // Holding needs two frames in a row that end on a step. The first one after an uneven frame
    // still draws the interpolated pose.
    const bool hold = onStep && lastFrameOnStep_;
    lastFrameOnStep_ = onStep;
    // The share of a step that has passed since the last one: 0.005 of 0.02 gives 0.25. The clamp
    // holds it within 0 and 1, and a fixed step of zero gives 0 instead of a division by zero.
    const float alpha = fixedDt > 0.0 ? Mathf::clamp01(static_cast<float>(sinceStep / fixedDt)) : 0.0f;

    std::vector<Shown> shown;
    for (Rigidbody* rb : bodies_) {
        const RigidbodyInterpolation mode = rb->interpolation_;
        // A body switched to None while still showing a smoothed pose is let through, so that its
        // physics pose is put back once.
        if (!rb->body_ || (mode == RigidbodyInterpolation::None && !rb->smoothed_)) continue;
        Shown s{rb, depthOf(rb->transform()), rb->syncedPosition_, rb->syncedRotation_};
        if (!ownParts(s)) continue;
        if (mode == RigidbodyInterpolation::Interpolate && !hold) {
            s.position = physics_.interpolatedPosition(rb->body_, alpha);
            s.rotation = physics_.interpolatedRotation(rb->body_, alpha);
            s.smoothed = true;
        } else if (mode == RigidbodyInterpolation::Extrapolate && !onStep) {
            // The last step's motion (kinematic moves included) carried on for the time since it.
            const Vector3 now = physics_.position(rb->body_);
            const Vector3 before = physics_.interpolatedPosition(rb->body_, 0.0f);
            // Goes on from the newest pose by the same share of the last move: from 1.0 to 1.2
            // with alpha 0.25 gives 1.25. The rotation does the same with a factor of 1 + alpha,
            // which is why the slerp must be unclamped.
            s.position = now + (now - before) * alpha;
            s.rotation = Quaternion::slerpUnclamped(physics_.interpolatedRotation(rb->body_, 0.0f),
                                                    physics_.rotation(rb->body_), 1.0f + alpha);
            s.smoothed = true;
        } else if (!rb->smoothed_) {
            continue; // it shows the physics pose already
        }
        // The transform already shows this pose in the parts that may be written, so writing it
        // again is skipped.
        if (s.smoothed && rb->smoothed_ && (!s.writePosition || s.position == rb->shownPosition_) &&
            (!s.writeRotation || s.rotation == rb->shownRotation_))
            continue;
        shown.push_back(s);
    }
    present(shown);
}

// Puts the last synced physics poses back on bodies that show a smoothed one, so that code running
// in the fixed steps does not see drawn positions.
void PhysicsSubsystem::showPhysicsPoses() {
    std::vector<Shown> shown;
    for (Rigidbody* rb : bodies_) {
        if (!rb->smoothed_ || !rb->body_) continue;
        Shown s{rb, depthOf(rb->transform()), rb->syncedPosition_, rb->syncedRotation_};
        if (ownParts(s)) shown.push_back(s);
    }
    present(shown);
}

// Decides which parts of the transform smoothing may overwrite. An unmarked transform is free to
// write, and a marked one that shows no smoothed pose was moved by the game and is left alone.
// Otherwise position and rotation are judged apart: if a script moved the object but did not turn
// it, just the rotation is written.
bool PhysicsSubsystem::ownParts(Shown& s) const {
    const Transform* t = s.rb->transform();
    if (!t->hasChanged) return true;
    if (!s.rb->smoothed_) return false;
    s.writePosition = t->position() == s.rb->shownPosition_;
    s.writeRotation = t->rotation() == s.rb->shownRotation_;
    return s.writePosition || s.writeRotation;
}

void PhysicsSubsystem::present(std::vector<Shown>& shown) {
    // Parents first, so a body below another one ends where it is shown itself.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Shown& a, const Shown& b) { return a.depth < b.depth; });
    for (const Shown& s : shown) {
        Rigidbody* rb = s.rb;
        Transform* t = rb->transform();
        // Nothing of the subtree moved for the physics: its flags stay as they were.
        flags_.clear();
        // The lambda takes itself as a parameter because it cannot name itself. The whole subtree
        // is recorded, since moving a parent may mark the children too, and a flag left set would
        // look like a move by the game in syncTransforms.
        auto collect = [this](auto& self, Transform* x) -> void {
            flags_.emplace_back(x, x->hasChanged);
            for (Transform* c : x->children())
                self(self, c);
        };
        collect(collect, t);
        if (s.writePosition) t->setPosition(s.position);
        if (s.writeRotation) t->setRotation(s.rotation);
        for (auto& [x, changed] : flags_)
            x->hasChanged = changed;
        rb->smoothed_ = s.smoothed;
        // Read back from the transform, not copied from s, because under a parent the value can
        // come back with slightly different rounding, and ownParts compares exactly.
        if (s.writePosition) rb->shownPosition_ = t->position();
        if (s.writeRotation) rb->shownRotation_ = t->rotation();
    }
}

// Trigger events go out before collision events. In both, one side hears first and then the other,
// and a callback may already have destroyed a participant by then, so the checks are repeated for
// each side.
void PhysicsSubsystem::raiseCallbacks(const std::vector<TriggerEvent>& triggers,
                                      const std::vector<CollisionEvent>& collisions) {
    auto triggerSide = [](ContactPhase phase, Collider* self, Rigidbody* body, Collider* other) {
        // The listening collider must still be enabled, but the other one merely has to exist, so
        // an exit caused by disabling the other collider is still heard.
        if (self->isDestroyed() || !self->isActiveAndEnabled() || other->isDestroyed()) return;
        auto [own, bodyObject] = listeners(self, body);
        for (GameObject* go : {own, bodyObject}) {
            switch (phase) {
            case ContactPhase::Enter:
                notify(go, "onTriggerEnter", [other](Component* c) { c->onTriggerEnter(other); });
                break;
            case ContactPhase::Stay:
                notify(go, "onTriggerStay", [other](Component* c) { c->onTriggerStay(other); });
                break;
            case ContactPhase::Exit:
                notify(go, "onTriggerExit", [other](Component* c) { c->onTriggerExit(other); });
                break;
            }
        }
    };
    for (const TriggerEvent& e : triggers) {
        const Link* lt = link(e.trigger);
        const Link* lo = link(e.other);
        Collider* trigger = lt ? lt->collider.get() : nullptr;
        Collider* other = lo ? lo->collider.get() : nullptr;
        if (!trigger || !other) continue; // a destroyed side: its partners hear nothing of it
        triggerSide(e.phase, trigger, lt->body.get(), other);
        if (!other->isDestroyed() && !trigger->isDestroyed())
            triggerSide(e.phase, other, lo->body.get(), trigger);
    }

    auto collisionSide = [](const CollisionEvent& e, Collider* self, Rigidbody* body, Collider* other,
                            Rigidbody* otherBody) {
        if (self->isDestroyed() || !self->isActiveAndEnabled() || other->isDestroyed()) return;
        // The Collision is built for one listener: collider, gameObject and rigidbody describe the
        // other side, and each contact names self first. Both listening objects receive the same
        // instance by reference.
        Collision c;
        c.collider = other;
        c.gameObject = other->gameObject();
        c.rigidbody = otherBody;
        // The other side is represented by its body's transform when it has one. For a collider on
        // a child object, gameObject and transform can therefore belong to different objects.
        c.transform = otherBody ? otherBody->transform() : other->transform();
        c.contacts.reserve(e.contacts.size());
        for (const ContactPoint& p : e.contacts)
            c.contacts.push_back({p.point, p.normal, p.separation, self, other});
        c.contactCount = static_cast<int>(c.contacts.size());
        c.relativeVelocity = e.relativeVelocity;
        c.impulse = e.impulse;
        auto [own, bodyObject] = listeners(self, body);
        for (GameObject* go : {own, bodyObject}) {
            switch (e.phase) {
            case ContactPhase::Enter:
                notify(go, "onCollisionEnter", [&c](Component* x) { x->onCollisionEnter(c); });
                break;
            case ContactPhase::Stay:
                notify(go, "onCollisionStay", [&c](Component* x) { x->onCollisionStay(c); });
                break;
            case ContactPhase::Exit:
                notify(go, "onCollisionExit", [&c](Component* x) { x->onCollisionExit(c); });
                break;
            }
        }
    };
    for (const CollisionEvent& e : collisions) {
        const Link* la = link(e.colliderA);
        const Link* lb = link(e.colliderB);
        Collider* a = la ? la->collider.get() : nullptr;
        Collider* b = lb ? lb->collider.get() : nullptr;
        if (!a || !b) continue;
        Rigidbody* bodyA = la->body.get();
        Rigidbody* bodyB = lb->body.get();
        collisionSide(e, a, bodyA, b, bodyB);
        // The second side gets the flipped event with the roles of A and B exchanged, so that it
        // too reads the contact from its own point of view.
        collisionSide(e.flipped(), b, bodyB, a, bodyA);
    }
}

// ---------------------------------------------------------------------------------------------------
// Queries

RaycastHit PhysicsSubsystem::toRaycastHit(const QueryHit& h) const {
    RaycastHit out;
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    out.triangleIndex = h.triangleIndex;
    out.textureCoord = h.textureCoord;
    // A handle without a link leaves collider and rigidbody at their defaults, and the transform
    // is then null. Otherwise the body's transform is preferred over the collider's.
    if (const Link* l = link(h.collider)) {
        out.collider = l->collider.get();
        out.rigidbody = l->body.get();
    }
    out.transform = out.rigidbody  ? out.rigidbody->transform()
                    : out.collider ? out.collider->transform()
                                   : nullptr;
    return out;
}

bool PhysicsSubsystem::raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                               uint32_t layerMask, QueryTriggerInteraction triggers) {
    // Components enabled since the last step are placed first, so the ray can hit them. Transforms
    // moved since then are not pushed here; that happens in syncTransforms.
    flush();
    QueryHit h;
    if (!physics_.raycast(origin, direction, h, maxDistance, layerMask, triggers)) return false;
    // hit is written on success alone; after a miss it still holds what the caller put in.
    hit = toRaycastHit(h);
    return true;
}

std::vector<RaycastHit> PhysicsSubsystem::raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                     uint32_t layerMask, QueryTriggerInteraction triggers) {
    flush();
    std::vector<RaycastHit> out;
    for (const QueryHit& h : physics_.raycastAll(origin, direction, maxDistance, layerMask, triggers))
        out.push_back(toRaycastHit(h));
    return out;
}

bool PhysicsSubsystem::sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                                  float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    flush();
    QueryHit h;
    if (!physics_.sphereCast(origin, radius, direction, h, maxDistance, layerMask, triggers)) return false;
    hit = toRaycastHit(h);
    return true;
}

std::vector<Collider*> PhysicsSubsystem::overlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                                       QueryTriggerInteraction triggers) {
    flush();
    std::vector<Collider*> out;
    // A handle whose component is gone is left out of the result, so the list holds no null
    // pointers.
    for (ColliderHandle h : physics_.overlapSphere(center, radius, layerMask, triggers))
        if (Collider* c = colliderOf(h)) out.push_back(c);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Meshes

std::shared_ptr<const CollisionMesh> PhysicsSubsystem::collisionMesh(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh) return nullptr;
    // The cache is keyed by address, which a new mesh may reuse after an old one is freed. Locking
    // the weak pointer and comparing it rules that out, and the version tells whether the mesh was
    // edited since.
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end() && it->second.mesh.lock() == mesh && it->second.version == mesh->version())
        return it->second.collision;
    // Drop entries of meshes that are gone before adding one.
    for (auto e = meshes_.begin(); e != meshes_.end();)
        e = e->second.mesh.expired() ? meshes_.erase(e) : std::next(e);
    std::vector<uint32_t> indices;
    // All negative indices become the same largest value. A plain cast would turn -2 into
    // 4294967294 and -1 into 4294967295.
    for (int i : mesh->allTriangles())
        indices.push_back(i < 0 ? UINT32_MAX : static_cast<uint32_t>(i));
    std::vector<Vector2> uvs;
    // Texture coordinates are used when there is exactly one per vertex; otherwise the list stays
    // empty.
    if (mesh->uv().size() == mesh->vertices().size()) uvs = mesh->uv();
    auto collision =
        std::make_shared<const CollisionMesh>(mesh->vertices(), std::move(indices), std::move(uvs),
                                              mesh->name.empty() ? std::string("mesh") : mesh->name);
    // Replaces an outdated entry for the same mesh. Holders of the earlier CollisionMesh keep it
    // alive through their own shared pointer.
    meshes_[mesh.get()] = MeshEntry{mesh, mesh->version(), collision};
    return collision;
}

// ---------------------------------------------------------------------------------------------------
// Navigation

bool PhysicsSubsystem::bakeNavMesh() {
    // data stays null when no layer is called "Road", and the function then returns false. It also
    // returns false for a baked mesh that turned out empty.
    std::shared_ptr<NavMeshData> data;
    const int road = Layers::nameToLayer("Road");
    if (road >= 0) {
        std::filesystem::path dir = navCacheDir;
        // An empty navCacheDir falls back to a navcache folder under the application's persistent
        // data path.
        if (dir.empty()) dir = std::filesystem::path(Application::persistentDataPath()) / "navcache";
        data = NavMeshBaker::bake(world_, road, navSettings, dir);
    }
    NavMesh::setActive(data); // a scene without roads leaves no mesh of the previous one behind
    return data && !data->empty();
}

} // namespace engine
