/*
 * Turns the traffic catalogue into content in two separate steps. writeAll() puts meshes,
 * materials, textures and sounds into the build output; writeTemplates() stores what templates()
 * builds, the scene documents of the vehicles and of their manager. Both go through
 * TrafficCatalog::all() and take names from TrafficCarTemplate::name(), so a mesh file is called
 * just what the template asks for.
 */
#include "tools/contentgen/TrafficContent.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/contentgen/TrafficCarMeshes.h"
#include "tools/contentgen/TrafficCarTemplate.h"
#include "tools/contentgen/TrafficCatalog.h"
#include "tools/contentgen/TrafficMaterials.h"
#include "tools/contentgen/TrafficSounds.h"

namespace contentgen {
namespace {

// Layers of content/project.json the lane traffic cares about.
constexpr int kBuildings = 4, kPlayer = 8, kBarrier = 9, kTraffic = 11, kProps = 12;

// Mask with one layer set: bit(11) is 2048, and the five obstacle layers combine to 16 + 256 + 512
// + 2048 + 4096 = 6928.
constexpr int bit(int layer) {
    return 1 << layer;
}

} // namespace

void TrafficContent::writeAll(ContentOutput& out) {
    auto write = [&](const std::string& name, const MeshBuilder& m) {
        out.writeText("meshes/" + name + ".json", m.toJson(true));
    };
    for (const auto& spec : TrafficCatalog::all()) {
        const std::string n = TrafficCarTemplate::name(spec);
        write(n + "_body", TrafficCarMeshes::body(spec));
        write(n + "_hazard_off", TrafficCarMeshes::hazardLights(spec, false));
        write(n + "_hazard_on", TrafficCarMeshes::hazardLights(spec, true));
    }
    // Written once, outside the loop: the wheels are unit sized and each template scales them to
    // its own radius and width.
    write("traffic_wheel", TrafficCarMeshes::wheel(false));
    write("traffic_wheel_truck", TrafficCarMeshes::wheel(true));
    TrafficMaterials::writeAll(out);
    TrafficSounds::writeAll(out);
}

SceneDoc TrafficContent::managerTemplate() {
    SceneDoc doc;
    const int manager = doc.add("TrafficLaneManager");
    const int hit = doc.add("HitAudio", manager);
    doc.addComponent(hit, "AudioSource", {{"playOnAwake", false}, {"spatialBlend", 1.0}});
    ojson templates = ojson::array();
    for (const auto& spec : TrafficCatalog::all())
        templates.push_back(TrafficCarTemplate::name(spec));
    ojson f;
    f["LaneFiles"] = {"lanes/map1.json"};
    f["ActiveMap"] = 0;
    f["TrafficTemplates"] = std::move(templates);
    f["ActionWhenHitSetting"] = 2; // smart rejoin: a knocked car drives itself back to its lane
    // The sensing rays see what a car can run into: buildings, barriers, props, the player and traffic.
    f["ObstacleLayers"] = bit(kBuildings) | bit(kPlayer) | bit(kBarrier) | bit(kTraffic) | bit(kProps);
    f["PlayerLayers"] = bit(kPlayer);
    f["AILayers"] = bit(kTraffic);
    f["SmokeTemplate"] = "fx_smoke";
    f["FireTemplate"] = "fx_fire";
    f["ExplosionTemplate"] = "fx_explosion";
    f["BurntMaterial"] = "mat_burnt";
    // Refers to the object by the id doc.add returned, so HitAudio has to be added before this.
    f["HitAudioSource"] = {{"ref", hit}, {"component", "AudioSource"}};
    f["BigHitSound"] = "hit_big";
    f["SmallHitSound"] = "hit_small";
    f["SparkTemplate"] = "fx_spark";
    f["SparkPoolSize"] = 8;
    doc.addComponent(manager, "TrafficLaneManager", std::move(f));
    return doc;
}

std::vector<std::pair<std::string, SceneDoc>> TrafficContent::templates() {
    std::vector<std::pair<std::string, SceneDoc>> out;
    for (const auto& spec : TrafficCatalog::all())
        out.emplace_back(TrafficCarTemplate::name(spec), TrafficCarTemplate::build(spec));
    out.emplace_back("lanetraffic", managerTemplate());
    return out;
}

bool TrafficContent::writeTemplates(const std::string& dir) {
    std::error_code ec;
    // With an error code a file system error does not throw; a folder that could not be made shows
    // up below as a file that will not open.
    std::filesystem::create_directories(dir, ec);
    for (const auto& [name, doc] : templates()) {
        const std::string path = (std::filesystem::path(dir) / (name + ".json")).string();
        std::ofstream out(path, std::ios::binary);
        out << doc.dump();
        // Catches a failed open too, since writing to an unopened stream sets its fail state.
        // Files written before the failure stay on disk.
        if (!out) {
            std::cerr << "contentgen: cannot write " << path << "\n";
            return false;
        }
    }
    return true;
}

} // namespace contentgen
