/*
 * Keeps a local position, rotation and scale for each object and offers the world-space views as
 * calculations over the parent links, so world reads cost more the deeper an object sits.
 * Conversions come in three kinds: points take scale, rotation and position, vectors leave out
 * position, and directions take rotation alone.
 */
#pragma once
// Placement of a scene object in its parent's space, and the object hierarchy.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform : public Component {
public:
    Transform* parent() const { return parent_; }
    // Keeps the world placement by default, like dragging an object under another in an editor.
    void setParent(Transform* parent, bool worldPositionStays = true);
    // A live view: reparenting or destroying a child changes it, so copy it before a loop that may
    // do either.
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Throws std::out_of_range for a bad index.
    Transform* getChild(int i) const { return children_.at(i); }
    Transform* root();
    // Finds a child (including inactive ones) by name or by relative path "A/B".
    Transform* find(const std::string& path) const;
    int siblingIndex() const;
    void setSiblingIndex(int i);
    void setAsLastSibling();
    bool isChildOf(const Transform* t) const;

    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::euler(e)); }

    Vector3 position() const;
    void setPosition(Vector3 p);
    Quaternion rotation() const;
    void setRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
    Vector3 lossyScale() const;
    void setPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    // Replaces the whole rotation, so any roll the object had is lost.
    void setForward(Vector3 f) { setRotation(Quaternion::lookRotation(f)); }

    Matrix4x4 localToWorldMatrix() const;
    // Rebuilt and inverted on every call; keep the result when converting many points.
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 transformPoint(Vector3 p) const;
    Vector3 inverseTransformPoint(Vector3 p) const;
    Vector3 transformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 inverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }
    Vector3 transformVector(Vector3 v) const;
    Vector3 inverseTransformVector(Vector3 v) const;

    void translate(Vector3 d, bool worldSpace = false);
    void rotate(Vector3 euler, bool worldSpace = false);
    void rotate(Vector3 axis, float degrees, bool worldSpace = false);
    void rotateAround(Vector3 point, Vector3 axis, float degrees);
    void lookAt(Vector3 target, Vector3 up = Vector3::up());
    // The target must not be null, since its position is read straight away.
    void lookAt(const Transform* target, Vector3 up = Vector3::up()) { lookAt(target->position(), up); }

    // Raised (set true) whenever this transform or an ancestor moves; physics clears it after syncing.
    bool hasChanged = false;

private:
    void markChanged();
    void detachFromParent();
    Vector3 localPosition_;
    Quaternion localRotation_;
    // Starts at one, as a zero axis would flatten the children and could not be inverted.
    Vector3 localScale_{1, 1, 1};
    // Plain links that own nothing; the object's component list holds the transform. This pointer
    // and the entry in the parent's children_ must change together.
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    friend class GameObject;
    // World unlinks a transform directly when it destroys the object.
    friend class World;
};

} // namespace engine
