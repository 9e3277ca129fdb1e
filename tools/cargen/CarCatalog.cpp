/*
 * Holds the table of thirteen cars as hand-set specs, built once and shared by every caller. A
 * car's position in the table decides its index, pattern and materialIndex, so new cars belong at
 * the end unless the later ones may be renumbered. Lengthwise stations such as cabinStart are
 * fractions from tail to nose, while lengths and heights are in metres.
 */
#include "tools/cargen/CarCatalog.h"

namespace cargen {
namespace {

engine::Color rgb(int r, int g, int b) {
    // Takes channels from 0 to 255 and scales them to 0..1 with full alpha; values outside that
    // range are not clamped.
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

std::vector<CarSpec> build() {
    std::vector<CarSpec> cars;
    auto add = [&](CarSpec s) {
        // s is a copy, so the numbering here does not touch the caller's spec. Car 5 gets index 5,
        // pattern 5 and materialIndex 2, and car 12 gets materialIndex 0.
        s.index = static_cast<int>(cars.size());
        s.pattern = s.index;
        s.materialIndex = s.index % 3;
        cars.push_back(s);
    };

    // One spec is reused for all cars. Each block first resets it to CarSpec's defaults; without
    // that, a field a car leaves out would keep the previous car's value.
    CarSpec s;
    // 0: a small, light hatchback: short, tall, lively on its tyres.
    s = {};
    s.label = "hatchback";
    s.length = 3.85f, s.width = 1.72f, s.clearance = 0.25f, s.beltHeight = 0.92f, s.hoodHeight = 0.82f;
    // The four stations must rise from cabinStart through roofStart and roofEnd to cabinEnd, and
    // stay below 1, for the cabin profile to work. Here the cabin covers 0.64 of the length, about
    // 2.46 m, with the roof level for 1.23 m of it.
    s.trunkHeight = 1.0f, s.roofHeight = 1.45f, s.cabinStart = 0.12f, s.roofStart = 0.3f, s.roofEnd = 0.62f;
    s.cabinEnd = 0.76f, s.noseTaper = 0.2f, s.tailTaper = 0.06f, s.roundness = 4.5f;
    s.wheelRadius = 0.31f, s.wheelWidth = 0.2f, s.frontAxle = 1.25f, s.rearAxle = -1.2f;
    s.mass = 1050, s.maxTorque = 240, s.peakRpm = 4800, s.maxRpm = 7200, s.topSpeedKmh = 185, s.grip = 0.95f;
    s.steerLow = 38, s.steerHigh = 10;
    s.base = rgb(230, 40, 35), s.accent = rgb(250, 250, 250), s.accent2 = rgb(30, 30, 30);
    add(s);

    // 1: a four-door saloon: balanced and forgiving.
    s = {};
    s.label = "saloon";
    s.length = 4.6f, s.width = 1.8f, s.clearance = 0.27f, s.beltHeight = 0.95f, s.hoodHeight = 0.86f;
    s.trunkHeight = 0.92f, s.roofHeight = 1.42f, s.cabinStart = 0.24f, s.roofStart = 0.38f, s.roofEnd = 0.6f;
    // The tapers, wheel width, grip and steering values are not set for this car, so they come
    // from CarSpec's defaults.
    s.cabinEnd = 0.7f, s.roundness = 4.0f;
    s.wheelRadius = 0.33f, s.frontAxle = 1.4f, s.rearAxle = -1.38f;
    s.mass = 1450, s.maxTorque = 400, s.peakRpm = 4200, s.maxRpm = 6800, s.topSpeedKmh = 200;
    s.base = rgb(30, 70, 170), s.accent = rgb(235, 235, 240), s.accent2 = rgb(200, 30, 40);
    add(s);

    // 2: a low sports coupe with a long hood.
    s = {};
    s.label = "sports coupe";
    s.length = 4.4f, s.width = 1.85f, s.clearance = 0.22f, s.beltHeight = 0.86f, s.hoodHeight = 0.74f;
    // trunkHeight equals beltHeight, so the rear deck runs level from the cabin back to the last 5
    // percent of the length, where the tail rounds down by 0.06.
    s.trunkHeight = 0.86f, s.roofHeight = 1.28f, s.cabinStart = 0.2f, s.roofStart = 0.38f, s.roofEnd = 0.52f;
    s.cabinEnd = 0.64f, s.cabinWidth = 0.82f, s.noseTaper = 0.22f, s.roundness = 3.4f;
    s.wheelRadius = 0.33f, s.wheelWidth = 0.26f, s.frontAxle = 1.35f, s.rearAxle = -1.28f;
    s.mass = 1300, s.maxTorque = 420, s.peakRpm = 5200, s.maxRpm = 7600, s.topSpeedKmh = 210, s.grip = 1.05f;
    s.base = rgb(250, 200, 20), s.accent = rgb(20, 20, 20), s.accent2 = rgb(250, 250, 250);
    add(s);

    // 3: a heavy muscle car: big torque, wide, tail-happy.
    s = {};
    s.label = "muscle car";
    s.length = 4.8f, s.width = 1.95f, s.clearance = 0.27f, s.beltHeight = 0.98f, s.hoodHeight = 0.92f;
    s.trunkHeight = 0.95f, s.roofHeight = 1.36f, s.cabinStart = 0.22f, s.roofStart = 0.36f, s.roofEnd = 0.52f;
    // Roundness 6 gives the shell an exponent of one third: at 45 degrees the section reaches 0.89
    // of its half width and half height, which makes the flanks nearly flat.
    s.cabinEnd = 0.62f, s.cabinWidth = 0.8f, s.noseTaper = 0.06f, s.tailTaper = 0.05f, s.roundness = 6.0f;
    s.wheelRadius = 0.35f, s.wheelWidth = 0.28f, s.frontAxle = 1.5f, s.rearAxle = -1.42f;
    s.mass = 1650, s.maxTorque = 560, s.peakRpm = 3800, s.maxRpm = 6200, s.topSpeedKmh = 205, s.grip = 0.95f;
    s.steerLow = 34, s.steerHigh = 8, s.handbrakeGrip = 0.4f;
    s.base = rgb(20, 20, 22), s.accent = rgb(250, 130, 20), s.accent2 = rgb(240, 240, 240);
    add(s);

    // 4: a tall four-wheel-drive SUV: heavy, grippy, rolls more.
    s = {};
    s.label = "SUV";
    s.length = 4.7f, s.width = 1.95f, s.clearance = 0.4f, s.beltHeight = 1.22f, s.hoodHeight = 1.12f;
    // The belt is at 1.22 and the roof at 1.85, so the cabin stands 0.63 above the shell. Just 8
    // percent of the length, under 0.4 m, lies behind it.
    s.trunkHeight = 1.25f, s.roofHeight = 1.85f, s.cabinStart = 0.08f, s.roofStart = 0.22f, s.roofEnd = 0.66f;
    s.cabinEnd = 0.74f, s.cabinWidth = 0.9f, s.noseTaper = 0.08f, s.tailTaper = 0.04f, s.roundness = 5.5f;
    s.wheelRadius = 0.38f, s.wheelWidth = 0.27f, s.frontAxle = 1.45f, s.rearAxle = -1.4f;
    s.mass = 2000, s.maxTorque = 600, s.peakRpm = 3600, s.maxRpm = 6000, s.topSpeedKmh = 185;
    s.frontTorqueShare = 0.25f, s.grip = 1.05f, s.steerLow = 34, s.steerHigh = 8, s.handbrakeGrip = 0.4f;
    s.base = rgb(40, 110, 60), s.accent = rgb(200, 190, 150), s.accent2 = rgb(40, 40, 40);
    add(s);

    // 5: a pickup with a low load bed behind the cab.
    s = {};
    s.label = "pickup";
    s.length = 5.1f, s.width = 1.9f, s.clearance = 0.38f, s.beltHeight = 1.18f, s.hoodHeight = 1.1f;
    // cabinStart at 0.42 leaves about 2.1 m of deck behind the cab, easing down from the belt at
    // 1.18 to 1.05. The windscreen takes only 0.02 of the length, about 0.1 m, so it stands almost
    // upright.
    s.trunkHeight = 1.05f, s.roofHeight = 1.8f, s.cabinStart = 0.42f, s.roofStart = 0.5f, s.roofEnd = 0.64f;
    s.cabinEnd = 0.66f, s.cabinWidth = 0.92f, s.noseTaper = 0.06f, s.tailTaper = 0.02f, s.roundness = 6.0f;
    s.wheelRadius = 0.38f, s.wheelWidth = 0.26f, s.frontAxle = 1.7f, s.rearAxle = -1.55f;
    s.mass = 1900, s.maxTorque = 560, s.peakRpm = 3400, s.maxRpm = 5800, s.topSpeedKmh = 180;
    s.steerLow = 33, s.steerHigh = 8, s.handbrakeGrip = 0.4f;
    s.base = rgb(235, 235, 230), s.accent = rgb(170, 20, 25), s.accent2 = rgb(60, 60, 60);
    add(s);

    // 6: a wide, very low mid-engined supercar.
    s = {};
    s.label = "supercar";
    // The nose top ends at 0.6 - 0.1 = 0.5 and the underside there at 0.18 + 0.14 = 0.32, a panel
    // 0.18 high. With a hoodHeight below 0.57 the minimum height of 0.15 in CarBodyShape::top
    // takes over and lowering it further changes nothing at the tip.
    s.length = 4.5f, s.width = 2.0f, s.clearance = 0.18f, s.beltHeight = 0.78f, s.hoodHeight = 0.6f;
    s.trunkHeight = 0.82f, s.roofHeight = 1.14f, s.cabinStart = 0.32f, s.roofStart = 0.48f, s.roofEnd = 0.58f;
    s.cabinEnd = 0.76f, s.cabinWidth = 0.74f, s.noseTaper = 0.26f, s.tailTaper = 0.08f, s.roundness = 3.0f;
    s.wheelRadius = 0.34f, s.wheelWidth = 0.3f, s.frontAxle = 1.4f, s.rearAxle = -1.28f;
    s.mass = 1400, s.maxTorque = 520, s.peakRpm = 6000, s.maxRpm = 8200, s.topSpeedKmh = 220;
    s.frontTorqueShare = 0.25f, s.grip = 1.12f, s.steerLow = 34, s.steerHigh = 7;
    s.base = rgb(120, 200, 30), s.accent = rgb(20, 20, 20), s.accent2 = rgb(240, 240, 240);
    add(s);

    // 7: a boxy van: tall, slow-witted, surprisingly fun sideways.
    s = {};
    s.label = "van";
    s.length = 4.9f, s.width = 1.95f, s.clearance = 0.32f, s.beltHeight = 1.15f, s.hoodHeight = 1.05f;
    // trunkHeight is 0.75 above the belt, but cabinStart confines that rise to the last 2 percent
    // of the length, about 0.1 m, so the tail stands up almost as a wall. The roof is level for
    // 0.66 of the length, some 3.2 m.
    s.trunkHeight = 1.9f, s.roofHeight = 2.0f, s.cabinStart = 0.02f, s.roofStart = 0.04f, s.roofEnd = 0.7f;
    // The highest roundness in the table: the exponent is 2/7, and the section reaches about 0.91
    // of its half extents at 45 degrees.
    s.cabinEnd = 0.8f, s.cabinWidth = 0.96f, s.noseTaper = 0.1f, s.tailTaper = 0.02f, s.roundness = 7.0f;
    s.wheelRadius = 0.34f, s.wheelWidth = 0.22f, s.frontAxle = 1.6f, s.rearAxle = -1.45f;
    s.mass = 1850, s.maxTorque = 440, s.peakRpm = 3800, s.maxRpm = 6000, s.topSpeedKmh = 180;
    s.grip = 0.95f, s.steerLow = 34, s.steerHigh = 9, s.handbrakeGrip = 0.42f;
    s.base = rgb(90, 170, 230), s.accent = rgb(250, 250, 250), s.accent2 = rgb(250, 200, 40);
    add(s);

    // 8: a rally hatch: four-wheel drive, short, quick to rotate.
    s = {};
    s.label = "rally hatch";
    s.length = 4.05f, s.width = 1.8f, s.clearance = 0.3f, s.beltHeight = 0.96f, s.hoodHeight = 0.86f;
    // The stations nearly match the hatchback's, but over 4.05 m instead of 3.85 m.
    s.trunkHeight = 1.02f, s.roofHeight = 1.46f, s.cabinStart = 0.14f, s.roofStart = 0.3f, s.roofEnd = 0.6f;
    s.cabinEnd = 0.74f, s.noseTaper = 0.18f, s.tailTaper = 0.06f, s.roundness = 4.2f;
    s.wheelRadius = 0.32f, s.wheelWidth = 0.23f, s.frontAxle = 1.28f, s.rearAxle = -1.25f;
    s.mass = 1250, s.maxTorque = 400, s.peakRpm = 4500, s.maxRpm = 7200, s.topSpeedKmh = 195;
    s.frontTorqueShare = 0.3f, s.grip = 1.02f, s.steerLow = 40, s.steerHigh = 10;
    s.base = rgb(250, 250, 250), s.accent = rgb(20, 60, 200), s.accent2 = rgb(230, 30, 40);
    add(s);

    // 9: a long estate with a long flat roof.
    s = {};
    s.label = "estate";
    s.length = 4.85f, s.width = 1.82f, s.clearance = 0.28f, s.beltHeight = 0.97f, s.hoodHeight = 0.86f;
    // The roof is level from 0.16 to 0.6, about 2.1 m, and the rear screen comes down within 0.08
    // of the length, about 0.4 m.
    s.trunkHeight = 1.02f, s.roofHeight = 1.46f, s.cabinStart = 0.08f, s.roofStart = 0.16f, s.roofEnd = 0.6f;
    s.cabinEnd = 0.7f, s.roundness = 4.6f;
    s.wheelRadius = 0.33f, s.frontAxle = 1.45f, s.rearAxle = -1.45f;
    s.mass = 1550, s.maxTorque = 430, s.peakRpm = 4200, s.maxRpm = 6600, s.topSpeedKmh = 198;
    s.base = rgb(120, 20, 40), s.accent = rgb(210, 180, 110), s.accent2 = rgb(30, 30, 30);
    add(s);

    // 10: a tiny open-looking roadster: a low windscreen and a short roof.
    s = {};
    s.label = "roadster";
    s.length = 3.95f, s.width = 1.74f, s.clearance = 0.22f, s.beltHeight = 0.84f, s.hoodHeight = 0.74f;
    // The level part of the roof is just 0.06 of the length, about 0.24 m; the rest of the cabin
    // is sloping screen.
    s.trunkHeight = 0.84f, s.roofHeight = 1.18f, s.cabinStart = 0.3f, s.roofStart = 0.44f, s.roofEnd = 0.5f;
    // Roundness 2.8 shapes the shell alone. CarBodyShape::cabin uses at least 3, so the cabin here
    // is slightly boxier than the body under it.
    s.cabinEnd = 0.58f, s.cabinWidth = 0.8f, s.noseTaper = 0.24f, s.tailTaper = 0.12f, s.roundness = 2.8f;
    s.wheelRadius = 0.31f, s.wheelWidth = 0.22f, s.frontAxle = 1.22f, s.rearAxle = -1.15f;
    s.mass = 1000, s.maxTorque = 260, s.peakRpm = 5500, s.maxRpm = 7800, s.topSpeedKmh = 195, s.grip = 1.0f;
    s.steerLow = 40, s.steerHigh = 10, s.handbrakeGrip = 0.5f;
    s.base = rgb(230, 120, 170), s.accent = rgb(250, 250, 250), s.accent2 = rgb(120, 30, 90);
    add(s);

    // 11: a grand tourer: long hood, fast back, high top speed.
    s = {};
    s.label = "grand tourer";
    s.length = 4.75f, s.width = 1.9f, s.clearance = 0.24f, s.beltHeight = 0.9f, s.hoodHeight = 0.8f;
    // The rear slope from 0.12 to 0.34 is over 1 m long, which makes the fast back, and the 0.42
    // of the length ahead of the cabin gives a hood of about 2 m.
    s.trunkHeight = 0.88f, s.roofHeight = 1.32f, s.cabinStart = 0.12f, s.roofStart = 0.34f, s.roofEnd = 0.46f;
    s.cabinEnd = 0.58f, s.cabinWidth = 0.82f, s.noseTaper = 0.16f, s.tailTaper = 0.12f, s.roundness = 3.6f;
    s.wheelRadius = 0.35f, s.wheelWidth = 0.27f, s.frontAxle = 1.55f, s.rearAxle = -1.35f;
    s.mass = 1600, s.maxTorque = 540, s.peakRpm = 5000, s.maxRpm = 7200, s.topSpeedKmh = 215, s.grip = 1.08f;
    s.steerLow = 34, s.steerHigh = 8;
    s.base = rgb(150, 155, 165), s.accent = rgb(20, 40, 90), s.accent2 = rgb(250, 250, 250);
    add(s);

    // 12: a wide drift special: light rear, big lock, loose tail.
    s = {};
    s.label = "drift special";
    s.length = 4.35f, s.width = 1.92f, s.clearance = 0.22f, s.beltHeight = 0.9f, s.hoodHeight = 0.8f;
    s.trunkHeight = 0.92f, s.roofHeight = 1.34f, s.cabinStart = 0.22f, s.roofStart = 0.38f, s.roofEnd = 0.56f;
    s.cabinEnd = 0.68f, s.cabinWidth = 0.82f, s.noseTaper = 0.14f, s.tailTaper = 0.06f, s.roundness = 4.8f;
    s.wheelRadius = 0.33f, s.wheelWidth = 0.28f, s.frontAxle = 1.35f, s.rearAxle = -1.3f;
    s.mass = 1250, s.maxTorque = 480, s.peakRpm = 5500, s.maxRpm = 8000, s.topSpeedKmh = 205, s.grip = 0.98f;
    // Both steering values are the largest set in this table, and handbrakeGrip is the lowest
    // value set in it.
    s.steerLow = 48, s.steerHigh = 14, s.handbrakeGrip = 0.38f;
    s.base = rgb(140, 40, 200), s.accent = rgb(30, 230, 220), s.accent2 = rgb(20, 20, 20);
    add(s);
    return cars;
}

} // namespace

const std::vector<CarSpec>& CarCatalog::all() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. C++ runs the initialisation of a local static once, even when several threads
    // arrive together.
    static const std::vector<CarSpec> cars = build();
    return cars;
}

} // namespace cargen
