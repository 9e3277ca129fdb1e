#pragma once
// The lane traffic's content. Into the build's content folder: the body, hazard-light and wheel
// meshes ("traffic_<style>_body", "traffic_<style>_hazard_off" / "_hazard_on", "traffic_wheel",
// "traffic_wheel_truck"), materials, textures and sounds. Into the repository's content/templates
// (on request, like the player cars' templates): the vehicle templates "traffic_<style>" and the
// manager template "lanetraffic", which are made from the same catalogue so they name exactly the
// vehicles, meshes and effects there are. The effect templates fx_*.json are written by hand.

#include <string>
#include <vector>

#include "tools/contentgen/ContentOutput.h"
#include "tools/contentgen/SceneDoc.h"

namespace contentgen {

class TrafficContent {
public:
    static void writeAll(ContentOutput& out);

    // Template name -> document, for every template this class makes.
    static std::vector<std::pair<std::string, SceneDoc>> templates();
    // Writes templates() as <dir>/<name>.json. False (with a line on stderr) when a file cannot be written.
    static bool writeTemplates(const std::string& dir);

    // The manager of a map's lane traffic: one object "TrafficLaneManager" and its hit-sound source.
    static SceneDoc managerTemplate();
};

} // namespace contentgen
