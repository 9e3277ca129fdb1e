#pragma once
// The enabled cameras, renderers, lights and particle systems, kept as they are enabled and disabled
// so a frame never searches the scene for them. Cameras keep their enable order (Camera::allCameras);
// the other lists are unordered, and renderers carry an enable serial to break sorting ties the same
// way every run.

#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class Light;
class ParticleSystem;
class Renderer;

class RenderRegistry {
public:
    static void add(Renderer* r);
    static void remove(Renderer* r);
    static const std::vector<Renderer*>& renderers();

    static void add(Camera* c);
    static void remove(Camera* c);
    static const std::vector<Camera*>& cameras();

    static void add(Light* l);
    static void remove(Light* l);
    static const std::vector<Light*>& lights();

    static void add(ParticleSystem* p);
    static void remove(ParticleSystem* p);
    static const std::vector<ParticleSystem*>& particleSystems();
};

} // namespace engine
