/*
 * Swaps a filter's shared mesh for a private copy when first asked, remembering that copy through
 * a weak pointer.
 */
#include "engine/render/MeshFilter.h"

namespace engine {

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!sharedMesh) return nullptr;
    // Assigning another mesh to sharedMesh breaks the match, so the next call copies again.
    if (owned_.lock() != sharedMesh) {
        auto copy = std::make_shared<Mesh>(*sharedMesh);
        copy->name = sharedMesh->name + " Instance";
        sharedMesh = copy;
        owned_ = copy;
    }
    return sharedMesh;
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> m) {
    owned_ = m;
    sharedMesh = std::move(m);
}

} // namespace engine
