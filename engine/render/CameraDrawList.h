#pragma once
// What one camera draws this frame, as the visibility pass found it.

#include <vector>

namespace engine {

class Camera;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;

struct CameraDrawList {
    Camera* camera = nullptr;
    std::vector<MeshRenderer*> meshes;
    std::vector<SpriteRenderer*> sprites;
    std::vector<ParticleSystem*> particles;

    void clear() {
        meshes.clear();
        sprites.clear();
        particles.clear();
    }
};

} // namespace engine
