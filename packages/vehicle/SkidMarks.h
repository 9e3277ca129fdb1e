#pragma once
// The scene's skid-mark manager: one object with this component, a MeshFilter and a MeshRenderer
// (given a dark transparent material). Wheels lay marks only while the scene has an enabled manager,
// and the sliding flags the drift scorer reads are kept only then (see CarWheel).
//
// Marks are strips of quads in world space: each call continues the strip of the previous mark
// (`lastIndex`) or starts a new one (-1). The oldest segments are reused once `maxMarks` are laid.
// The mesh is rebuilt at most once per frame, after the physics steps that laid marks.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Mesh;
}

namespace vehicle {

class SkidMarks : public engine::Component {
public:
    int maxMarks = 2048;                            // segments kept; the oldest are reused
    float markWidth = 0.28f;                        // m, when a wheel gives none
    float groundOffset = 0.02f;                     // m above the ground, so the marks do not flicker into it
    float minDistance = 0.1f;                       // m between successive points of one strip
    engine::Color color{0.05f, 0.05f, 0.05f, 0.8f}; // alpha is scaled by each mark's intensity

    // The enabled manager of the scene (the first one enabled), or null.
    static SkidMarks* current();

    // Lays a mark at `position` (ground contact) facing `normal`, `intensity` 0..1, continuing the
    // strip whose last point is `lastIndex` (-1 starts a strip). Returns the index of this point,
    // to pass as `lastIndex` next time; a point closer than minDistance to the last one is not added
    // and the last index is returned again.
    int addSkidMark(engine::Vector3 position, engine::Vector3 normal, float intensity, int lastIndex,
                    float width = 0.0f);
    // Segments drawn now.
    int segmentCount() const;
    void clear();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    struct Point {
        engine::Vector3 position;
        engine::Vector3 normal;
        engine::Vector3 right; // half-width offset across the strip
        float intensity = 0;
        int previous = -1; // point this one continues; -1 starts a strip
        int next = -1;     // point that continues this one
        bool used = false;
    };
    void rebuild();
    std::vector<Point> points_;
    int next_ = 0;
    bool dirty_ = false;
    std::shared_ptr<engine::Mesh> mesh_;
};

} // namespace vehicle
