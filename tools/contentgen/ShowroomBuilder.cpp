#include "tools/contentgen/ShowroomBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/contentgen/MeshBuilder.h"
#include "tools/contentgen/PropMeshes.h"

namespace contentgen {
namespace {

// Hall: x -32..32, z -20..20, 9 m high. Paint bay: x 32..52, z -10..10, 7 m high, through a door in the
// east wall (z -6..6, 5 m high).
constexpr float kHallX = 32, kHallZ = 20, kHallH = 9;
constexpr float kBayX1 = 52, kBayZ = 10, kBayH = 7;
constexpr float kDoorZ = 6, kDoorH = 5;
const Vector3 kUp{0, 1, 0};

void write(ContentOutput& out, const std::string& name, const MeshBuilder& m) {
    out.writeText("meshes/" + name + ".json", m.toJson(true));
}

// Light falling on a wall at height y: darker towards the floor, as bounced light is.
Color wallLight(float y) {
    const float v = 0.68f + 0.3f * std::min(1.0f, y / 7.0f);
    return {v, v, v * 1.02f, 1};
}

// A wall between two floor points, textured 4 m across and 8 m up, facing `facing`.
void wall(MeshBuilder& m, int sub, Vector3 a, Vector3 b, float y0, float y1, Vector3 facing) {
    const float len = Vector3::distance(a, b);
    const float u0 = (a.x + a.z) / 4.0f;
    const int i0 = m.vertex({a.x, y0, a.z}, facing, {u0, y0 / 8}, wallLight(y0));
    const int i1 = m.vertex({a.x, y1, a.z}, facing, {u0, y1 / 8}, wallLight(y1));
    const int i2 = m.vertex({b.x, y1, b.z}, facing, {u0 + len / 4, y1 / 8}, wallLight(y1));
    const int i3 = m.vertex({b.x, y0, b.z}, facing, {u0 + len / 4, y0 / 8}, wallLight(y0));
    m.quadFacing(sub, i0, i1, i2, i3, facing);
}

MeshBuilder floorMesh() {
    MeshBuilder m(2);
    auto uv = [](Vector3 p) { return Vector2{p.x / 4, p.z / 4}; };
    const Vector3 a{-kHallX, 0, -kHallZ}, b{-kHallX, 0, kHallZ}, c{kHallX, 0, kHallZ}, d{kHallX, 0, -kHallZ};
    m.flatQuad(0, a, b, c, d, kUp, uv(a), uv(b), uv(c), uv(d));
    const Vector3 e{kHallX, 0, -kBayZ}, f{kHallX, 0, kBayZ}, g{kBayX1, 0, kBayZ}, h{kBayX1, 0, -kBayZ};
    m.flatQuad(1, e, f, g, h, kUp, uv(e), uv(f), uv(g), uv(h));
    return m;
}

MeshBuilder wallMesh() {
    // Inner faces of the hall and the bay (the camera is always inside); 0 walls, 1 bay walls.
    MeshBuilder m(2);
    wall(m, 0, {-kHallX, 0, kHallZ}, {kHallX, 0, kHallZ}, 0, kHallH, {0, 0, -1});
    wall(m, 0, {kHallX, 0, -kHallZ}, {-kHallX, 0, -kHallZ}, 0, kHallH, {0, 0, 1});
    wall(m, 0, {-kHallX, 0, -kHallZ}, {-kHallX, 0, kHallZ}, 0, kHallH, {1, 0, 0});
    // East wall with the door to the paint bay.
    wall(m, 0, {kHallX, 0, kHallZ}, {kHallX, 0, kDoorZ}, 0, kHallH, {-1, 0, 0});
    wall(m, 0, {kHallX, 0, -kDoorZ}, {kHallX, 0, -kHallZ}, 0, kHallH, {-1, 0, 0});
    wall(m, 0, {kHallX, 0, kDoorZ}, {kHallX, 0, -kDoorZ}, kDoorH, kHallH, {-1, 0, 0});
    wall(m, 1, {kHallX, 0, kBayZ}, {kBayX1, 0, kBayZ}, 0, kBayH, {0, 0, -1});
    wall(m, 1, {kBayX1, 0, -kBayZ}, {kHallX, 0, -kBayZ}, 0, kBayH, {0, 0, 1});
    wall(m, 1, {kBayX1, 0, kBayZ}, {kBayX1, 0, -kBayZ}, 0, kBayH, {-1, 0, 0});
    // The door's reveals.
    for (float z : {kDoorZ, -kDoorZ})
        m.box(0, {kHallX + 0.25f, kDoorH * 0.5f, z + (z > 0 ? 0.25f : -0.25f)}, {0.5f, kDoorH, 0.5f},
              Quaternion::identity());
    return m;
}

MeshBuilder ceilingMesh() {
    MeshBuilder m(2);
    auto uv = [](Vector3 p) { return Vector2{p.x / 8, p.z / 8}; };
    const Vector3 down{0, -1, 0};
    const Vector3 a{-kHallX, kHallH, -kHallZ}, b{-kHallX, kHallH, kHallZ}, c{kHallX, kHallH, kHallZ},
        d{kHallX, kHallH, -kHallZ};
    m.flatQuad(0, a, b, c, d, down, uv(a), uv(b), uv(c), uv(d));
    const Vector3 e{kHallX, kBayH, -kBayZ}, f{kHallX, kBayH, kBayZ}, g{kBayX1, kBayH, kBayZ},
        h{kBayX1, kBayH, -kBayZ};
    m.flatQuad(0, e, f, g, h, down, uv(e), uv(f), uv(g), uv(h));
    // Bright strip lights over the paint bay (unlit material).
    for (float z : {-6.0f, 0.0f, 6.0f})
        m.box(1, {(kHallX + kBayX1) * 0.5f, kBayH - 0.08f, z}, {16, 0.12f, 0.5f}, Quaternion::identity());
    // A glowing ring above every stand.
    for (int k = 1; k <= ShowroomBuilder::kStands; ++k) {
        const Vector3 p = ShowroomBuilder::standPosition(k);
        m.cylinder(1, {p.x, kHallH - 0.2f, p.z}, 2.6f, 2.6f, 0.15f, 24, Color::white(), true);
    }
    return m;
}

MeshBuilder furnishings() {
    // Pillars, a reception desk, planters; 0 painted (vertex colours), 1 leaves, 2 bark.
    MeshBuilder m(3);
    const Color pillar{0.88f, 0.88f, 0.9f, 1}, desk{0.15f, 0.2f, 0.3f, 1}, top{0.9f, 0.9f, 0.92f, 1};
    // Pillars between the middle and back rows, clear of the view from the entrance.
    for (float x : {-25.0f, -12.5f, 12.5f, 25.0f})
        m.cylinder(0, {x, 0, 5.5f}, 0.45f, 0.45f, kHallH, 16, pillar, false);
    m.box(0, {-26, 0.55f, -15}, {6, 1.1f, 1.6f}, Quaternion::identity(), desk);
    m.box(0, {-26, 1.12f, -15}, {6.2f, 0.06f, 1.8f}, Quaternion::identity(), top);
    for (float x : {-30.0f, 30.0f})
        for (float z : {-18.0f, 18.0f}) {
            m.cylinder(0, {x, 0, z}, 0.6f, 0.7f, 0.8f, 12, {0.3f, 0.3f, 0.32f, 1});
            m.append(PropMeshes::tree(1, 2.6f, {0.3f, 0.55f, 0.2f, 1}), {x, 0.6f, z}, Quaternion::identity(),
                     Vector3::one(), Color::white(), 0);
        }
    return m;
}

MeshBuilder paintBayKit() {
    // Spray rails and guns on the bay walls, a tool cabinet; 0 painted.
    MeshBuilder m(1);
    const Color steel{0.6f, 0.62f, 0.66f, 1}, red{0.8f, 0.15f, 0.12f, 1}, dark{0.15f, 0.15f, 0.17f, 1};
    for (float z : {-kBayZ + 0.2f, kBayZ - 0.2f}) {
        m.box(0, {(kHallX + kBayX1) * 0.5f, 4.5f, z}, {18, 0.15f, 0.15f}, Quaternion::identity(), steel);
        for (float x : {36.0f, 42.0f, 48.0f}) {
            m.box(0, {x, 4.0f, z}, {0.25f, 0.9f, 0.25f}, Quaternion::identity(), red);
            m.box(0, {x, 3.5f, z + (z > 0 ? -0.2f : 0.2f)}, {0.1f, 0.1f, 0.5f}, Quaternion::identity(), dark);
        }
    }
    m.box(0, {kBayX1 - 0.6f, 1.0f, -6.5f}, {1.0f, 2.0f, 3.0f}, Quaternion::identity(), red);
    return m;
}

} // namespace

ShowroomBuilder::ShowroomBuilder(ContentOutput& out, bool colliders) : out_(out), colliders_(colliders) {}

Vector3 ShowroomBuilder::standPosition(int k) {
    // Five along the back wall, four in the middle, four at the front with the entrance path between.
    static const Vector3 spots[kStands] = {{-25, 0, 12},   {-12.5f, 0, 12}, {0, 0, 12},       {12.5f, 0, 12},
                                           {25, 0, 12},    {-19, 0, -0.5f}, {-6, 0, -0.5f},   {6, 0, -0.5f},
                                           {19, 0, -0.5f}, {-25, 0, -13},   {-12.5f, 0, -13}, {12.5f, 0, -13},
                                           {25, 0, -13}};
    return spots[(k - 1) % kStands];
}

float ShowroomBuilder::standYaw(int k) {
    // Cars face the entrance, turned a little towards the middle of the hall.
    const Vector3 p = standPosition(k);
    return 180.0f - p.x * 0.9f;
}

void ShowroomBuilder::build() {
    write(out_, "showroom_floor", floorMesh());
    write(out_, "showroom_walls", wallMesh());
    write(out_, "showroom_ceiling", ceilingMesh());
    write(out_, "showroom_furnishings", furnishings());
    write(out_, "showroom_paintkit", paintBayKit());
    write(out_, "car_stand", PropMeshes::carStand(2.8f));
    write(out_, "paint_turntable", PropMeshes::carStand(3.2f));
}

SceneDoc ShowroomBuilder::showroom() const {
    SceneDoc doc;
    auto collider = [&](int id, const std::string& mesh) {
        if (colliders_) doc.addComponent(id, "MeshCollider", {{"sharedMesh", mesh}});
    };
    const int root = doc.add("Showroom");
    int id = doc.add("Floor", root);
    doc.setTag(id, "garage");
    doc.addMesh(id, "showroom_floor", {"mat_showroom_floor", "mat_paintbay_floor"});
    collider(id, "showroom_floor");
    id = doc.add("Walls", root);
    doc.setTag(id, "garage");
    doc.setLayer(id, "Buildings");
    doc.addMesh(id, "showroom_walls", {"mat_showroom_wall", "mat_showroom_wall"});
    collider(id, "showroom_walls");
    id = doc.add("Ceiling", root);
    doc.setTag(id, "garage");
    doc.addMesh(id, "showroom_ceiling", {"mat_showroom_ceiling", "mat_light"});
    id = doc.add("Furnishings", root);
    doc.setTag(id, "garage");
    doc.addMesh(id, "showroom_furnishings", {"mat_painted", "mat_leaves", "mat_bark"});
    collider(id, "showroom_furnishings");

    const int stands = doc.add("Cars", root);
    for (int k = 1; k <= kStands; ++k) {
        const Vector3 p = standPosition(k);
        // The car's own object: its collider is what the walking driver's trigger meets.
        const int car =
            doc.add("Car" + std::to_string(k), stands, p + Vector3{0, 0.23f, 0}, {0, standYaw(k), 0});
        doc.setTag(car, "Car");
        if (colliders_)
            doc.addComponent(
                car, "BoxCollider",
                {{"center", SceneDoc::vec({0, 0.75f, 0})}, {"size", SceneDoc::vec({2.2f, 1.5f, 4.7f})}});
        const int stand = doc.add("Stand", car, {0, -0.23f, 0});
        doc.setTag(stand, "garage");
        doc.addMesh(stand, "car_stand", {"mat_stand", "mat_light_blue"});
        collider(stand, "car_stand");
    }

    const int bay = doc.add("PaintBay", root, {(kHallX + kBayX1) * 0.5f, 0, 0});
    id = doc.add("Turntable", bay);
    doc.setTag(id, "garage");
    doc.addMesh(id, "paint_turntable", {"mat_stand", "mat_light"});
    collider(id, "paint_turntable");
    id = doc.add("Kit", bay, {-(kHallX + kBayX1) * 0.5f, 0, 0});
    doc.setTag(id, "garage");
    doc.addMesh(id, "showroom_paintkit", {"mat_painted"});
    doc.add("CarPoint", bay, {0, 0.23f, 0}, {0, 200, 0});
    doc.add("CameraPoint", bay, {-6.5f, 3.2f, -6.5f}, {18, 45, 0});

    doc.add("DriverStart", root, {0, 0, -17}, {0, 0, 0});
    const int light = doc.add("ShowroomLight", root, {0, 8, 0}, {60, 30, 0});
    doc.addComponent(light, "Light", {{"type", 1}, {"color", {1.0, 0.98, 0.94, 1.0}}, {"intensity", 1.0}});
    return doc;
}

} // namespace contentgen
