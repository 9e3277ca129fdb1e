#pragma once
// Shared set-up for the content tests: every module's types registered, Resources pointed at the
// source content and the build's generated content, scenes loaded headless, lane files read.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine::test {

class ContentTestSupport {
public:
    struct LoadedScene {
        std::unique_ptr<World> world;
        bool ok = false;
        std::vector<std::string> errors;   // load errors and error lines logged while loading
        std::vector<std::string> warnings; // warning lines logged while loading and in the first frame
    };
    struct LanePath {
        int road = 0, lane = 0, direction = 1;
        std::vector<Vector3> points;
    };

    static constexpr uint32_t kRoadMask = 1u << 10;
    static constexpr uint32_t kWaterMask = 1u << 14;
    static constexpr uint32_t kObstructMask = 528; // Buildings and Barrier
    // Everything but "Ignore Raycast" and "Player": the player's car stands on the road at its spawn.
    static constexpr uint32_t kRaycastMask = ~((1u << 2) | (1u << 8));
    // Solid ground for walking and driving: everything ray casts see but water surfaces.
    static constexpr uint32_t kGroundMask = ~(1u << 2) & ~(1u << 14);

    static void setUp();
    static std::string generatedDir();
    // Parsed content file, null json when missing or broken.
    static nlohmann::json readJson(const std::string& relative);
    // Loads a scene with physics (colliders built, navigation baked) and runs one frame.
    static LoadedScene loadScene(int index);
    static std::vector<LanePath> lanes(const std::string& map);
    // The longest triangle edge of any MeshCollider in the world (m), and the mesh it is in.
    static std::pair<float, std::string> longestColliderEdge(World& world);
    // Horizontal direction of a lane at point i.
    static Vector3 laneDirection(const LanePath& lane, size_t i);
};

} // namespace engine::test
