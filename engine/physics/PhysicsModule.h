#pragma once
// Entry points of the physics module: type registration and the physics service.

namespace engine {

class PhysicsSubsystem;
class World;

// Registers Rigidbody, the colliders, WheelCollider and YardDriver (fields, properties, methods) with
// the reflection registry. Safe to call more than once.
void registerPhysicsTypes();

// Adds the physics service to a world once (calling again returns the one already there).
PhysicsSubsystem& createPhysicsSubsystem(World& world);

} // namespace engine
