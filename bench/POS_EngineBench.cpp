// The whole position engine on the real 3.3 km baseline (rover 3040
// against base 0759, 120 epochs), fed through the flat interface with RTK
// on, each epoch waited for on the position and ambiguity tasks; beside it
// RTKLIB's rnx2rtkp solving the same files as a whole process with the
// options of the engine's real-baseline tests (kinematic, L1 and L2, 10
// degree mask, the base at its header position). Both are timed by the wall
// clock: the engine's work runs on its own tasks, not on the calling thread.
// The fixed epochs of each are counted beside the rate, and for the engine
// the latency of an epoch: from its observations going in until its
// position is out (median and worst of the run).
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Ctl/tests/IndependentRtk.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr uint8_t KIND_FIXED = 8; // bits 1 to 3 of a point's solution byte

void engineOurs(benchmark::State& state)
{
    size_t fixed = 0;
    std::vector<double> latencyMs;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<PosTest::BaselineFeedC>();
        if (!run->load() || !run->configure(true)) {
            state.SkipWithError("test data missing or engine not configured");
            break;
        }
        state.ResumeTiming();
        for (size_t k = 0; k < run->rover.size(); ++k) {
            const auto start = std::chrono::steady_clock::now();
            if (!run->feed(k)) {
                state.SkipWithError("an epoch was not taken");
                break;
            }
            latencyMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.PauseTiming();
        state.SetItemsProcessed(state.items_processed() + static_cast<int64_t>(run->rover.size()));
        fixed = static_cast<size_t>(std::count_if(run->request.positions.begin(), run->request.positions.end(),
                                                  [](const auto& p) { return p.kind == KIND_FIXED; }));
        run.reset();
        state.ResumeTiming();
    }
    state.counters["fixed epochs"] = static_cast<double>(fixed);
    if (!latencyMs.empty()) {
        std::sort(latencyMs.begin(), latencyMs.end());
        state.counters["median ms"] = latencyMs[latencyMs.size() / 2];
        state.counters["worst ms"] = latencyMs.back();
    }
}

void engineRnx2rtkp(benchmark::State& state)
{
    if (!PosTest::independentAvailable()) {
        state.SkipWithError("rnx2rtkp not installed");
        return;
    }
    PosTest::BaselineFeedC recording;
    if (!recording.load()) {
        state.SkipWithError("test data missing");
        return;
    }
    const double firstTow = recording.rover.front().time.getMilliseconds() * 0.001;
    TestSupport::TempDir dir("posbench");
    size_t epochs = 0;
    size_t fixed = 0;
    for (auto _ : state) {
        const std::vector<PosTest::IndependentEpochT> solution = PosTest::runIndependent(
            TestSupport::dataPath(RealBaseline::kRoverFile), dir / "kin.pos", firstTow);
        if (solution.empty()) {
            state.SkipWithError("rnx2rtkp failed");
            return;
        }
        epochs = solution.size();
        fixed = static_cast<size_t>(
            std::count_if(solution.begin(), solution.end(), [](const auto& e) { return e.q == 1; }));
        state.SetItemsProcessed(state.items_processed() + static_cast<int64_t>(recording.rover.size()));
    }
    state.counters["fixed epochs"] = static_cast<double>(fixed);
    state.counters["solved epochs"] = static_cast<double>(epochs);
}

} // namespace

BENCHMARK(engineOurs)->Name("engine_real_baseline/ours")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(engineRnx2rtkp)
    ->Name("engine_real_baseline/rnx2rtkp")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

BENCHMARK_MAIN();
