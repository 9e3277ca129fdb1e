#pragma once
// Draws what a CPU camera sees (its sprites) into its target texture's CPU pixels with the software
// rasteriser: clear as the camera says, then sprites back to front. Window and headless runs use
// this same code, so a canvas has the same pixels in both.

#include <vector>

namespace engine {

class Camera;
class SpriteRenderer;

class CanvasRenderer {
public:
    // Finds the sprites the camera sees itself.
    static void render(Camera& camera);
    // With the sprites the visibility pass already found for this camera (any order).
    static void render(Camera& camera, std::vector<SpriteRenderer*> visible);
    // Orders sprites back to front for a camera: sortingOrder, then distance (farther first), then
    // the order they were enabled.
    static void sortBackToFront(const Camera& camera, std::vector<SpriteRenderer*>& sprites);
};

} // namespace engine
