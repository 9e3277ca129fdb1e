// Trigger and collision events: enter, stay and exit, impact speeds, removal while touching, layers.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/physics/PhysicsScene.h"

namespace {

using namespace engine;
using namespace physics_test;

// Every event of every step, as the component layer would receive them.
struct Recorder {
    // The world's lists cover just its latest step, so events are copied out here and pile up
    // until a test clears the vectors.
    std::vector<TriggerEvent> triggers;
    std::vector<CollisionEvent> collisions;

    void step(PhysicsWorld& world, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            // Reads the lists after each single step; reading once after several would lose the
            // events in between.
            world.step(kStep);
            triggers.insert(triggers.end(), world.triggerEvents().begin(), world.triggerEvents().end());
            collisions.insert(collisions.end(), world.collisionEvents().begin(),
                              world.collisionEvents().end());
        }
    }
    int count(ContactPhase phase) const {
        return static_cast<int>(
            std::count_if(triggers.begin(), triggers.end(), [&](auto& e) { return e.phase == phase; }));
    }
    int collisionCount(ContactPhase phase) const {
        return static_cast<int>(
            std::count_if(collisions.begin(), collisions.end(), [&](auto& e) { return e.phase == phase; }));
    }
    // The first collision event of that phase.
    const CollisionEvent* first(ContactPhase phase) const {
        // The pointer refers into the vector, so a later step() or clear() can invalidate it. Null
        // means no such event was recorded, which callers must check.
        for (const CollisionEvent& e : collisions)
            if (e.phase == phase) return &e;
        return nullptr;
    }
};

// Which body is A in a pair is not something tests can rely on. This returns the event with the
// given body as A, so the signs of relative velocity, normal and impulse can be checked. The body
// must belong to the pair, because any other handle simply yields the flipped event.
CollisionEvent seenFrom(const CollisionEvent& e, BodyHandle body) {
    return e.bodyA == body ? e : e.flipped();
}

struct TriggerCase {
    const char* name;
    int mover; // 0: a ball flies through a static trigger; 1: a kinematic body carries a trigger past a
               // static box; 2: a flying ball carries a large trigger past a static pillar
};

class TriggerCrossing : public testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerCrossing, EntersAndExitsOnceEach) {
    PhysicsWorld world;
    world.setGravity({});
    ColliderDef zone;
    zone.isTrigger = true;
    zone.size = {2, 2, 2};
    // The pair that each event has to name. With the ball and the static trigger, other stays null
    // because addSphere returns the body and not its collider, and the check on it is skipped.
    ColliderHandle trigger, other;
    BodyHandle mover;
    if (GetParam().mover == 2) {
        mover = addSphere(world, {-5, 0, 0}, 0.3f);
        world.setVelocity(mover, {5, 0, 0});
        ColliderDef aura;
        aura.shape = ColliderShape::Sphere;
        // The pillar's near face is at z = 1. The ball's own 0.3 m radius misses it, while the 1.5
        // m trigger overlaps it as long as the ball is within sqrt(1.5² - 1²), about 1.12 m, of
        // the pillar's side faces along x.
        aura.radius = 1.5f;
        aura.isTrigger = true;
        trigger = world.addCollider(mover, aura);
        BodyDef pillar;
        pillar.isStatic = true;
        pillar.position = {0, 0, 1.5f}; // the ball passes 1 m from its side
        other = world.addCollider(world.createBody(pillar), {});
    } else if (GetParam().mover == 1) {
        BodyDef def;
        def.isKinematic = true;
        def.position = {-5, 0, 0};
        mover = world.createBody(def);
        trigger = world.addCollider(mover, zone);
        BodyDef wall;
        wall.isStatic = true;
        other = world.addCollider(world.createBody(wall), {});
    } else {
        BodyDef def;
        def.isStatic = true;
        trigger = world.addCollider(world.createBody(def), zone);
        // The zone reaches from x = -1 to 1, so the ball overlaps it while its centre is between
        // -1.3 and 1.3: 2.6 m, or 0.52 s at 5 m/s.
        mover = addSphere(world, {-5, 0, 0}, 0.3f);
        world.setVelocity(mover, {5, 0, 0});
        other = ColliderHandle{};
    }
    Recorder rec;
    for (int i = 0; i < 100; ++i) {
        if (GetParam().mover == 1) {
            // A kinematic body gets a new target before each step; this one advances at 5 m/s like
            // the balls in the other cases.
            Vector3 p = world.position(mover) + Vector3{5 * kStep, 0, 0};
            world.moveKinematic(mover, p, Quaternion::identity());
        }
        rec.step(world);
    }
    EXPECT_EQ(rec.count(ContactPhase::Enter), 1);
    EXPECT_EQ(rec.count(ContactPhase::Exit), 1);
    // The overlap lasts many steps, so the steps between Enter and Exit must report Stay.
    EXPECT_GT(rec.count(ContactPhase::Stay), 10);
    EXPECT_TRUE(rec.collisions.empty()) << "a trigger pushes nothing";
    for (const TriggerEvent& e : rec.triggers) {
        EXPECT_EQ(e.trigger, trigger);
        if (!other.isNull()) {
            EXPECT_EQ(e.other, other);
        }
        // Holds for Enter and Stay events too: Separated is also the value when nothing was
        // removed.
        EXPECT_EQ(e.triggerEnd, PairEndCause::Separated);
    }
    // A mover blocked at the trigger or box would have stayed near the origin.
    EXPECT_GT(world.position(mover).x, 3.0f) << "nothing stopped it";
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerCrossing,
                         testing::Values(TriggerCase{"ballThroughStaticTrigger", 0},
                                         TriggerCase{"kinematicTriggerPastStaticBox", 1},
                                         TriggerCase{"ballCarriesTriggerPastPillar", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ImpactCase {
    const char* name;
    float speedA; // ball A moves +x
    float speedB; // ball B moves -x; 0 with a static wall
    bool wall;
};

class ImpactSpeed : public testing::TestWithParam<ImpactCase> {};

TEST_P(ImpactSpeed, IsTheClosingSpeedBeforeTheSolver) {
    const ImpactCase& c = GetParam();
    PhysicsWorld world;
    world.setGravity({});
    // Ball A touches the wall's face at x = 0.5 when its centre reaches 0, after 2 m of travel.
    BodyHandle a = addSphere(world, {-2, 0, 0}, 0.5f, 2.0f);
    world.setVelocity(a, {c.speedA, 0, 0});
    if (c.wall) {
        BodyDef def;
        def.isStatic = true;
        def.position = {1, 0, 0};
        world.addCollider(world.createBody(def), {});
    } else {
        BodyHandle b = addSphere(world, {2, 0, 0}, 0.5f, 2.0f);
        world.setVelocity(b, {-c.speedB, 0, 0});
    }
    Recorder rec;
    // Long enough for the slowest case: 2 m at 0.7 m/s takes about 2.9 s.
    rec.step(world, 200);
    const CollisionEvent* enter = rec.first(ContactPhase::Enter);
    ASSERT_NE(enter, nullptr);
    CollisionEvent e = seenFrom(*enter, a);
    // speedB is 0 for a wall, so the sum fits all cases; head-on it is 3 + 4 = 7.
    float closing = c.speedA + c.speedB;
    EXPECT_NEAR(e.relativeVelocity.magnitude(), closing, 1e-3f);
    // Seen from A, head-on: -4 - 3 = -7. Reading the velocities after the solver would give nearly
    // zero, since the balls do not bounce.
    EXPECT_NEAR(e.relativeVelocity.x, -closing, 1e-3f) << "the other side's velocity minus ours";
    ASSERT_FALSE(e.contacts.empty());
    EXPECT_NEAR(e.contacts[0].normal.x, -1.0f, 1e-3f) << "normals point from the other side towards A";
    // Inelastic: the solver stops A's approach; against a wall that is A's whole momentum (and a
    // little more, to push out the overlap).
    if (c.wall) {
        // Stopping 2 kg at 6 m/s takes an impulse of -12; the tolerance is a tenth of that.
        EXPECT_NEAR(e.impulse.x, -2.0f * c.speedA, 0.1f * 2.0f * c.speedA);
    }
    // The push on A must point back along -x, which is all that is checked for the head-on case.
    EXPECT_LT(e.impulse.x, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImpactSpeed,
                         testing::Values(ImpactCase{"ballIntoWall", 6.0f, 0.0f, true},
                                         ImpactCase{"slowBallIntoWall", 0.7f, 0.0f, true},
                                         ImpactCase{"headOn", 3.0f, 4.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Collisions, EnterStayAndExitOncePerColliderPair) {
    PhysicsWorld world;
    addGround(world);
    // The box starts 0.5 m above the ground and needs about 0.32 s to fall, so the first steps
    // have no contact.
    BodyHandle box = addBox(world, {0, 1.0f, 0});
    Recorder rec;
    rec.step(world, 40);
    EXPECT_EQ(rec.collisionCount(ContactPhase::Enter), 1);
    EXPECT_EQ(rec.collisionCount(ContactPhase::Exit), 0);
    // One event per pair and step, however many manifolds or points Bullet keeps.
    int stays = rec.collisionCount(ContactPhase::Stay);
    EXPECT_GT(stays, 10);
    // 40 steps less the one that reported Enter; a count above 39 would mean several events for
    // one pair in a step.
    EXPECT_LE(stays, 39);
    const CollisionEvent* stay = nullptr;
    // Runs to the end without stopping, so it keeps the last Stay, when the box has settled and
    // the impulse no longer includes the landing.
    for (auto& e : rec.collisions)
        if (e.phase == ContactPhase::Stay) stay = &e;
    ASSERT_NE(stay, nullptr);
    CollisionEvent e = seenFrom(*stay, box);
    EXPECT_GE(e.contacts.size(), 3u) << "a box resting on a face touches at its corners";
    EXPECT_NEAR(e.contacts[0].normal.y, 1.0f, 1e-3f);
    // Holding up 1 kg for one step takes weight times step time.
    EXPECT_NEAR(e.impulse.y, 9.81f * kStep, 0.1f) << "resting: the ground carries the weight";

    world.setVelocity(box, {0, 5, 0});
    // Drops the landing and resting events, so the counts below cover the lift-off alone.
    rec.collisions.clear();
    rec.step(world, 5);
    EXPECT_EQ(rec.collisionCount(ContactPhase::Exit), 1);
    EXPECT_EQ(rec.collisions.back().endA, PairEndCause::Separated);
}

TEST(Collisions, SleepingPairsKeepTheirContactWithoutStayEvents) {
    PhysicsWorld world;
    addGround(world);
    BodyHandle box = addBox(world, {0, 0.5f, 0});
    Recorder rec;
    // Long enough for the box to fall asleep, which the next line requires.
    rec.step(world, 250);
    ASSERT_TRUE(world.isSleeping(box));
    rec.collisions.clear();
    rec.step(world, 10);
    // Neither Stay nor Exit: a sleeping pair goes quiet but is not ended.
    EXPECT_TRUE(rec.collisions.empty());
    world.wakeUp(box);
    rec.step(world, 1);
    ASSERT_EQ(rec.collisions.size(), 1u);
    EXPECT_EQ(rec.collisions[0].phase, ContactPhase::Stay) << "still the same contact, not a new one";
}

struct RemovalCase {
    const char* name;
    int what; // 0 destroy the box, 1 remove its collider, 2 disable its collider, 3 destroy the ground
    PairEndCause boxEnd;
    PairEndCause groundEnd;
};

class RemovalMidContact : public testing::TestWithParam<RemovalCase> {};

TEST_P(RemovalMidContact, EndsThePairInTheNextReport) {
    const RemovalCase& c = GetParam();
    PhysicsWorld world;
    BodyHandle ground = addGround(world);
    BodyHandle box = world.createBody([] {
        BodyDef d;
        d.position = {0, 0.5f, 0};
        return d;
    }());
    ColliderHandle boxCollider = world.addCollider(box, {});
    // A trigger on the box, resting inside a static trigger zone, ends too.
    BodyDef zoneDef;
    zoneDef.isStatic = true;
    ColliderDef zone;
    zone.isTrigger = true;
    zone.size = {3, 3, 3};
    ColliderHandle zoneCollider = world.addCollider(world.createBody(zoneDef), zone);
    Recorder rec;
    rec.step(world, 10);
    ASSERT_EQ(rec.collisionCount(ContactPhase::Enter), 1);
    // The zone also reaches down into the ground, yet there is one Enter: two static colliders do
    // not form a reported pair.
    ASSERT_EQ(rec.count(ContactPhase::Enter), 1);
    // Cleared before the removal, so the checks below see just what the removal caused.
    rec.collisions.clear();
    rec.triggers.clear();

    switch (c.what) {
    case 0:
        world.destroyBody(box);
        break;
    case 1:
        world.removeCollider(boxCollider);
        break;
    case 2:
        world.setColliderEnabled(boxCollider, false);
        break;
    case 3:
        world.destroyBody(ground);
        break;
    }
    // The pair's end is reported by a step, not by the removal call. Running three steps also
    // shows that Exit is not repeated.
    rec.step(world, 3);
    ASSERT_EQ(rec.collisionCount(ContactPhase::Exit), 1);
    const CollisionEvent& exit = *std::find_if(rec.collisions.begin(), rec.collisions.end(),
                                               [](auto& e) { return e.phase == ContactPhase::Exit; });
    // Either collider can be A, so the end causes are matched to their side first.
    bool boxIsA = exit.colliderA == boxCollider;
    EXPECT_EQ(boxIsA ? exit.endA : exit.endB, c.boxEnd);
    EXPECT_EQ(boxIsA ? exit.endB : exit.endA, c.groundEnd);
    EXPECT_EQ(rec.collisionCount(ContactPhase::Enter), 0);
    // Destroying the ground leaves the box inside the zone, so in that case the trigger pair goes
    // on.
    if (c.what != 3) {
        ASSERT_EQ(rec.count(ContactPhase::Exit), 1);
        EXPECT_EQ(rec.triggers[0].trigger, zoneCollider);
        EXPECT_EQ(rec.triggers[0].otherEnd, c.boxEnd);
    }
    if (c.what == 3) {
        rec.step(world, 20);
        EXPECT_LT(world.position(box).y, 0.0f) << "the box woke up and fell";
    }
    // The contact ended when the collider was disabled, so enabling it again starts a new one with
    // its own Enter.
    if (c.what == 2) {
        world.setColliderEnabled(boxCollider, true);
        rec.collisions.clear();
        rec.step(world, 2);
        EXPECT_EQ(rec.collisionCount(ContactPhase::Enter), 1);
    }
}

// The side that was removed carries Destroyed or Disabled, while the side left behind reads
// Separated. Removing just the collider also counts as Destroyed, although its body lives on.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalMidContact,
    testing::Values(RemovalCase{"destroyBody", 0, PairEndCause::Destroyed, PairEndCause::Separated},
                    RemovalCase{"removeCollider", 1, PairEndCause::Destroyed, PairEndCause::Separated},
                    RemovalCase{"disableCollider", 2, PairEndCause::Disabled, PairEndCause::Separated},
                    RemovalCase{"destroyGround", 3, PairEndCause::Separated, PairEndCause::Destroyed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemovalMidContact, BothSidesGoneInOneFrame) {
    PhysicsWorld world;
    world.setGravity({});
    BodyHandle a = addBox(world, {0, 0, 0});
    // Centres 0.99 m apart make the unit boxes overlap by 1 cm, so they touch without having to
    // move.
    BodyHandle b = addBox(world, {0.99f, 0, 0});
    Recorder rec;
    rec.step(world, 2);
    ASSERT_GE(rec.collisionCount(ContactPhase::Enter), 1);
    world.destroyBody(a);
    // Both are gone before the next step, which must still give a single Exit with a cause for
    // each side, even though neither handle is valid any more.
    world.destroyBody(b);
    rec.collisions.clear();
    rec.step(world, 2);
    ASSERT_EQ(rec.collisionCount(ContactPhase::Exit), 1);
    EXPECT_EQ(rec.collisions[0].endA, PairEndCause::Destroyed);
    EXPECT_EQ(rec.collisions[0].endB, PairEndCause::Destroyed);
}

TEST(Layers, IgnoredPairsPassThroughEachOther) {
    PhysicsWorld world;
    addGround(world);
    BodyDef def;
    def.position = {0, 1, 0};
    BodyHandle ghost = world.createBody(def);
    ColliderDef box;
    box.layer = 12;
    world.addCollider(ghost, box);
    world.setLayerCollision(0, 12, false);
    // Set as (0, 12) and read as (12, 0): the matrix is symmetric. Bit 0 of layer 12's mask must
    // be clear as well.
    EXPECT_FALSE(world.layerCollision(12, 0));
    EXPECT_EQ(world.layerCollisionMask(12) & 1u, 0u);
    Recorder rec;
    rec.step(world, 50);
    EXPECT_LT(world.position(ghost).y, -2.0f);
    EXPECT_TRUE(rec.collisions.empty());
}

TEST(Layers, ChildrenOfOneBodyCollideByTheirOwnLayer) {
    PhysicsWorld world;
    addGround(world);
    BodyDef def;
    def.position = {0, 2, 0};
    BodyHandle body = world.createBody(def);
    ColliderDef keel; // hangs 1 m below, on a layer the ground ignores
    keel.center = {0, -1, 0};
    keel.size = {0.2f, 1, 0.2f};
    keel.layer = 9;
    ColliderDef hull;
    hull.size = {2, 0.5f, 2};
    hull.layer = 8;
    world.addCollider(body, keel);
    ColliderHandle hullHandle = world.addCollider(body, hull);
    world.setLayerCollision(9, 0, false);
    Recorder rec;
    rec.step(world, 150);
    // The hull is 0.5 m high, so the body rests at 0.25. If the keel collided, its lower end 1.5 m
    // below the centre would hold the body at 1.5.
    EXPECT_NEAR(world.position(body).y, 0.25f, 0.02f) << "resting on the hull, the keel sunk into the ground";
    ASSERT_GE(rec.collisionCount(ContactPhase::Enter), 1);
    // No event may come from the keel, even though it is inside the ground.
    for (const CollisionEvent& e : rec.collisions)
        EXPECT_TRUE(e.colliderA == hullHandle || e.colliderB == hullHandle);
}

TEST(Layers, ChangingTheMatrixAppliesToPairsAlreadyClose) {
    PhysicsWorld world;
    addGround(world);
    BodyDef def;
    def.position = {0, 0.5f, 0};
    BodyHandle box = world.createBody(def);
    ColliderDef c;
    c.layer = 5;
    world.addCollider(box, c);
    Recorder rec;
    rec.step(world, 10);
    EXPECT_NEAR(world.position(box).y, 0.5f, 0.01f);
    // The pair is already in contact here, so the new setting has to reach existing pairs and not
    // just ones that form later.
    world.setLayerCollision(5, 0, false);
    rec.collisions.clear();
    rec.step(world, 30);
    EXPECT_LT(world.position(box).y, 0.0f);
    // Switching the layers off ends the contact with a normal Exit, though both colliders still
    // exist.
    EXPECT_EQ(rec.collisionCount(ContactPhase::Exit), 1);
}

TEST(Materials, BouncinessMakesABallBounce) {
    PhysicsWorld world;
    BodyDef groundDef;
    groundDef.isStatic = true;
    ColliderDef floor;
    floor.size = {20, 1, 20};
    // Centre at -0.5 with a height of 1 puts the floor's top at y = 0.
    floor.center = {0, -0.5f, 0};
    floor.bounciness = 1.0f;
    world.addCollider(world.createBody(groundDef), floor);
    BodyDef def;
    def.position = {0, 2, 0};
    def.angularDrag = 0.0f;
    BodyHandle ball = world.createBody(def);
    ColliderDef sphere;
    sphere.shape = ColliderShape::Sphere;
    sphere.radius = 0.25f;
    sphere.bounciness = 1.0f;
    world.addCollider(ball, sphere);
    float maxUp = 0.0f;
    for (int i = 0; i < 80; ++i) {
        world.step(kStep);
        // Keeps the highest upward speed, so the test need not know in which step the bounce
        // happens. The limit of 4 leaves room for speed lost in the contact.
        maxUp = std::max(maxUp, world.velocity(ball).y);
    }
    EXPECT_GT(maxUp, 4.0f) << "falling 1.75 m gives 5.9 m/s; it comes back up";
}

} // namespace
