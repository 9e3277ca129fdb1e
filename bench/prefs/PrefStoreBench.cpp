// Preference store costs: a cached read (ns) and a durable write (µs, median and p99).
// The inline baseline is plain SQLite with its own auto-checkpoint inside the commit, which is
// what the checkpoint worker is there to keep off the game thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "engine/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;

// Scratch store folder on a real disk (SIDESLIP_BENCH_DIR, else the temp dir): fsync must be real.
class ScratchDir {
public:
    ScratchDir() {
        const char* base = std::getenv("SIDESLIP_BENCH_DIR");
        std::string pattern =
            ((base ? fs::path(base) : fs::temp_directory_path()) / "bench-prefs-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    std::string file(const char* name) const { return (fs::path(path_) / name).string(); }

private:
    std::string path_;
};

// A profile of the game's shape: balances, flags and a few livery chunks.
void fillProfile(engine::PrefStore& store) {
    for (int i = 0; i < 13; ++i)
        store.setInt("unlockcar" + std::to_string(i), 1);
    for (int i = 0; i < 30; ++i)
        store.setInt("w1buy" + std::to_string(i), 1);
    store.setInt("coins", 5120);
    store.setFloat("fuel", 87.5f);
    store.setString("firebase_user_id", "3f9c2a7e-5d1b-4c8e-9a0f-6b2d7e1c4a93");
    for (int i = 0; i < 8; ++i)
        store.setString("car3n" + std::to_string(i), std::string(4000, 'p'));
}

struct Latency {
    double median = 0, p99 = 0, max = 0;
};

Latency summarize(std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    if (us.empty()) return {};
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)], us.back()};
}

void report(benchmark::State& state, std::vector<double>& samples, const Latency* baseline) {
    Latency l = summarize(samples);
    state.counters["median_us"] = l.median;
    state.counters["p99_us"] = l.p99;
    state.counters["max_us"] = l.max;
    if (baseline && baseline->p99 > 0) {
        state.counters["p99_vs_inline"] = l.p99 / baseline->p99;
        state.counters["max_vs_inline"] = l.max / baseline->max;
    }
}

void BM_PrefReadInt(benchmark::State& state) {
    ScratchDir dir;
    engine::PrefStore store;
    store.open(dir.file("prefs.db"));
    fillProfile(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.getInt("coins"));
}
BENCHMARK(BM_PrefReadInt);

void BM_PrefReadString(benchmark::State& state) {
    ScratchDir dir;
    engine::PrefStore store;
    store.open(dir.file("prefs.db"));
    fillProfile(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.getString("firebase_user_id"));
}
BENCHMARK(BM_PrefReadString);

void BM_PrefReadAbsent(benchmark::State& state) {
    ScratchDir dir;
    engine::PrefStore store;
    store.open(dir.file("prefs.db"));
    fillProfile(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.hasKey("w3buy9"));
}
BENCHMARK(BM_PrefReadAbsent);

// Times each write alone; range(0) is the pause between writes in ms (0: a burst, as when a
// livery is saved; 2: spread out, as the game's usual writes are).
template <typename Write> void timeWrites(benchmark::State& state, Write write, std::vector<double>& us) {
    us.reserve(static_cast<size_t>(state.max_iterations));
    const auto pause = std::chrono::milliseconds(state.range(0));
    int i = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        write(i++);
        auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        us.push_back(took * 1e6);
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
}

void BM_DurableWriteInt(benchmark::State& state) {
    ScratchDir dir;
    engine::PrefStore store;
    store.open(dir.file("prefs.db"));
    fillProfile(store);
    std::vector<double> us;
    timeWrites(
        state, [&](int i) { store.setInt("coins", i); }, us);
    report(state, us, nullptr);
}
BENCHMARK(BM_DurableWriteInt)
    ->Arg(0)
    ->Arg(2)
    ->Iterations(1500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Inline baseline: the same table and durability, with SQLite checkpointing inside commits.
std::map<std::int64_t, Latency> inlineBaseline;

void BM_DurableWriteChunkInlineCheckpoint(benchmark::State& state) {
    ScratchDir dir;
    sqlite3* db = nullptr;
    sqlite3_open(dir.file("prefs.db").c_str(), &db);
    sqlite3_exec(
        db,
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT "
        "NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
        nullptr, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(db, 128);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?1, 2, ?2)", -1, &stmt, nullptr);
    const std::string chunk(4000, 'p');
    std::vector<double> us;
    timeWrites(
        state,
        [&](int i) {
            std::string key = "car3n" + std::to_string(i % 8);
            sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, chunk.data(), static_cast<int>(chunk.size()), SQLITE_STATIC);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        },
        us);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    inlineBaseline[state.range(0)] = summarize(us);
    report(state, us, nullptr);
}
BENCHMARK(BM_DurableWriteChunkInlineCheckpoint)
    ->Arg(0)
    ->Arg(2)
    ->Iterations(1500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A 4 KB livery chunk per write: the WAL grows fast, so the worker checkpoints all through the run.
void BM_DurableWriteChunk(benchmark::State& state) {
    ScratchDir dir;
    engine::PrefStore store;
    store.open(dir.file("prefs.db"));
    fillProfile(store);
    const std::string chunk(4000, 'p');
    std::vector<double> us;
    timeWrites(
        state, [&](int i) { store.setString("car3n" + std::to_string(i % 8), chunk); }, us);
    auto baseline = inlineBaseline.find(state.range(0));
    report(state, us, baseline == inlineBaseline.end() ? nullptr : &baseline->second);
}
BENCHMARK(BM_DurableWriteChunk)
    ->Arg(0)
    ->Arg(2)
    ->Iterations(1500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
