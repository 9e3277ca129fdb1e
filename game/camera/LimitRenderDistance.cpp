/*
 * Builds a table of 32 per-layer cull distances and hands it to the camera in one assignment. The
 * start-up path and later ChangeValue calls both end in apply, which takes the first layer's
 * distance as its argument and reads the second from midleCull, so a changed midleCull takes
 * effect at the next call. Layer names are looked up again on each call.
 */
#include "game/camera/LimitRenderDistance.h"

#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"

namespace game {

void LimitRenderDistance::start() {
    // Entry 0 is read below, so an empty list has to leave here.
    if (renderDist.empty()) {
        engine::Log::warning("LimitRenderDistance on \"" + gameObject()->path() +
                             "\" has no renderDist; the first layer starts at distNorm");
        apply(distNorm);
        return;
    }
    apply(renderDist[0]);
}

void LimitRenderDistance::ChangeValue(float dist) {
    apply(dist);
}

void LimitRenderDistance::apply(float firstLayerDist) {
    engine::Camera* cam = SelfCamera.get();
    if (!cam) {
        engine::Log::error("LimitRenderDistance was not attached to a camera! (" + gameObject()->path() +
                           ")");
        return;
    }
    // 0 means the far plane: anything a previous call set is forgotten.
    std::array<float, 32> distances{};
    // Entry and layer index are both checked before the write; a failed entry leaves its slot at 0
    // and the other entry is still applied.
    auto set = [&](size_t entry, float dist) {
        if (entry >= RenderLimitData.size()) {
            engine::Log::error("LimitRenderDistance on \"" + gameObject()->path() + "\" lists " +
                               std::to_string(RenderLimitData.size()) + " layers; entry " +
                               std::to_string(entry) + " is missing and keeps the far plane");
            return;
        }
        const std::string& name = RenderLimitData[entry].LayerName;
        const int layer = engine::Layers::nameToLayer(name);
        if (layer < 0 || layer > 31) {
            engine::Log::error("LimitRenderDistance on \"" + gameObject()->path() + "\": no layer named \"" +
                               name + "\"; it keeps the far plane");
            return;
        }
        distances[static_cast<size_t>(layer)] = dist;
    };
    set(0, firstLayerDist);
    set(1, midleCull);
    cam->layerCullDistances = distances;
}

} // namespace game
