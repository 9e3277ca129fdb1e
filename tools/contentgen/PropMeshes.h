#pragma once
// Small meshes shared by the maps and the showroom: trees, road furniture, props, buildings, ramps,
// car stands and the weapon display models. Sizes are metres; every model stands on y = 0 and
// faces +z.

#include "tools/contentgen/MeshBuilder.h"
#include "tools/contentgen/Rng.h"

namespace contentgen {

class PropMeshes {
public:
    // Sub-mesh 0 bark, 1 leaves. kind 0 conifer, 1 broadleaf.
    static MeshBuilder tree(int kind, float height, Color leafTint);
    static MeshBuilder trafficCone();
    static MeshBuilder barrel(Color paint);
    static MeshBuilder hayBale();
    static MeshBuilder crate();
    static MeshBuilder trashBin();
    // Street lamp; twoArms for a median lamp lighting both carriageways.
    static MeshBuilder lampPost(float height, bool twoArms);
    // Sub-mesh 0 the slope (ramp texture), 1 the sides.
    static MeshBuilder ramp(float length, float width, float height);
    // Sub-mesh 0 the platform, 1 the light trim.
    static MeshBuilder carStand(float radius);
    // Weapon display models: weaponClass 0 primary, 1 secondary, 2 melee; two variants each.
    static MeshBuilder weapon(int weaponClass, int variant);
    static MeshBuilder cardbox();

    // A building block: walls in sub-mesh `facade` (0..facadeCount-1), roof in sub-mesh facadeCount.
    // groundCentre is the middle of the footprint at street level; the walls reach down to baseY so the
    // block never floats over sloping ground. Facade textures repeat every 12 m across and 24 m up.
    static void building(MeshBuilder& m, Vector3 groundCentre, float baseY, Vector3 size, float yawDegrees,
                         int facade, int facadeCount, Color tint, Rng& rng);
};

} // namespace contentgen
