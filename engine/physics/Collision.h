#pragma once
// What onCollisionEnter/Stay/Exit receive: the other side of the contact, seen from the receiver.
// Pointers are valid for the duration of the callback only.

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/CollisionContact.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct Collision {
    Collider* collider = nullptr;           // the other collider
    GameObject* gameObject = nullptr;       // the other collider's object
    Rigidbody* rigidbody = nullptr;         // the other collider's body; null for a static collider
    Transform* transform = nullptr;         // the other body's transform, else the other collider's
    std::vector<CollisionContact> contacts; // empty on Exit
    int contactCount = 0;
    // m/s: velocity of the other side minus this side at the contacts. On Enter it is taken before
    // the solver ran, so its length is the closing speed of the impact.
    Vector3 relativeVelocity;
    Vector3 impulse; // N·s: total impulse the solver applied to this side in the step

    const CollisionContact& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

} // namespace engine
