#pragma once
// The physics of one World: owns the PhysicsWorld and keeps the Rigidbody, Collider and WheelCollider
// components and their physics objects in step. Each fixed step (World::frame, after the components'
// fixedUpdate): components enabled since the last step join, moved transforms move their bodies,
// the world steps, dynamic bodies write their poses to their transforms, then trigger and collision
// callbacks run on the components of the objects involved.
//
// Callbacks: onTrigger*/onCollision* go to every enabled component of the collider's object and,
// when the collider belongs to a Rigidbody on another object, of that object too, each side seeing
// the other. A contact whose collider is disabled, deactivated or destroyed ends in the next step:
// the other side still gets its Exit if the collider still exists (disabled or inactive); nothing is
// called on the side that left, and a destroyed collider's partners get no Exit (as the engine the
// game was written for does).
//
// Smoothing: bodies set to Interpolate or Extrapolate show, from the end of a frame's last step until
// the next frame's steps, a pose between steps instead of the last step's: Interpolate the pose a step
// behind, lerped between the last two steps by the time accumulated toward the next step; Extrapolate
// the last step's motion carried on for that time. Step code and contact callbacks see the physics
// pose in the transform (it is put back before the steps), and what smoothing writes is never taken
// for a move. While every frame ends exactly on a step (headless runs at the step rate) nothing is
// smoothed: such runs stay identical to ones without it.
//
// Navigation: after each scene load the walkable geometry (colliders and meshes on the layer named
// "Road") is baked, or loaded from the bake cache, and made the active NavMesh.

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class CollisionMesh;
class Mesh;
class Rigidbody;
class Transform;
class WheelCollider;

class PhysicsSubsystem : public Subsystem {
public:
    explicit PhysicsSubsystem(World& world);
    ~PhysicsSubsystem() override;
    PhysicsSubsystem(const PhysicsSubsystem&) = delete;
    PhysicsSubsystem& operator=(const PhysicsSubsystem&) = delete;

    // The physics of `world`, or of World::current(); null when that world has none.
    static PhysicsSubsystem* of(const World* world);
    static PhysicsSubsystem* current();

    World& world() const { return world_; }
    PhysicsWorld& physicsWorld() { return physics_; }
    const PhysicsWorld& physicsWorld() const { return physics_; }

    // Before the frame's steps: puts the physics poses back in smoothed transforms, or, in a frame
    // with no step, moves them on to this frame's smoothed pose.
    void pollInput() override;
    void physicsStep(float dt) override;
    void objectDestroyed(GameObject* go) override;

    // Brings components enabled or changed since the last step into the simulation now. Queries and
    // component accessors call it; cheap when nothing is pending.
    void flush();
    // Moves bodies and colliders to the transforms moved since the last step (then clears their
    // Transform::hasChanged).
    void syncTransforms();

    // Queries with component-level results (see Physics for their meaning).
    bool raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                 QueryTriggerInteraction triggers);
    std::vector<RaycastHit> raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                       uint32_t layerMask, QueryTriggerInteraction triggers);
    bool sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                    uint32_t layerMask, QueryTriggerInteraction triggers);
    std::vector<Collider*> overlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                         QueryTriggerInteraction triggers);
    // The component behind a physics result; null for a handle no component owns.
    Collider* colliderOf(ColliderHandle handle) const;
    RaycastHit toRaycastHit(const QueryHit& hit) const;

    // ---- Navigation
    NavMeshBuildSettings navSettings;
    // Where baked meshes are cached; empty = <persistent data path>/navcache.
    std::filesystem::path navCacheDir;
    bool bakeNavMeshOnSceneLoad = true;
    // Bakes the loaded objects' walkable geometry and makes it the active NavMesh (cleared when there
    // is none). True when a mesh with polygons is active afterwards.
    bool bakeNavMesh();

    // ---- Component plumbing (Rigidbody, Collider and WheelCollider call these)
    void attach(Rigidbody* rb);
    void detach(Rigidbody* rb);
    void attach(Collider* c);
    void detach(Collider* c);
    void attach(WheelCollider* w);
    void detach(WheelCollider* w);
    // A collider's shape settings changed.
    void refresh(Collider* c);
    // A wheel's centre changed.
    void refresh(WheelCollider* w);
    // The collision form of a render mesh, shared by every collider using that mesh version.
    std::shared_ptr<const CollisionMesh> collisionMesh(const std::shared_ptr<Mesh>& mesh);

private:
    struct Link {
        Ref<Collider> collider;
        Ref<Rigidbody> body; // the collider's body when it was placed
    };
    struct MeshEntry {
        std::weak_ptr<Mesh> mesh;
        uint64_t version = 0;
        std::shared_ptr<const CollisionMesh> collision;
    };

    template <class T> static void removeAt(std::vector<T*>& list, T* item);
    Rigidbody* ownerFor(const Component* c) const;
    void createBody(Rigidbody* rb);
    void destroyBody(Rigidbody* rb);
    void place(Collider* c);
    void unplace(Collider* c);
    bool buildDef(Collider* c, Rigidbody* owner, ColliderDef& def) const;
    void place(WheelCollider* w);
    void unplace(WheelCollider* w);
    void wheelPlacement(const WheelCollider* w, const Rigidbody* owner, Vector3& center,
                        Quaternion& rotation) const;
    void retire(ColliderHandle h);
    const Link* link(ColliderHandle h) const;
    void markPending(Collider* c);
    void markPending(WheelCollider* w);
    void writeBack();
    // A pose for a body's transform that is no move for the physics.
    struct Shown {
        Rigidbody* rb;
        int depth;
        Vector3 position;
        Quaternion rotation;
        bool smoothed = false;
        bool writePosition = true; // false: game code set it since the last write; it stays
        bool writeRotation = true;
    };
    // Shows each smoothed body's pose for a frame drawn `sinceStep` seconds after the last step.
    void showSmoothedPoses(double sinceStep);
    void showPhysicsPoses();
    // Which parts of the transform are still smoothing's to write; false when none is.
    bool ownParts(Shown& s) const;
    void present(std::vector<Shown>& shown);
    void raiseCallbacks(const std::vector<TriggerEvent>& triggers,
                        const std::vector<CollisionEvent>& collisions);

    World& world_;
    PhysicsWorld physics_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<WheelCollider*> wheels_;
    bool dirty_ = false;
    std::vector<Ref<Rigidbody>> pendingBodies_;
    std::vector<Ref<Collider>> pendingColliders_;
    std::vector<Ref<WheelCollider>> pendingWheels_;
    std::unordered_map<uint64_t, Link> links_;    // live collider handles
    std::unordered_map<uint64_t, Link> retired_;  // removed since the last step; their Exit comes with it
    std::unordered_map<uint64_t, Link> retiring_; // the ones the step being reported ended
    std::unordered_map<const Mesh*, MeshEntry> meshes_;
    int stepsThisFrame_ = 0;
    bool lastFrameOnStep_ = true;                    // the last frame's steps used up its time exactly
    std::vector<std::pair<Transform*, bool>> flags_; // scratch for present()
    Connection sceneLoaded_;
};

} // namespace engine
