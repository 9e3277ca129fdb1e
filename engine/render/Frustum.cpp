/*
 * Builds a camera's view volume once and then tests world-space boxes against it. The constructor
 * takes five side and near planes from the clip matrix and copies the far distances, mask and
 * position, so later changes to the camera need a new Frustum. sees() rejects by layer first, then
 * by those planes, then by distance.
 */
#include "engine/render/Frustum.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

Frustum::Frustum(const Camera& camera) {
    const Matrix4x4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
    // Planes from the rows of the clip matrix: w + x >= 0 is inside the left plane, and so on.
    auto row = [&vp](int r) { return Vector4{vp.m[0][r], vp.m[1][r], vp.m[2][r], vp.m[3][r]}; };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto plane = [](Vector4 a, Vector4 b, float s) {
        Vector3 n{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z};
        float d = a.w + s * b.w;
        float len = n.magnitude();
        // A degenerate plane becomes a zero normal with d = 1, which rejects no box.
        return len > 0 ? Plane{n / len, d / len} : Plane{{0, 0, 0}, 1};
    };
    sides_ = {plane(r3, r0, 1), plane(r3, r0, -1), plane(r3, r1, 1), plane(r3, r1, -1), plane(r3, r2, 1)};
    position_ = camera.transform()->position();
    forward_ = camera.transform()->forward();
    far_ = camera.farClipPlane;
    for (int i = 0; i < 32; ++i)
        layerFar_[i] = camera.layerCullDistance(i);
    mask_ = camera.cullingMask;
    spherical_ = camera.layerCullSpherical;
}

// r is how far the box reaches along the normal. A box with extents 1 whose centre lies 0.5 behind
// an x-facing plane gives -0.5 + 1 = 0.5, so it still counts as inside.
bool Frustum::outside(const Plane& p, const Bounds& b) {
    const float r =
        std::fabs(p.n.x) * b.extents.x + std::fabs(p.n.y) * b.extents.y + std::fabs(p.n.z) * b.extents.z;
    return Vector3::dot(p.n, b.center) + p.d + r < 0.0f;
}

bool Frustum::sees(const Bounds& b, int layer) const {
    if (layer < 0 || layer > 31 || !(mask_ & (1 << layer))) return false;
    for (const Plane& p : sides_)
        if (outside(p, b)) return false;
    // The far plane for this layer: the camera's far plane or the layer's shorter cull distance.
    const float limit = layerFar_[layer];
    if (spherical_ && limit < far_) {
        Vector3 lo = b.min(), hi = b.max(), c;
        // Clamping the camera position to the box gives its nearest point, so a box stays visible
        // while any part of it is within the limit.
        for (int i = 0; i < 3; ++i)
            c[i] = std::clamp(position_[i], lo[i], hi[i]);
        if ((c - position_).sqrMagnitude() > limit * limit) return false;
        return !outside(Plane{-forward_, Vector3::dot(forward_, position_) + far_}, b);
    }
    // For this plane dot(n, p) + d equals limit minus the point's view depth, so it turns negative
    // beyond the limit.
    return !outside(Plane{-forward_, Vector3::dot(forward_, position_) + limit}, b);
}

} // namespace engine
