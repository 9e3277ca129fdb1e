#pragma once
// Ray casts against the drawn geometry of a loaded world, on the CPU: every active MeshFilter's
// triangles in world space, with its object's layer. Lets content tests ask "what is under this
// point" without a physics world.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class World;
}

namespace engine::test {

class WorldProbe {
public:
    struct Hit {
        Vector3 point;
        float distance = 0;
        int layer = 0;
        std::string object;
    };

    explicit WorldProbe(World& world);

    // First triangle (either side) along the ray within maxDistance, on layers in the mask.
    std::optional<Hit> raycast(Vector3 origin, Vector3 direction, float maxDistance,
                               uint32_t layerMask) const;
    // Straight down from `from`.
    std::optional<Hit> down(Vector3 from, float maxDistance, uint32_t layerMask) const;
    // World-space box of everything on the masked layers (min, max); zero boxes when there is nothing.
    std::pair<Vector3, Vector3> extent(uint32_t layerMask) const;
    size_t triangleCount() const { return tris_.size(); }

private:
    struct Tri {
        Vector3 a, b, c;
        int layer;
        int object;
    };
    struct Object {
        std::string name;
        int layer;
        Vector3 lo, hi;
        std::vector<int> tris;
    };
    static int64_t cellKey(int cx, int cz) {
        return (static_cast<int64_t>(cx) << 32) ^ static_cast<uint32_t>(cz);
    }
    static std::optional<float> intersect(const Tri& t, Vector3 o, Vector3 d);

    std::vector<Tri> tris_;
    std::vector<Object> objects_;
    std::unordered_map<int64_t, std::vector<int>> cells_; // xz grid of triangles, for vertical rays
    static constexpr float kCell = 10.0f;
};

} // namespace engine::test
