/*
 * Prepares the engine's global tables for the content tests and gives them scenes, lane paths and
 * measurements to check. setUp must come first, because reading JSON, loading a scene and reading
 * lanes all look files up through the search paths it sets. loadScene then builds a separate world
 * for each call and hands it to the caller together with the messages logged during the load. The
 * remaining functions only read what they are given.
 */
#include "tests/tools/ContentTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "app/Modules.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/render/RenderModule.h"

namespace engine::test {

// The environment variable wins over the path compiled in, and an empty value counts as unset.
std::string ContentTestSupport::generatedDir() {
    const char* build = std::getenv("SIDESLIP_BUILD_DIR");
    return std::string(build && *build ? build : CONTENT_TEST_BUILD_DIR) + "/content";
}

// Fixtures call this before each test or suite, so it may run many times in one process and every
// step has to bear repeating. The search paths must be set before the last line, which finds the
// layer table through them.
void ContentTestSupport::setUp() {
    registerCoreTypes();
    registerAllTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerPhysicsTypes();
    std::vector<std::string> dirs;
    const char* env = std::getenv("SIDESLIP_CONTENT_DIR");
    dirs.push_back(env && *env ? env : CONTENT_TEST_SOURCE_DIR);
    dirs.push_back(generatedDir());
    Resources::setSearchPaths(dirs);
    Layers::load(Resources::findFile("project.json"));
}

nlohmann::json ContentTestSupport::readJson(const std::string& relative) {
    const std::string path = Resources::findFile(relative);
    if (path.empty()) return nullptr;
    std::ifstream in(path);
    // With exceptions turned off, a syntax error gives a discarded value, which is turned into
    // null below. Callers can then test for null once, whether the file is missing or malformed.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    return doc.is_discarded() ? nlohmann::json() : doc;
}

ContentTestSupport::LoadedScene ContentTestSupport::loadScene(int index) {
    LoadedScene s;
    s.world = std::make_unique<World>();
    // With physics, so colliders are built and the navigation mesh is baked on load (cached in the
    // build tree between runs).
    PhysicsSubsystem& physics = createPhysicsSubsystem(*s.world);
    // Sound sources in the maps play on the null device, as in any headless run.
    registerAudioModule(*s.world, true);
    // Set before the scene is loaded, since the bake happens during the load.
    physics.navCacheDir = generatedDir() + "/../navcache-tests";
    std::mutex m;
    // The sink refers to locals of this function, so it is removed before returning. The lock
    // guards the two lists in case lines are logged from several threads.
    const int sink = Log::addSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Info) return;
        std::lock_guard lock(m);
        (level == LogLevel::Error ? s.errors : s.warnings).emplace_back(line);
    });
    const std::string table = Resources::findFile("scenes/scenes.json");
    std::vector<std::string> errors;
    // Each step runs only if the one before it succeeded, so a missing scene table leaves ok false
    // without touching the registry.
    s.ok =
        !table.empty() && s.world->scenes().loadRegistry(table) && s.world->scenes().loadNow(index, &errors);
    Log::removeSink(sink);
    s.errors.insert(s.errors.end(), errors.begin(), errors.end());
    return s;
}

std::vector<ContentTestSupport::LanePath> ContentTestSupport::lanes(const std::string& map) {
    std::vector<LanePath> out;
    const nlohmann::json doc = readJson("lanes/" + map + ".json");
    if (!doc.is_object()) return out;
    for (auto& road : doc["roads"])
        for (auto& lane : road["lanes"]) {
            LanePath p;
            p.road = road["id"];
            p.lane = lane["id"];
            p.direction = lane["direction"];
            for (auto& pt : lane["points"])
                p.points.push_back({pt[0], pt[1], pt[2]});
            out.push_back(std::move(p));
        }
    return out;
}

std::pair<float, std::string> ContentTestSupport::longestColliderEdge(World& world) {
    std::pair<float, std::string> worst{0.0f, ""};
    for (MeshCollider* c : world.findObjectsOfType<MeshCollider>()) {
        if (!c->sharedMesh()) continue;
        const auto& v = c->sharedMesh()->vertices();
        const auto t = c->sharedMesh()->allTriangles();
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            for (int k = 0; k < 3; ++k) {
                // (k + 1) % 3 closes the triangle: the edges are 0-1, 1-2 and 2-0. With no mesh
                // colliders the result stays 0 with an empty name.
                const float e = Vector3::distance(v[static_cast<size_t>(t[i + k])],
                                                  v[static_cast<size_t>(t[i + (k + 1) % 3])]);
                if (e > worst.first) worst = {e, c->sharedMesh()->name};
            }
    }
    return worst;
}

Vector3 ContentTestSupport::laneDirection(const LanePath& lane, size_t i) {
    // Takes the direction from the previous point to the next, which smooths bends, and falls back
    // to one side at the ends. With five points, i = 2 uses points 1 and 3, i = 0 uses 0 and 1,
    // and i = 4 uses 3 and 4. The index must be inside the lane.
    const size_t a = i > 0 ? i - 1 : i, b = i + 1 < lane.points.size() ? i + 1 : i;
    Vector3 d = lane.points[b] - lane.points[a];
    d.y = 0;
    return d.normalized();
}

} // namespace engine::test
