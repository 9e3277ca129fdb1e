/*
 * Gives static access to the physics of the current world by looking up the current subsystem on
 * each call and forwarding to it. Without a subsystem, setters do nothing, getters return defaults
 * and queries report no hit. The shorter query overloads funnel into the fullest one of their
 * kind, which converts the mask and makes the call, so a change in behaviour belongs there.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsSubsystem.h"

namespace engine {
namespace {

// Keeps the bit pattern, so the all-layers mask ~0, which is -1 as an int, becomes 32 set bits.
uint32_t bits(int layerMask) {
    return static_cast<uint32_t>(layerMask);
}

// Checked before a layer number reaches the collision matrix; the accepted range is 0 to
// LayerCount - 1.
bool validLayer(int layer) {
    return layer >= 0 && layer < PhysicsWorld::LayerCount;
}

} // namespace

Vector3 Physics::gravity() {
    auto* s = PhysicsSubsystem::current();
    return s ? s->physicsWorld().gravity() : Vector3{0, -9.81f, 0};
}

// Without a subsystem the value is dropped, not remembered, so gravity() goes on returning its
// default.
void Physics::setGravity(Vector3 g) {
    if (auto* s = PhysicsSubsystem::current()) s->physicsWorld().setGravity(g);
}

bool Physics::queriesHitTriggers() {
    auto* s = PhysicsSubsystem::current();
    return s ? s->physicsWorld().queriesHitTriggers() : true;
}

// Affects queries that pass UseGlobal; like gravity, it is lost when there is no current
// subsystem.
void Physics::setQueriesHitTriggers(bool hit) {
    if (auto* s = PhysicsSubsystem::current()) s->physicsWorld().setQueriesHitTriggers(hit);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    auto* s = PhysicsSubsystem::current();
    if (!s || !validLayer(layer1) || !validLayer(layer2)) return;
    // The matrix stores whether layers collide, the opposite of ignore, so the flag is inverted
    // here and again when read back.
    s->physicsWorld().setLayerCollision(layer1, layer2, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    auto* s = PhysicsSubsystem::current();
    // A bad layer reads as not ignored, in line with the setter, which leaves the matrix alone for
    // such layers.
    if (!s || !validLayer(layer1) || !validLayer(layer2)) return false;
    return !s->physicsWorld().layerCollision(layer1, layer2);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    // The full overload needs somewhere to write its hit; this one is thrown away because the
    // caller wants just yes or no.
    RaycastHit ignored;
    return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    auto* s = PhysicsSubsystem::current();
    // The && stops at a null subsystem, leaving hitInfo as the caller passed it, so read it only
    // after a true result.
    return s && s->raycast(origin, direction, hitInfo, maxDistance, bits(layerMask), triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hitInfo, maxDistance, layerMask, triggers);
}

// An empty list can mean that nothing was hit or that there is no current subsystem; callers
// cannot tell the two apart.
std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    auto* s = PhysicsSubsystem::current();
    return s ? s->raycastAll(origin, direction, maxDistance, bits(layerMask), triggers)
             : std::vector<RaycastHit>{};
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(Vector3 start, Vector3 end, int layerMask, QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return Linecast(start, end, ignored, layerMask, triggers);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hitInfo, int layerMask,
                       QueryTriggerInteraction triggers) {
    // The difference serves as direction and its length as the limit: from (1, 0, 0) to (4, 4, 0),
    // d is (3, 4, 0) and the reach is 5. It can stay unnormalised because ray casts accept any
    // length of direction.
    Vector3 d = end - start;
    return Raycast(start, d, hitInfo, d.magnitude(), layerMask, triggers);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    auto* s = PhysicsSubsystem::current();
    // The sphere cast takes the same route as Raycast, with the mask converted at this last step.
    return s && s->sphereCast(origin, radius, direction, hitInfo, maxDistance, bits(layerMask), triggers);
}

bool Physics::SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return SphereCast(ray.origin, radius, ray.direction, ignored, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
    return SphereCast(ray.origin, radius, ray.direction, hitInfo, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    auto* s = PhysicsSubsystem::current();
    return s ? s->overlapSphere(position, radius, bits(layerMask), triggers) : std::vector<Collider*>{};
}

bool Physics::CheckSphere(Vector3 position, float radius, int layerMask, QueryTriggerInteraction triggers) {
    // Builds the full overlap list just to see whether it is empty, so it costs as much as
    // OverlapSphere. The mask is passed on explicitly because the two methods have different
    // defaults.
    return !OverlapSphere(position, radius, layerMask, triggers).empty();
}

// Call this after moving transforms and before a query that must see them in the same step; one
// call after a batch of moves is enough.
void Physics::SyncTransforms() {
    if (auto* s = PhysicsSubsystem::current()) s->syncTransforms();
}

} // namespace engine
