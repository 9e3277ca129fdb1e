// PhysicsWorld on Bullet.
//
// Sections: conversions · records · Impl · filters and Bullet callbacks · shapes · bodies (mass,
// compound) · colliders · pair bookkeeping · queries · step (forces, wheels, Bullet, events) ·
// public API.
//
// How our objects map onto Bullet:
// - a dynamic or kinematic body is one btRigidBody whose btCompoundShape holds its solid colliders;
//   the rigid body's frame is the centre of mass with principal axes (comFrame, relative to the body);
// - every other collider is its own btCollisionObject: colliders of static bodies, and triggers (a
//   trigger on a moving body follows it, re-placed after every step and every teleport);
// - every collider shape carries its ColliderRecord as user pointer, every collision object an
//   ObjectLink, so Bullet results (compound child, triangle wrappers) resolve back to our colliders.
// Gravity, forces and drag are applied by us just before the Bullet step, so the solver and the wheel
// model see the same velocities (a parked car holds on a slope instead of creeping).

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------------------------------
namespace {

btVector3 bt(Vector3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion bt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Vector3 ours(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quaternion ours(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

bool finite(float v) {
    return std::isfinite(v);
}
bool finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A NaN or infinite quaternion becomes the identity, so it does not reach a btTransform and spread
// from there. What becomes of an all-zero quaternion is left to normalized().
Quaternion unitOrIdentity(Quaternion q) {
    if (!finite(q)) return Quaternion::identity();
    return q.normalized();
}

// Component-wise product, used with the 0/1 factors below to cancel motion on frozen axes:
// velocity (3, 2, 1) times factor (1, 0, 1) gives (3, 0, 1).
btVector3 mul(const btVector3& a, const btVector3& b) {
    return {a.x() * b.x(), a.y() * b.y(), a.z() * b.z()};
}

// Turns the freeze bits into one multiplier per axis, 0 for frozen and 1 for free: FreezePositionY
// alone gives (1, 0, 1). The factors multiply world-space velocities, so the axes are the world's
// and do not turn with the body.
btVector3 linearFactorOf(uint32_t c) {
    return {c & RigidbodyConstraints::FreezePositionX ? 0.0f : 1.0f,
            c & RigidbodyConstraints::FreezePositionY ? 0.0f : 1.0f,
            c & RigidbodyConstraints::FreezePositionZ ? 0.0f : 1.0f};
}
// Same scheme for rotation. The result scales world angular velocity, so a frozen axis is a world
// axis even when the body is tilted.
btVector3 angularFactorOf(uint32_t c) {
    return {c & RigidbodyConstraints::FreezeRotationX ? 0.0f : 1.0f,
            c & RigidbodyConstraints::FreezeRotationY ? 0.0f : 1.0f,
            c & RigidbodyConstraints::FreezeRotationZ ? 0.0f : 1.0f};
}

// Bullet's box-on-triangle contacts lose precision on triangles much larger than this (m).
constexpr float kLongestGoodEdge = 30.0f;
// Given to every rigid body in createBody. Bullet counts a body as resting only while both its
// linear and its angular speed are below these two limits.
constexpr float kSleepLinear = 0.1f;  // m/s
constexpr float kSleepAngular = 0.1f; // rad/s

} // namespace

// ---------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------
namespace {

struct BodyRecord;
struct ColliderRecord;

// Stored as user pointer on every Bullet collision object we own.
struct ObjectLink {
    // The Bullet hooks set in Impl's constructor are shared by the whole process. This pointer
    // lets the child filter and collectEvents recognise objects of another PhysicsWorld.
    PhysicsWorld::Impl* world = nullptr;
    BodyRecord* body = nullptr;
    ColliderRecord* collider = nullptr; // null on a body's compound rigid body
};

// One slot of the collider table, reused after removal. Bullet keeps raw pointers to the record
// (on the shape) and to its link (on the object), so records live behind unique_ptr and must not
// move when the table grows.
struct ColliderRecord {
    uint32_t index = 0;
    // Counts the uses of this slot. A handle is good only while its generation matches. It starts
    // at 1 and skips 0 when it wraps, because generation 0 marks a null handle.
    uint32_t generation = 1;
    bool alive = false;
    // The settings after sanitized(). buildShape writes corrected sizes back here, so
    // colliderDef() returns what is really simulated, not always what the caller passed.
    ColliderDef def;
    uint32_t body = 0;
    std::unique_ptr<btCollisionShape> shape;
    // Describes the index and vertex arrays to Bullet by raw pointer, without copying them. The
    // arrays (the mesh's own or scaledVertices) must stay in place as long as the shape does.
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::unique_ptr<btTriangleInfoMap> edgeInfo; // smooths contacts across a mesh's inner edges
    std::vector<Vector3> scaledVertices;         // triangle meshes with a scale
    bool triangleMesh = false;                   // the shape really is a triangle mesh
    std::unique_ptr<btCollisionObject> object;   // own object: static colliders and triggers
    ObjectLink link;
    bool inWorld = false; // object in the world, or shape in the body's compound
    int childIndex = -1;

    ColliderHandle handle() const { return {index, generation}; }
    // The collider's frame inside its body. Its world pose is the body pose times this.
    btTransform local() const { return btTransform(bt(def.rotation), bt(def.center)); }
};

// One slot of the body table. A static body has no rb and no compound and its place is `pose`; for
// dynamic and kinematic bodies the place lives in the Bullet body and is read through bodyPose().
// Code that must handle both kinds tests rb first.
struct BodyRecord {
    uint32_t index = 0;
    uint32_t generation = 1;
    bool alive = false;
    bool isStatic = false;
    bool kinematic = false;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    uint32_t constraints = 0;
    std::optional<Vector3> explicitCom;
    bool interpolate = false;
    void* userData = nullptr;
    int64_t userIndex = 0;

    btTransform pose = btTransform::getIdentity(); // authoritative for static bodies only
    // Ties the two frames together: Bullet's transform is the body pose times comFrame. It changes
    // whenever colliders, mass or centre of mass change, so the body pose has to be read before
    // such a change and written back after it.
    btTransform comFrame = btTransform::getIdentity();
    btVector3 principalInertia{1, 1, 1};
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    ObjectLink link;
    std::vector<uint32_t> colliders;
    std::vector<uint32_t> wheels;
    uint32_t layerBits = 0; // layers of the compound's children

    btVector3 pendingAccel{0, 0, 0};    // m/s², applied over the next step
    btVector3 pendingDv{0, 0, 0};       // m/s, applied at the next step
    btVector3 pendingTorque{0, 0, 0};   // N·m
    btVector3 pendingAngImp{0, 0, 0};   // N·m·s
    btVector3 pendingAngAccel{0, 0, 0}; // rad/s²
    btVector3 pendingAngDv{0, 0, 0};    // rad/s
    // Set by addForce and addTorque. It makes applyForces wake a sleeping body; without it the
    // request would be lost, since the accumulators are cleared whether the body was awake or not.
    bool pending = false;

    // Pose at the start of the last step, the "from" side of interpolation. step() refreshes it
    // only for bodies with interpolation on; teleports overwrite it, so no in-between pose is
    // shown between the old and the new place.
    btTransform prevPose = btTransform::getIdentity();
    // Coordinates that step() puts back on frozen position axes. A teleport and setConstraints()
    // move this anchor; otherwise the body would snap back to its former place in the next step.
    btVector3 frozenPosition{0, 0, 0};
    // A kinematic move waits here until the next step uses it once. A later moveKinematic replaces
    // it, and setPose or setKinematic drops it.
    bool hasTarget = false;
    btTransform target = btTransform::getIdentity();
    // Velocities just before the Bullet step: impact speeds come from these.
    btVector3 preVelocity{0, 0, 0};
    btVector3 preAngular{0, 0, 0};
    btVector3 preCom{0, 0, 0};
    // The sprung masses depend on the wheels, the mass and its centre. Changes only raise this
    // flag, and updateWheels recomputes them once before the next use.
    bool sprungDirty = true;

    BodyHandle handle() const { return {index, generation}; }
    bool dynamic() const { return !isStatic && !kinematic; }
};

// Wheel slots follow the same index and generation scheme as bodies and colliders. The WheelModel
// itself exists only while the slot is alive.
struct WheelSlot {
    uint32_t generation = 1;
    bool alive = false;
    uint32_t body = 0;
    std::unique_ptr<WheelModel> wheel;
};

// A pair that touched in the last step, remembered so the next one can tell Enter, Stay and Exit
// apart. It holds full handles besides the slots, so an Exit names the sides exactly as they were
// when they touched.
struct PairState {
    uint64_t key = 0;
    uint32_t a = 0, b = 0; // collider slots, a < b
    ColliderHandle ca, cb;
    BodyHandle ba, bb;
    bool trigger = false;
};

// Gathers the contact points of one collider pair within one step, since a pair may have several
// points. The entries form a pool: accumCount says how many are in use, and the contacts vectors
// keep their memory from step to step.
struct PairAccum {
    uint64_t key = 0;
    uint32_t a = 0, b = 0;
    bool trigger = false;
    std::vector<ContactPoint> contacts;
    btVector3 impulse{0, 0, 0};
    btVector3 pointSum{0, 0, 0};
};

// Callers pass the smaller slot first, so a pair has one key whichever way Bullet reports it.
// Slots 2 and 5 give 2 in the high half and 5 in the low half; sorting by key sorts by a, then by
// b.
uint64_t pairKey(uint32_t a, uint32_t b) {
    return (uint64_t(a) << 32) | b;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Impl
// ---------------------------------------------------------------------------------------------------
struct PhysicsWorld::Impl {
    Vector3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;
    int wheelSubsteps = 2;
    // Row a has bit b set when layers a and b collide. setLayerCollision writes both rows, so the
    // matrix stays symmetric and either order of lookup gives the same answer.
    uint32_t layerMatrix[LayerCount];

    // The order of these members matters. Members are destroyed from last to first, so the world
    // goes before the solver, broad phase, dispatcher and configuration it holds raw pointers to.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<uint32_t> freeBodies;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<uint32_t> freeColliders;
    std::vector<std::unique_ptr<WheelSlot>> wheels;
    std::vector<uint32_t> freeWheels;
    std::vector<uint32_t> wheeledBodies; // bodies with at least one wheel, kept in creation order
    std::vector<WheelModel*> wheelScratch;
    std::vector<const btCollisionObject*> candidateScratch;
    struct ProbeScratch {
        btVector3 from, to;
        float length;
    };
    std::vector<ProbeScratch> probeScratch;
    int liveBodies = 0;
    int liveColliders = 0;

    std::vector<PairState> pairs; // touching last step, sorted by key
    std::vector<PairAccum> accums;
    size_t accumCount = 0;
    std::unordered_map<uint64_t, size_t> accumIndex;
    // Exits caused between steps by removing or disabling a collider. They wait here because the
    // event lists belong to the last step until the next one begins, which then reports these
    // first.
    std::vector<CollisionEvent> pendingCollisionExits;
    std::vector<TriggerEvent> pendingTriggerExits;
    std::vector<CollisionEvent> collisionEvents;
    std::vector<TriggerEvent> triggerEvents;
    // Counts steps that were really simulated; a step refused for a bad dt is not counted. Its
    // parity also decides which wheel is solved first.
    uint64_t steps = 0;
    // Leaf count of the broad phase's fixed tree when it was last rebuilt, compared in step() with
    // the present count.
    int fixedLeaves = 0;

    Impl();
    ~Impl();

    // Lookups (log on stale handles when `what` is given)
    BodyRecord* body(BodyHandle h, const char* what) const;
    ColliderRecord* collider(ColliderHandle h, const char* what) const;
    BodyRecord* rigid(BodyHandle h, const char* what) const; // dynamic or kinematic

    // Poses
    btTransform bodyPose(const BodyRecord& b) const;
    void setBodyPose(BodyRecord& b, const btTransform& pose, bool teleport);
    void syncOwnObjects(BodyRecord& b);

    // Filtering
    bool layersCollide(uint32_t bits0, uint32_t bits1) const;
    bool layerCollidesWithLayer(int a, int b) const { return (layerMatrix[a] >> b) & 1u; }
    bool pairAllowed(const ObjectLink* l0, const ObjectLink* l1) const;

    // Shapes and bodies
    void buildShape(ColliderRecord& c, bool onRigidBody);
    void computeMassProperties(BodyRecord& b);
    void rebuildBody(BodyRecord& b);
    void insertCollider(ColliderRecord& c);
    void withdrawCollider(ColliderRecord& c);
    void refreshCollider(ColliderRecord& c);
    void clearCompound(BodyRecord& b);
    void addRigidToWorld(BodyRecord& b);
    void wakeAround(const btVector3& lo, const btVector3& hi);
    void wakeAroundCollider(const ColliderRecord& c);
    void computeSprungMasses(BodyRecord& b);

    // Pairs
    void endPairsOf(uint32_t colliderSlot, PairEndCause cause);

    // Step
    void applyForces(BodyRecord& b, float dt);
    void updateWheels(BodyRecord& b, float dt);
    void collectEvents();
    btVector3 preStepPointVelocity(const BodyRecord& b, const btVector3& p) const;
    btVector3 pointVelocityNow(const BodyRecord& b, const btVector3& p) const;
};

// ---------------------------------------------------------------------------------------------------
// Filters and Bullet callbacks
// ---------------------------------------------------------------------------------------------------
namespace {

const ObjectLink* linkOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectLink*>(o->getUserPointer()) : nullptr;
}

// Null for shapes that carry no record, such as the compound itself or the temporary triangles
// Bullet makes while it walks a mesh.
ColliderRecord* colliderOfShape(const btCollisionShape* s) {
    return s ? static_cast<ColliderRecord*>(s->getUserPointer()) : nullptr;
}

// The collider behind a Bullet result: a compound child by index, else the object's own collider.
ColliderRecord* colliderOfHit(const btCollisionObject* o, int childIndex) {
    const ObjectLink* l = linkOf(o);
    if (!l) return nullptr;
    if (l->collider) return l->collider;
    if (!l->body || !l->body->compound) return nullptr;
    const btCompoundShape* cs = l->body->compound.get();
    // A child index that does not fit the compound gives null instead of a wrong collider, and the
    // callers skip such a result.
    if (childIndex < 0 || childIndex >= cs->getNumChildShapes()) return nullptr;
    return colliderOfShape(cs->getChildShape(childIndex));
}

// The collider behind a narrow-phase wrapper: compound children carry their own shape; triangles of
// a mesh do not, so fall back to the object.
ColliderRecord* colliderOfWrapper(const btCollisionObjectWrapper* w) {
    if (ColliderRecord* c = colliderOfShape(w->getCollisionShape())) return c;
    const ObjectLink* l = linkOf(w->getCollisionObject());
    return l ? l->collider : nullptr;
}

// Asked by Bullet before it stores an overlapping pair. A pair refused here gets no narrow phase
// at all, and the answer is not asked again while the pair stays cached. That is why layer changes
// have to refresh the broad-phase proxies.
struct BroadphaseFilter : btOverlapFilterCallback {
    const PhysicsWorld::Impl* impl;
    explicit BroadphaseFilter(const PhysicsWorld::Impl* i) : impl(i) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectLink* l0 = linkOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ObjectLink* l1 = linkOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!l0 || !l1) return false;
        return impl->pairAllowed(l0, l1);
    }
};

// Children of one compound may sit on different layers: filter them one by one.
bool childShapesCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
    ColliderRecord* c0 = colliderOfShape(s0);
    ColliderRecord* c1 = colliderOfShape(s1);
    // The hook sees every compound in the process. Shapes without a record, or from different
    // worlds, are let through unjudged rather than filtered with the wrong layer matrix.
    if (!c0 || !c1 || c0->link.world != c1->link.world || !c0->link.world) return true;
    return c0->link.world->layerCollidesWithLayer(c0->def.layer, c1->def.layer);
}

// Friction and bounciness of a new contact: the average of the two colliders' materials. Contacts
// on a mesh's inner edges get the face normal instead of the edge's.
bool contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int p0, int i0,
                  const btCollisionObjectWrapper* w1, int p1, int i1) {
    // The helper acts only when the first object it is given is a mesh triangle, and the mesh may
    // be on either side, so it is called once each way.
    btAdjustInternalEdgeContacts(cp, w1, w0, p1, i1);
    btAdjustInternalEdgeContacts(cp, w0, w1, p0, i0);
    ColliderRecord* c0 = colliderOfWrapper(w0);
    ColliderRecord* c1 = colliderOfWrapper(w1);
    if (c0 && c1) {
        // Friction 0.6 against 0.2 gives 0.4. This replaces Bullet's own combination, which
        // multiplies the two values. It needs the custom material flag that addRigidToWorld and
        // insertCollider set.
        cp.m_combinedFriction = 0.5f * (c0->def.friction + c1->def.friction);
        cp.m_combinedRestitution = 0.5f * (c0->def.bounciness + c1->def.bounciness);
    }
    return true;
}

// Wakes each dynamic body whose broad-phase bounds touch the tested box. Static and kinematic
// bodies are passed over, and returning true lets the search go on.
struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (btRigidBody* rb = btRigidBody::upcast(o)) {
            if (!rb->isStaticOrKinematicObject()) rb->activate(true);
        }
        return true;
    }
};

} // namespace

// True when any layer of the first set collides with any layer of the second. Each round takes the
// lowest set bit and then clears it: for 0b0110 it tests layer 1, then layer 2. An empty set, as
// of a compound without children, collides with nothing.
bool PhysicsWorld::Impl::layersCollide(uint32_t bits0, uint32_t bits1) const {
    while (bits0) {
        int l = __builtin_ctz(bits0);
        if (layerMatrix[l] & bits1) return true;
        bits0 &= bits0 - 1;
    }
    return false;
}

bool PhysicsWorld::Impl::pairAllowed(const ObjectLink* l0, const ObjectLink* l1) const {
    const BodyRecord* b0 = l0->body;
    const BodyRecord* b1 = l1->body;
    // Colliders of one body do not meet each other, so a trigger on a car does not report the car
    // itself.
    if (!b0 || !b1 || b0 == b1) return false;
    if (b0->isStatic && b1->isStatic) return false;
    bool t0 = l0->collider && l0->collider->def.isTrigger;
    bool t1 = l1->collider && l1->collider->def.isTrigger;
    // Solid pairs need a dynamic body; trigger pairs only need one that is not static.
    if (!t0 && !t1 && !b0->dynamic() && !b1->dynamic()) return false;
    // A compound stands for the layers of all its children, so this test may pass for the sake of
    // one child only. childShapesCollide then sorts the children out one by one.
    uint32_t bits0 = l0->collider ? (1u << l0->collider->def.layer) : b0->layerBits;
    uint32_t bits1 = l1->collider ? (1u << l1->collider->def.layer) : b1->layerBits;
    return layersCollide(bits0, bits1);
}

PhysicsWorld::Impl::Impl() {
    for (uint32_t& row : layerMatrix)
        row = AllLayers;
    config = std::make_unique<btDefaultCollisionConfiguration>();
    // One contact per step lets a box landing on an edge tip over; car bodies need the full patch.
    config->setConvexConvexMultipointIterations(3, 3);
    config->setPlaneConvexMultipointIterations(3, 3);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get());
    world->setGravity(btVector3(0, 0, 0)); // applied by us, see applyForces
    world->setForceUpdateAllAabbs(false);  // static objects get their bounds updated when moved
    filter = std::make_unique<BroadphaseFilter>(this);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    // Process-wide hooks; they only act on objects that carry our user pointers.
    gContactAddedCallback = &contactAdded;
    gCompoundChildShapePairCallback = &childShapesCollide;
    gCompoundCompoundChildShapePairCallback = &childShapesCollide;
}

PhysicsWorld::Impl::~Impl() {
    // Take everything out of the Bullet world before the records (and their shapes) go.
    for (auto& c : colliders)
        if (c->alive && c->object && c->inWorld) world->removeCollisionObject(c->object.get());
    for (auto& b : bodies)
        if (b->alive && b->rb && b->rb->getBroadphaseHandle()) world->removeRigidBody(b->rb.get());
}

// ---------------------------------------------------------------------------------------------------
// Lookups and poses
// ---------------------------------------------------------------------------------------------------
namespace {
// Callers pass a null `what` when a stale handle is a normal answer, as in isValid; then nothing
// is logged.
void staleWarning(const char* what, const char* kind) {
    if (what) Log::warning(std::string("physics: ") + what + " on a stale or null " + kind + " handle");
}
} // namespace

// A handle resolves only if its slot is in use and the generations agree. Once body {3, 1} is
// destroyed, slot 3 continues with generation 2, and the old handle gives null even after a new
// body moves in.
BodyRecord* PhysicsWorld::Impl::body(BodyHandle h, const char* what) const {
    if (h.generation == 0 || h.index >= bodies.size() || !bodies[h.index]->alive ||
        bodies[h.index]->generation != h.generation) {
        staleWarning(what, "body");
        return nullptr;
    }
    return bodies[h.index].get();
}

ColliderRecord* PhysicsWorld::Impl::collider(ColliderHandle h, const char* what) const {
    if (h.generation == 0 || h.index >= colliders.size() || !colliders[h.index]->alive ||
        colliders[h.index]->generation != h.generation) {
        staleWarning(what, "collider");
        return nullptr;
    }
    return colliders[h.index].get();
}

// A static body passes the handle test yet has no Bullet body, so it gives null here without a
// warning. Callers can rely on rb being set.
BodyRecord* PhysicsWorld::Impl::rigid(BodyHandle h, const char* what) const {
    BodyRecord* b = body(h, what);
    return b && b->rb ? b : nullptr;
}

// Undoes the mass frame. With the centre of mass 0.5 m above the body origin and no rotation, a
// Bullet body at (10, 0.5, 0) means a body pose at (10, 0, 0).
btTransform PhysicsWorld::Impl::bodyPose(const BodyRecord& b) const {
    if (!b.rb) return b.pose;
    return b.rb->getWorldTransform() * b.comFrame.inverse();
}

// Carries the colliders that have their own Bullet object along with the body: all of a static
// body's, and the triggers of a moving one. The bounds are updated by hand because the constructor
// turned off Bullet's refresh of all of them; without this the broad phase would still see the old
// place.
void PhysicsWorld::Impl::syncOwnObjects(BodyRecord& b) {
    btTransform pose = bodyPose(b);
    for (uint32_t ci : b.colliders) {
        ColliderRecord& c = *colliders[ci];
        if (!c.object) continue;
        c.object->setWorldTransform(pose * c.local());
        c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
        if (c.inWorld) world->updateSingleAabb(c.object.get());
    }
}

void PhysicsWorld::Impl::setBodyPose(BodyRecord& b, const btTransform& pose, bool teleport) {
    if (b.rb) {
        btTransform t = pose * b.comFrame;
        if (teleport) {
            // Bullet derives a kinematic body's velocity from the gap between its interpolation
            // and its world transform. Setting both to the same pose means a teleport is not
            // mistaken for fast motion that strikes whatever is near.
            b.rb->setCenterOfMassTransform(t);
            b.rb->setInterpolationWorldTransform(t);
            b.rb->updateInertiaTensor();
            if (b.rb->getBroadphaseHandle()) world->updateSingleAabb(b.rb.get());
            b.rb->activate(true);
        }
        // The jump also becomes the new anchor for frozen axes and the new start for
        // interpolation.
        b.frozenPosition = pose.getOrigin();
        b.prevPose = pose;
        syncOwnObjects(b);
    } else {
        b.pose = pose;
        syncOwnObjects(b);
        // Whatever slept on or under the old place has to notice.
        for (uint32_t ci : b.colliders)
            wakeAroundCollider(*colliders[ci]);
    }
}

// The 5 cm added on every side reach bodies that rest against the box without quite overlapping
// it.
void PhysicsWorld::Impl::wakeAround(const btVector3& lo, const btVector3& hi) {
    WakeCallback cb;
    broadphase->aabbTest(lo - btVector3(0.05f, 0.05f, 0.05f), hi + btVector3(0.05f, 0.05f, 0.05f), cb);
}

// Works from the collider's present pose and shape, so it has to run before the shape is dropped
// or the body's rb is released. Colliders outside the world wake nobody.
void PhysicsWorld::Impl::wakeAroundCollider(const ColliderRecord& c) {
    if (!c.inWorld || !c.shape) return;
    const BodyRecord& b = *bodies[c.body];
    btTransform t = bodyPose(b) * c.local();
    btVector3 lo, hi;
    c.shape->getAabb(t, lo, hi);
    wakeAround(lo, hi);
}

// ---------------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------------
void PhysicsWorld::Impl::buildShape(ColliderRecord& c, bool onRigidBody) {
    ColliderDef& d = c.def;
    // The shape goes before the arrays it reads. Nothing in Bullet may still use the old shape at
    // this point; refreshCollider sees to that by withdrawing the collider and emptying the
    // compound first.
    c.shape.reset();
    c.meshInterface.reset();
    c.edgeInfo.reset();
    c.scaledVertices.clear();
    c.triangleMesh = false;
    // NaN, infinite, zero and negative sizes are replaced by 1 mm, so a bad setting gives a tiny
    // collider and an error in the log rather than a degenerate shape.
    auto positive = [&](float v, const char* what) {
        if (finite(v) && v > 0.0f) return v;
        Log::error(std::string("physics: collider ") + what + " must be positive; using 0.001");
        return 0.001f;
    };
    ColliderShape kind = d.shape;
    // A mesh without triangles still gets an (empty) shape, because the mass, bounds and insert
    // code expects every collider to have one. The switch below is skipped for it.
    if ((kind == ColliderShape::ConvexMesh || kind == ColliderShape::TriangleMesh) &&
        (!d.mesh || d.mesh->triangleCount() == 0)) {
        Log::error(std::string("physics: mesh collider without triangles") +
                   (d.mesh ? " ('" + d.mesh->name() + "')" : "") + "; it collides with nothing");
        c.shape = std::make_unique<btEmptyShape>();
    } else if (kind == ColliderShape::TriangleMesh && onRigidBody) {
        // Expected for car bodies: their triangle mesh serves the paint ray casts, the hull the contacts.
        Log::info("physics: triangle mesh '" + d.mesh->name() +
                  "' on a moving body; using its convex hull (only static bodies take triangle meshes)");
        kind = ColliderShape::ConvexMesh;
    }
    if (!c.shape) {
        switch (kind) {
        case ColliderShape::Box: {
            Vector3 s{positive(d.size.x, "size"), positive(d.size.y, "size"), positive(d.size.z, "size")};
            d.size = s;
            auto box = std::make_unique<btBoxShape>(bt(s * 0.5f));
            // Keeps the collision margin small next to thin boxes. A 1 m cube gets 0.04, while a
            // plate 0.1 m thick has a half size of 0.05 and gets 0.01.
            float minHalf = std::min({s.x, s.y, s.z}) * 0.5f;
            box->setMargin(std::min(0.04f, minHalf * 0.2f));
            c.shape = std::move(box);
            break;
        }
        case ColliderShape::Sphere:
            d.radius = positive(d.radius, "radius");
            c.shape = std::make_unique<btSphereShape>(d.radius);
            break;
        case ColliderShape::Capsule: {
            d.radius = positive(d.radius, "radius");
            if (!finite(d.height)) d.height = 2.0f * d.radius;
            // The height includes both round ends, while Bullet wants only the straight part:
            // height 2 and radius 0.5 leave 1. A height below the diameter leaves 0, which makes
            // the capsule a sphere.
            float cylinder = std::max(d.height - 2.0f * d.radius, 0.0f);
            if (d.direction < 0 || d.direction > 2) {
                Log::error("physics: capsule direction " + std::to_string(d.direction) +
                           " is not 0, 1 or 2; using 1");
                d.direction = 1;
            }
            if (d.direction == 0)
                c.shape = std::make_unique<btCapsuleShapeX>(d.radius, cylinder);
            else if (d.direction == 1)
                c.shape = std::make_unique<btCapsuleShape>(d.radius, cylinder);
            else
                c.shape = std::make_unique<btCapsuleShapeZ>(d.radius, cylinder);
            break;
        }
        case ColliderShape::ConvexMesh: {
            auto hull = std::make_unique<btConvexHullShape>();
            Vector3 scale = finite(d.meshScale) ? d.meshScale : Vector3::one();
            // Points are taken through the indices, so vertices no triangle uses do not widen the
            // hull. The false puts off the bounds update, which is then done once after all points
            // are in instead of once per point.
            for (uint32_t i : d.mesh->indices())
                hull->addPoint(bt(Vector3::scale(d.mesh->vertices()[i], scale)), false);
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            hull->setMargin(0.01f);
            c.shape = std::move(hull);
            break;
        }
        case ColliderShape::TriangleMesh: {
            const CollisionMesh& m = *d.mesh;
            Vector3 scale = finite(d.meshScale) ? d.meshScale : Vector3::one();
            const Vector3* verts = m.vertices().data();
            float longest = 0.0f;
            const std::vector<uint32_t>& ix = m.indices();
            // Measures the edges after scaling, since meshScale may stretch a fine mesh into a
            // coarse one. For k = 2 the modulo leads back to corner 0, the closing edge of the
            // triangle.
            for (size_t i = 0; i < ix.size(); i += 3)
                for (int k = 0; k < 3; ++k) {
                    Vector3 e =
                        Vector3::scale(m.vertices()[ix[i + k]] - m.vertices()[ix[i + (k + 1) % 3]], scale);
                    longest = std::max(longest, e.magnitude());
                }
            if (longest > kLongestGoodEdge)
                Log::warning("physics: mesh '" + m.name() + "' has triangle edges of " +
                             std::to_string(int(longest)) +
                             " m; bodies resting on triangles that large jitter (split them below " +
                             std::to_string(int(kLongestGoodEdge)) + " m)");
            // The vertices are copied only when there is a scale. At scale one Bullet reads the
            // mesh's own array, so the mesh has to outlive the shape. The pointer is taken after
            // the vector is filled, when it will not move again.
            if (!(scale == Vector3::one())) {
                c.scaledVertices.reserve(m.vertices().size());
                for (Vector3 v : m.vertices())
                    c.scaledVertices.push_back(Vector3::scale(v, scale));
                verts = c.scaledVertices.data();
            }
            btIndexedMesh part;
            part.m_numTriangles = m.triangleCount();
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m.indices().data());
            part.m_triangleIndexStride = 3 * sizeof(uint32_t);
            part.m_numVertices = static_cast<int>(m.vertices().size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(verts);
            part.m_vertexStride = sizeof(Vector3);
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            c.meshInterface = std::make_unique<btTriangleIndexVertexArray>();
            c.meshInterface->addIndexedMesh(part, PHY_INTEGER);
            // The two flags ask for compressed tree bounds and for the tree to be built at once.
            // It is built from the vertices as they are now, so another scale needs a new shape.
            auto bvh = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true, true);
            // Without edge info a box sliding over two triangles bumps on the edge between them.
            c.edgeInfo = std::make_unique<btTriangleInfoMap>();
            btGenerateInternalEdgeInfo(bvh.get(), c.edgeInfo.get());
            c.shape = std::move(bvh);
            c.triangleMesh = true;
            break;
        }
        }
    }
    // Done for whichever shape was built, the empty one included. Hit results and contacts on
    // compound children find their collider through this pointer alone.
    c.shape->setUserPointer(&c);
}

// ---------------------------------------------------------------------------------------------------
// Bodies: mass properties and the compound
// ---------------------------------------------------------------------------------------------------
namespace {

// Serves only as a weight for sharing out the mass, so proportions matter more than exact volumes.
// A capsule adds its cylinder and one whole sphere for the two ends: radius 0.5 and height 2 give
// about 0.785 + 0.524 = 1.31.
float shapeVolume(const ColliderRecord& c) {
    const ColliderDef& d = c.def;
    switch (d.shape) {
    case ColliderShape::Box:
        return d.size.x * d.size.y * d.size.z;
    case ColliderShape::Sphere:
        return 4.0f / 3.0f * Mathf::PI * d.radius * d.radius * d.radius;
    case ColliderShape::Capsule: {
        float cyl = std::max(d.height - 2.0f * d.radius, 0.0f);
        return Mathf::PI * d.radius * d.radius * cyl +
               4.0f / 3.0f * Mathf::PI * d.radius * d.radius * d.radius;
    }
    default: {
        // Meshes: their bounding box, a fair stand-in for spreading mass between colliders.
        btVector3 lo, hi;
        c.shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 e = hi - lo;
        return std::max(0.0f, e.x() * e.y() * e.z());
    }
    }
}

} // namespace

// Spreads the body's mass over its solid colliders as if they all had one density, finds the
// centre of mass, sums the inertia about it and turns the result into principal axes. It fills
// comFrame and principalInertia only; applying them to Bullet is up to the caller. Each collider
// needs a built shape before this runs.
void PhysicsWorld::Impl::computeMassProperties(BodyRecord& b) {
    struct Part {
        const ColliderRecord* c;
        float volume;
        btVector3 center;
    };
    std::vector<Part> parts;
    float totalVolume = 0.0f;
    for (uint32_t ci : b.colliders) {
        const ColliderRecord& c = *colliders[ci];
        // Triggers and disabled colliders weigh nothing, so enabling or disabling one can shift
        // the centre of mass.
        if (!c.def.enabled || c.def.isTrigger) continue;
        float v = shapeVolume(c);
        btVector3 lo, hi;
        c.shape->getAabb(btTransform::getIdentity(), lo, hi);
        // The middle of the shape's own bounds, moved into the body's frame. For a mesh modelled
        // away from its origin this differs clearly from the collider's centre.
        btVector3 center = c.local() * ((lo + hi) * 0.5f);
        parts.push_back({&c, v, center});
        totalVolume += v;
    }
    btVector3 com(0, 0, 0);
    // A centre set by the game wins over the computed one, but the inertia below is still measured
    // about it, so moving the centre also changes how hard the body is to turn.
    if (b.explicitCom) {
        com = bt(*b.explicitCom);
    } else if (totalVolume > 0.0f) {
        // Average weighted by volume: 3 m³ at x = 0 and 1 m³ at x = 2 give 3/4 · 0 + 1/4 · 2 =
        // 0.5.
        for (const Part& p : parts)
            com += p.center * (p.volume / totalVolume);
    }
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // A body without solid volume, as every body is just after createBody, still needs an inertia.
    // A unit cube's is mass / 6, so 12 kg gives 2 on each axis.
    if (totalVolume <= 0.0f) {
        float i = b.mass / 6.0f; // a unit cube
        tensor = btMatrix3x3(i, 0, 0, 0, i, 0, 0, 0, i);
    } else {
        for (const Part& p : parts) {
            // The part's share by volume: of 1200 kg, colliders of 3 and 1 m³ get 900 and 300.
            float m = b.mass * p.volume / totalVolume;
            btVector3 li;
            p.c->shape->calculateLocalInertia(m, li);
            btMatrix3x3 r(bt(p.c->def.rotation));
            btMatrix3x3 local(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
            // The shape's inertia is diagonal only along its own axes; this rotates it into the
            // body's frame so that differently turned parts can be added.
            btMatrix3x3 rotated = r * local * r.transpose();
            btVector3 d = p.center - com;
            float dd = d.dot(d);
            // Parallel axis term for a part whose centre lies off the common one. For 10 kg at (2,
            // 0, 0) it adds nothing about x and 10 · 4 = 40 about y and z.
            btMatrix3x3 shift(dd - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                              dd - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                              dd - d.z() * d.z());
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    tensor[i][j] += rotated[i][j] + m * shift[i][j];
        }
    }
    btMatrix3x3 axes;
    // Bullet stores inertia as three numbers along the rigid body's own axes. After this call the
    // tensor's diagonal holds them and `axes` holds the rotation to those axes, which comFrame
    // passes on.
    tensor.diagonalize(axes, 1e-6f, 32);
    // Bullet reads a moment of zero as "cannot turn about this axis". The floor keeps flat or tiny
    // bodies turnable; for 1000 kg it is 0.01.
    float floor = std::max(b.mass, 1e-3f) * 1e-5f;
    b.principalInertia = btVector3(std::max(tensor[0][0], floor), std::max(tensor[1][1], floor),
                                   std::max(tensor[2][2], floor));
    b.comFrame = btTransform(axes, com);
}

// Brings the Bullet body in line with the records after a change of colliders, mass or centre of
// mass, keeping the body where it is. Static bodies have nothing to rebuild.
void PhysicsWorld::Impl::rebuildBody(BodyRecord& b) {
    if (!b.rb) return;
    // Must be read before computeMassProperties replaces comFrame: the same Bullet transform would
    // mean another body pose afterwards. The pose is written back below with the new frame.
    btTransform pose = bodyPose(b);
    clearCompound(b);
    computeMassProperties(b);
    btTransform inv = b.comFrame.inverse();
    b.layerBits = 0;
    for (uint32_t ci : b.colliders) {
        ColliderRecord& c = *colliders[ci];
        // Colliders with their own object (triggers) stay out of the compound. insertCollider
        // therefore creates or clears c.object before it calls this.
        if (c.object || !c.def.enabled) continue;
        c.childIndex = b.compound->getNumChildShapes();
        // Children sit relative to the mass frame, not to the body's origin, so when the centre of
        // mass moves all of them have to be placed again.
        b.compound->addChildShape(inv * c.local(), c.shape.get());
        c.inWorld = true;
        b.layerBits |= 1u << c.def.layer;
    }
    b.compound->recalculateLocalAabb();
    if (b.kinematic) {
        b.rb->setMassProps(0.0f, btVector3(0, 0, 0));
        // Bullet marks massless bodies static; ours stays kinematic.
        b.rb->setCollisionFlags(b.rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        b.rb->setMassProps(b.mass, b.principalInertia);
    }
    b.rb->setCenterOfMassTransform(pose * b.comFrame);
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    b.rb->updateInertiaTensor();
    if (b.rb->getBroadphaseHandle()) {
        // Cached pairs hold contact data and algorithms made for the old list of children.
        // Dropping them makes Bullet build new ones for the children there are now.
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(b.rb->getBroadphaseHandle(),
                                                                   dispatcher.get());
        world->updateSingleAabb(b.rb.get());
    }
    b.sprungDirty = true;
    b.rb->activate(true);
}

// Empties the compound so that no child shape is referenced any more, which has to happen before
// any of those shapes is freed or rebuilt. Taking children from the end avoids reshuffling the
// rest. Colliders with their own object keep inWorld, because for them it speaks of the world and
// not of the compound.
void PhysicsWorld::Impl::clearCompound(BodyRecord& b) {
    if (!b.compound) return;
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    for (uint32_t ci : b.colliders) {
        ColliderRecord& c = *colliders[ci];
        if (!c.object) {
            c.inWorld = false;
            c.childIndex = -1;
        }
    }
}

void PhysicsWorld::Impl::addRigidToWorld(BodyRecord& b) {
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Replaces all the flags at once, which also clears the static flag Bullet gives a massless
    // body. It has to come before addRigidBody, since Bullet sorts bodies by these flags when they
    // are added.
    b.rb->setCollisionFlags(flags);
    world->addRigidBody(b.rb.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    // A kinematic body is kept from falling asleep, so it can push or carry others whenever it
    // gets a target.
    if (b.kinematic)
        b.rb->setActivationState(DISABLE_DEACTIVATION);
    else
        b.rb->forceActivationState(ACTIVE_TAG);
}

void PhysicsWorld::Impl::computeSprungMasses(BodyRecord& b) {
    b.sprungDirty = false;
    std::vector<WheelModel*> ws;
    for (uint32_t wi : b.wheels)
        if (wheels[wi]->wheel->enabled()) ws.push_back(wheels[wi]->wheel.get());
    for (uint32_t wi : b.wheels)
        wheels[wi]->wheel->sprungMass_ = 0.0f;
    if (ws.empty()) return;
    // Least-norm masses that carry the weight with no moment about the centre of mass (body x and z).
    btVector3 com = b.comFrame.getOrigin();
    size_t n = ws.size();
    std::vector<double> x(n), z(n), m(n, b.mass / double(n));
    for (size_t i = 0; i < n; ++i) {
        const WheelDef& d = ws[i]->settings();
        Vector3 up = d.rotation * Vector3::up();
        // Where the tyre meets the ground with the spring at its target: with target 0.5, travel
        // 0.2 and radius 0.3 this is 0.4 m below the wheel's centre, along the wheel's own up
        // direction.
        float rest = d.suspensionSpring.targetPosition * d.suspensionDistance + d.radius;
        Vector3 contact = d.center - up * rest;
        x[i] = contact.x - com.x();
        z[i] = contact.z - com.z();
    }
    // For two wheels at z = 1 and z = -2 under 900 kg, the matrix is (2, -1; -1, 5) with
    // determinant 9, so y = (500, 100) and the masses are 600 and 300. They add up to 900, and 600
    // · 1 equals 300 · 2, so nothing tips.
    auto solve = [&](std::vector<const std::vector<double>*> rows) -> bool {
        // rows: coordinate rows after the all-ones row; solve (A Aᵀ) y = (M, 0, ...), m = Aᵀ y.
        size_t k = rows.size() + 1;
        auto at = [&](size_t r, size_t i) { return r == 0 ? 1.0 : (*rows[r - 1])[i]; };
        double g[3][3] = {};
        for (size_t r = 0; r < k; ++r)
            for (size_t s = 0; s < k; ++s)
                for (size_t i = 0; i < n; ++i)
                    g[r][s] += at(r, i) * at(s, i);
        double y[3] = {};
        if (k == 3) {
            double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                         g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                         g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
            // A determinant near zero means the wheels do not span these directions, for instance
            // all on one line. The caller then tries a simpler balance.
            if (std::fabs(det) < 1e-9) return false;
            // First column of the inverse times M.
            y[0] = (g[1][1] * g[2][2] - g[1][2] * g[2][1]) / det * b.mass;
            y[1] = -(g[1][0] * g[2][2] - g[1][2] * g[2][0]) / det * b.mass;
            y[2] = (g[1][0] * g[2][1] - g[1][1] * g[2][0]) / det * b.mass;
        } else if (k == 2) {
            double det = g[0][0] * g[1][1] - g[0][1] * g[1][0];
            if (std::fabs(det) < 1e-9) return false;
            y[0] = g[1][1] / det * b.mass;
            y[1] = -g[1][0] / det * b.mass;
        } else {
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            m[i] = 0.0;
            for (size_t r = 0; r < k; ++r)
                m[i] += at(r, i) * y[r];
        }
        return true;
    };
    // Tries the fullest balance the wheels allow: both directions with three or more, then
    // lengthwise only, then sideways only. One wheel, or wheels in one spot, share the mass
    // evenly.
    if (n >= 3 && solve({&x, &z})) {
    } else if (n >= 2 && solve({&z})) {
    } else if (n >= 2 && solve({&x})) {
    } else {
        std::fill(m.begin(), m.end(), b.mass / double(n));
    }
    // A centre of mass outside the wheels makes some masses negative. These become 0 and the rest
    // are scaled to the full weight: 1800 and -900 under 900 kg end as 900 and 0.
    double sum = 0.0;
    for (double& v : m) {
        v = std::max(v, 0.0);
        sum += v;
    }
    for (size_t i = 0; i < n; ++i)
        ws[i]->sprungMass_ = sum > 0.0 ? float(m[i] * b.mass / sum) : b.mass / float(n);
}

// ---------------------------------------------------------------------------------------------------
// Colliders in and out of Bullet
// ---------------------------------------------------------------------------------------------------
void PhysicsWorld::Impl::insertCollider(ColliderRecord& c) {
    // The shape must be built and the collider already listed in its body, because rebuildBody
    // walks that list. Static bodies' colliders and all triggers get their own Bullet object;
    // solid colliders of moving bodies go into the compound.
    BodyRecord& b = *bodies[c.body];
    bool ownObject = !b.rb || c.def.isTrigger;
    if (ownObject) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setUserPointer(&c.link);
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        // A trigger on a moving body counts as kinematic, since it is moved by hand to follow the
        // body. NO_CONTACT_RESPONSE lets Bullet find its contacts without pushing anything.
        flags |= b.rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c.def.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        c.object->setFriction(c.def.friction);
        c.object->setRestitution(c.def.bounciness);
        c.object->setWorldTransform(bodyPose(b) * c.local());
        c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
        // A disabled collider keeps its object outside the world. Enabling it goes through
        // refreshCollider, which makes a new one.
        if (c.def.enabled) {
            world->addCollisionObject(c.object.get(), btBroadphaseProxy::AllFilter,
                                      btBroadphaseProxy::AllFilter);
            // Static pieces sleep so sleeping bodies resting on them cost nothing; triggers on
            // moving bodies stay awake to notice whatever they pass.
            c.object->forceActivationState(b.rb ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
            c.inWorld = true;
        }
        if (b.rb) rebuildBody(b); // a trigger does not change the compound, but the mass spread may
    } else {
        // c.object has to be null here, for that is how rebuildBody knows the collider belongs in
        // the compound.
        c.object.reset();
        rebuildBody(b);
    }
}

// Takes the collider out of the simulation but keeps its shape. Neighbours are woken first, while
// its place is still known, so that a box resting on it can fall. For a compound child only the
// marks are cleared: the caller has to empty or rebuild the compound.
void PhysicsWorld::Impl::withdrawCollider(ColliderRecord& c) {
    wakeAroundCollider(c);
    if (c.object) {
        if (c.inWorld) world->removeCollisionObject(c.object.get());
        c.object.reset();
        c.inWorld = false;
    } else if (c.inWorld) {
        c.inWorld = false;
        c.childIndex = -1;
    }
}

// Rebuild after a change of shape, trigger flag, enabled flag or layer.
void PhysicsWorld::Impl::refreshCollider(ColliderRecord& c) {
    BodyRecord& b = *bodies[c.body];
    withdrawCollider(c);
    clearCompound(b); // nothing may point at the old shape once it is rebuilt
    buildShape(c, b.rb != nullptr);
    insertCollider(c);
    // Bullet applies the layer filter when a pair is first formed, so a new layer on a compound
    // child takes effect only after the body's pairs are found afresh. Colliders with their own
    // object were just added anew and need no refresh.
    if (!c.object && b.rb && b.rb->getBroadphaseHandle()) world->refreshBroadphaseProxy(b.rb.get());
    // The first wake, in withdrawCollider, was for the old shape; this one is for whatever the new
    // shape touches.
    if (c.inWorld) wakeAroundCollider(c);
}

// ---------------------------------------------------------------------------------------------------
// Pair bookkeeping
// ---------------------------------------------------------------------------------------------------
void PhysicsWorld::Impl::endPairsOf(uint32_t slot, PairEndCause cause) {
    // Taken from the live record, so this has to run before the slot's generation is raised.
    // Otherwise the comparisons below would not recognise the handle stored in the events.
    ColliderHandle gone = colliders[slot]->handle();
    // A pair already ended by its other side gets this side's cause too.
    for (CollisionEvent& e : pendingCollisionExits) {
        if (e.colliderA == gone) e.endA = std::max(e.endA, cause);
        if (e.colliderB == gone) e.endB = std::max(e.endB, cause);
    }
    for (TriggerEvent& e : pendingTriggerExits) {
        if (e.trigger == gone) e.triggerEnd = std::max(e.triggerEnd, cause);
        if (e.other == gone) e.otherEnd = std::max(e.otherEnd, cause);
    }
    // remove_if calls the predicate once per pair, so creating the Exit inside it cannot double
    // it. It also keeps the order of the remaining pairs, which collectEvents needs sorted by key.
    auto it = std::remove_if(pairs.begin(), pairs.end(), [&](const PairState& p) {
        if (p.a != slot && p.b != slot) return false;
        // Only the side that left carries the cause; the other is marked as merely separated, so
        // the listener can tell whom to notify.
        PairEndCause ea = p.a == slot ? cause : PairEndCause::Separated;
        PairEndCause eb = p.b == slot ? cause : PairEndCause::Separated;
        if (p.trigger) {
            TriggerEvent e;
            e.phase = ContactPhase::Exit;
            // Decides which side the event calls the trigger. If both are triggers, or neither is
            // any longer, side a takes the role, so the event still has two distinct sides.
            bool aIsTrigger = colliders[p.a]->def.isTrigger || !colliders[p.b]->def.isTrigger;
            e.trigger = aIsTrigger ? p.ca : p.cb;
            e.other = aIsTrigger ? p.cb : p.ca;
            e.triggerBody = aIsTrigger ? p.ba : p.bb;
            e.otherBody = aIsTrigger ? p.bb : p.ba;
            e.triggerEnd = aIsTrigger ? ea : eb;
            e.otherEnd = aIsTrigger ? eb : ea;
            pendingTriggerExits.push_back(e);
        } else {
            CollisionEvent e;
            e.phase = ContactPhase::Exit;
            e.colliderA = p.ca;
            e.colliderB = p.cb;
            e.bodyA = p.ba;
            e.bodyB = p.bb;
            e.endA = ea;
            e.endB = eb;
            pendingCollisionExits.push_back(std::move(e));
        }
        return true;
    });
    pairs.erase(it, pairs.end());
}

// ---------------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------------
namespace {

struct QueryFilter {
    uint32_t mask = PhysicsWorld::AllLayers;
    bool hitTriggers = true;
    const BodyRecord* ignore = nullptr;

    // A quick test of a whole Bullet object before its shapes are looked at. A compound passes if
    // any child's layer is in the mask, so the children must still go through colliderPasses.
    bool objectPasses(const btCollisionObject* o) const {
        const ObjectLink* l = linkOf(o);
        if (!l || !l->body) return false;
        if (ignore && l->body == ignore) return false;
        if (l->collider) return colliderPasses(l->collider);
        return (l->body->layerBits & mask) != 0;
    }
    bool colliderPasses(const ColliderRecord* c) const {
        if (!c || !c->def.enabled) return false;
        if (c->def.isTrigger && !hitTriggers) return false;
        return (mask >> c->def.layer) & 1u;
    }
};

void fillHit(QueryHit& hit, const ColliderRecord& c, const btCollisionObject* o, const btVector3& point,
             btVector3 normal, float distance, int triangle) {
    hit.point = ours(point);
    // A zero normal is passed on as it is, since normalizing it would divide by zero.
    hit.normal = ours(normal.length2() > 0 ? normal.normalized() : normal);
    hit.distance = distance;
    hit.collider = c.handle();
    hit.body = c.link.body->handle();
    hit.triangleIndex = -1;
    hit.textureCoord = {};
    // Only a real triangle mesh reports a triangle and texture coordinates. A mesh collider that
    // became a hull on a moving body keeps -1.
    if (c.triangleMesh && triangle >= 0) {
        hit.triangleIndex = triangle;
        btVector3 local = o->getWorldTransform().invXform(point);
        Vector3 p = ours(local);
        Vector3 s = c.def.meshScale;
        // Texture coordinates are looked up on the unscaled mesh: with scale 2, a local x of 3
        // becomes 1.5. If any axis has scale 0, the point is used without unscaling.
        if (s.x != 0 && s.y != 0 && s.z != 0) p = Vector3{p.x / s.x, p.y / s.y, p.z / s.z};
        hit.textureCoord = c.def.mesh->textureCoordAt(triangle, p);
    }
}

// Exact ray tests for boxes, spheres and capsules: Bullet's convex cast misses a box face by up to
// centimetres (margins, iteration tolerance), which a wheel's suspension would feel as noise. Meshes
// and hulls go through Bullet. Rays that start inside a solid shape do not hit it.
struct ShapeHit {
    float fraction = 1.0f;
    btVector3 normal{0, 1, 0};
    int triangle = -1;
};

// d must have length 1. Takes the nearer root of t² + 2bt + cc = 0: from z = -5 along +z at a
// sphere of radius 1 in the origin, b = -5, cc = 24, h = 1, so t = 4 with normal (0, 0, -1). t and
// n are written only on a hit.
bool raySphere(const btVector3& o, const btVector3& d, float len, const btVector3& c, float r, float& t,
               btVector3& n) {
    btVector3 oc = o - c;
    float b = oc.dot(d);
    float cc = oc.dot(oc) - r * r;
    if (cc < 0.0f) return false; // inside
    float h = b * b - cc;
    if (h < 0.0f) return false;
    float tt = -b - std::sqrt(h);
    // A negative root lies behind the start and a larger one beyond the end of the ray.
    if (tt < 0.0f || tt > len) return false;
    t = tt;
    n = (o + d * tt - c) / r;
    return true;
}

bool rayShapeExact(const ColliderRecord& c, const btTransform& world, const btVector3& from,
                   const btVector3& to, ShapeHit& out, bool& handled) {
    // Tells "no hit" from "not my kind of shape": false with handled set is a definite miss, while
    // false with handled cleared sends rayCollider on to Bullet.
    handled = true;
    const ColliderDef& d = c.def;
    // The ray is moved into the shape's own frame, where a box is axis-aligned and a capsule lies
    // along one axis. Lengths stay the same, so distances need no conversion back.
    btVector3 o = world.invXform(from);
    btVector3 e = world.invXform(to) - o;
    float len = e.length();
    if (len <= 0.0f) return false;
    btVector3 dir = e / len;
    float t = 0.0f;
    btVector3 n;
    switch (d.shape) {
    case ColliderShape::Box: {
        btVector3 h = bt(d.size * 0.5f);
        // A start strictly inside the box counts as no hit.
        if (std::fabs(o.x()) < h.x() && std::fabs(o.y()) < h.y() && std::fabs(o.z()) < h.z()) return false;
        // Cuts the ray down to the stretch that lies between both faces of each axis in turn. From
        // x = -5 along +x at a box of half size 1, the x faces are crossed at 4 and 6, so the hit
        // is at 4 with normal -x.
        float tmin = 0.0f, tmax = len;
        int axis = -1;
        float sign = 1.0f;
        for (int i = 0; i < 3; ++i) {
            // The ray runs parallel to this pair of faces: it misses if it starts outside them,
            // and otherwise they set no limit. This also avoids dividing by zero.
            if (std::fabs(dir[i]) < 1e-12f) {
                if (o[i] < -h[i] || o[i] > h[i]) return false;
                continue;
            }
            float inv = 1.0f / dir[i];
            float t0 = (-h[i] - o[i]) * inv, t1 = (h[i] - o[i]) * inv;
            float s = -1.0f; // entering through the -h face
            // The ray travels towards negative values and enters through the +h face, so the
            // crossings are swapped and the normal's sign turns with them.
            if (t0 > t1) {
                std::swap(t0, t1);
                s = 1.0f;
            }
            if (t0 > tmin) {
                tmin = t0;
                axis = i;
                sign = s;
            }
            tmax = std::min(tmax, t1);
            if (tmin > tmax) return false;
        }
        // No face was entered after the start of the ray, as when it starts on the surface, so
        // there is nothing to report.
        if (axis < 0) return false;
        t = tmin;
        n = btVector3(0, 0, 0);
        n[axis] = sign;
        break;
    }
    case ColliderShape::Sphere:
        if (!raySphere(o, dir, len, btVector3(0, 0, 0), d.radius, t, n)) return false;
        break;
    case ColliderShape::Capsule: {
        float r = d.radius;
        float half = std::max(d.height * 0.5f - r, 0.0f);
        btVector3 axisv(0, 0, 0);
        axisv[d.direction] = 1.0f;
        btVector3 a = -axisv * half, b = axisv * half;
        // Inside: closer to the core segment than the radius.
        float k = Mathf::clamp((o - a).dot(b - a) / std::max((b - a).length2(), 1e-12f), 0.0f, 1.0f);
        if ((o - (a + (b - a) * k)).length2() < r * r) return false;
        bool hit = false;
        float best = len;
        btVector3 bn;
        // Cylinder body.
        btVector3 ba = b - a, oa = o - a;
        float baba = ba.dot(ba), bard = ba.dot(dir), baoa = ba.dot(oa), rdoa = dir.dot(oa), oaoa = oa.dot(oa);
        // Close to zero when the ray runs along the capsule's axis, where it cannot enter through
        // the side. Then, as for a capsule without a straight part, only the round ends are
        // tested.
        float A = baba - bard * bard;
        if (baba > 1e-12f && A > 1e-12f) {
            float B = baba * rdoa - baoa * bard;
            float C = baba * oaoa - baoa * baoa - r * r * baba;
            float hh = B * B - A * C;
            if (hh >= 0.0f) {
                float tt = (-B - std::sqrt(hh)) / A;
                // Position along the axis, scaled by its squared length, so 0 to baba is the
                // straight part. Example: radius 0.5, height 2 along y, ray from x = -3 along +x:
                // A = 1, B = -3, C = 8.75, so tt = 3 - 0.5 = 2.5 and y = 0.5 of 1, a side hit.
                float y = baoa + tt * bard;
                if (tt >= 0.0f && tt <= best && y > 0.0f && y < baba) {
                    hit = true;
                    best = tt;
                    btVector3 p = o + dir * tt;
                    btVector3 onAxis = a + ba * (y / baba);
                    bn = (p - onAxis) / r;
                }
            }
        }
        // Passing `best` as the length means an end cap replaces the side hit only when it is at
        // least as near.
        for (const btVector3& cap : {a, b}) {
            float tt;
            btVector3 cn;
            if (raySphere(o, dir, best, cap, r, tt, cn) && tt <= best) {
                hit = true;
                best = tt;
                bn = cn;
            }
        }
        if (!hit) return false;
        t = best;
        n = bn;
        break;
    }
    default:
        handled = false;
        return false;
    }
    // Callers work with the fraction of the ray, and the normal is turned back into world space.
    out.fraction = t / len;
    out.normal = world.getBasis() * n;
    out.triangle = -1;
    return true;
}

struct SingleShapeRay : btCollisionWorld::RayResultCallback {
    ShapeHit hit;
    bool found = false;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Keeps the nearest hit. Lowering m_closestHitFraction lets Bullet skip what lies farther
        // along the ray.
        if (found && r.m_hitFraction >= hit.fraction) return m_closestHitFraction;
        found = true;
        hit.fraction = r.m_hitFraction;
        hit.normal = normalInWorldSpace
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// One ray against one collider, exact where possible and through Bullet otherwise. `world` is the
// pose of the shape itself; for a compound child it already includes the child's transform. `out`
// changes only on a hit.
bool rayCollider(const ColliderRecord& c, btCollisionObject* owner, const btTransform& world,
                 const btVector3& from, const btVector3& to, ShapeHit& out) {
    bool handled = false;
    bool hit = rayShapeExact(c, world, from, to, out, handled);
    if (handled) return hit;
    if (c.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;
    SingleShapeRay cb;
    btTransform f(btQuaternion::getIdentity(), from), t(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(f, t, owner, c.shape.get(), world, cb);
    if (!cb.found) return false;
    out = cb.hit;
    // For a convex shape the index Bullet reports does not name a mesh triangle.
    if (!c.triangleMesh) out.triangle = -1;
    return true;
}

// Runs the ray against every collider of one Bullet object that passes the filter.
template <class OnHit>
void rayObject(const btCollisionObject* o, const QueryFilter& filter, const btVector3& from,
               const btVector3& to, OnHit&& onHit) {
    const ObjectLink* l = linkOf(o);
    if (!l || !l->body) return;
    auto* owner = const_cast<btCollisionObject*>(o);
    if (l->collider) {
        ShapeHit h;
        if (filter.colliderPasses(l->collider) &&
            rayCollider(*l->collider, owner, o->getWorldTransform(), from, to, h))
            onHit(*l->collider, h);
        return;
    }
    // Each compound child is tested at its own pose and against the filter on its own, so a child
    // on a masked layer does not hide the ones beside it.
    const btCompoundShape* cs = l->body->compound.get();
    if (!cs) return;
    for (int i = 0; i < cs->getNumChildShapes(); ++i) {
        ColliderRecord* c = colliderOfShape(cs->getChildShape(i));
        ShapeHit h;
        if (filter.colliderPasses(c) &&
            rayCollider(*c, owner, o->getWorldTransform() * cs->getChildTransform(i), from, to, h))
            onHit(*c, h);
    }
}

// Our ray queries do the narrow phase themselves from the broad-phase candidates.
struct RayCallback : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    float length = 0.0f;
    bool all = false;
    // Mutable because the hits are collected inside needsCollision, which Bullet declares const.
    mutable QueryHit best;
    mutable bool found = false;
    mutable std::unordered_map<uint32_t, QueryHit> perCollider;

    // Bullet asks this for each object its broad phase finds along the ray. The object is tested
    // here, and the false that follows keeps Bullet from running its own, less exact test on it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.objectPasses(o)) return false;
        rayObject(o, filter, from, to, [&](const ColliderRecord& c, const ShapeHit& h) {
            if (!all && found && h.fraction >= best.distance / length) return;
            QueryHit hit;
            fillHit(hit, c, o, from.lerp(to, h.fraction), h.normal, h.fraction * length, h.triangle);
            if (all) {
                // A compound or a mesh can be met more than once. Only the nearest hit of each
                // collider is kept, so raycastAll lists a collider once.
                auto [it, inserted] = perCollider.try_emplace(c.index, hit);
                if (!inserted && hit.distance < it->second.distance) it->second = hit;
            } else {
                best = hit;
                found = true;
            }
        });
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override {
        return m_closestHitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    float length = 0.0f;
    QueryHit best;
    bool found = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const ObjectLink* l = linkOf(r.m_hitCollisionObject);
        if (!l) return m_closestHitFraction;
        // This one field has two meanings: the triangle for a mesh, the child index for a
        // compound. So it selects the collider when the object has none of its own, and is passed
        // to fillHit as a triangle only when it has.
        int info = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = l->collider ? l->collider : colliderOfHit(r.m_hitCollisionObject, info);
        // Returning the unchanged fraction ignores this hit and lets the sweep go on to what lies
        // behind it.
        if (!filter.colliderPasses(c)) return m_closestHitFraction;
        // Touching at the start is an overlap, not a hit.
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
        if (found && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        fillHit(best, *c, r.m_hitCollisionObject, r.m_hitPointLocal, n, r.m_hitFraction * length,
                l->collider ? info : -1);
        found = true;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe = nullptr;
    std::vector<uint32_t> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet may put the probe on either side of the contact, so the other one has to be
        // picked out.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
        ColliderRecord* c = colliderOfWrapper(other);
        // A collider can give many contact points, but its slot is listed once.
        if (filter.colliderPasses(c) && std::find(found.begin(), found.end(), c->index) == found.end())
            found.push_back(c->index);
        return 0;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Step
// ---------------------------------------------------------------------------------------------------
void PhysicsWorld::Impl::applyForces(BodyRecord& b, float dt) {
    // Turns everything asked for since the last step into velocity, for dynamic bodies with rb
    // set. Sleeping bodies get no gravity, or they would gather speed while they lie still.
    btRigidBody& rb = *b.rb;
    if (b.pending) rb.activate(true);
    if (rb.isActive()) {
        btVector3 lf = linearFactorOf(b.constraints);
        btVector3 af = angularFactorOf(b.constraints);
        btVector3 g = b.useGravity ? bt(gravity) : btVector3(0, 0, 0);
        // Accelerations are multiplied by dt while velocity changes count in full. Gravity alone
        // over 0.02 s gives -9.81 · 0.02 = -0.196 m/s.
        btVector3 v = rb.getLinearVelocity() + mul(lf, (g + b.pendingAccel) * dt + b.pendingDv);
        btVector3 w = rb.getAngularVelocity() +
                      mul(af, rb.getInvInertiaTensorWorld() * (b.pendingTorque * dt + b.pendingAngImp) +
                                  b.pendingAngAccel * dt + b.pendingAngDv);
        // Dividing instead of subtracting means even a huge drag can only slow a body, not reverse
        // it. With drag 1 and dt 0.02, 10 m/s becomes 10 / 1.02, about 9.80.
        v *= 1.0f / (1.0f + b.drag * dt);
        w *= 1.0f / (1.0f + b.angularDrag * dt);
        // The factor is applied once more to the sum, to remove any speed the body already had
        // along a frozen axis.
        rb.setLinearVelocity(mul(lf, v));
        rb.setAngularVelocity(mul(af, w));
    }
    b.pendingAccel = b.pendingDv = b.pendingTorque = b.pendingAngImp = b.pendingAngAccel = b.pendingAngDv =
        btVector3(0, 0, 0);
    b.pending = false;
}

namespace {

// Everything near a car's wheels, from one broad-phase query per car rather than one per wheel.
struct CandidateCollector : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>* out = nullptr;
    const BodyRecord* ignore = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjectLink* l = linkOf(o);
        if (l && l->body && l->body != ignore) out->push_back(o);
        return true;
    }
};

} // namespace

// The speed of the body plus what its rotation adds at point p (world space). A static body's
// points do not move.
btVector3 PhysicsWorld::Impl::pointVelocityNow(const BodyRecord& b, const btVector3& p) const {
    if (!b.rb) return {0, 0, 0};
    return b.rb->getVelocityInLocalPoint(p - b.rb->getCenterOfMassPosition());
}

// By the time contacts are read, the solver has already stopped the bodies, so an impact measured
// then would look soft. This rebuilds the point's speed from the values saved just before the
// Bullet step.
btVector3 PhysicsWorld::Impl::preStepPointVelocity(const BodyRecord& b, const btVector3& p) const {
    if (!b.rb) return {0, 0, 0};
    if (b.kinematic) return pointVelocityNow(b, p); // Bullet derives it inside the step
    return b.preVelocity + b.preAngular.cross(p - b.preCom);
}

void PhysicsWorld::Impl::updateWheels(BodyRecord& b, float dt) {
    btRigidBody& rb = *b.rb;
    // The change flags are read and cleared even for a body that is kinematic or asleep. New input
    // wakes the body; a changed layout only marks the sprung masses for recomputing.
    bool inputs = false;
    for (uint32_t wi : b.wheels) {
        WheelModel& w = *wheels[wi]->wheel;
        inputs |= w.inputChanged_;
        w.inputChanged_ = false;
        if (w.layoutChanged_) b.sprungDirty = true;
        w.layoutChanged_ = false;
    }
    if (!b.dynamic()) return;
    if (inputs) rb.activate(true);
    if (!rb.isActive()) return;
    if (b.sprungDirty) computeSprungMasses(b);

    // The wheel solver works in world space, so the inverse inertia has to match the body's
    // present rotation.
    rb.updateInertiaTensor();
    // The wheels work on this copy of the body, and each one sees the velocity changes made by
    // those before it. The result goes back to Bullet in the last two lines, so whatever changed
    // rb's velocity in between would be lost.
    WheelModel::SolverBody sb;
    sb.com = ours(rb.getCenterOfMassPosition());
    sb.velocity = ours(rb.getLinearVelocity());
    sb.angularVelocity = ours(rb.getAngularVelocity());
    sb.invMass = rb.getInvMass();
    const btMatrix3x3& iw = rb.getInvInertiaTensorWorld();
    for (int i = 0; i < 3; ++i)
        sb.invInertia[i] = ours(iw[i]);
    sb.linearFactor = ours(linearFactorOf(b.constraints));
    sb.angularFactor = ours(angularFactorOf(b.constraints));

    btTransform pose = bodyPose(b);
    Vector3 pos = ours(pose.getOrigin());
    Quaternion rot = ours(pose.getRotation());
    // The wheels share one body and are solved one after another; the order flips between passes so
    // no wheel is always first (a fixed order pulls the car to one side).
    std::vector<WheelModel*>& active = wheelScratch;
    active.clear();
    for (uint32_t wi : b.wheels)
        if (wheels[wi]->wheel->enabled()) active.push_back(wheels[wi]->wheel.get());
    if (active.empty()) return;
    auto pass = [&](bool reversed, auto&& fn) {
        if (reversed)
            for (size_t i = active.size(); i-- > 0;)
                fn(*active[i]);
        else
            for (WheelModel* w : active)
                fn(*w);
    };
    using Probe = ProbeScratch;
    std::vector<Probe>& probes = probeScratch;
    probes.resize(active.size());
    // Starts as an inside-out box, so the first probe sets both corners. It grows to hold every
    // wheel's ray.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (size_t i = 0; i < active.size(); ++i) {
        Vector3 origin, dir;
        float length;
        active[i]->castRay(pos, rot, origin, dir, length);
        probes[i] = {bt(origin), bt(origin + dir * length), length};
        lo.setMin(probes[i].from);
        lo.setMin(probes[i].to);
        hi.setMax(probes[i].from);
        hi.setMax(probes[i].to);
    }
    candidateScratch.clear();
    CandidateCollector collect;
    collect.out = &candidateScratch;
    collect.ignore = &b;
    broadphase->aabbTest(lo, hi, collect);
    // The passes may run backwards, so a wheel finds its own ray by its place in `active`, which
    // matches `probes`.
    auto probeIndex = [&](WheelModel& w) {
        return size_t(std::find(active.begin(), active.end(), &w) - active.begin());
    };
    pass(steps % 2 == 1, [&](WheelModel& w) {
        const Probe& pr = probes[probeIndex(w)];
        QueryFilter filter;
        // A wheel stands on what its own layer collides with, passes through triggers and does not
        // feel its own car.
        filter.mask = layerMatrix[w.layer()];
        filter.hitTriggers = false;
        filter.ignore = &b;
        bool found = false;
        ShapeHit best;
        const ColliderRecord* ground = nullptr;
        for (const btCollisionObject* o : candidateScratch) {
            if (!filter.objectPasses(o)) continue;
            rayObject(o, filter, pr.from, pr.to, [&](const ColliderRecord& c, const ShapeHit& h) {
                // Keeps the nearest surface over all candidates; h.fraction is the share of this
                // wheel's ray.
                if (found && h.fraction >= best.fraction) return;
                found = true;
                best = h;
                ground = &c;
            });
        }
        // With nothing under the wheel, g stays at its defaults, and the wheel is still stepped
        // with it.
        WheelModel::Ground g;
        if (found) {
            g.hit = true;
            g.point = ours(pr.from.lerp(pr.to, best.fraction));
            g.normal = ours(best.normal.normalized());
            g.distance = best.fraction * pr.length;
            g.collider = ground->handle();
            g.body = ground->link.body->handle();
            // Lets the tyre work against ground that moves, such as a kinematic platform; static
            // ground gives zero.
            g.velocity = ours(pointVelocityNow(*ground->link.body, bt(g.point)));
        }
        w.beginStep(pos, rot, g, gravity, sb, dt);
    });
    int n = std::clamp(wheelSubsteps, 1, 16);
    float h = dt / float(n);
    for (int s = 0; s < n; ++s)
        pass((s + steps) % 2 == 1, [&](WheelModel& w) { w.solveTyre(sb, h); });
    for (WheelModel* wp : active) {
        WheelModel& w = *wp;
        w.endStep(dt);
        // The ground takes the reaction when it can move.
        if (w.grounded_ && !w.groundBody_.isNull()) {
            BodyRecord* gb = body(w.groundBody_, nullptr);
            if (gb && gb->dynamic()) {
                gb->rb->activate(true);
                // Equal and opposite to what the wheel got, applied at the contact point, so a
                // light body under a tyre is pushed away or turned. A null result from the lookup
                // is skipped quietly.
                gb->rb->applyImpulse(-bt(w.groundImpulse_),
                                     bt(w.hitPoint_) - gb->rb->getCenterOfMassPosition());
            }
        }
    }
    rb.setLinearVelocity(bt(sb.velocity));
    rb.setAngularVelocity(bt(sb.angularVelocity));
}

void PhysicsWorld::Impl::collectEvents() {
    // Turns Bullet's contact points into events in three stages: collect the touching points per
    // collider pair, sort the pairs by key, then walk them side by side with last step's pairs.
    accumCount = 0;
    accumIndex.clear();
    int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* pm = dispatcher->getManifoldByIndexInternal(m);
        int count = pm->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = pm->getBody0();
        const btCollisionObject* o1 = pm->getBody1();
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = pm->getContactPoint(j);
            ColliderRecord* c0 = colliderOfHit(o0, pt.m_index0);
            ColliderRecord* c1 = colliderOfHit(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || c0->link.world != this || c1->link.world != this) continue;
            bool trigger = c0->def.isTrigger || c1->def.isTrigger;
            float dist = pt.getDistance();
            // A trigger needs real overlap. Solid colliders also count when they are within
            // ContactOffset or when the solver pushed on them, so a resting body does not flicker
            // between Exit and Enter.
            bool touching = trigger ? dist <= 0.0f : (dist <= ContactOffset || pt.getAppliedImpulse() > 0.0f);
            if (!touching) continue;
            // Side a is the collider with the smaller slot, whatever order Bullet used. The normal
            // further down is flipped along with it.
            bool swap = c0->index > c1->index;
            ColliderRecord* a = swap ? c1 : c0;
            ColliderRecord* bcol = swap ? c0 : c1;
            uint64_t key = pairKey(a->index, bcol->index);
            auto [it, inserted] = accumIndex.try_emplace(key, accumCount);
            if (inserted) {
                if (accumCount == accums.size()) accums.emplace_back();
                PairAccum& acc = accums[accumCount++];
                acc.key = key;
                acc.a = a->index;
                acc.b = bcol->index;
                acc.trigger = trigger;
                acc.contacts.clear();
                acc.impulse = acc.pointSum = btVector3(0, 0, 0);
            }
            // Fetched again through the index, because emplace_back above may have moved the
            // entries.
            PairAccum& acc = accums[it->second];
            // Triggers only need to know that they touch; they carry no contact points or impulse.
            if (trigger) continue;
            // Bullet's normal points from body 1 towards body 0; ours from B towards A.
            btVector3 n = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            btVector3 p = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            acc.contacts.push_back({ours(p), ours(n), dist});
            acc.impulse += n * pt.getAppliedImpulse();
            acc.pointSum += p;
        }
    }
    std::vector<size_t> order(accumCount);
    for (size_t i = 0; i < accumCount; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return accums[x].key < accums[y].key; });

    std::vector<PairState> next;
    next.reserve(accumCount);
    size_t pi = 0;
    // The pair is gone simply because the two parted, so the end causes keep their defaults,
    // unlike the Exits made in endPairsOf.
    auto emitExit = [&](const PairState& p) {
        if (p.trigger) {
            TriggerEvent e;
            e.phase = ContactPhase::Exit;
            bool aIsTrigger = colliders[p.a]->def.isTrigger || !colliders[p.b]->def.isTrigger;
            e.trigger = aIsTrigger ? p.ca : p.cb;
            e.other = aIsTrigger ? p.cb : p.ca;
            e.triggerBody = aIsTrigger ? p.ba : p.bb;
            e.otherBody = aIsTrigger ? p.bb : p.ba;
            triggerEvents.push_back(e);
        } else {
            CollisionEvent e;
            e.phase = ContactPhase::Exit;
            e.colliderA = p.ca;
            e.colliderB = p.cb;
            e.bodyA = p.ba;
            e.bodyB = p.bb;
            collisionEvents.push_back(std::move(e));
        }
    };
    // Both lists are sorted by key, so one walk is enough. With keys {1, 3} from last step and {3,
    // 4} now, 1 gets an Exit, 3 a Stay and 4 an Enter.
    for (size_t oi : order) {
        const PairAccum& acc = accums[oi];
        while (pi < pairs.size() && pairs[pi].key < acc.key)
            emitExit(pairs[pi++]);
        bool existed = pi < pairs.size() && pairs[pi].key == acc.key && pairs[pi].trigger == acc.trigger;
        if (pi < pairs.size() && pairs[pi].key == acc.key) {
            if (!existed) emitExit(pairs[pi]); // kind changed (trigger flag): end the old pair
            ++pi;
        }
        ColliderRecord& ca = *colliders[acc.a];
        ColliderRecord& cb = *colliders[acc.b];
        BodyRecord& ba = *ca.link.body;
        BodyRecord& bb = *cb.link.body;
        PairState st{acc.key, acc.a, acc.b, ca.handle(), cb.handle(), ba.handle(), bb.handle(), acc.trigger};
        // Stored before the sleep test below. A pair of sleeping bodies raises no event but stays
        // known, otherwise it would report a second Enter on waking.
        next.push_back(st);
        ContactPhase phase = existed ? ContactPhase::Stay : ContactPhase::Enter;
        if (phase == ContactPhase::Stay) {
            // Nothing changes between two sleeping (or static) sides: no Stay for them.
            bool awake0 = ba.rb && ba.rb->isActive();
            bool awake1 = bb.rb && bb.rb->isActive();
            if (!awake0 && !awake1) continue;
        }
        if (acc.trigger) {
            TriggerEvent e;
            e.phase = phase;
            bool aIsTrigger = ca.def.isTrigger;
            e.trigger = aIsTrigger ? st.ca : st.cb;
            e.other = aIsTrigger ? st.cb : st.ca;
            e.triggerBody = aIsTrigger ? st.ba : st.bb;
            e.otherBody = aIsTrigger ? st.bb : st.ba;
            triggerEvents.push_back(e);
        } else {
            CollisionEvent e;
            e.phase = phase;
            e.colliderA = st.ca;
            e.colliderB = st.cb;
            e.bodyA = st.ba;
            e.bodyB = st.bb;
            e.contacts = acc.contacts;
            // The mean of the contact points stands for the whole contact when the relative speed
            // is measured.
            btVector3 p = acc.pointSum / float(std::max<size_t>(acc.contacts.size(), 1));
            // The velocity of B's point as seen from A's. A new contact uses the speeds from
            // before the step, so it shows how hard the hit was; a lasting one uses the present
            // speeds.
            btVector3 rel = phase == ContactPhase::Enter
                                ? preStepPointVelocity(bb, p) - preStepPointVelocity(ba, p)
                                : pointVelocityNow(bb, p) - pointVelocityNow(ba, p);
            e.relativeVelocity = ours(rel);
            e.impulse = ours(acc.impulse);
            collisionEvents.push_back(std::move(e));
        }
    }
    // Whatever is left in the old list has no partner in the new one, so it ended.
    while (pi < pairs.size())
        emitExit(pairs[pi++]);
    pairs = std::move(next);
}

// ---------------------------------------------------------------------------------------------------
// Public API
// ---------------------------------------------------------------------------------------------------
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vector3 g) {
    if (!finite(g)) {
        Log::error("physics: gravity is not finite; ignored");
        return;
    }
    impl_->gravity = g;
    // Sleeping bodies are skipped when gravity is applied, so without the wake-up they would not
    // notice the new value.
    for (auto& b : impl_->bodies)
        if (b->alive && b->rb) b->rb->activate(true);
}
Vector3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}
void PhysicsWorld::setQueriesHitTriggers(bool hit) {
    impl_->queriesHitTriggers = hit;
}
bool PhysicsWorld::queriesHitTriggers() const {
    return impl_->queriesHitTriggers;
}
void PhysicsWorld::setWheelSubsteps(int substeps) {
    impl_->wheelSubsteps = std::clamp(substeps, 1, 16);
}
int PhysicsWorld::wheelSubsteps() const {
    return impl_->wheelSubsteps;
}

namespace {
bool validLayer(int layer, const char* what) {
    if (layer >= 0 && layer < PhysicsWorld::LayerCount) return true;
    Log::error(std::string("physics: ") + what + ": layer " + std::to_string(layer) + " is outside 0..31");
    return false;
}
} // namespace

// Changes both rows to keep the matrix symmetric, and does nothing when the setting is already in
// force, which spares the costly refresh of every object.
void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (!validLayer(a, "setLayerCollision") || !validLayer(b, "setLayerCollision")) return;
    bool was = (impl_->layerMatrix[a] >> b) & 1u;
    if (was == collide) return;
    if (collide) {
        impl_->layerMatrix[a] |= 1u << b;
        impl_->layerMatrix[b] |= 1u << a;
    } else {
        impl_->layerMatrix[a] &= ~(1u << b);
        impl_->layerMatrix[b] &= ~(1u << a);
    }
    // Bullet keeps broad-phase pairs until their boxes part: rebuild them under the new matrix.
    btCollisionObjectArray& objs = impl_->world->getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) {
        impl_->world->refreshBroadphaseProxy(objs[i]);
        if (btRigidBody* rb = btRigidBody::upcast(objs[i]))
            if (!rb->isStaticOrKinematicObject()) rb->activate(true);
    }
}

bool PhysicsWorld::layerCollision(int a, int b) const {
    if (!validLayer(a, "layerCollision") || !validLayer(b, "layerCollision")) return false;
    return (impl_->layerMatrix[a] >> b) & 1u;
}

uint32_t PhysicsWorld::layerCollisionMask(int layer) const {
    if (!validLayer(layer, "layerCollisionMask")) return 0;
    return impl_->layerMatrix[layer];
}

// ---- Bodies

BodyHandle PhysicsWorld::createBody(const BodyDef& def) {
    // Takes a freed slot if there is one, else adds a new one. Bad values are replaced by defaults
    // instead of refusing the body, so the caller gets a valid handle.
    Impl& m = *impl_;
    uint32_t index;
    if (!m.freeBodies.empty()) {
        index = m.freeBodies.back();
        m.freeBodies.pop_back();
    } else {
        index = static_cast<uint32_t>(m.bodies.size());
        m.bodies.push_back(std::make_unique<BodyRecord>());
        m.bodies.back()->generation = 1;
    }
    BodyRecord& b = *m.bodies[index];
    // The generation has to survive the reset of the record, or handles to the slot's former body
    // would become valid again.
    uint32_t generation = b.generation;
    b = BodyRecord{};
    b.index = index;
    b.generation = generation;
    b.alive = true;
    b.isStatic = def.isStatic;
    b.kinematic = !def.isStatic && def.isKinematic;
    if (def.isStatic && def.isKinematic)
        Log::warning("physics: a body cannot be static and kinematic; made static");
    b.mass = finite(def.mass) && def.mass > 0.0f ? def.mass : 1.0f;
    if (!(finite(def.mass) && def.mass > 0.0f)) Log::error("physics: body mass must be positive; using 1 kg");
    b.drag = finite(def.drag) ? std::max(def.drag, 0.0f) : 0.0f;
    b.angularDrag = finite(def.angularDrag) ? std::max(def.angularDrag, 0.0f) : 0.05f;
    b.useGravity = def.useGravity;
    b.constraints = def.constraints & RigidbodyConstraints::FreezeAll;
    if (def.centerOfMass && finite(*def.centerOfMass)) b.explicitCom = def.centerOfMass;
    b.interpolate = def.interpolate;
    b.userData = def.userData;
    b.userIndex = def.userIndex;
    // Points at the record itself. This holds because records sit behind unique_ptr and stay put
    // when the table grows.
    b.link = ObjectLink{&m, &b, nullptr};
    Vector3 pos = finite(def.position) ? def.position : Vector3{};
    if (!finite(def.position)) Log::error("physics: body position is not finite; using the origin");
    btTransform pose(bt(unitOrIdentity(def.rotation)), bt(pos));
    b.pose = pose;
    b.prevPose = pose;
    b.frozenPosition = pose.getOrigin();
    if (!b.isStatic) {
        // Without the compound's own bounding tree; child shapes are added and removed often, and
        // rebuildBody does both in full.
        b.compound = std::make_unique<btCompoundShape>(false, 1);
        // There are no colliders yet, so the body begins with the inertia of a unit cube. The
        // first solid collider replaces it.
        m.computeMassProperties(b);
        // No motion state is given: poses are read from the rigid body directly, through
        // bodyPose().
        btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0.0f : b.mass, nullptr, b.compound.get(),
                                                      b.kinematic ? btVector3(0, 0, 0) : b.principalInertia);
        info.m_startWorldTransform = pose * b.comFrame;
        info.m_friction = 0.6f;
        info.m_linearSleepingThreshold = kSleepLinear;
        info.m_angularSleepingThreshold = kSleepAngular;
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserPointer(&b.link);
        // No gyroscopic terms: a spinning body keeps its angular velocity, as game physics expects
        // (and frozen rotation axes stay frozen).
        b.rb->setFlags((b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY) &
                       ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        // Drag is applied in applyForces. Bullet's own damping would slow the body a second time.
        b.rb->setDamping(0.0f, 0.0f);
        b.rb->setLinearFactor(linearFactorOf(b.constraints));
        b.rb->setAngularFactor(angularFactorOf(b.constraints));
        m.addRigidToWorld(b);
        // A kinematic body's velocity comes from its movement, so a starting velocity is not used
        // for it.
        if (!b.kinematic) {
            if (finite(def.velocity))
                b.rb->setLinearVelocity(mul(linearFactorOf(b.constraints), bt(def.velocity)));
            if (finite(def.angularVelocity))
                b.rb->setAngularVelocity(mul(angularFactorOf(b.constraints), bt(def.angularVelocity)));
        }
    }
    ++m.liveBodies;
    return b.handle();
}

void PhysicsWorld::destroyBody(BodyHandle h) {
    Impl& m = *impl_;
    BodyRecord* b = m.body(h, "destroyBody");
    if (!b) return;
    // Works on a copy of the list, because destroyWheel removes entries from b->wheels as it goes.
    for (uint32_t wi : std::vector<uint32_t>(b->wheels))
        destroyWheel({wi, m.wheels[wi]->generation});
    // Comes first, while the collider handles are still valid and the pairs can be turned into
    // Exits.
    for (uint32_t ci : b->colliders)
        m.endPairsOf(ci, PairEndCause::Destroyed);
    // The rigid body leaves the world first, so Bullet drops its pairs while the shapes still exist.
    if (b->rb && b->rb->getBroadphaseHandle()) {
        // The bounds are read before the removal and used after it, so the bodies that leaned on
        // this one wake up and find it gone.
        btVector3 lo, hi;
        b->rb->getAabb(lo, hi);
        m.world->removeRigidBody(b->rb.get());
        m.wakeAround(lo, hi);
    }
    for (uint32_t ci : b->colliders) {
        ColliderRecord& c = *m.colliders[ci];
        // Needs b->rb, because the wake-up computes the collider's place from the body's pose. So
        // rb and the compound are released only after this loop, and the shapes after those.
        m.withdrawCollider(c);
        c.alive = false;
    }
    b->rb.reset();
    b->compound.reset();
    for (uint32_t ci : b->colliders) {
        ColliderRecord& c = *m.colliders[ci];
        c.shape.reset();
        c.meshInterface.reset();
        c.scaledVertices.clear();
        c.def = ColliderDef{};
        // Makes all handles to this collider stale. A counter that wraps to 0 goes on to 1, since
        // 0 means null.
        c.generation = c.generation + 1 == 0 ? 1 : c.generation + 1;
        m.freeColliders.push_back(ci);
        --m.liveColliders;
    }
    b->colliders.clear();
    m.wheeledBodies.erase(std::remove(m.wheeledBodies.begin(), m.wheeledBodies.end(), b->index),
                          m.wheeledBodies.end());
    b->alive = false;
    b->generation = b->generation + 1 == 0 ? 1 : b->generation + 1;
    m.freeBodies.push_back(b->index);
    --m.liveBodies;
}

bool PhysicsWorld::isValid(BodyHandle h) const {
    return impl_->body(h, nullptr) != nullptr;
}

bool PhysicsWorld::isStatic(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "isStatic");
    return b && b->isStatic;
}

Vector3 PhysicsWorld::position(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "position");
    return b ? ours(impl_->bodyPose(*b).getOrigin()) : Vector3{};
}

Quaternion PhysicsWorld::rotation(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "rotation");
    return b ? ours(impl_->bodyPose(*b).getRotation()) : Quaternion{};
}

void PhysicsWorld::setPose(BodyHandle h, Vector3 position, Quaternion rotation) {
    BodyRecord* b = impl_->body(h, "setPose");
    if (!b) return;
    if (!finite(position) || !finite(rotation)) {
        Log::error("physics: setPose with a non-finite pose; ignored");
        return;
    }
    impl_->setBodyPose(*b, btTransform(bt(unitOrIdentity(rotation)), bt(position)), true);
    // A waiting kinematic target would otherwise carry the body away from here in the next step.
    b->hasTarget = false;
}

void PhysicsWorld::setPosition(BodyHandle h, Vector3 p) {
    if (BodyRecord* b = impl_->body(h, "setPosition")) setPose(h, p, ours(impl_->bodyPose(*b).getRotation()));
}

void PhysicsWorld::setRotation(BodyHandle h, Quaternion q) {
    if (BodyRecord* b = impl_->body(h, "setRotation")) setPose(h, ours(impl_->bodyPose(*b).getOrigin()), q);
}

Vector3 PhysicsWorld::interpolatedPosition(BodyHandle h, float alpha) const {
    BodyRecord* b = impl_->body(h, "interpolatedPosition");
    if (!b) return {};
    btTransform now = impl_->bodyPose(*b);
    if (!b->interpolate || !b->rb) return ours(now.getOrigin());
    // At alpha 0.25 between x = 1 and x = 2 this gives 1.25. Bodies without interpolation, and
    // static ones, return their present pose.
    return ours(b->prevPose.getOrigin().lerp(now.getOrigin(), Mathf::clamp01(alpha)));
}

Quaternion PhysicsWorld::interpolatedRotation(BodyHandle h, float alpha) const {
    BodyRecord* b = impl_->body(h, "interpolatedRotation");
    if (!b) return {};
    btTransform now = impl_->bodyPose(*b);
    if (!b->interpolate || !b->rb) return ours(now.getRotation());
    return Quaternion::slerp(ours(b->prevPose.getRotation()), ours(now.getRotation()), alpha);
}

void PhysicsWorld::moveKinematic(BodyHandle h, Vector3 position, Quaternion rotation) {
    BodyRecord* b = impl_->rigid(h, "moveKinematic");
    if (!b) return;
    if (!finite(position) || !finite(rotation)) {
        Log::error("physics: moveKinematic with a non-finite pose; ignored");
        return;
    }
    btTransform t(bt(unitOrIdentity(rotation)), bt(position));
    if (!b->kinematic) {
        // A dynamic body is simply placed there, as the component layer's MovePosition would.
        impl_->setBodyPose(*b, t, true);
        return;
    }
    // Only stored for now. step() sets it just before Bullet runs, so Bullet sees the move as a
    // velocity and the body pushes what is in its way instead of jumping into it.
    b->hasTarget = true;
    b->target = t;
}

Vector3 PhysicsWorld::velocity(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "velocity");
    return b && b->rb ? ours(b->rb->getLinearVelocity()) : Vector3{};
}

void PhysicsWorld::setVelocity(BodyHandle h, Vector3 v) {
    BodyRecord* b = impl_->rigid(h, "setVelocity");
    // Kinematic bodies are skipped without a message, as are static ones.
    if (!b || b->kinematic) return;
    if (!finite(v)) {
        Log::error("physics: setVelocity with a non-finite vector; ignored");
        return;
    }
    // Speed along frozen axes is dropped, and the body is woken so that the new velocity takes
    // effect even if it was asleep.
    b->rb->setLinearVelocity(mul(linearFactorOf(b->constraints), bt(v)));
    b->rb->activate(true);
}

Vector3 PhysicsWorld::angularVelocity(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "angularVelocity");
    return b && b->rb ? ours(b->rb->getAngularVelocity()) : Vector3{};
}

void PhysicsWorld::setAngularVelocity(BodyHandle h, Vector3 w) {
    BodyRecord* b = impl_->rigid(h, "setAngularVelocity");
    if (!b || b->kinematic) return;
    if (!finite(w)) {
        Log::error("physics: setAngularVelocity with a non-finite vector; ignored");
        return;
    }
    b->rb->setAngularVelocity(mul(angularFactorOf(b->constraints), bt(w)));
    b->rb->activate(true);
}

Vector3 PhysicsWorld::pointVelocity(BodyHandle h, Vector3 p) const {
    BodyRecord* b = impl_->body(h, "pointVelocity");
    return b ? ours(impl_->pointVelocityNow(*b, bt(p))) : Vector3{};
}

Vector3 PhysicsWorld::worldCenterOfMass(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "worldCenterOfMass");
    if (!b) return {};
    return b->rb ? ours(b->rb->getCenterOfMassPosition()) : ours(b->pose.getOrigin());
}

namespace {
// Static and kinematic bodies are refused quietly, since pushing them is harmless; only a
// non-finite vector is logged.
bool forcible(BodyRecord* b, Vector3 v, const char* what) {
    if (!b || !b->dynamic()) return false;
    if (!finite(v)) {
        Log::error(std::string("physics: ") + what + " with a non-finite vector; ignored");
        return false;
    }
    return true;
}
} // namespace

// Calls add up until the next step. Forces are stored as accelerations with the mass at the time
// of the call: 1000 N on 500 kg adds 2 m/s², and as an impulse 2 m/s at once.
void PhysicsWorld::addForce(BodyHandle h, Vector3 f, ForceMode mode) {
    BodyRecord* b = impl_->body(h, "addForce");
    if (!forcible(b, f, "addForce")) return;
    btVector3 v = bt(f);
    switch (mode) {
    case ForceMode::Force:
        b->pendingAccel += v / b->mass;
        break;
    case ForceMode::Acceleration:
        b->pendingAccel += v;
        break;
    case ForceMode::Impulse:
        b->pendingDv += v / b->mass;
        break;
    case ForceMode::VelocityChange:
        b->pendingDv += v;
        break;
    }
    b->pending = true;
}

void PhysicsWorld::addRelativeForce(BodyHandle h, Vector3 f, ForceMode mode) {
    BodyRecord* b = impl_->body(h, "addRelativeForce");
    if (!forcible(b, f, "addRelativeForce")) return;
    addForce(h, rotation(h) * f, mode);
}

void PhysicsWorld::addTorque(BodyHandle h, Vector3 t, ForceMode mode) {
    BodyRecord* b = impl_->body(h, "addTorque");
    if (!forcible(b, t, "addTorque")) return;
    btVector3 v = bt(t);
    // Unlike forces, torques and angular impulses are kept as they are: dividing by the inertia
    // depends on how the body is turned, and applyForces does it when the step begins.
    switch (mode) {
    case ForceMode::Force:
        b->pendingTorque += v;
        break;
    case ForceMode::Impulse:
        b->pendingAngImp += v;
        break;
    case ForceMode::Acceleration:
        b->pendingAngAccel += v;
        break;
    case ForceMode::VelocityChange:
        b->pendingAngDv += v;
        break;
    }
    b->pending = true;
}

void PhysicsWorld::addRelativeTorque(BodyHandle h, Vector3 t, ForceMode mode) {
    BodyRecord* b = impl_->body(h, "addRelativeTorque");
    if (!forcible(b, t, "addRelativeTorque")) return;
    addTorque(h, rotation(h) * t, mode);
}

void PhysicsWorld::addForceAtPosition(BodyHandle h, Vector3 f, Vector3 p, ForceMode mode) {
    BodyRecord* b = impl_->body(h, "addForceAtPosition");
    if (!forcible(b, f, "addForceAtPosition") || !finite(p)) return;
    // A push off the centre is the same push at the centre plus a turn. The turn is the cross
    // product of the offset and the force: 10 along z, applied 1 m along x, gives a torque of (0,
    // -10, 0).
    addForce(h, f, mode);
    // The mass-free modes still turn the body through its inertia: scale them to a real force first.
    Vector3 asForce =
        (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) ? f * b->mass : f;
    // Lasting modes give a lasting torque, instant modes an angular impulse. A velocity change of
    // 2 on 500 kg is treated as an impulse of 1000 for the turn.
    ForceMode torqueMode =
        (mode == ForceMode::Force || mode == ForceMode::Acceleration) ? ForceMode::Force : ForceMode::Impulse;
    Vector3 r = p - ours(b->rb->getCenterOfMassPosition());
    addTorque(h, Vector3::cross(r, asForce), torqueMode);
}

float PhysicsWorld::mass(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "mass");
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::setMass(BodyHandle h, float kg) {
    BodyRecord* b = impl_->body(h, "setMass");
    if (!b) return;
    if (!finite(kg) || kg <= 0.0f) {
        Log::error("physics: setMass needs a positive mass; ignored");
        return;
    }
    // Inertia and sprung masses depend on the mass, so the whole body is rebuilt, which also wakes
    // it.
    b->mass = kg;
    impl_->rebuildBody(*b);
}

float PhysicsWorld::drag(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "drag");
    return b ? b->drag : 0.0f;
}
void PhysicsWorld::setDrag(BodyHandle h, float d) {
    BodyRecord* b = impl_->body(h, "setDrag");
    if (b && finite(d)) b->drag = std::max(d, 0.0f);
}
float PhysicsWorld::angularDrag(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "angularDrag");
    return b ? b->angularDrag : 0.0f;
}
void PhysicsWorld::setAngularDrag(BodyHandle h, float d) {
    BodyRecord* b = impl_->body(h, "setAngularDrag");
    if (b && finite(d)) b->angularDrag = std::max(d, 0.0f);
}
bool PhysicsWorld::useGravity(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "useGravity");
    return b && b->useGravity;
}
void PhysicsWorld::setUseGravity(BodyHandle h, bool use) {
    BodyRecord* b = impl_->body(h, "setUseGravity");
    if (!b || b->useGravity == use) return;
    b->useGravity = use;
    if (b->rb) b->rb->activate(true);
}
bool PhysicsWorld::isKinematic(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "isKinematic");
    return b && b->kinematic;
}

void PhysicsWorld::setKinematic(BodyHandle h, bool kinematic) {
    Impl& m = *impl_;
    BodyRecord* b = m.body(h, "setKinematic");
    if (!b || b->kinematic == kinematic) return;
    if (b->isStatic) {
        Log::error("physics: a static body cannot become kinematic");
        return;
    }
    // Bullet files a body by its flags when it is added, so the change of kind happens outside the
    // world: take it out, rebuild with or without mass, put it back with new flags. Triggers are
    // re-placed at the end.
    m.world->removeRigidBody(b->rb.get());
    b->kinematic = kinematic;
    b->hasTarget = false;
    if (kinematic) {
        b->rb->setLinearVelocity(btVector3(0, 0, 0));
        b->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    m.rebuildBody(*b);
    m.addRigidToWorld(*b);
    m.syncOwnObjects(*b);
}

uint32_t PhysicsWorld::constraints(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "constraints");
    return b ? b->constraints : 0;
}

void PhysicsWorld::setConstraints(BodyHandle h, uint32_t c) {
    BodyRecord* b = impl_->body(h, "setConstraints");
    if (!b) return;
    b->constraints = c & RigidbodyConstraints::FreezeAll;
    if (!b->rb) return;
    b->rb->setLinearFactor(linearFactorOf(b->constraints));
    b->rb->setAngularFactor(angularFactorOf(b->constraints));
    // Speed the body already has along a newly frozen axis is removed at once, and the present
    // position becomes the one held by step().
    b->rb->setLinearVelocity(mul(linearFactorOf(b->constraints), b->rb->getLinearVelocity()));
    b->rb->setAngularVelocity(mul(angularFactorOf(b->constraints), b->rb->getAngularVelocity()));
    b->frozenPosition = impl_->bodyPose(*b).getOrigin();
}

Vector3 PhysicsWorld::centerOfMass(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "centerOfMass");
    return b ? ours(b->comFrame.getOrigin()) : Vector3{};
}

void PhysicsWorld::setCenterOfMass(BodyHandle h, Vector3 local) {
    BodyRecord* b = impl_->body(h, "setCenterOfMass");
    if (!b || !b->rb) return;
    if (!finite(local)) {
        Log::error("physics: setCenterOfMass with a non-finite point; ignored");
        return;
    }
    // Kept until resetCenterOfMass; later collider changes then no longer move the centre of mass.
    b->explicitCom = local;
    impl_->rebuildBody(*b);
}

void PhysicsWorld::resetCenterOfMass(BodyHandle h) {
    BodyRecord* b = impl_->body(h, "resetCenterOfMass");
    if (!b || !b->rb) return;
    b->explicitCom.reset();
    impl_->rebuildBody(*b);
}

Vector3 PhysicsWorld::inertiaTensor(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "inertiaTensor");
    // The moments along the principal axes in comFrame, which need not line up with the body's own
    // axes.
    return b ? ours(b->principalInertia) : Vector3{};
}

bool PhysicsWorld::interpolation(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "interpolation");
    return b && b->interpolate;
}
void PhysicsWorld::setInterpolation(BodyHandle h, bool on) {
    BodyRecord* b = impl_->body(h, "setInterpolation");
    if (!b) return;
    b->interpolate = on;
    // While interpolation is off, prevPose is not kept up to date. Setting it here avoids blending
    // from an old place.
    b->prevPose = impl_->bodyPose(*b);
}

void PhysicsWorld::wakeUp(BodyHandle h) {
    BodyRecord* b = impl_->body(h, "wakeUp");
    if (b && b->rb) b->rb->activate(true);
}

void PhysicsWorld::sleep(BodyHandle h) {
    BodyRecord* b = impl_->body(h, "sleep");
    if (!b || !b->dynamic()) return;
    // Any speed left over would come back the moment something wakes the body.
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->setActivationState(ISLAND_SLEEPING);
}

bool PhysicsWorld::isSleeping(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "isSleeping");
    if (!b) return false;
    // Static bodies count as sleeping and kinematic ones as awake.
    if (!b->rb) return true;
    return !b->kinematic && !b->rb->isActive();
}

void* PhysicsWorld::userData(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "userData");
    return b ? b->userData : nullptr;
}
void PhysicsWorld::setUserData(BodyHandle h, void* data) {
    if (BodyRecord* b = impl_->body(h, "setUserData")) b->userData = data;
}
int64_t PhysicsWorld::userIndex(BodyHandle h) const {
    BodyRecord* b = impl_->body(h, "userIndex");
    return b ? b->userIndex : 0;
}
void PhysicsWorld::setUserIndex(BodyHandle h, int64_t index) {
    if (BodyRecord* b = impl_->body(h, "setUserIndex")) b->userIndex = index;
}

// ---- Colliders

namespace {
// Repairs everything except the sizes, which buildShape checks because they depend on the shape.
// Friction has no upper limit; bounciness is kept within 0 to 1.
ColliderDef sanitized(const ColliderDef& def) {
    ColliderDef d = def;
    if (!finite(d.center)) {
        Log::error("physics: collider center is not finite; using the body origin");
        d.center = {};
    }
    d.rotation = unitOrIdentity(d.rotation);
    if (d.layer < 0 || d.layer >= PhysicsWorld::LayerCount) {
        Log::error("physics: collider layer " + std::to_string(d.layer) + " is outside 0..31; using 0");
        d.layer = 0;
    }
    if (!finite(d.friction) || d.friction < 0.0f) d.friction = 0.6f;
    if (!finite(d.bounciness)) d.bounciness = 0.0f;
    d.bounciness = Mathf::clamp01(d.bounciness);
    return d;
}
} // namespace

ColliderHandle PhysicsWorld::addCollider(BodyHandle bh, const ColliderDef& def) {
    Impl& m = *impl_;
    BodyRecord* b = m.body(bh, "addCollider");
    if (!b) return {};
    uint32_t index;
    if (!m.freeColliders.empty()) {
        index = m.freeColliders.back();
        m.freeColliders.pop_back();
    } else {
        index = static_cast<uint32_t>(m.colliders.size());
        m.colliders.push_back(std::make_unique<ColliderRecord>());
    }
    ColliderRecord& c = *m.colliders[index];
    c.index = index;
    c.alive = true;
    c.def = sanitized(def);
    c.body = b->index;
    c.link = ObjectLink{&m, b, &c};
    c.inWorld = false;
    c.childIndex = -1;
    // Has to precede insertCollider, whose rebuildBody goes through this list to fill the compound
    // and share out the mass.
    b->colliders.push_back(index);
    m.buildShape(c, b->rb != nullptr);
    m.insertCollider(c);
    ++m.liveColliders;
    if (c.inWorld) m.wakeAroundCollider(c);
    return c.handle();
}

void PhysicsWorld::removeCollider(ColliderHandle h) {
    Impl& m = *impl_;
    ColliderRecord* c = m.collider(h, "removeCollider");
    if (!c) return;
    BodyRecord& b = *m.bodies[c->body];
    // The order counts: end the pairs while the handle is valid, withdraw while the place is
    // known, unlist so the rebuild leaves it out, empty the compound, and only then free the
    // shape.
    m.endPairsOf(c->index, PairEndCause::Destroyed);
    m.withdrawCollider(*c);
    b.colliders.erase(std::remove(b.colliders.begin(), b.colliders.end(), c->index), b.colliders.end());
    c->alive = false;
    m.clearCompound(b); // before the shape goes: the compound must not point at it
    m.rebuildBody(b);
    c->shape.reset();
    c->meshInterface.reset();
    c->scaledVertices.clear();
    c->def = ColliderDef{};
    c->generation = c->generation + 1 == 0 ? 1 : c->generation + 1;
    m.freeColliders.push_back(c->index);
    --m.liveColliders;
}

void PhysicsWorld::updateCollider(ColliderHandle h, const ColliderDef& def) {
    Impl& m = *impl_;
    ColliderRecord* c = m.collider(h, "updateCollider");
    if (!c) return;
    ColliderDef d = sanitized(def);
    // Has to run before the new settings are stored, since endPairsOf reads the trigger flag to
    // decide which side of the Exit is the trigger.
    if (c->def.enabled && !d.enabled) m.endPairsOf(c->index, PairEndCause::Disabled);
    c->def = d;
    m.refreshCollider(*c);
}

bool PhysicsWorld::isValid(ColliderHandle h) const {
    return impl_->collider(h, nullptr) != nullptr;
}

ColliderDef PhysicsWorld::colliderDef(ColliderHandle h) const {
    ColliderRecord* c = impl_->collider(h, "colliderDef");
    return c ? c->def : ColliderDef{};
}

BodyHandle PhysicsWorld::colliderBody(ColliderHandle h) const {
    ColliderRecord* c = impl_->collider(h, "colliderBody");
    return c ? impl_->bodies[c->body]->handle() : BodyHandle{};
}

bool PhysicsWorld::colliderEnabled(ColliderHandle h) const {
    ColliderRecord* c = impl_->collider(h, "colliderEnabled");
    return c && c->def.enabled;
}

void PhysicsWorld::setColliderEnabled(ColliderHandle h, bool enabled) {
    ColliderRecord* c = impl_->collider(h, "setColliderEnabled");
    if (!c || c->def.enabled == enabled) return;
    // Ends the pairs here, so the Exit carries Disabled as its cause. Left to the next step it
    // would look like an ordinary separation.
    if (!enabled) impl_->endPairsOf(c->index, PairEndCause::Disabled);
    c->def.enabled = enabled;
    impl_->refreshCollider(*c);
}

bool PhysicsWorld::colliderIsTrigger(ColliderHandle h) const {
    ColliderRecord* c = impl_->collider(h, "colliderIsTrigger");
    return c && c->def.isTrigger;
}

void PhysicsWorld::setColliderTrigger(ColliderHandle h, bool isTrigger) {
    ColliderRecord* c = impl_->collider(h, "setColliderTrigger");
    if (!c || c->def.isTrigger == isTrigger) return;
    // Pairs are not ended here. If the two still touch in the next step, collectEvents sees that
    // the kind has changed, ends the old pair and begins a new one.
    c->def.isTrigger = isTrigger;
    impl_->refreshCollider(*c);
}

int PhysicsWorld::colliderLayer(ColliderHandle h) const {
    ColliderRecord* c = impl_->collider(h, "colliderLayer");
    return c ? c->def.layer : 0;
}

void PhysicsWorld::setColliderLayer(ColliderHandle h, int layer) {
    ColliderRecord* c = impl_->collider(h, "setColliderLayer");
    if (!c || !validLayer(layer, "setColliderLayer") || c->def.layer == layer) return;
    c->def.layer = layer;
    impl_->refreshCollider(*c);
}

int64_t PhysicsWorld::colliderUserId(ColliderHandle h) const {
    ColliderRecord* c = impl_->collider(h, "colliderUserId");
    return c ? c->def.userId : 0;
}

void* PhysicsWorld::colliderUserData(ColliderHandle h) const {
    ColliderRecord* c = impl_->collider(h, "colliderUserData");
    return c ? c->def.userData : nullptr;
}

Bounds PhysicsWorld::colliderBounds(ColliderHandle h) const {
    ColliderRecord* c = impl_->collider(h, "colliderBounds");
    // Empty bounds for a disabled collider. Otherwise the box is taken around the turned shape, so
    // it can be larger than the collider.
    if (!c || !c->inWorld) return {};
    btTransform t = impl_->bodyPose(*impl_->bodies[c->body]) * c->local();
    btVector3 lo, hi;
    c->shape->getAabb(t, lo, hi);
    return {ours((lo + hi) * 0.5f), ours((hi - lo) * 0.5f)};
}

// ---- Wheels

WheelHandle PhysicsWorld::createWheel(BodyHandle bh, const WheelDef& def) {
    Impl& m = *impl_;
    BodyRecord* b = m.body(bh, "createWheel");
    if (!b) return {};
    // Kinematic bodies are accepted, but updateWheels leaves their wheels unsolved; they start to
    // work if the body becomes dynamic.
    if (!b->rb) {
        Log::error("physics: wheel colliders need a dynamic body, not a static one");
        return {};
    }
    uint32_t index;
    if (!m.freeWheels.empty()) {
        index = m.freeWheels.back();
        m.freeWheels.pop_back();
    } else {
        index = static_cast<uint32_t>(m.wheels.size());
        m.wheels.push_back(std::make_unique<WheelSlot>());
    }
    WheelSlot& s = *m.wheels[index];
    s.alive = true;
    s.body = b->index;
    s.wheel.reset(new WheelModel(this, {index, s.generation}, bh, def));
    // The list holds a body once, so only its first wheel adds it. destroyWheel takes it out with
    // the last one.
    if (b->wheels.empty()) m.wheeledBodies.push_back(b->index);
    b->wheels.push_back(index);
    b->sprungDirty = true;
    b->rb->activate(true);
    return {index, s.generation};
}

void PhysicsWorld::destroyWheel(WheelHandle h) {
    Impl& m = *impl_;
    if (h.generation == 0 || h.index >= m.wheels.size() || !m.wheels[h.index]->alive ||
        m.wheels[h.index]->generation != h.generation) {
        Log::warning("physics: destroyWheel on a stale or null wheel handle");
        return;
    }
    WheelSlot& s = *m.wheels[h.index];
    BodyRecord& b = *m.bodies[s.body];
    b.wheels.erase(std::remove(b.wheels.begin(), b.wheels.end(), h.index), b.wheels.end());
    if (b.wheels.empty())
        m.wheeledBodies.erase(std::remove(m.wheeledBodies.begin(), m.wheeledBodies.end(), b.index),
                              m.wheeledBodies.end());
    b.sprungDirty = true;
    if (b.rb) b.rb->activate(true);
    s.wheel.reset();
    s.alive = false;
    // Old wheel handles now fail in wheel(), which returns null without logging.
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    m.freeWheels.push_back(h.index);
}

WheelModel* PhysicsWorld::wheel(WheelHandle h) {
    Impl& m = *impl_;
    if (h.generation == 0 || h.index >= m.wheels.size() || !m.wheels[h.index]->alive ||
        m.wheels[h.index]->generation != h.generation)
        return nullptr;
    return m.wheels[h.index]->wheel.get();
}

const WheelModel* PhysicsWorld::wheel(WheelHandle h) const {
    return const_cast<PhysicsWorld*>(this)->wheel(h);
}

// ---- Queries

namespace {
// Shared checks of the casts: makes the direction a unit vector and caps the distance, so infinity
// is allowed. Non-finite input, a direction of almost no length and a distance that is NaN, zero
// or negative give false, and the query reports nothing.
bool prepareCast(Vector3 origin, Vector3& direction, float& maxDistance) {
    if (!finite(origin) || !finite(direction)) return false;
    float len = direction.magnitude();
    if (len < 1e-8f) return false;
    direction = direction / len;
    if (std::isnan(maxDistance) || maxDistance <= 0.0f) return false;
    maxDistance = std::min(maxDistance, PhysicsWorld::MaxQueryDistance);
    return true;
}
} // namespace

bool PhysicsWorld::raycast(Vector3 origin, Vector3 direction, QueryHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers) const {
    if (!prepareCast(origin, direction, maxDistance)) return false;
    RayCallback cb;
    cb.filter.mask = layerMask;
    cb.filter.hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                ? impl_->queriesHitTriggers
                                : triggers == QueryTriggerInteraction::Collide;
    cb.from = bt(origin);
    cb.to = bt(origin + direction * maxDistance);
    cb.length = maxDistance;
    // The hits are gathered while Bullet walks its broad phase; see RayCallback. On a miss the
    // caller's `hit` stays untouched.
    impl_->world->rayTest(cb.from, cb.to, cb);
    if (!cb.found) return false;
    hit = cb.best;
    return true;
}

std::vector<QueryHit> PhysicsWorld::raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                               uint32_t layerMask, QueryTriggerInteraction triggers) const {
    std::vector<QueryHit> out;
    if (!prepareCast(origin, direction, maxDistance)) return out;
    RayCallback cb;
    cb.all = true;
    cb.filter.mask = layerMask;
    cb.filter.hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                ? impl_->queriesHitTriggers
                                : triggers == QueryTriggerInteraction::Collide;
    cb.from = bt(origin);
    cb.to = bt(origin + direction * maxDistance);
    cb.length = maxDistance;
    impl_->world->rayTest(cb.from, cb.to, cb);
    out.reserve(cb.perCollider.size());
    for (auto& [index, hit] : cb.perCollider)
        out.push_back(hit);
    // The hits come out of an unordered map, so equal distances are ordered by collider slot to
    // keep the result the same from run to run.
    std::sort(out.begin(), out.end(), [](const QueryHit& a, const QueryHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider.index < b.collider.index;
    });
    return out;
}

bool PhysicsWorld::sphereCast(Vector3 origin, float radius, Vector3 direction, QueryHit& hit,
                              float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) const {
    if (!prepareCast(origin, direction, maxDistance)) return false;
    if (!finite(radius) || radius <= 0.0f) {
        Log::error("physics: sphereCast needs a positive radius");
        return false;
    }
    btSphereShape sphere(radius);
    SweepCallback cb;
    cb.filter.mask = layerMask;
    cb.filter.hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                ? impl_->queriesHitTriggers
                                : triggers == QueryTriggerInteraction::Collide;
    cb.length = maxDistance;
    btTransform from(btQuaternion::getIdentity(), bt(origin));
    btTransform to(btQuaternion::getIdentity(), bt(origin + direction * maxDistance));
    // The last argument allows no extra penetration. Only the nearest hit is kept, and colliders
    // the sphere already touches at the start are left out by the callback.
    impl_->world->convexSweepTest(&sphere, from, to, cb, 0.0f);
    if (!cb.found) return false;
    hit = cb.best;
    return true;
}

std::vector<ColliderHandle> PhysicsWorld::overlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                                        QueryTriggerInteraction triggers) const {
    std::vector<ColliderHandle> out;
    if (!finite(center) || !finite(radius) || radius <= 0.0f) return out;
    btSphereShape sphere(radius);
    // A temporary object that is not added to the world, so the simulation does not notice it.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapCallback cb;
    cb.probe = &probe;
    cb.filter.mask = layerMask;
    cb.filter.hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                ? impl_->queriesHitTriggers
                                : triggers == QueryTriggerInteraction::Collide;
    impl_->world->contactTest(&probe, cb);
    // Sorted by slot, so the order does not depend on how the broad phase happened to visit the
    // objects.
    std::sort(cb.found.begin(), cb.found.end());
    for (uint32_t i : cb.found)
        out.push_back(impl_->colliders[i]->handle());
    return out;
}

// ---- Simulation

void PhysicsWorld::step(float dt) {
    Impl& m = *impl_;
    m.collisionEvents.clear();
    m.triggerEvents.clear();
    // Pairs ended by removals and disables since the last step come first.
    for (CollisionEvent& e : m.pendingCollisionExits)
        m.collisionEvents.push_back(std::move(e));
    for (TriggerEvent& e : m.pendingTriggerExits)
        m.triggerEvents.push_back(e);
    m.pendingCollisionExits.clear();
    m.pendingTriggerExits.clear();
    // Written this way so that NaN fails as well. The Exits moved above are still delivered,
    // although nothing is simulated.
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        Log::error("physics: step needs a positive finite dt; nothing simulated");
        return;
    }

    // The steps of this function build on each other: forces first, then wheels, then the velocity
    // snapshot, then Bullet, then corrections and events.
    for (auto& bp : m.bodies) {
        BodyRecord& b = *bp;
        if (!b.alive || !b.rb) continue;
        if (b.interpolate) b.prevPose = m.bodyPose(b);
        if (b.kinematic) {
            if (b.hasTarget) {
                // Bullet works out the velocity from this change of place during the step, so
                // contacts feel the body moving.
                b.rb->setWorldTransform(b.target * b.comFrame);
                b.hasTarget = false;
            }
            continue;
        }
        m.applyForces(b, dt);
    }
    // After the forces, so tyres and springs already see the speed that gravity adds in this step
    // and can cancel it.
    for (uint32_t bi : m.wheeledBodies)
        m.updateWheels(*m.bodies[bi], dt);
    // Taken after the wheels and before the solver, as the last moment when an impact has not yet
    // changed the speeds.
    for (auto& bp : m.bodies) {
        BodyRecord& b = *bp;
        if (!b.alive || !b.rb || b.kinematic) continue;
        b.preVelocity = b.rb->getLinearVelocity();
        b.preAngular = b.rb->getAngularVelocity();
        b.preCom = b.rb->getCenterOfMassPosition();
    }

    // With 0 substeps Bullet makes one step of exactly dt and keeps no time of its own to catch up
    // on.
    m.world->stepSimulation(dt, 0, dt);
    // Static colliders settle into the broad phase's fixed tree one by one, which leaves it lopsided
    // after a scene load; rebuild it when its contents changed a lot (queries and wheels walk it).
    // Bodies falling asleep and waking move in and out of it too; those few it absorbs by itself.
    int fixedNow = m.broadphase->m_sets[1].m_leaves;
    // With 80 leaves at the last rebuild it takes a change of more than 16, with 400 more than 50,
    // so small changes do not cause a rebuild in every step.
    if (std::abs(fixedNow - m.fixedLeaves) > std::max(16, m.fixedLeaves / 8)) {
        m.broadphase->m_sets[1].optimizeTopDown();
        m.fixedLeaves = m.broadphase->m_sets[1].m_leaves;
    }

    for (auto& bp : m.bodies) {
        BodyRecord& b = *bp;
        if (!b.alive || !b.rb) continue;
        if (b.dynamic() && (b.constraints & RigidbodyConstraints::FreezePosition)) {
            // Hold frozen coordinates exactly; the solver only keeps their velocity at zero.
            btTransform pose = m.bodyPose(b);
            // Only the frozen coordinates are replaced; the rest of the pose stays as the solver
            // left it.
            btVector3 p = pose.getOrigin();
            if (b.constraints & RigidbodyConstraints::FreezePositionX) p.setX(b.frozenPosition.x());
            if (b.constraints & RigidbodyConstraints::FreezePositionY) p.setY(b.frozenPosition.y());
            if (b.constraints & RigidbodyConstraints::FreezePositionZ) p.setZ(b.frozenPosition.z());
            pose.setOrigin(p);
            b.rb->setWorldTransform(pose * b.comFrame);
        }
        // Triggers follow their body here, after the frozen axes are corrected. A sleeping body
        // has not moved, so its triggers are still in place.
        if (b.rb->isActive() || b.kinematic) m.syncOwnObjects(b);
    }
    // Runs before the count goes up, after all poses are final for this step.
    m.collectEvents();
    ++m.steps;
}

// Both event lists belong to the last step; the next call of step() clears and refills them, so
// copy what is needed for longer.
const std::vector<CollisionEvent>& PhysicsWorld::collisionEvents() const {
    return impl_->collisionEvents;
}
const std::vector<TriggerEvent>& PhysicsWorld::triggerEvents() const {
    return impl_->triggerEvents;
}
uint64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}
int PhysicsWorld::bodyCount() const {
    return impl_->liveBodies;
}
int PhysicsWorld::colliderCount() const {
    return impl_->liveColliders;
}

} // namespace engine
