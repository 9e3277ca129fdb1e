#pragma once
// Holds the mesh its object's MeshRenderer draws. `sharedMesh` is shared with every other user;
// mesh() gives this filter its own copy on first call, as materials() does for materials.

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;

    // This filter's own copy of the shared mesh (made on first call); null without a mesh.
    std::shared_ptr<Mesh> mesh();
    // Takes this mesh as the filter's own.
    void setMesh(std::shared_ptr<Mesh> m);

private:
    std::weak_ptr<Mesh> owned_;
};

} // namespace engine
