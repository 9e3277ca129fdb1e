#pragma once
// Built-in shapes, the usual engine ones and sizes. Resources::load<Mesh>() also answers the names
// "Cube", "Sphere", "Quad" and "Plane" with them when no content file has that name.

#include <memory>
#include <string>

#include "engine/render/Mesh.h"

namespace engine {

class PrimitiveMesh {
public:
    // 1 m cube centred on the origin, 24 vertices (flat faces), uv 0..1 on every face.
    static std::shared_ptr<Mesh> cube();
    // 1 m diameter sphere, 24 x 16 segments.
    static std::shared_ptr<Mesh> sphere(int longitude = 24, int latitude = 16);
    // 1 m square in the XY plane, facing -z (towards a camera that looks along +z).
    static std::shared_ptr<Mesh> quad();
    // 10 m square in the XZ plane facing up, 10 x 10 cells.
    static std::shared_ptr<Mesh> plane();
    // By name ("Cube", "Sphere", "Quad", "Plane"); null for anything else.
    static std::shared_ptr<Mesh> byName(const std::string& name);
};

} // namespace engine
