/*
 * Looks the mesh up through the object's MeshFilter on each call and turns its local bounds into
 * world space.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"

namespace engine {

const Mesh* MeshRenderer::drawnMesh() const {
    auto* f = getComponent<MeshFilter>();
    return f ? f->sharedMesh.get() : nullptr;
}

bool MeshRenderer::worldBounds(Bounds& out) const {
    const Mesh* m = drawnMesh();
    // Without vertices there is no box to report, and out is left untouched.
    if (!m || m->vertices().empty()) return false;
    out = transformBounds(transform()->localToWorldMatrix(), m->bounds());
    return true;
}

} // namespace engine
