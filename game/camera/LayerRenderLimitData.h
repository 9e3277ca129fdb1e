#pragma once
// One named layer of LimitRenderDistance's list.

#include <string>

#include "engine/core/FieldCodec.h"

namespace game {

struct LayerRenderLimitData {
    std::string LayerName;         // a layer of content/project.json
    float RenderDistance = 200.0f; // m; kept for the scenes, the distances come from the limiter

    static void reflectRecord(engine::RecordFields<LayerRenderLimitData>& r) {
        r.field("LayerName", &LayerRenderLimitData::LayerName)
            .field("RenderDistance", &LayerRenderLimitData::RenderDistance);
    }
};

} // namespace game
