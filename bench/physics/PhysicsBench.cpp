// Physics step cost on a map-sized scene: 100 four-wheeled cars and 500 static boxes on a 4 km road
// mesh, against a plain Bullet world with the same bodies and no wheel logic, measured in the same
// run; and 10,000 ray casts on the same map.
//
//   bench_physics                      # all
//   bench_physics --benchmark_filter=Cars

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// A step is 20 ms, so the 100 warm-up steps of BM_CarsStep simulate 2 s and its 1,500 timed steps
// simulate 30 s.
constexpr float kStep = 0.02f;
constexpr int kCars = 100;
constexpr int kBoxes = 500;
constexpr float kRoadLength = 4000.0f; // m, along z
constexpr float kRoadHalfWidth = 8.0f; // m
constexpr float kCell = 2.0f;          // m
constexpr float kCruise = 20.0f;       // m/s

// The one source of ground height: mesh, boxes, cars and rays all call it, so a changed shape
// moves them together. It varies along z only, by 1.5 m up or down.
float roadHeight(float z) {
    return 1.5f * std::sin(z / 120.0f);
}

// Builds a grid of 2 m cells: 2,000 cells along z and 8 across, which gives 2,001 x 9 = 18,009
// vertices and 32,000 triangles. Both maps build their road here, so they collide with the same
// triangles.
std::shared_ptr<CollisionMesh> roadMesh() {
    int nz = static_cast<int>(kRoadLength / kCell), nx = static_cast<int>(2 * kRoadHalfWidth / kCell);
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    // Both vertex loops include their upper bound, because n cells need n + 1 vertices. The index
    // loop below runs over cells and stops one short.
    for (int i = 0; i <= nz; ++i) {
        float z = -kRoadLength / 2 + i * kCell;
        for (int j = 0; j <= nx; ++j)
            v.push_back({-kRoadHalfWidth + j * kCell, roadHeight(z), z});
    }
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j < nx; ++j) {
            // Here a is a cell's corner at low x and low z, and b is the same corner one row
            // further along z. With 9 vertices per row, cell i = 1, j = 0 has a = 9 and b = 18,
            // giving triangles 9, 18, 19 and 9, 19, 10. Listed in this order, both have normals
            // pointing up.
            uint32_t a = static_cast<uint32_t>(i * (nx + 1) + j), b = a + static_cast<uint32_t>(nx + 1);
            idx.insert(idx.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    return std::make_shared<CollisionMesh>(v, idx, std::vector<Vector2>{}, "road");
}

// Boxes stand in pairs, one on each side of the road, 4000 / 250 = 16 m apart. The integer
// division i / 2 gives both boxes of a pair the same z: 0 and 1 sit at -1996, 498 and 499 at 1988.
// Their centres are 1.5 m beyond the road edge, out of the lanes.
Vector3 boxPosition(int i) {
    float z = -kRoadLength / 2 + 4.0f + (i / 2) * (kRoadLength / (kBoxes / 2));
    return {i % 2 ? kRoadHalfWidth + 1.5f : -kRoadHalfWidth - 1.5f, roadHeight(z) + 0.5f, z};
}

// Also in pairs, 38 m apart, from z = -1950 up to -88 for cars 98 and 99. The 0.62 m lift leaves
// 0.17 m under a wheel of radius 0.35 m centred 0.1 m below the body origin. PlainMap takes only x
// and z from here and sets its own height.
Vector3 carPosition(int i) {
    float z = -kRoadLength / 2 + 50.0f + (i / 2) * 38.0f;
    return {i % 2 ? 3.5f : -3.5f, roadHeight(z) + 0.62f, z};
}

// The map in our world: cars drive on their wheels.
struct OurMap {
    PhysicsWorld world;
    // Parallel to wheels: wheels[i] holds the four wheels of cars[i], and drive() relies on that.
    std::vector<BodyHandle> cars;
    std::vector<std::array<WheelHandle, 4>> wheels;

    OurMap() {
        // One definition serves the road and every box; only the position changes between calls.
        BodyDef s;
        s.isStatic = true;
        BodyHandle road = world.createBody(s);
        ColliderDef mesh;
        mesh.shape = ColliderShape::TriangleMesh;
        mesh.mesh = roadMesh();
        world.addCollider(road, mesh);
        for (int i = 0; i < kBoxes; ++i) {
            s.position = boxPosition(i);
            world.addCollider(world.createBody(s), {});
        }
        // Cars travel towards +z, so the first two entries are the front wheels.
        const Vector3 corners[4] = {
            {-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
        for (int i = 0; i < kCars; ++i) {
            BodyDef d;
            d.mass = 1200.0f;
            d.position = carPosition(i);
            d.centerOfMass = Vector3{0, -0.25f, 0};
            d.velocity = {0, 0, kCruise};
            BodyHandle car = world.createBody(d);
            ColliderDef body;
            // Full extents, whereas PlainMap's carShape takes half extents (0.9, 0.3, 2.1). Change
            // both together or the two worlds no longer hold the same bodies.
            body.size = {1.8f, 0.6f, 4.2f};
            world.addCollider(car, body);
            std::array<WheelHandle, 4> ws;
            for (int w = 0; w < 4; ++w) {
                WheelDef wd;
                wd.center = corners[w];
                wd.radius = 0.35f;
                ws[w] = world.createWheel(car, wd);
            }
            cars.push_back(car);
            wheels.push_back(ws);
        }
    }
    // The drivers: hold cruising speed (not timed; it is game logic).
    void drive() {
        for (size_t i = 0; i < cars.size(); ++i) {
            // Simple on/off control without braking: below 20 m/s along z every wheel gets 250,
            // otherwise none, so speed hovers around kCruise.
            float torque = world.velocity(cars[i]).z < kCruise ? 250.0f : 0.0f;
            for (WheelHandle w : wheels[i])
                world.wheel(w)->setMotorTorque(torque);
        }
    }
};

// The same bodies in a plain Bullet world: chassis boxes slide along the road, no wheels.
struct PlainMap {
    // Kept as a member because Bullet's meshData stores only pointers into this mesh's vertex and
    // index arrays, which must live as long as the road shape.
    std::shared_ptr<CollisionMesh> mesh = roadMesh();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Must stay below config, dispatcher, broadphase and solver: it takes their addresses when
    // constructed, and reverse destruction then ends the world before them.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btTriangleIndexVertexArray meshData;
    std::unique_ptr<btBvhTriangleMeshShape> roadShape;
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape carShape{btVector3(0.9f, 0.3f, 2.1f)};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> cars;

    PlainMap() {
        // Lets Bullet perturb a convex pair to find several contact points in one step rather than
        // collecting them over several. Set before any body is added, since collision algorithms
        // copy these values when they are created.
        config.setConvexConvexMultipointIterations(3, 3);
        config.setPlaneConvexMultipointIterations(3, 3);
        world.setGravity(btVector3(0, -9.81f, 0));
        btIndexedMesh part;
        part.m_numTriangles = mesh->triangleCount();
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices().data());
        // Strides are in bytes from one element to the next: three 32-bit indices per triangle,
        // one whole Vector3 per vertex.
        part.m_triangleIndexStride = 3 * sizeof(uint32_t);
        part.m_numVertices = static_cast<int>(mesh->vertices().size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices().data());
        part.m_vertexStride = sizeof(Vector3);
        meshData.addIndexedMesh(part, PHY_INTEGER);
        // The last argument builds the triangle tree right here, so the mesh part must already
        // have been added.
        roadShape = std::make_unique<btBvhTriangleMeshShape>(&meshData, true, true);
        addStatic(roadShape.get(), btVector3(0, 0, 0));
        for (int i = 0; i < kBoxes; ++i) {
            Vector3 p = boxPosition(i);
            addStatic(&boxShape, btVector3(p.x, p.y, p.z));
        }
        btVector3 inertia;
        // Computed once, as all cars share one mass and one shape.
        carShape.calculateLocalInertia(1200.0f, inertia);
        for (int i = 0; i < kCars; ++i) {
            Vector3 p = carPosition(i);
            btRigidBody::btRigidBodyConstructionInfo info(1200.0f, nullptr, &carShape, inertia);
            // 0.3 m is half the chassis height, so the box starts resting on the road. With no
            // motion state, Bullet takes the start pose from this transform.
            info.m_startWorldTransform.setOrigin(btVector3(p.x, roadHeight(p.z) + 0.3f, p.z));
            info.m_friction = 0.0f; // slide on at cruising speed, like the driven cars
            auto rb = std::make_unique<btRigidBody>(info);
            // Keeps the cars from falling asleep, which would make later plain steps cheaper and
            // skew the ratio.
            rb->setActivationState(DISABLE_DEACTIVATION);
            rb->setLinearVelocity(btVector3(0, 0, kCruise));
            world.addRigidBody(rb.get());
            cars.push_back(std::move(rb));
        }
    }
    ~PlainMap() {
        // The world holds raw pointers and owns none of these objects. The vectors are declared
        // after the world and so are destroyed first; anything still registered would leave the
        // world's destructor reading freed memory.
        for (auto& c : cars)
            world.removeRigidBody(c.get());
        for (auto& s : statics)
            world.removeCollisionObject(s.get());
    }
    void addStatic(btCollisionShape* shape, const btVector3& at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->getWorldTransform().setOrigin(at);
        // The mask leaves out the static group, so the road and 500 boxes form no pairs among
        // themselves. The shape is only borrowed and must outlive the object.
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.push_back(std::move(o));
    }
};

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_CarsStep(benchmark::State& state) {
    OurMap ours;
    PlainMap plain;
    for (int i = 0; i < 100; ++i) { // two seconds to settle on the road
        ours.drive();
        ours.world.step(kStep);
        // Zero substeps makes Bullet advance by exactly one step of kStep, with no accumulator or
        // interpolation, to match the single step of our world.
        plain.world.stepSimulation(kStep, 0, kStep);
    }
    double oursMs = 0.0, plainMs = 0.0;
    int64_t steps = 0;
    for (auto _ : state) {
        ours.drive();
        auto t0 = Clock::now();
        ours.world.step(kStep);
        double a = msSince(t0);
        auto t1 = Clock::now();
        plain.world.stepSimulation(kStep, 0, kStep);
        double b = msSince(t1);
        // Manual time is given in seconds and covers our step only; the plain step appears just in
        // the counters. Stepping the two worlds in turn exposes both to the same machine load.
        state.SetIterationTime(a / 1000.0);
        oursMs += a;
        plainMs += b;
        ++steps;
    }
    // A check that the cars are still driving: with all wheels on the road this reaches 400. It
    // reads the state after the last step only.
    int grounded = 0;
    for (auto& ws : ours.wheels)
        for (WheelHandle w : ws)
            grounded += ours.world.wheel(w)->isGrounded() ? 1 : 0;
    state.counters["ms_per_step"] = oursMs / double(steps);
    state.counters["plain_bullet_ms"] = plainMs / double(steps);
    state.counters["ratio"] = oursMs / plainMs;
    state.counters["wheels_grounded"] = grounded;
    state.counters["mean_speed"] = [&] {
        double s = 0;
        for (BodyHandle c : ours.cars)
            s += ours.world.velocity(c).z;
        return s / double(ours.cars.size());
    }();
}
// The fixed count keeps cars on the road: at 20 m/s they cover about 640 m including warm-up, so
// the leading pair, starting at -88, ends near 552, well short of 2000.
BENCHMARK(BM_CarsStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1500);

void BM_Raycasts10k(benchmark::State& state) {
    OurMap ours;
    PlainMap plain;
    for (int i = 0; i < 50; ++i) { // lets both broad phases settle their trees
        ours.world.step(kStep);
        plain.world.stepSimulation(kStep, 0, kStep);
    }
    std::mt19937 rng(7);
    // The range for x is wider than the road (8 m each side), so about a third of the downward
    // rays start beyond its edge and can meet a box or nothing.
    std::uniform_real_distribution<float> x(-12.0f, 12.0f), z(-kRoadLength / 2, kRoadLength / 2),
        dir(-1.0f, 1.0f);
    struct R {
        Vector3 o, d;
    };
    std::vector<R> rays(10000);
    for (size_t i = 0; i < rays.size(); ++i) {
        float zz = z(rng);
        if (i % 2)
            rays[i] = {{x(rng), roadHeight(zz) + 5.0f, zz}, {0, -1, 0}}; // down onto the road
        else
            rays[i] = {{0, roadHeight(zz) + 0.6f, zz},
                       Vector3{dir(rng), 0, dir(rng)}.normalized()}; // across it
    }
    double plainMs = 0.0, oursMs = 0.0;
    int hits = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Reset on each pass, so the counter reports hits out of 10,000 rather than a running
        // total.
        hits = 0;
        for (const R& r : rays) {
            QueryHit hit;
            hits += ours.world.raycast(r.o, r.d, hit, 40.0f) ? 1 : 0;
        }
        double a = msSince(t0);
        auto t1 = Clock::now();
        for (const R& r : rays) {
            // Bullet wants an end point instead of a direction and length; 40 m matches the limit
            // given to our raycast.
            btVector3 from(r.o.x, r.o.y, r.o.z), to = from + btVector3(r.d.x, r.d.y, r.d.z) * 40.0f;
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            plain.world.rayTest(from, to, cb);
            benchmark::DoNotOptimize(cb.m_closestHitFraction);
        }
        double b = msSince(t1);
        state.SetIterationTime(a / 1000.0);
        oursMs += a;
        plainMs += b;
    }
    state.counters["hits"] = hits;
    // Per pass of 10,000 rays: 5 ms here would mean 0.5 µs per ray.
    state.counters["plain_bullet_ms"] = plainMs / double(state.iterations());
    state.counters["ratio"] = oursMs / plainMs;
}
BENCHMARK(BM_Raycasts10k)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
