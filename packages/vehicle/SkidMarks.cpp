/*
 * Keeps tyre marks as linked points in a fixed ring buffer and turns them into one mesh.
 * addSkidMark() fills the slot at next_, links it to the caller's last point and sets dirty_;
 * lateUpdate() rebuilds the mesh only when that flag is set. awake() sizes the buffer, and until
 * it has run addSkidMark() returns -1. Links are slot indices, so reusing a slot means cutting its
 * old links first.
 */
#include "packages/vehicle/SkidMarks.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace vehicle {

using engine::Vector3;

namespace {
// Weak, so a SkidMarks torn down without its disable callback can never be handed out.
std::vector<engine::Ref<SkidMarks>>& managers() {
    static std::vector<engine::Ref<SkidMarks>> list;
    return list;
}
} // namespace

SkidMarks* SkidMarks::current() {
    for (auto& ref : managers())
        if (SkidMarks* c = ref.get(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void SkidMarks::awake() {
    // One segment needs two points. The buffer is sized only here, so changing maxMarks later does
    // not resize it.
    maxMarks = std::max(maxMarks, 2);
    points_.assign(static_cast<size_t>(maxMarks), Point{});
    mesh_ = std::make_shared<engine::Mesh>();
    mesh_->name = "SkidMarks";
    auto* filter = getComponent<engine::MeshFilter>();
    if (!filter) filter = gameObject()->addComponent<engine::MeshFilter>();
    filter->setMesh(mesh_);
    // Marks are laid in world space.
    transform()->setPositionAndRotation(Vector3::zero(), engine::Quaternion::identity());
}

void SkidMarks::onEnable() {
    managers().push_back(engine::Ref<SkidMarks>(this));
}

void SkidMarks::onDisable() {
    auto& list = managers();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const engine::Ref<SkidMarks>& r) { return !r || r.get() == this; }),
               list.end());
}

int SkidMarks::addSkidMark(Vector3 position, Vector3 normal, float intensity, int lastIndex, float width) {
    if (points_.empty()) return -1;
    const float halfWidth = 0.5f * (width > 0.0f ? width : markWidth);
    // A near-zero normal has no usable direction, so the mark is laid as if on level ground.
    normal = normal.sqrMagnitude() > 1e-8f ? normal.normalized() : Vector3::up();
    Point p;
    p.position = position + normal * groundOffset;
    p.normal = normal;
    p.intensity = engine::Mathf::clamp01(intensity);
    p.used = true;
    // An index out of range, or one whose slot was emptied by clear(), starts a new strip instead
    // of failing.
    const bool continues =
        lastIndex >= 0 && lastIndex < static_cast<int>(points_.size()) && points_[lastIndex].used;
    if (continues) {
        const Point& last = points_[lastIndex];
        const Vector3 along = p.position - last.position;
        // Leaves before next_ moves, so a slow wheel uses up no slots. Distance is measured from
        // the last stored point, so short steps add up until they reach minDistance.
        if (along.magnitude() < minDistance) return lastIndex;
        p.previous = lastIndex;
        p.right = Vector3::cross(normal, along).normalized() * halfWidth; // left-handed: up x forward = right
    } else {
        p.right = Vector3::zero(); // set when the strip's second point arrives
    }
    const int index = next_;
    next_ = (next_ + 1) % static_cast<int>(points_.size());
    // The point being reused may be continued by a later one: that strip now begins there.
    const Point& old = points_[index];
    // Links are cut before the slot is overwritten, because old refers to that slot. With four
    // slots holding the strip 0-1-2-3, a fifth point lands in slot 0: point 1 becomes the start
    // and segment 0-1 disappears.
    if (old.used && old.next >= 0 && points_[old.next].previous == index) points_[old.next].previous = -1;
    if (old.used && old.previous >= 0 && points_[old.previous].next == index) points_[old.previous].next = -1;
    points_[index] = p;
    if (continues) points_[p.previous].next = index;
    // A strip's first point has no direction of its own and takes the second point's offset; left
    // at zero, the strip would taper to a tip there.
    if (continues && points_[p.previous].right.sqrMagnitude() == 0.0f) points_[p.previous].right = p.right;
    dirty_ = true;
    return index;
}

int SkidMarks::segmentCount() const {
    int n = 0;
    // A strip's first point has no previous one, so a strip of five points counts as four
    // segments.
    for (auto& p : points_)
        if (p.used && p.previous >= 0) ++n;
    return n;
}

void SkidMarks::clear() {
    std::fill(points_.begin(), points_.end(), Point{});
    next_ = 0;
    dirty_ = true;
}

void SkidMarks::lateUpdate() {
    if (dirty_) rebuild();
}

void SkidMarks::rebuild() {
    dirty_ = false;
    std::vector<Vector3> vertices, normals;
    std::vector<engine::Vector2> uv;
    std::vector<engine::Color> colors;
    std::vector<int> triangles;
    for (auto& p : points_) {
        // Each remaining point yields one quad back to its previous point; a strip's first point
        // only supplies the near edge of the next quad.
        if (!p.used || p.previous < 0) continue;
        const Point& a = points_[p.previous];
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a.position - a.right, a.position + a.right, p.position - p.right,
                                         p.position + p.right});
        normals.insert(normals.end(), {a.normal, a.normal, p.normal, p.normal});
        uv.insert(uv.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        engine::Color ca = color, cp = color;
        // Alpha is set per end, so the strip blends between marks: with color alpha 0.8, an
        // intensity of 0.5 gives 0.4.
        ca.a *= a.intensity;
        cp.a *= p.intensity;
        colors.insert(colors.end(), {ca, ca, cp, cp});
        // Clockwise seen from above (the front side faces the normal).
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
    }
    // After clear() the lists are empty, so this also removes the old marks from the mesh.
    mesh_->clear();
    mesh_->setVertices(std::move(vertices));
    mesh_->setNormals(std::move(normals));
    mesh_->setUv(std::move(uv));
    mesh_->setColors(std::move(colors));
    mesh_->setTriangles(std::move(triangles));
}

} // namespace vehicle
