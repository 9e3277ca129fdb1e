#pragma once
// Per-layer drawing distances for the player camera: the first listed layer stops being drawn past
// a distance that the car camera's view picks (normal or top-down), the second past midleCull. Every
// other layer draws to the far plane, since the table is rebuilt from zeros on each change.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/camera/LayerRenderLimitData.h"

namespace engine {
class Camera;
}

namespace game {

class LimitRenderDistance : public engine::Component {
public:
    engine::Ref<engine::Camera> SelfCamera;
    std::vector<float> renderDist; // m: entry 0 is the first layer's distance on the first frame
    std::vector<float> lowDist, normDist, highDist;    // quality presets, unused for now
    std::vector<LayerRenderLimitData> RenderLimitData; // [0] first layer, [1] second layer
    float distNorm = 0.0f;                             // m: first layer in the normal views
    float distHight = 0.0f;                            // m: first layer in the top-down view
    float midleCull = 0.0f;                            // m: second layer, always

    // Applies the table with `dist` for the first layer.
    void ChangeValue(float dist);

    void start() override;

private:
    void apply(float firstLayerDist);
};

} // namespace game
