#pragma once
// Materials and textures of the lane traffic and its damage effects (content/materials/<name>.json,
// content/textures/<name>.png):
//   body paints "mat_traffic_<colour>" (TrafficCatalog::paints), "mat_traffic_glass", "_trim",
//   "_lamps" (unlit, lamp colours in the vertices), "_cargo", "_tyre", "_rim", "_rim_steel";
//   hazard lenses "mat_hazard_off" (dull amber) and "mat_hazard_on" (unlit, bright);
//   "mat_burnt", the charred body every slot of a destroyed vehicle turns into (texture "burnt_metal");
//   particle materials "mat_fx_smoke", "mat_fx_soot", "mat_fx_fire", "mat_fx_explosion" and
//   "mat_fx_spark" (textures "fx_smoke" and "fx_fire", soft puffs with alpha).

#include "tools/contentgen/ContentOutput.h"

namespace contentgen {

class TrafficMaterials {
public:
    static void writeAll(ContentOutput& out);
};

} // namespace contentgen
