// contentgen: makes the game's generated content (meshes, textures, sounds, materials, lane networks
// and the maps' static world templates) into the build's content folder. Deterministic: every random
// choice comes from a fixed seed, so two runs write the same bytes.
//
//   contentgen --out DIR [--no-colliders]      write everything below DIR (the build runs this)
//   contentgen --print-scene map1|map2         print the starting scene file of a map, for authoring
//   contentgen --print-template showroom       print the showroom template, for authoring
//   contentgen --traffic-templates DIR         write the lane-traffic templates (traffic_<style>.json
//                                              and lanetraffic.json) into DIR, normally content/templates
//
// --no-colliders leaves the physics components out, for builds without the physics module.
// Generated files: meshes/ (engine mesh files), textures/ (PNG), sounds/ (16-bit PCM WAV),
// materials/, lanes/<map>.json (lane network, format in LaneNetwork.h), templates/world_map1.json and
// world_map2.json (the maps' static geometry, instanced by content/scenes/map1.json and map2.json).

#include <chrono>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

#include "tools/contentgen/ContentOutput.h"
#include "tools/contentgen/HighwayBuilder.h"
#include "tools/contentgen/InterfaceTextures.h"
#include "tools/contentgen/MaterialLibrary.h"
#include "tools/contentgen/PictureTextures.h"
#include "tools/contentgen/PropMeshes.h"
#include "tools/contentgen/ShowroomBuilder.h"
#include "tools/contentgen/SoundGenerator.h"
#include "tools/contentgen/SurfaceTextures.h"
#include "tools/contentgen/TownBuilder.h"
#include "tools/contentgen/TrafficContent.h"

namespace {

using namespace contentgen;

void writeSharedMeshes(ContentOutput& out) {
    auto write = [&](const std::string& name, const MeshBuilder& m) {
        out.writeText("meshes/" + name + ".json", m.toJson(true));
    };
    write("prop_cone", PropMeshes::trafficCone());
    write("prop_barrel_orange", PropMeshes::barrel({1.0f, 0.45f, 0.08f, 1}));
    write("prop_barrel_red", PropMeshes::barrel({0.8f, 0.12f, 0.1f, 1}));
    write("prop_barrel_blue", PropMeshes::barrel({0.15f, 0.35f, 0.75f, 1}));
    write("prop_haybale", PropMeshes::hayBale());
    write("prop_crate", PropMeshes::crate());
    write("prop_bin", PropMeshes::trashBin());
    // The sky dome is seen from its centre by the sky camera; 450 m keeps it inside a default far plane.
    MeshBuilder sky(1);
    sky.ellipsoid(0, {0, 0, 0}, {450, 450, 450}, 16, 32, Color::white(), true);
    write("sky_dome", sky);
    const char* classes[3] = {"primary", "secondary", "melee"};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 2; ++v)
            write(std::string("weapon_") + classes[c] + std::to_string(v + 1), PropMeshes::weapon(c, v));
    write("cardbox", PropMeshes::cardbox());
}

int usage() {
    std::cerr << "usage: contentgen --out DIR [--no-colliders]\n"
                 "       contentgen --print-scene map1|map2\n"
                 "       contentgen --print-template showroom\n"
                 "       contentgen --traffic-templates DIR\n";
    return 2;
}

int run(int argc, char** argv) {
    std::string outDir, printScene, printTemplate, trafficTemplates;
    bool colliders = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else if (a == "--print-scene" && i + 1 < argc)
            printScene = argv[++i];
        else if (a == "--print-template" && i + 1 < argc)
            printTemplate = argv[++i];
        else if (a == "--traffic-templates" && i + 1 < argc)
            trafficTemplates = argv[++i];
        else if (a == "--no-colliders")
            colliders = false;
        else
            return usage();
    }
    if (!printScene.empty() || !printTemplate.empty()) {
        // Authoring output goes to stdout; nothing is written to disk.
        ContentOutput scratch("/nonexistent-contentgen-scratch");
        if (printScene == "map1")
            std::cout << HighwayBuilder(scratch, colliders).scene().dump();
        else if (printScene == "map2")
            std::cout << TownBuilder(scratch, colliders).scene().dump();
        else if (printTemplate == "showroom")
            std::cout << ShowroomBuilder(scratch, colliders).showroom().dump();
        else
            return usage();
        return 0;
    }
    if (!trafficTemplates.empty()) return TrafficContent::writeTemplates(trafficTemplates) ? 0 : 1;
    if (outDir.empty()) return usage();

    const auto start = std::chrono::steady_clock::now();
    ContentOutput out(outDir);
    // Two workers: pictures on one, everything else on the other.
    std::thread pictures([&] {
        SurfaceTextures::writeAll(out);
        InterfaceTextures::writeAll(out);
        PictureTextures::writeAll(out);
    });
    SoundGenerator::writeAll(out);
    MaterialLibrary::writeAll(out);
    writeSharedMeshes(out);
    TrafficContent::writeAll(out);
    HighwayBuilder(out, colliders).build();
    TownBuilder(out, colliders).build();
    ShowroomBuilder(out, colliders).build();
    pictures.join();
    const size_t files = out.files().size();
    const int failures = out.finish();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "contentgen: " << files << " files in " << secs << " s"
              << (failures ? ", with failures" : "") << "\n";
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "contentgen: " << e.what() << "\n";
        return 1;
    }
}
