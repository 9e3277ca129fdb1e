#pragma once
// Builds the body mesh of one car from its shape: the shell and the cabin as lofted rings, the nose
// and tail panels as fans, UVs by BodyUvLayout. Three sub-meshes, drawn with the body renderer's
// three materials: paint (shell, panels, roof), glass (the cabin's windows) and trim (the underside),
// ordered so the paint sub-mesh sits at the car's materialIndex.

#include <array>
#include <memory>

#include "engine/render/Mesh.h"
#include "tools/cargen/CarBodyShape.h"

namespace cargen {

class CarBodyMesh {
public:
    enum Part { Paint = 0, Glass = 1, Trim = 2 };
    static constexpr int kRing = 28;       // segments round a cross-section
    static constexpr int kShellRings = 30; // cross-sections of the shell
    static constexpr int kCabinRings = 14;

    // How the nose (front) or tail panel lies in its UV island: x across, y up, in the car frame.
    struct PanelMapping {
        float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        float scale = 1, ox = 0, oy = 0;
        bool mirrorX = false;
        engine::Vector2 uvOf(engine::Vector3 p) const;
        engine::Vector3 pointOf(engine::Vector2 uv) const; // z left 0
    };
    static PanelMapping panelMapping(const CarBodyShape& shape, bool front);

    static std::shared_ptr<engine::Mesh> build(const CarBodyShape& shape);
    // The sub-mesh index each part is drawn as, for a car whose paint is at materialIndex.
    static std::array<int, 3> subMeshOrder(int materialIndex);
};

} // namespace cargen
