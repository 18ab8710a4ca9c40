// The whole position engine on the real 3.3 km baseline (rover 3040
// against base 0759, 120 epochs), fed through the flat interface with RTK
// on, each epoch waited for on the position and ambiguity tasks; beside it
// RTKLIB's rnx2rtkp solving the same files as a whole process with the
// options of the engine's real-baseline tests (kinematic, L1 and L2, 10
// degree mask, the base at its header position). Both are timed by the wall
// clock: the engine's work runs on its own tasks, not on the calling thread.
// The fixed epochs of each are counted beside the rate, and for the engine
// the latency of an epoch: from its observations going in until its
// position is out (median and worst of the run), to be held against the
// engine's shortest cycle, the system's highest epoch rate: an epoch that
// takes longer holds up the next one. Beside the latency: the CPU time the
// process spends on an epoch (median), and the worst wait of an epoch (its
// latency less its CPU time: time in hand-overs between tasks) with the
// worst time the epoch's threads spent ready to run but not running (from
// the kernel's per-thread scheduler statistics). These readings are taken
// outside the timed part.
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Ctl/tests/IndependentRtk.h"

#include "os/Thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <future>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The kernel's thread ids of the engine's three tasks and of the caller.
std::vector<uint32_t> epochPathThreads(POS::PositionEngineC& engine)
{
    std::vector<uint32_t> ids{OS::ThisThread::id()};
    for (PosTest::EngineTaskT task : {PosTest::TASK_POSITION, PosTest::TASK_ORBIT, PosTest::TASK_AMBIGUITY}) {
        std::promise<uint32_t> id;
        std::future<uint32_t> taken = id.get_future();
        if (PosTest::engineTask(engine, task)->queueCall([&id] { id.set_value(OS::ThisThread::id()); })) {
            ids.push_back(taken.get());
        }
    }
    return ids;
}

// Clocks read at the start and the end of an epoch, in milliseconds.
struct EpochClocksT {
    double wall;
    double cpu;    // the whole process's CPU time
    double queued; // ready to run but not running, summed over the threads
                   // given; 0 where the kernel keeps no scheduler statistics

    static EpochClocksT read(const std::vector<uint32_t>& threads)
    {
        EpochClocksT clocks{};
        clocks.wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
                          .count();
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        clocks.cpu = static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
        for (const uint32_t id : threads) {
            std::ifstream in("/proc/self/task/" + std::to_string(id) + "/schedstat");
            double runningNs = 0, waitingNs = 0;
            if (in >> runningNs >> waitingNs) {
                clocks.queued += waitingNs * 1e-6;
            }
        }
        return clocks;
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

constexpr uint8_t KIND_FIXED = 8; // bits 1 to 3 of a point's solution byte

void engineOurs(benchmark::State& state)
{
    size_t fixed = 0;
    std::vector<double> latencyMs, cpuMs, waitMs, queuedMs;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<PosTest::BaselineFeedC>();
        if (!run->load() || !run->configure(true)) {
            state.SkipWithError("test data missing or engine not configured");
            break;
        }
        const std::vector<uint32_t> threads = epochPathThreads(run->engine.engine);
        state.ResumeTiming();
        for (size_t k = 0; k < run->rover.size(); ++k) {
            state.PauseTiming();
            const EpochClocksT start = EpochClocksT::read(threads);
            state.ResumeTiming();
            const bool taken = run->feed(k);
            state.PauseTiming();
            const EpochClocksT end = EpochClocksT::read(threads);
            state.ResumeTiming();
            if (!taken) {
                state.SkipWithError("an epoch was not taken");
                break;
            }
            latencyMs.push_back(end.wall - start.wall);
            cpuMs.push_back(end.cpu - start.cpu);
            waitMs.push_back(std::max(0.0, latencyMs.back() - cpuMs.back()));
            queuedMs.push_back(end.queued - start.queued);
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
        state.counters["median ms"] = median(latencyMs);
        state.counters["worst ms"] = *std::max_element(latencyMs.begin(), latencyMs.end());
        state.counters["cpu ms"] = median(cpuMs);
        state.counters["worst wait ms"] = *std::max_element(waitMs.begin(), waitMs.end());
        state.counters["worst queued ms"] = *std::max_element(queuedMs.begin(), queuedMs.end());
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
