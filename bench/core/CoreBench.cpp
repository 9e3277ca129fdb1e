// Per-frame cost of the engine core: component callbacks against a plain loop of virtual calls
// over the same objects (measured in the same run), and many waiting or resuming routines.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/CoroutineScheduler.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {
using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int Count = 10000;
// At 10000 components this gives 30000 callbacks a frame, and the divisor 3.0 * Count in
// BM_ComponentCallbacks depends on it. A longer step could run fixedUpdate more than once a frame
// and falsify the per-call figures.
constexpr float FrameDt = 0.02f; // exactly one fixed step a frame: three callbacks per component

// Each callback only bumps a counter, so the time measured is almost all dispatch rather than work
// inside the component.
class Ticker : public Component {
public:
    long ticks = 0;
    void fixedUpdate() override { ++ticks; }
    void update() override { ++ticks; }
    void lateUpdate() override { ++ticks; }
};

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Times world.frame and then a bare loop over the same components in every iteration, so both
// figures come from the same memory layout and machine load. Only the engine part is reported as
// iteration time; the loop appears in the counters.
void BM_ComponentCallbacks(benchmark::State& state) {
    World world;
    std::vector<Component*> components;
    for (int i = 0; i < Count; ++i)
        components.push_back(world.createObject("T")->addComponent<Ticker>());
    world.frame(FrameDt); // starts run here, outside the measurement

    double engineSeconds = 0.0, loopSeconds = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.frame(FrameDt);
        auto t1 = Clock::now();
        // The same three calls on the same objects, without the engine around them.
        for (Component* c : components)
            c->fixedUpdate();
        for (Component* c : components)
            c->update();
        for (Component* c : components)
            c->lateUpdate();
        // Makes the compiler treat the tick counters as observed, so the increments of the bare
        // loop must be done before the clock is read for t2.
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineSeconds += seconds(t1 - t0);
        loopSeconds += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    // With 100 iterations this is 3.0 * 10000 * 100 = 3,000,000 calls, so 0.03 s in total comes
    // out as 10 ns per callback.
    const double calls = 3.0 * Count * static_cast<double>(state.iterations());
    state.counters["ns_per_callback"] = engineSeconds * 1e9 / calls;
    state.counters["loop_ns_per_call"] = loopSeconds * 1e9 / calls;
    state.counters["ratio_vs_virtual_loop"] = engineSeconds / loopSeconds;
    benchmark::DoNotOptimize(static_cast<Ticker*>(components.front())->ticks);
}
BENCHMARK(BM_ComponentCallbacks)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Supplies one coroutine for each kind of BM_Coroutines. The bodies use members through this, so
// the component has to outlive its routines.
class Waiter : public Component {
public:
    long resumed = 0;
    Coroutine sleepLong() {
        // At 0.02 s a frame this is 5e10 frames away, so the routine stays parked for the whole
        // run.
        co_await WaitForSeconds(1e9);
        ++resumed;
    }
    Coroutine everyFrame() {
        for (;;) {
            co_await nextFrame();
            ++resumed;
        }
    }
    // Nothing sets this, so the condition in until() is false at every check and the routine keeps
    // waiting.
    bool flag = false;
    Coroutine until() {
        co_await WaitUntil([this] { return flag; });
        ++resumed;
    }
};

// kind: 0 = scaled-time waits that never come due, 1 = resumed every frame, 2 = conditions checked every
// frame.
void BM_Coroutines(benchmark::State& state) {
    World world;
    auto* owner = world.createObject("Owner")->addComponent<Waiter>();
    const int kind = static_cast<int>(state.range(0));
    for (int i = 0; i < Count; ++i)
        owner->startCoroutine(kind == 0   ? owner->sleepLong()
                              : kind == 1 ? owner->everyFrame()
                                          : owner->until());
    // One untimed frame first, so work that happens only in the first frame after the start stays
    // out of the total.
    world.frame(FrameDt);
    double total = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.frame(FrameDt);
        // This sum feeds only the ns_per_routine counter; the reported time is the library's own,
        // as manual time is not requested here.
        total += seconds(Clock::now() - t0);
    }
    state.counters["ns_per_routine"] = total * 1e9 / (static_cast<double>(Count) * state.iterations());
    state.SetLabel(kind == 0   ? "waiting on seconds"
                   : kind == 1 ? "resumed every frame"
                               : "condition checked");
    benchmark::DoNotOptimize(owner->resumed);
    // None of the three routines can finish by itself, so a different count means the per-routine
    // figure was divided by the wrong number.
    if (world.coroutines().runningCount() != static_cast<size_t>(Count))
        state.SkipWithError("routines ended early");
}
BENCHMARK(BM_Coroutines)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Unloading a big scene: every object and its component destroyed in one go.
void BM_DestroyAllObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double total = 0.0;
    for (auto _ : state) {
        // Destroying empties the world, so every iteration needs a fresh one, and building it must
        // not count.
        state.PauseTiming();
        auto world = std::make_unique<World>();
        for (int i = 0; i < n; ++i)
            world->createObject("T")->addComponent<Ticker>();
        state.ResumeTiming();
        auto t0 = Clock::now();
        world->destroyAllButSurvivors();
        total += seconds(Clock::now() - t0);
        state.PauseTiming();
        // The World's own destructor runs while timing is paused, which leaves only
        // destroyAllButSurvivors in the result.
        world.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_object"] = total * 1e9 / (static_cast<double>(n) * state.iterations());
}
BENCHMARK(BM_DestroyAllObjects)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Log::setQuiet(true);
    benchmark::Initialize(&argc, argv);
    // A mistyped flag ends the program here instead of starting a long run with the wrong
    // settings.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
