#pragma once
// What a camera can see, as planes in world space, plus its culling mask and per-layer cull
// distances: the one visibility test shared by drawing and by Renderer::isVisible, so a window run
// and a headless run agree on it.

#include <array>

#include "engine/core/Math.h"

namespace engine {

class Camera;

class Frustum {
public:
    explicit Frustum(const Camera& camera);

    // True when a box on `layer` is (at least partly) inside.
    bool sees(const Bounds& worldBox, int layer) const;
    // Distance along the view axis from the camera to the box's centre (for back-to-front sorting).
    float viewDepth(Vector3 worldPoint) const { return Vector3::dot(worldPoint - position_, forward_); }

private:
    struct Plane {
        Vector3 n;
        float d; // inside when dot(n, p) + d >= 0
    };
    static bool outside(const Plane& p, const Bounds& b);
    std::array<Plane, 5> sides_; // left, right, bottom, top, near
    Vector3 position_, forward_;
    float far_;
    std::array<float, 32> layerFar_{};
    int mask_;
    bool spherical_;
};

} // namespace engine
