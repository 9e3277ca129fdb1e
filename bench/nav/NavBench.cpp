// Navigation on a road network the size of a map: bake cold and from the cache, and the queries the
// traffic AI makes (paths, samples every 20 m, closest edges).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr float Length = 4000.0f;    // m along x
constexpr float RoadWidth = 12.0f;   // m
constexpr float RowSpacing = 250.0f; // m between the long roads
constexpr int Rows = 3;
constexpr float RungSpacing = 250.0f; // m between cross roads
constexpr float Segment = 10.0f;      // m per quad, as the road meshes are cut

float groundHeight(float x) {
    return 6.0f * std::sin(x / 400.0f);
}

// A ladder: three long roads over gentle hills, joined by a cross road every 250 m.
const NavMeshGeometry& network() {
    static const NavMeshGeometry g = [] {
        NavMeshGeometry out;
        const float h = RoadWidth * 0.5f;
        for (int row = 0; row < Rows; ++row) {
            float z = row * RowSpacing;
            // The long roads run half a width past the end rungs, so the corner junctions are full.
            for (float x = -h; x < Length + h - 1e-3f; x += Segment) {
                float xn = std::min(x + Segment, Length + h);
                out.addQuad({x, groundHeight(x), z - h}, {x, groundHeight(x), z + h},
                            {xn, groundHeight(xn), z + h}, {xn, groundHeight(xn), z - h});
            }
        }
        for (float x = 0; x <= Length; x += RungSpacing) {
            float y = groundHeight(x);
            for (float z = h; z < (Rows - 1) * RowSpacing - h; z += Segment) {
                float zn = std::min(z + Segment, (Rows - 1) * RowSpacing - h);
                out.addQuad({x - h, y, z}, {x - h, y, zn}, {x + h, y, zn}, {x + h, y, z});
            }
        }
        return out;
    }();
    return g;
}

// A point near the centre line of a random road, at car height.
Vector3 randomRoadPoint(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> lateral(-3.0f, 3.0f);
    int rungs = static_cast<int>(Length / RungSpacing) + 1;
    int road = std::uniform_int_distribution<int>(0, Rows + rungs - 1)(rng);
    if (road < Rows) {
        float x = unit(rng) * Length;
        return {x, groundHeight(x) + 0.5f, road * RowSpacing + lateral(rng)};
    }
    float x = (road - Rows) * RungSpacing + lateral(rng);
    return {x, groundHeight(x) + 0.5f, unit(rng) * (Rows - 1) * RowSpacing};
}

NavMeshBuildSettings settings(int threads) {
    NavMeshBuildSettings s;
    s.bakeThreads = threads;
    return s;
}

const std::shared_ptr<NavMeshData>& mesh() {
    static const std::shared_ptr<NavMeshData> m = NavMeshData::bake(network(), settings(0));
    return m;
}

fs::path cacheDir() {
    static const fs::path dir =
        fs::temp_directory_path() / ("sideslip-bench-nav-" + std::to_string(getpid()));
    return dir;
}

void setCounters(benchmark::State& state, const NavMeshData& m) {
    state.counters["tiles"] = m.tileCount();
    state.counters["polys"] = m.polygonCount();
    state.counters["triangles"] = static_cast<double>(network().triangleCount());
}

// Arg: bake threads (0 = one per core).
void BM_BakeCold(benchmark::State& state) {
    const NavMeshGeometry& g = network();
    std::shared_ptr<NavMeshData> m;
    for (auto _ : state) {
        m = NavMeshData::bake(g, settings(static_cast<int>(state.range(0))));
        benchmark::DoNotOptimize(m.get());
    }
    setCounters(state, *m);
}
BENCHMARK(BM_BakeCold)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BakeCached(benchmark::State& state) {
    const NavMeshGeometry& g = network();
    NavMeshData::bakeCached(g, settings(0), cacheDir()); // writes the file
    std::shared_ptr<NavMeshData> m;
    for (auto _ : state) {
        m = NavMeshData::bakeCached(g, settings(0), cacheDir());
        benchmark::DoNotOptimize(m.get());
    }
    if (!m->loadedFromCache()) state.SkipWithError("the cache file was not used");
    setCounters(state, *m);
    state.counters["file_MB"] =
        static_cast<double>(fs::file_size(cacheDir() / NavMeshData::cacheFileName(g, settings(0)))) / 1e6;
}
BENCHMARK(BM_BakeCached)->Unit(benchmark::kMillisecond);

// Runs one batch of queries per benchmark iteration and reports wall time per query in µs.
template <typename Batch> void runBatches(benchmark::State& state, size_t queries, Batch&& batch) {
    double seconds = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        batch();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_query"] =
        seconds * 1e6 / (static_cast<double>(state.iterations()) * static_cast<double>(queries));
}

// 1,000 rejoin paths between random points of the network, across up to 4 km.
void BM_CalculatePath(benchmark::State& state) {
    NavMesh::setActive(mesh());
    std::mt19937 rng(1234);
    std::vector<std::pair<Vector3, Vector3>> queries(1000);
    for (auto& q : queries)
        q = {randomRoadPoint(rng), randomRoadPoint(rng)};
    NavMeshPath path;
    size_t complete = 0, corners = 0;
    runBatches(state, queries.size(), [&] {
        complete = corners = 0;
        for (const auto& [from, to] : queries) {
            NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path);
            complete += path.status == NavMeshPathStatus::PathComplete;
            corners += path.corners.size();
        }
    });
    state.counters["complete_pct"] =
        100.0 * static_cast<double>(complete) / static_cast<double>(queries.size());
    state.counters["corners_avg"] = static_cast<double>(corners) / static_cast<double>(queries.size());
    NavMesh::setActive(nullptr);
}
BENCHMARK(BM_CalculatePath)->Unit(benchmark::kMillisecond);

// The traffic AI's road scan: a sample every 20 m along each long road, 5 m radius.
std::vector<Vector3> scanPoints() {
    std::vector<Vector3> points;
    for (int row = 0; row < Rows; ++row)
        for (float x = 10; x < Length; x += 20.0f)
            points.push_back({x, groundHeight(x) + 0.5f, row * RowSpacing + 2.0f});
    return points;
}

void BM_SamplePosition(benchmark::State& state) {
    NavMesh::setActive(mesh());
    const std::vector<Vector3> points = scanPoints();
    NavMeshHit hit;
    size_t hits = 0;
    runBatches(state, points.size(), [&] {
        hits = 0;
        for (const Vector3& p : points)
            hits += NavMesh::SamplePosition(p, hit, 5.0f, NavMesh::AllAreas);
    });
    state.counters["hit_pct"] = 100.0 * static_cast<double>(hits) / static_cast<double>(points.size());
    NavMesh::setActive(nullptr);
}
BENCHMARK(BM_SamplePosition)->Unit(benchmark::kMillisecond);

void BM_FindClosestEdge(benchmark::State& state) {
    NavMesh::setActive(mesh());
    const std::vector<Vector3> points = scanPoints();
    NavMeshHit hit;
    size_t hits = 0;
    double distance = 0;
    runBatches(state, points.size(), [&] {
        hits = 0;
        distance = 0;
        for (const Vector3& p : points) {
            if (NavMesh::FindClosestEdge(p, hit, NavMesh::AllAreas)) {
                ++hits;
                distance += hit.distance;
            }
        }
    });
    state.counters["hit_pct"] = 100.0 * static_cast<double>(hits) / static_cast<double>(points.size());
    state.counters["edge_m_avg"] = hits ? distance / static_cast<double>(hits) : 0.0;
    NavMesh::setActive(nullptr);
}
BENCHMARK(BM_FindClosestEdge)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    engine::Log::setQuiet(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(cacheDir(), ec);
    return 0;
}
