#pragma once
// Entry points of the render module: type registration and the render service.

namespace engine {

class RenderSystem;
class World;

// Registers every render component type and its fields with the reflection registry, and the
// resource loaders for textures (content/textures/<name>.png or .jpg), meshes (content/meshes/
// <name>.json, see MeshFile.h, or a built-in "Cube", "Sphere", "Quad", "Plane"), materials
// (content/materials/<name>.json, see Material.h), sprites (content/sprites/<name>.json, or a whole
// texture) and render textures (content/rendertextures/<name>.json: {"width", "height", "depth"}).
// Safe to call more than once.
void registerRenderTypes();

// Adds the render service to a world and returns it (owned by the world). width/height: window size
// in screen points, or the screen size headless.
RenderSystem* createRenderer(World& world, bool headless, int width, int height);

} // namespace engine
