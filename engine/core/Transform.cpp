/*
 * Stores placement relative to the parent and derives world values by walking the parent chain on
 * each call, so there is no cache to keep in step. World setters convert through the parent's
 * inverse, write the local fields and mark the whole subtree as changed. setParent also relinks
 * the tree and reports a possible change of activation to the world.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

void Transform::markChanged() {
    hasChanged = true;
    for (Transform* c : children_)
        c->markChanged();
}

// Just unlinks; marking the change and reporting activation are left to the caller.
void Transform::detachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->isChildOf(this)) return; // would make a cycle
    GameObject* go = gameObject();
    // Activity and world placement are read before the relink, since afterwards they would be
    // worked out through the new parent.
    bool wasActive = go->activeInHierarchy();
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    detachFromParent();
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        // World scale 2 under a parent of scale 4 becomes local 0.5; a zero parent axis keeps the
        // world figure instead of dividing by zero.
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    markChanged();
    // Moving under an inactive parent, or out of one, can switch the object off or on.
    if (go->world_) go->world_->activationChanged(go, wasActive);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

Transform* Transform::find(const std::string& path) const {
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject()->name() != head) continue;
        if (slash == std::string::npos) return c;
        // A failed branch does not end the search: with two children named A, "A/B" tries the
        // second when the first has no B.
        if (Transform* t = c->find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int i) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The size is taken after the removal, so with four children the highest index is 3.
    // setAsLastSibling passes 4 and relies on this clamp.
    i = std::clamp(i, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + i, this);
}

void Transform::setAsLastSibling() {
    if (parent_) setSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// A transform counts as its own child here.
bool Transform::isChildOf(const Transform* t) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == t) return true;
    return false;
}

void Transform::setLocalPosition(Vector3 p) {
    localPosition_ = p;
    markChanged();
}
void Transform::setLocalRotation(Quaternion q) {
    // Renormalised so that rounding from repeated products does not build up.
    localRotation_ = q.normalized();
    markChanged();
}
void Transform::setLocalScale(Vector3 s) {
    localScale_ = s;
    markChanged();
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->transformPoint(localPosition_);
}

void Transform::setPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markChanged();
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    return parent_->rotation() * localRotation_;
}

void Transform::setRotation(Quaternion q) {
    // World is parent times local, so local is the parent's inverse times world.
    localRotation_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized();
    markChanged();
}

void Transform::setPositionAndRotation(Vector3 p, Quaternion q) {
    setPosition(p);
    setRotation(q);
}

// Multiplies axis by axis and ignores rotation, so the result is approximate when a rotated child
// sits under an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_)
        s = Vector3::scale(s, t->localScale_);
    return s;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 m = Matrix4x4::trs(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * m : m;
}

Vector3 Transform::transformPoint(Vector3 p) const {
    // Scale, then rotate, then move: with scale 2, no rotation and position (0, 0, 5), the point
    // (1, 0, 0) becomes (2, 0, 5) before the parent's turn.
    Vector3 r = localRotation_ * Vector3::scale(p, localScale_) + localPosition_;
    return parent_ ? parent_->transformPoint(r) : r;
}

Vector3 Transform::inverseTransformPoint(Vector3 p) const {
    // Undoes transformPoint in reverse, from the root inwards. An axis scaled to zero has no
    // inverse and yields 0.
    Vector3 local = parent_ ? parent_->inverseTransformPoint(p) : p;
    Vector3 r = localRotation_.inverse() * (local - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(r.z, localScale_.z)};
}

Vector3 Transform::transformVector(Vector3 v) const {
    Vector3 r = localRotation_ * Vector3::scale(v, localScale_);
    return parent_ ? parent_->transformVector(r) : r;
}

Vector3 Transform::inverseTransformVector(Vector3 v) const {
    Vector3 local = parent_ ? parent_->inverseTransformVector(v) : v;
    Vector3 r = localRotation_.inverse() * local;
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(r.z, localScale_.z)};
}

void Transform::translate(Vector3 d, bool worldSpace) {
    // A local move is turned by the rotation but not scaled.
    setPosition(position() + (worldSpace ? d : transformDirection(d)));
}

void Transform::rotate(Vector3 euler, bool worldSpace) {
    Quaternion q = Quaternion::euler(euler);
    // Multiplying on the left turns about world axes, on the right about the object's own.
    if (worldSpace)
        setRotation(q * rotation());
    else
        setLocalRotation(localRotation_ * q);
}

void Transform::rotate(Vector3 axis, float degrees, bool worldSpace) {
    if (worldSpace)
        setRotation(Quaternion::angleAxis(degrees, axis) * rotation());
    else
        setLocalRotation(localRotation_ * Quaternion::angleAxis(degrees, axis));
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::angleAxis(degrees, axis);
    // Swings the offset from the pivot: 180 degrees about up takes an object at (2, 0, 0) round
    // the origin to (-2, 0, 0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - position();
    // Within a millionth of a unit there is no usable direction, so the rotation stays.
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(d, up));
}

} // namespace engine
