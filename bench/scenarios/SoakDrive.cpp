// The long drive: map 3 headless for 30 minutes of game time (0.02 s frames) with the player's car
// on an autopilot down the highway among the lane traffic. The autopilot runs a little faster than
// the traffic, so it catches up with cars and bumps them, and changes lanes every 15 s; besides,
// every 4 s a random nearby car is knocked off its lane as by a side hit, and every 30 s one is shot
// (it catches fire and explodes). Once a game minute it prints the process's memory and what
// happened. At the end it checks:
//   - the pool: every vehicle still exists once, none is lost or doubled, each placed vehicle is on
//     exactly the lane it claims (checked every minute too);
//   - no vehicle (nor the player's car) below the road or fallen out of the world (every 10 s);
//   - resident memory flat after the first minutes: at most max(8 MB, 2 %) above minute 5;
//   - no error line other than the rejoin planner's own three.
// Exit status 0 when everything holds, 1 otherwise.
//
//   bench_soak [--minutes 30] [--vehicles 60] [--seed 1234]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "bench/scenarios/MapScenario.h"
#include "bench/scenarios/PlayerAutopilot.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/Config.h"
#include "game/traffic/lanes/AICarHandler.h"
#include "packages/traffic/MapTrafficData.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/traffic/TrafficVehicle.h"

namespace {

using engine::Vector3;

constexpr int kFramesPerSecond = 50;
constexpr int kKnockEvery = 4 * kFramesPerSecond;
constexpr int kShootEvery = 30 * kFramesPerSecond;
constexpr int kGroundCheckEvery = 10 * kFramesPerSecond;
constexpr int kMinute = 60 * kFramesPerSecond;
constexpr float kNearby = 100.0f;     // m from the player
constexpr int kSettledMinute = 5;     // memory is compared from here on
constexpr double kRssSlackMb = 8.0;   // or 2 % of the settled size, whichever is more
constexpr float kSunkBy = 0.3f;       // m under a surface that counts as below the road
constexpr float kSurfaceAbove = 4.0f; // m: a surface closer than this above a car covers it (not a bridge)

const std::set<std::string> kPlannerErrors = {
    "Failed to SamplePosition D:", "Failed to hit ground alignment raycast!",
    "Failed to raycast final point. Final point not added to path list!"};

// Counts the log's error and warning lines by text, and the player's hits on traffic.
class LogTally {
public:
    LogTally() {
        sink_ = engine::Log::addSink([this](engine::LogLevel level, std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (level == engine::LogLevel::Error) ++errors_[std::string(line)];
            if (level == engine::LogLevel::Warning) ++warnings_[std::string(line)];
            if (line.find("Call RestorePlayerVelocity") != std::string_view::npos) ++playerHits_;
        });
    }
    ~LogTally() { engine::Log::removeSink(sink_); }
    std::map<std::string, int> errors() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return errors_;
    }
    std::map<std::string, int> warnings() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return warnings_;
    }
    int playerHits() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return playerHits_;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, int> errors_, warnings_;
    int playerHits_ = 0;
    int sink_ = 0;
};

struct Options {
    int minutes = 30;
    int vehicles = 60;
    unsigned seed = 1234;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        if (a == "--minutes")
            o.minutes = std::atoi(argv[++i]);
        else if (a == "--vehicles")
            o.vehicles = std::atoi(argv[++i]);
        else if (a == "--seed")
            o.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else
            return false;
    }
    return o.minutes > 0 && o.vehicles > 0;
}

// The pool's problems: lost, doubled or misplaced vehicles.
std::vector<std::string> poolProblems(bench::MapScenario& map, int expected) {
    std::vector<std::string> out;
    traffic::TrafficLaneManager* m = map.lanes();
    if (m->vehicleCount() != expected)
        out.push_back("the pool holds " + std::to_string(m->vehicleCount()) + " vehicles, not " +
                      std::to_string(expected));
    std::set<engine::GameObject*> objects;
    for (int id = 0; id < m->vehicleCount(); ++id) {
        traffic::TrafficVehicle* v = m->vehicle(id);
        if (!v) {
            out.push_back("vehicle " + std::to_string(id) + " is lost");
            continue;
        }
        if (v->VehicleID != id)
            out.push_back("vehicle " + std::to_string(id) + " calls itself " + std::to_string(v->VehicleID));
        if (!objects.insert(v->gameObject()).second)
            out.push_back("vehicle " + std::to_string(id) + " doubles another");
    }
    const size_t inWorld = map.world().findObjectsOfType<traffic::TrafficVehicle>(true).size();
    if (inWorld != static_cast<size_t>(expected))
        out.push_back(std::to_string(inWorld) + " traffic vehicles in the scene, not " +
                      std::to_string(expected));

    // Each placed vehicle sits in the list of exactly the lane it claims; parked ones in none.
    std::map<int, int> seen;
    const auto& roads = m->activeMapData()->RoadData;
    for (size_t r = 0; r < roads.size(); ++r)
        for (size_t l = 0; l < roads[r].Lanes.size(); ++l)
            for (const auto& e : roads[r].Lanes[l].ActiveAIVehicles) {
                ++seen[e.VehicleID];
                traffic::TrafficVehicle* v = m->vehicle(e.VehicleID);
                if (!v)
                    out.push_back("lane " + std::to_string(r) + "/" + std::to_string(l) +
                                  " lists lost vehicle " + std::to_string(e.VehicleID));
                else if (v->RoadID != static_cast<int>(r) || v->LaneID != static_cast<int>(l))
                    out.push_back("vehicle " + std::to_string(e.VehicleID) + " is listed on lane " +
                                  std::to_string(r) + "/" + std::to_string(l) + " but claims " +
                                  std::to_string(v->RoadID) + "/" + std::to_string(v->LaneID));
            }
    for (traffic::TrafficVehicle* v : map.vehicles()) {
        const int n = seen.count(v->VehicleID) ? seen[v->VehicleID] : 0;
        if (v->RoadID >= 0 && n != 1)
            out.push_back("vehicle " + std::to_string(v->VehicleID) + " is listed on " + std::to_string(n) +
                          " lanes");
        if (v->RoadID < 0 && n != 0)
            out.push_back("parked vehicle " + std::to_string(v->VehicleID) + " is on a lane");
    }
    return out;
}

// Below the road: a road or ground surface just above it, or none under it at all.
bool belowTheRoad(Vector3 p, int groundMask) {
    bool under = false;
    for (const engine::RaycastHit& h :
         engine::Physics::RaycastAll(p + Vector3::up() * 50.0f, Vector3::down(), 150.0f, groundMask,
                                     engine::QueryTriggerInteraction::Ignore)) {
        if (h.point.y > p.y + kSunkBy && h.point.y < p.y + kSurfaceAbove) return true;
        if (h.point.y <= p.y + kSunkBy) under = true;
    }
    return !under;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: bench_soak [--minutes M] [--vehicles N] [--seed S]\n");
        return 2;
    }
    engine::Log::setQuiet(true);
    LogTally log;
    bench::MapScenario map;
    std::string why;
    if (!map.load(o.vehicles, o.seed, why)) {
        std::fprintf(stderr, "bench_soak: %s\n", why.c_str());
        return 1;
    }
    engine::Rigidbody* player = map.playerCar();
    if (!player) {
        std::fprintf(stderr, "bench_soak: no player car in map 3\n");
        return 1;
    }
    auto* pilot = player->gameObject()->addComponent<bench::PlayerAutopilot>();
    const int groundMask = engine::Layers::getMask({"Road", "Terrain"});

    std::vector<std::string> problems;
    std::vector<double> rss;
    std::vector<double> frameMs;
    std::vector<char> wasOff(static_cast<size_t>(o.vehicles), 0);
    std::vector<int> offSince(static_cast<size_t>(o.vehicles), 0);
    std::vector<double> ownRejoinSeconds;
    int knocks = 0, shots = 0, putBack = 0, belowSeen = 0, destroyedSeen = 0;
    std::printf("soak: map 3, %d lane vehicles, %d minutes of game time, seed %u\n", o.vehicles, o.minutes,
                o.seed);
    std::fflush(stdout);

    const int frames = o.minutes * kMinute;
    for (int f = 1; f <= frames; ++f) {
        // A player who keeps the tank full.
        game::Config::fuelNow = game::Config::fuelMax;

        if (f % kKnockEvery == 0 || f % kShootEvery == 0) {
            std::vector<traffic::TrafficVehicle*> near;
            for (traffic::TrafficVehicle* v : map.vehicles())
                if (v->RoadID >= 0 && v->Data->IsOnRoad && v->CalculationMode <= 2 &&
                    Vector3::distance(v->transform()->position(), player->position()) < kNearby)
                    near.push_back(v);
            if (!near.empty()) {
                traffic::TrafficVehicle* v =
                    near[static_cast<size_t>(engine::Random::range(0, static_cast<int>(near.size())))];
                if (f % kShootEvery == 0) {
                    if (game::AICarHandler* ai = bench::MapScenario::controller(v))
                        ai->OnWeaponAttack(engine::Random::range(10.0f, 25.0f));
                    ++shots;
                } else {
                    bench::MapScenario::knock(v, engine::Random::range(-7.0f, 7.0f),
                                              engine::Random::range(-2.0f, 2.0f));
                    ++knocks;
                }
            }
        }

        frameMs.push_back(map.frame().totalMs);

        // How each knocked vehicle came back: by its own rejoin (in detail) or put back from afar.
        for (traffic::TrafficVehicle* v : map.vehicles()) {
            const size_t id = static_cast<size_t>(v->VehicleID);
            const bool off = !v->Data->IsOnRoad;
            if (off && !wasOff[id]) offSince[id] = f;
            if (!off && wasOff[id]) {
                if (v->CalculationMode <= 2)
                    ownRejoinSeconds.push_back(static_cast<double>(f - offSince[id]) / kFramesPerSecond);
                else
                    ++putBack;
            }
            wasOff[id] = off ? 1 : 0;
        }

        if (f % kGroundCheckEvery == 0) {
            for (traffic::TrafficVehicle* v : map.vehicles()) {
                if (!v->gameObject()->activeInHierarchy()) continue;
                if (game::AICarHandler* ai = bench::MapScenario::controller(v); ai && ai->IsDestroyed)
                    ++destroyedSeen;
                if (belowTheRoad(v->transform()->position(), groundMask)) {
                    ++belowSeen;
                    const Vector3 p = v->transform()->position();
                    problems.push_back("minute " + std::to_string(f / kMinute) + ": vehicle " +
                                       std::to_string(v->VehicleID) + " below the road at (" +
                                       std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                                       std::to_string(p.z) + ")" +
                                       (v->Data->IsOnRoad ? " on its lane" : " off its lane"));
                }
            }
            if (belowTheRoad(player->position(), groundMask))
                problems.push_back("minute " + std::to_string(f / kMinute) +
                                   ": the player's car is below the road");
        }

        if (f % kMinute == 0) {
            const int minute = f / kMinute;
            rss.push_back(bench::residentMb());
            for (const std::string& p : poolProblems(map, o.vehicles))
                problems.push_back("minute " + std::to_string(minute) + ": " + p);
            int onLanes = 0, offLanes = 0, parked = 0;
            for (traffic::TrafficVehicle* v : map.vehicles()) {
                if (v->RoadID < 0)
                    ++parked;
                else if (v->Data->IsOnRoad)
                    ++onLanes;
                else
                    ++offLanes;
            }
            int errorLines = 0;
            for (const auto& [line, n] : log.errors())
                errorLines += n;
            const std::vector<double> lastMinute(frameMs.end() - kMinute, frameMs.end());
            std::printf(
                "minute %2d: rss %.1f MB | vehicles %d on lanes, %d off, %d parked | knocked %d, shot %d, "
                "player hits %d | back by own rejoin %zu, put back %d | pilot %.1f km, %d resets | "
                "frame median %.2f ms, p99 %.2f ms | error lines %d\n",
                minute, rss.back(), onLanes, offLanes, parked, knocks, shots, log.playerHits(),
                ownRejoinSeconds.size(), putBack, pilot->Distance / 1000.0, pilot->Recoveries,
                percentile(lastMinute, 0.5), percentile(lastMinute, 0.99), errorLines);
            std::fflush(stdout);
        }
    }

    // ---- verdict ----
    std::printf("\nsoak results after %d minutes:\n", o.minutes);
    const size_t settled = static_cast<size_t>(std::min(kSettledMinute, o.minutes)) - 1;
    const double base = rss[settled];
    const double peak = *std::max_element(rss.begin() + static_cast<long>(settled), rss.end());
    const double slack = std::max(kRssSlackMb, base * 0.02);
    std::printf(
        "  memory: %.1f MB at minute %zu, %.1f MB at the end, peak %.1f MB after it (allowed %.1f MB more)\n",
        base, settled + 1, rss.back(), peak, slack);
    if (peak - base > slack)
        problems.push_back("memory grew by " + std::to_string(peak - base) + " MB after minute " +
                           std::to_string(settled + 1));

    for (const auto& [line, n] : log.errors()) {
        const bool planner = kPlannerErrors.count(line) != 0;
        std::printf("  error line x%d%s: %s\n", n, planner ? " (planner's own)" : "", line.c_str());
        if (!planner) problems.push_back("error line: " + line);
    }
    for (const auto& [line, n] : log.warnings())
        std::printf("  warning line x%d: %s\n", n, line.c_str());

    std::sort(ownRejoinSeconds.begin(), ownRejoinSeconds.end());
    std::printf("  knocked %d, shot %d, player hits %d, wrecks seen %d; back by their own rejoin %zu "
                "(median %.1f s, slowest %.1f s), put back from afar %d\n",
                knocks, shots, log.playerHits(), destroyedSeen, ownRejoinSeconds.size(),
                percentile(ownRejoinSeconds, 0.5), ownRejoinSeconds.empty() ? 0.0 : ownRejoinSeconds.back(),
                putBack);
    std::printf("  player: %.1f km driven, %d resets; frame median %.2f ms, p99 %.2f ms\n",
                pilot->Distance / 1000.0, pilot->Recoveries, percentile(frameMs, 0.5),
                percentile(frameMs, 0.99));
    std::printf("  below the road: %d sightings\n", belowSeen);

    for (const std::string& p : poolProblems(map, o.vehicles))
        problems.push_back("end: " + p);
    if (problems.empty()) {
        std::printf("SOAK PASSED\n");
        return 0;
    }
    for (const std::string& p : problems)
        std::printf("  problem: %s\n", p.c_str());
    std::printf("SOAK FAILED (%zu problems)\n", problems.size());
    return 1;
}
