#pragma once
// A 2D affine map (rotation, scale, translation) from an element's local space to screen pixels.
// UI layout multiplies these down the hierarchy instead of full 4x4 matrices.

#include "engine/core/Math.h"

namespace engine {

struct Affine2 {
    // Columns: the images of the x axis, the y axis and the origin.
    Vector2 ax{1, 0};
    Vector2 ay{0, 1};
    Vector2 t{0, 0};

    static Affine2 identity() { return {}; }
    static Affine2 translation(Vector2 p) { return {{1, 0}, {0, 1}, p}; }
    static Affine2 scale(float s) { return {{s, 0}, {0, s}, {0, 0}}; }

    Vector2 apply(Vector2 p) const { return {ax.x * p.x + ay.x * p.y + t.x, ax.y * p.x + ay.y * p.y + t.y}; }
    Vector2 applyVector(Vector2 v) const { return {ax.x * v.x + ay.x * v.y, ax.y * v.x + ay.y * v.y}; }
    Affine2 operator*(const Affine2& o) const { return {applyVector(o.ax), applyVector(o.ay), apply(o.t)}; }

    float determinant() const { return ax.x * ay.y - ay.x * ax.y; }
    // False (and out untouched) when the map squashes everything onto a line or a point.
    bool inverseApply(Vector2 p, Vector2& out) const {
        float d = determinant();
        if (d > -1e-12f && d < 1e-12f) return false;
        Vector2 q = p - t;
        out = {(ay.y * q.x - ay.x * q.y) / d, (-ax.y * q.x + ax.x * q.y) / d};
        return true;
    }
};

} // namespace engine
