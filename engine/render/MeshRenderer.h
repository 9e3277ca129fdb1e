#pragma once
// Draws its object's MeshFilter mesh: sub-mesh i with material i (sub-meshes without a material are
// not drawn). Opaque materials draw first with depth; blended ones after, back to front.

#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

class MeshRenderer : public Renderer {
public:
    bool worldBounds(Bounds& out) const override;
    // The mesh drawn (from the MeshFilter on the same object), or null.
    const Mesh* drawnMesh() const;
};

} // namespace engine
