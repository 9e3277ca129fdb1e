/*
 * Assembles props and buildings from the boxes, cylinders, ellipsoids and flat faces of
 * MeshBuilder, with sizes in metres and y up. Most functions return a new mesh whose origin is at
 * its foot, while building adds to a mesh the caller owns, so many buildings can share one. Paint
 * is stored as vertex colour; separate sub-meshes are used where parts may need different
 * materials. Parts that must lie along another axis are built upright in a mesh of their own and
 * turned while being appended.
 */
#include "tools/contentgen/PropMeshes.h"

#include <cmath>

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979f;

Quaternion yaw(float degrees) {
    return Quaternion::euler(0, degrees, 0);
}

Color rgb(float r, float g, float b) {
    return {r, g, b, 1};
}

} // namespace

// Sub-mesh 0 is the trunk, 1 the leaves. Kind 0 is a conifer, any other value a round-crowned
// tree. The trunk starts 0.3 below the origin, so no gap opens on sloping ground, and its height
// has the same 0.3 added to keep the top in place.
MeshBuilder PropMeshes::tree(int kind, float h, Color leaf) {
    MeshBuilder m(2);
    const Color bark = rgb(0.42f, 0.30f, 0.20f);
    if (kind == 0) {
        m.cylinder(0, {0, -0.3f, 0}, 0.05f * h, 0.03f * h, 0.3f * h + 0.3f, 6, bark, false);
        for (int i = 0; i < 3; ++i) {
            const float fi = static_cast<float>(i);
            const Color c = leaf * (0.85f + 0.1f * fi);
            // The tiers start at 0.18, 0.40 and 0.62 h and end at 0.68, 0.84 and 1.0 h, so they
            // overlap and the last tip gives the tree its full height. Higher tiers are narrower
            // and lighter. Alpha is set to 1 here, whatever the tint did to it.
            m.cylinder(1, {0, h * (0.18f + 0.22f * fi), 0}, h * 0.27f * (1.0f - 0.26f * fi), 0,
                       h * (0.5f - 0.06f * fi), 8, {c.r, c.g, c.b, 1}, false);
        }
    } else {
        m.cylinder(0, {0, -0.3f, 0}, 0.06f * h, 0.04f * h, 0.55f * h + 0.3f, 6, bark, false);
        // The main crown reaches from 0.38 to 0.94 h and swallows the trunk's open top at 0.55 h.
        // The smaller, darker one sits off centre and brings the top to 0.99 h.
        m.ellipsoid(1, {0, h * 0.66f, 0}, {h * 0.32f, h * 0.28f, h * 0.32f}, 4, 7, leaf);
        const Color c = leaf * 0.9f;
        m.ellipsoid(1, {h * 0.14f, h * 0.82f, -h * 0.08f}, {h * 0.2f, h * 0.17f, h * 0.2f}, 3, 6,
                    {c.r, c.g, c.b, 1});
    }
    return m;
}

MeshBuilder PropMeshes::trafficCone() {
    MeshBuilder m(1);
    const Color orange = rgb(1.0f, 0.42f, 0.05f), white = rgb(0.95f, 0.95f, 0.95f);
    m.box(0, {0, 0.02f, 0}, {0.42f, 0.04f, 0.42f}, Quaternion::identity(), orange);
    // Each section starts at the height and radius where the one below ends: 0.04, 0.29, 0.47, up
    // to 0.74. Only the last has caps, as the other ends are hidden; a changed height must be
    // passed on to the sections above.
    m.cylinder(0, {0, 0.04f, 0}, 0.17f, 0.12f, 0.25f, 12, orange, false);
    m.cylinder(0, {0, 0.29f, 0}, 0.12f, 0.085f, 0.18f, 12, white, false);
    m.cylinder(0, {0, 0.47f, 0}, 0.085f, 0.025f, 0.27f, 12, orange, true);
    return m;
}

MeshBuilder PropMeshes::barrel(Color paint) {
    MeshBuilder m(1);
    m.cylinder(0, {0, 0, 0}, 0.3f, 0.3f, 0.88f, 14, paint, true);
    // The ribs stand 1 cm out from the barrel, so the surfaces do not coincide and flicker.
    const Color rib = paint * 0.7f;
    for (float y : {0.25f, 0.6f})
        m.cylinder(0, {0, y, 0}, 0.31f, 0.31f, 0.04f, 14, {rib.r, rib.g, rib.b, 1}, false);
    return m;
}

MeshBuilder PropMeshes::hayBale() {
    MeshBuilder inner(1);
    // Centred on the origin along y, so the quarter turn leaves it centred along x. The turn comes
    // before the move, and lifting by the radius of 0.65 rests it on the ground.
    inner.cylinder(0, {0, -0.6f, 0}, 0.65f, 0.65f, 1.2f, 14, rgb(0.86f, 0.74f, 0.38f), true);
    MeshBuilder m(1);
    // Lying on its side, axis along x.
    m.append(inner, {0, 0.65f, 0}, Quaternion::euler(0, 0, 90));
    return m;
}

MeshBuilder PropMeshes::crate() {
    MeshBuilder m(1);
    const Color wood = rgb(0.62f, 0.45f, 0.26f), dark = rgb(0.45f, 0.31f, 0.17f);
    m.box(0, {0, 0.5f, 0}, {1, 1, 1}, Quaternion::identity(), wood);
    // Battens are centred on the crate's faces and 0.04 thick, so half of each is buried and 2 cm
    // stand out. At 0.05 and 0.95 with height 0.1 they end level with the crate's bottom and top.
    for (float y : {0.05f, 0.95f}) {
        m.box(0, {0, y, 0.5f}, {1.02f, 0.1f, 0.04f}, Quaternion::identity(), dark);
        m.box(0, {0, y, -0.5f}, {1.02f, 0.1f, 0.04f}, Quaternion::identity(), dark);
        m.box(0, {0.5f, y, 0}, {0.04f, 0.1f, 1.02f}, Quaternion::identity(), dark);
        m.box(0, {-0.5f, y, 0}, {0.04f, 0.1f, 1.02f}, Quaternion::identity(), dark);
    }
    return m;
}

MeshBuilder PropMeshes::trashBin() {
    MeshBuilder m(1);
    m.cylinder(0, {0, 0, 0}, 0.28f, 0.32f, 0.95f, 12, rgb(0.18f, 0.42f, 0.26f), true);
    // The lid's lower radius is 0.34 against 0.32 for the rim, leaving a 2 cm overhang.
    m.cylinder(0, {0, 0.95f, 0}, 0.34f, 0.3f, 0.06f, 12, rgb(0.12f, 0.3f, 0.18f), true);
    return m;
}

MeshBuilder PropMeshes::lampPost(float h, bool twoArms) {
    MeshBuilder m(1);
    const Color steel = rgb(0.55f, 0.57f, 0.6f), lamp = rgb(1.0f, 0.97f, 0.8f);
    m.cylinder(0, {0, 0, 0}, 0.13f, 0.08f, h, 6, steel, false);
    const int arms = twoArms ? 2 : 1;
    for (int a = 0; a < arms; ++a) {
        const float s = a == 0 ? 1.0f : -1.0f;
        // The arm is 2.2 long and centred at 1.1, so it begins at the post's axis with no gap. The
        // lamp's top and the arm's underside meet at h - 0.21. The second arm is the mirror image
        // towards -x.
        m.box(0, {s * 1.1f, h - 0.15f, 0}, {2.2f, 0.12f, 0.12f}, Quaternion::identity(), steel);
        m.box(0, {s * 2.0f, h - 0.3f, 0}, {0.7f, 0.18f, 0.32f}, Quaternion::identity(), lamp);
    }
    return m;
}

MeshBuilder PropMeshes::ramp(float length, float width, float height) {
    MeshBuilder m(2);
    const float hw = width * 0.5f, hl = length * 0.5f;
    // The ramp climbs towards +z, with the origin in the middle of its footprint. Sub-mesh 0 is
    // the driving surface and 1 the rest, so the surface can have its own material.
    const Vector3 a{-hw, 0, -hl}, b{hw, 0, -hl}, c{hw, height, hl}, d{-hw, height, hl};
    // Texture runs along the true slope, one repeat per 4 m, so steep ramps do not stretch it:
    // length 4 and height 3 give a slope of 5 and v up to 1.25.
    const float slopeLen = std::sqrt(length * length + height * height);
    const Vector3 up = Vector3::cross(d - a, b - a).normalized();
    m.flatQuad(0, a, d, c, b, up.y > 0 ? up : -up, {0, 0}, {0, slopeLen / 4}, {width / 4, slopeLen / 4},
               {width / 4, 0});
    const Color side = rgb(0.75f, 0.75f, 0.72f);
    // Back face, the two side triangles and the bottom.
    m.flatQuad(1, {-hw, 0, hl}, d, c, {hw, 0, hl}, {0, 0, 1}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, side);
    for (int sgn = -1; sgn <= 1; sgn += 2) {
        const float x = hw * static_cast<float>(sgn);
        // Each side has its own vertices because its normal differs from the adjoining faces. The
        // same corner order serves both sides, as triangleFacing picks the winding from the
        // outward direction.
        const int i0 = m.vertex({x, 0, -hl}, {static_cast<float>(sgn), 0, 0}, {0, 0}, side);
        const int i1 = m.vertex({x, 0, hl}, {static_cast<float>(sgn), 0, 0}, {1, 0}, side);
        const int i2 = m.vertex({x, height, hl}, {static_cast<float>(sgn), 0, 0}, {1, 1}, side);
        m.triangleFacing(1, i0, i1, i2, {static_cast<float>(sgn), 0, 0});
    }
    m.flatQuad(1, {-hw, 0, -hl}, {hw, 0, -hl}, {hw, 0, hl}, {-hw, 0, hl}, {0, -1, 0}, {0, 0}, {1, 0}, {1, 1},
               {0, 1}, side);
    return m;
}

MeshBuilder PropMeshes::carStand(float radius) {
    MeshBuilder m(2);
    m.cylinder(0, {0, 0, 0}, radius, radius * 0.97f, 0.22f, 40, rgb(0.85f, 0.86f, 0.9f), true);
    // A band 3 cm outside the body, in sub-mesh 1 so it can have a material of its own. It needs
    // no caps, since only its outer side matters.
    m.cylinder(1, {0, 0.04f, 0}, radius + 0.03f, radius + 0.03f, 0.06f, 40, Color::white(), false);
    m.cylinder(0, {0, 0.22f, 0}, radius * 0.55f, radius * 0.55f, 0.01f, 32, rgb(0.7f, 0.72f, 0.78f), true);
    return m;
}

MeshBuilder PropMeshes::weapon(int weaponClass, int variant) {
    MeshBuilder m(1);
    const Quaternion id = Quaternion::identity();
    const Color metal = rgb(0.25f, 0.26f, 0.28f), grip = rgb(0.2f, 0.14f, 0.1f);
    const Color accent = variant ? rgb(0.75f, 0.55f, 0.15f) : rgb(0.35f, 0.45f, 0.3f);
    // Cylinders grow along +y; this turn lays them along +z, the direction weapons point. The
    // offset given to append is therefore where the rear end lands.
    const Quaternion alongZ = Quaternion::euler(90, 0, 0);
    if (weaponClass == 0) {
        // Long guns: a rifle with a magazine, or a pump shotgun with a thick barrel.
        const float len = variant ? 1.0f : 1.1f;
        m.box(0, {0, 0.12f, 0}, {0.07f, 0.12f, len * 0.45f}, id, metal);
        MeshBuilder barrel(1);
        barrel.cylinder(0, {0, 0, 0}, variant ? 0.035f : 0.02f, variant ? 0.035f : 0.02f, len * 0.5f, 10,
                        metal);
        // The rifle's barrel runs from z 0.22 to 0.77 and the body ends at about 0.25, so they
        // overlap and no gap shows. All positions scale with len, which keeps the joints closed
        // for both variants.
        m.append(barrel, {0, 0.15f, len * 0.2f}, alongZ);
        m.box(0, {0, 0.08f, -len * 0.35f}, {0.06f, 0.13f, len * 0.3f}, id, accent);
        if (variant == 0)
            m.box(0, {0, 0.0f, len * 0.05f}, {0.05f, 0.16f, 0.07f}, Quaternion::euler(-12, 0, 0), metal);
        else
            m.box(0, {0, 0.09f, len * 0.3f}, {0.08f, 0.06f, 0.18f}, id, grip);
        m.box(0, {0, 0.02f, -len * 0.08f}, {0.045f, 0.12f, 0.05f}, Quaternion::euler(15, 0, 0), grip);
    } else if (weaponClass == 1) {
        // Hand guns: a pistol, or a revolver with a drum.
        m.box(0, {0, 0.1f, 0.02f}, {0.04f, 0.05f, variant ? 0.26f : 0.2f}, id, metal);
        m.box(0, {0, 0.03f, -0.06f}, {0.035f, 0.11f, 0.05f}, Quaternion::euler(18, 0, 0), grip);
        if (variant) {
            MeshBuilder drum(1);
            drum.cylinder(0, {0, 0, 0}, 0.035f, 0.035f, 0.06f, 10, accent);
            m.append(drum, {0, 0.09f, -0.01f}, alongZ);
        } else {
            m.box(0, {0, 0.13f, 0.02f}, {0.03f, 0.015f, 0.19f}, id, accent);
        }
    } else {
        // Melee: a baseball bat, or a machete.
        if (variant == 0) {
            MeshBuilder bat(1);
            bat.cylinder(0, {0, 0, 0}, 0.017f, 0.035f, 0.8f, 10, rgb(0.72f, 0.55f, 0.33f));
            // The bat spans z -0.4 to 0.4 with the thin end at the rear, where the knob fills
            // -0.42 to -0.4. Moving one means moving the other.
            m.append(bat, {0, 0.04f, -0.4f}, alongZ);
            MeshBuilder knob(1);
            knob.cylinder(0, {0, 0, 0}, 0.025f, 0.025f, 0.02f, 10, grip);
            m.append(knob, {0, 0.04f, -0.42f}, alongZ);
        } else {
            m.box(0, {0, 0.05f, 0.12f}, {0.006f, 0.07f, 0.5f}, id, rgb(0.75f, 0.77f, 0.8f));
            m.box(0, {0, 0.04f, -0.2f}, {0.03f, 0.04f, 0.15f}, id, grip);
            m.box(0, {0, 0.04f, -0.12f}, {0.03f, 0.08f, 0.015f}, id, accent);
        }
    }
    return m;
}

MeshBuilder PropMeshes::cardbox() {
    MeshBuilder m(1);
    const Quaternion id = Quaternion::identity();
    m.box(0, {0, 0.3f, 0}, {0.8f, 0.6f, 0.6f}, id, rgb(0.72f, 0.56f, 0.36f));
    // The bands are 2 cm larger than the box and so stand 1 cm proud of it. Their tops coincide
    // where they cross, which does not show because both have the same colour.
    m.box(0, {0, 0.3f, 0}, {0.82f, 0.62f, 0.1f}, id, rgb(0.86f, 0.2f, 0.18f));
    m.box(0, {0, 0.3f, 0}, {0.1f, 0.62f, 0.62f}, id, rgb(0.86f, 0.2f, 0.18f));
    return m;
}

// Walls use sub-mesh facade, while roof, parapet and plant room go to facadeCount, so m needs at
// least facadeCount + 1 sub-meshes. The top is measured from g.y but walls start at baseY, which
// may lie lower to close the gap on a slope.
void PropMeshes::building(MeshBuilder& m, Vector3 g, float baseY, Vector3 size, float yawDeg, int facade,
                          int facadeCount, Color tint, Rng& rng) {
    const Quaternion q = yaw(yawDeg);
    const float hx = size.x * 0.5f, hz = size.z * 0.5f;
    const float top = g.y + size.y;
    const Vector3 corners[4] = {g + q * Vector3{-hx, 0, -hz}, g + q * Vector3{hx, 0, -hz},
                                g + q * Vector3{hx, 0, hz}, g + q * Vector3{-hx, 0, hz}};
    // Starts the texture at a random quarter of a tile, so equal buildings side by side do not
    // look identical.
    const float uOffset = static_cast<float>(rng.rangeInt(0, 4)) * 0.25f;
    const float tileW = 12.0f, tileH = 24.0f;
    float u = uOffset;
    for (int i = 0; i < 4; ++i) {
        const Vector3 a = corners[i], b = corners[(i + 1) % 4];
        const float len = Vector3::distance(a, b);
        const Vector3 mid = (a + b) * 0.5f;
        // The direction from the centre to the middle of the wall faces outwards at any yaw.
        const Vector3 out = Vector3{mid.x - g.x, 0, mid.z - g.z}.normalized();
        // u carries on from wall to wall, so the pattern continues round the corner; an 18 m wall
        // adds 1.5. v is 0 at g.y, not at baseY: a wall starting 3 m lower begins at -0.125 and
        // the storeys stay level.
        const float u0 = u, u1 = u + len / tileW;
        const float vb = (baseY - g.y) / tileH, vt = size.y / tileH;
        m.flatQuad(facade, {a.x, baseY, a.z}, {a.x, top, a.z}, {b.x, top, b.z}, {b.x, baseY, b.z}, out,
                   {u0, vb}, {u0, vt}, {u1, vt}, {u1, vb}, tint);
        u = u1;
    }
    const Color roofTint = tint * 0.95f;
    auto roofUv = [](Vector3 p) { return Vector2{p.x / 8.0f, p.z / 8.0f}; };
    m.flatQuad(facadeCount, {corners[0].x, top, corners[0].z}, {corners[1].x, top, corners[1].z},
               {corners[2].x, top, corners[2].z}, {corners[3].x, top, corners[3].z}, Vector3::up(),
               roofUv(corners[0]), roofUv(corners[1]), roofUv(corners[2]), roofUv(corners[3]),
               {roofTint.r, roofTint.g, roofTint.b, 1});
    // A parapet lip and, on bigger roofs, a plant room, so the skyline is not all flat boxes.
    const Color lip = tint * 0.8f;
    for (int i = 0; i < 4; ++i) {
        const Vector3 a = corners[i], b = corners[(i + 1) % 4];
        const Vector3 mid = (a + b) * 0.5f;
        const float len = Vector3::distance(a, b);
        m.box(facadeCount, {mid.x, top + 0.4f, mid.z}, {len, 0.8f, 0.35f},
              yaw(yawDeg + (i % 2 == 0 ? 0.0f : 90.0f)), {lip.r, lip.g, lip.b, 1}, 4);
    }
    // The draw happens only for large roofs, so a change of size can shift the random values used
    // by later buildings. The room stays clear of the edge: on a 20 m side it is at most 3 m off
    // centre and 3.5 m to its wall, 6.5 of 10.
    if (size.x > 14 && size.z > 14 && rng.chance(0.7f)) {
        const Vector3 off =
            q * Vector3{rng.range(-hx * 0.3f, hx * 0.3f), 0, rng.range(-hz * 0.3f, hz * 0.3f)};
        const Vector3 room{size.x * rng.range(0.2f, 0.35f), rng.range(2.0f, 4.0f),
                           size.z * rng.range(0.2f, 0.35f)};
        m.box(facadeCount, g + off + Vector3{0, size.y + room.y * 0.5f, 0}, room, q, {lip.r, lip.g, lip.b, 1},
              4);
    }
}

} // namespace contentgen
