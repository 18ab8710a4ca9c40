// Epochs per second of the whole position engine on the real 3.3 km
// baseline (rover 3040 against base 0759, 120 epochs), fed through the
// flat interface with RTK on, each epoch waited for on the position and
// ambiguity tasks.
//
// For comparison, an independent processor on the same files, kinematic
// L1/L2, takes 0.085 s for the 120 epochs on the build machine (about
// 1400 epochs per second):
//   time rnx2rtkp -p 2 -f 2 -m 10 -e -r -3976219.5082 3382372.5671 3652512.9849
//        30400920.05o 07590920.05o 30400920.05n -o kin.pos
#include "Pos/Pos_Ctl/tests/EngineHarness.h"

#include <benchmark/benchmark.h>

namespace {

void BM_EngineRealBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<PosTest::BaselineFeedC>();
        if (!run->load() || !run->configure(true)) {
            state.SkipWithError("test data missing or engine not configured");
            break;
        }
        state.ResumeTiming();
        for (size_t k = 0; k < run->rover.size(); ++k) {
            if (!run->feed(k)) {
                state.SkipWithError("an epoch was not taken");
                break;
            }
        }
        state.PauseTiming();
        state.SetItemsProcessed(state.items_processed() + static_cast<int64_t>(run->rover.size()));
        run.reset();
        state.ResumeTiming();
    }
}
// The work runs on the engine's tasks, not on the calling thread: wall-clock time.
BENCHMARK(BM_EngineRealBaseline)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
