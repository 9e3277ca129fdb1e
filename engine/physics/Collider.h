#pragma once
// Base of the collider components. A collider on an object with an enabled Rigidbody, or under one,
// is part of that body (compound, nearest Rigidbody up the hierarchy wins); without one it is static.
// The object's layer is the collider's layer and its transform's scale scales the shape. Enabling,
// disabling, deactivating or destroying takes the collider in or out of the simulation; contacts it
// had end in the next step.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/ColliderDef.h"
#include "engine/physics/PhysicsHandle.h"

namespace engine {

class PhysicsSubsystem;
class Rigidbody;
struct RaycastHit;

class Collider : public Component {
public:
    ~Collider() override;

    // Reports overlaps (onTriggerEnter/Stay/Exit) and pushes nothing.
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool trigger);
    // The body this collider is part of; null for a static collider (or one out of the simulation).
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; an empty box at the object's position while the collider is
    // out of the simulation.
    Bounds bounds() const;
    // A ray against this collider alone (triggers included), up to maxDistance (m).
    bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const;

    // The physics world's handle while in the simulation, else null.
    ColliderHandle handle() const;

    void onEnable() override;
    void onDisable() override;

    // Fills the shape part of `def` (shape, sizes, mesh, and `center` in the collider's own frame, all
    // already multiplied by `scale`, the transform's lossy scale). False when there is nothing to
    // collide with yet (a MeshCollider without a mesh).
    virtual bool buildShape(ColliderDef& def, Vector3 scale) const = 0;

protected:
    // Call after changing a shape setting: the physics shape is rebuilt.
    void shapeChanged();
    // The physics this collider is registered with (null while it is out of the simulation).
    PhysicsSubsystem* system() const { return system_; }

private:
    friend class PhysicsSubsystem;
    bool isTrigger_ = false;

    // Kept by PhysicsSubsystem while the collider is registered with it.
    PhysicsSubsystem* system_ = nullptr;
    int index_ = -1;        // slot in the subsystem's collider list
    ColliderHandle handle_; // null while not placed
    BodyHandle staticBody_; // the collider's own body when it is static
    Rigidbody* owner_ = nullptr;
    ColliderDef placed_; // as last given to the physics world
};

} // namespace engine
