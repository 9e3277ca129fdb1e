// Frame cost of map 3 headless with the player's car parked at its spawn and 60 or 150 lane
// vehicles, and the same with the ten vehicles nearest the player knocked off their lanes at once
// (as side hits would) as the measured frames begin, so they all wait, plan and drive back together.
// After a 5 s warm-up every iteration is one 0.02 s frame. Counters: frame median and 99th percentile (ms),
// the physics, traffic (lane manager and its cars' controllers) and other-component medians (ms), and each
// part's share of the total frame time; with the knocks, the mean number of cars off their lanes (off_lane:
// the ten and any they crash into) and how many came back by their own rejoin (back_on_lane). Goal: under 3
// ms per frame at 60, under 8 ms at 150.
//
//   bench_map_traffic
//   bench_map_traffic --benchmark_filter=/150

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "bench/scenarios/MapScenario.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/lanes/AICarHandler.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/traffic/TrafficVehicle.h"

namespace {

constexpr int kWarmUpFrames = 250;
constexpr int kMeasuredFrames = 1500;
constexpr int kRejoining = 10;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}
double sum(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

// Knocks the `count` on-lane vehicles nearest the player off their lanes, as side hits would.
void knockNearest(bench::MapScenario& map, int count) {
    engine::Rigidbody* player = map.playerCar();
    if (!player) return;
    const engine::Vector3 at = player->position();
    std::vector<std::pair<float, traffic::TrafficVehicle*>> onLane;
    for (traffic::TrafficVehicle* v : map.vehicles())
        if (v->RoadID >= 0 && v->CalculationMode <= 2 && v->Data->IsOnRoad)
            onLane.emplace_back(engine::Vector3::distance(v->transform()->position(), at), v);
    std::sort(onLane.begin(), onLane.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < onLane.size() && i < static_cast<size_t>(count); ++i)
        bench::MapScenario::knock(onLane[i].second, engine::Random::range(-3.0f, 3.0f),
                                  engine::Random::range(-1.5f, 1.5f));
}

// Vehicles off their lanes that still get the controller's frame update (calculation modes 0-2).
int offLane(bench::MapScenario& map) {
    int n = 0;
    for (traffic::TrafficVehicle* v : map.vehicles())
        n += v->RoadID >= 0 && v->CalculationMode <= 2 && !v->Data->IsOnRoad ? 1 : 0;
    return n;
}

// Vehicles that came back onto their lanes by their own rejoin (in full detail, not put back from afar).
struct RejoinCount {
    std::vector<char> off;
    int own = 0;
    void update(bench::MapScenario& map) {
        for (traffic::TrafficVehicle* v : map.vehicles()) {
            const size_t id = static_cast<size_t>(v->VehicleID);
            if (id >= off.size()) off.resize(id + 1, 0);
            const bool now = !v->Data->IsOnRoad;
            if (off[id] && !now && v->CalculationMode <= 2) ++own;
            off[id] = now ? 1 : 0;
        }
    }
};

void BM_MapTraffic(benchmark::State& state) {
    const int vehicles = static_cast<int>(state.range(0));
    const bool rejoin = state.range(1) != 0;
    engine::Log::setQuiet(true);
    bench::MapScenario map;
    std::string why;
    if (!map.load(vehicles, 1234, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
        map.frame();

    std::vector<double> total, physics, traffic, other, render;
    double offLaneSum = 0.0;
    RejoinCount back;
    if (rejoin) knockNearest(map, kRejoining);
    for (auto _ : state) {
        const bench::FrameCost c = map.frame();
        if (rejoin) {
            back.update(map);
            offLaneSum += offLane(map);
        }
        total.push_back(c.totalMs);
        physics.push_back(c.physicsMs);
        traffic.push_back(c.trafficMs);
        other.push_back(std::max(0.0, c.componentsMs - c.trafficMs));
        render.push_back(c.renderMs);
    }
    const double all = sum(total);
    const double n = static_cast<double>(total.size());
    state.counters["frame_med_ms"] = percentile(total, 0.5);
    state.counters["frame_p99_ms"] = percentile(total, 0.99);
    state.counters["physics_med_ms"] = percentile(physics, 0.5);
    state.counters["traffic_med_ms"] = percentile(traffic, 0.5);
    state.counters["other_med_ms"] = percentile(other, 0.5);
    state.counters["physics_pct"] = 100.0 * sum(physics) / all;
    state.counters["traffic_pct"] = 100.0 * sum(traffic) / all;
    state.counters["other_pct"] = 100.0 * sum(other) / all;
    state.counters["render_pct"] = 100.0 * sum(render) / all;
    if (rejoin) {
        state.counters["off_lane"] = offLaneSum / n;
        state.counters["back_on_lane"] = back.own;
    }
    const double goal = vehicles <= 60 ? 3.0 : 8.0;
    std::fprintf(
        stderr,
        "map 3, %d vehicles%s: frame median %.2f ms, p99 %.2f ms (goal under %.0f ms: %s); "
        "physics %.1f%%, traffic %.1f%%, other components %.1f%%, render %.1f%%%s\n",
        vehicles, rejoin ? ", ten knocked off at once" : "", percentile(total, 0.5), percentile(total, 0.99),
        goal, percentile(total, 0.5) < goal ? "met" : "missed", 100.0 * sum(physics) / all,
        100.0 * sum(traffic) / all, 100.0 * sum(other) / all, 100.0 * sum(render) / all,
        rejoin ? ("; " + std::to_string(offLaneSum / n).substr(0, 4) + " off their lanes on average, " +
                  std::to_string(back.own) + " came back by their own rejoin")
                     .c_str()
               : "");
}
BENCHMARK(BM_MapTraffic)
    ->ArgNames({"vehicles", "rejoin"})
    ->Args({60, 0})
    ->Args({150, 0})
    ->Args({60, 1})
    ->Args({150, 1})
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
