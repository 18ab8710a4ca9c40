// The whole position engine on the real 3.3 km baseline (rover 3040
// against base 0759, 120 epochs), fed through the flat interface with RTK
// on, each epoch waited for on the position and ambiguity tasks; beside it
// RTKLIB's rtkpos() linked into this process on the same RINEX files with
// the same options (kinematic, L1 and L2, the base at its header position;
// RTKLIB's other options as its rnx2rtkp sets them) at elevation masks of
// 10, 11 and 15 degrees. Both
// are timed by the CPU time the process spends on an epoch (the engine's
// work runs on its own tasks, so the whole process's CPU time counts), read
// around each epoch: for the engine from its observations going in until
// its position is out, for RTKLIB the rtkpos() call. Reading the files is
// outside the timing on both sides.
//
// Before a rate counts, both sides' solutions are compared: every epoch
// solved by both, and where both fix, the positions within AGREE_M. The
// fixed epochs of each are counted beside the rate, and for the engine the
// latency of an epoch (median and worst of the run), to be held against
// the engine's shortest cycle, the system's highest epoch rate: an epoch
// that takes longer holds up the next one. Beside the latency: the worst
// wait of an epoch (its latency less its CPU time: time in hand-overs
// between tasks) with the worst time the epoch's threads spent ready to run
// but not running (from the kernel's per-thread scheduler statistics), and
// the context switches of an epoch's threads per epoch.
//
// Each mask is measured twice: with the process kept to one processor
// (both sides; the engine's tasks, started later, inherit it) and free on
// every processor it may use, as the simulator runs. An epoch's work is one
// chain of hand-overs between the engine's tasks and the caller with
// nothing to run beside it; spread over processors each hand-over wakes a
// task on another one, whose cost (an inter-processor interrupt, caches
// that hold other processes' data) swings with what the machine's other
// processors do and, on a loaded machine, outweighs the epoch's own work.
// RTKLIB's rtkpos() runs on one thread, so on one processor either way.
#include "Pos/Pos_Ctl/tests/EngineHarness.h"

#include "os/Thread.h"

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <future>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef FS_BENCH_RTKLIB
// Last: its macros (PI, MAXSAT, ...) would reach into our headers.
#include <rtklib.h>
#endif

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

// Keeps the process (its threads now and those they start from now on) to
// the processor this thread is on, or lets it run on every processor it was
// given at the start; empty when done, else why not.
std::string keepToProcessors(bool oneProcessor)
{
    static const std::optional<cpu_set_t> given = [] {
        cpu_set_t all;
        return sched_getaffinity(0, sizeof(all), &all) == 0 ? std::optional(all) : std::nullopt;
    }();
    if (!given) {
        return "the processors given not known";
    }
    cpu_set_t wanted = *given;
    if (oneProcessor) {
        const int cpu = sched_getcpu();
        if (cpu < 0) {
            return std::string("processor not known: ") + std::strerror(errno);
        }
        CPU_ZERO(&wanted);
        CPU_SET(cpu, &wanted);
    }
    std::error_code listed;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", listed)) {
        const pid_t id = static_cast<pid_t>(std::stol(task.path().filename().string()));
        // A thread that ended since the listing has nothing left to set.
        if (sched_setaffinity(id, sizeof(wanted), &wanted) != 0 && errno != ESRCH) {
            return "processors of thread " + std::to_string(id) + " not set: " + std::strerror(errno);
        }
    }
    return listed ? "threads not listed: " + listed.message() : std::string();
}

// The context switches the kernel counted so far for the threads given
// (voluntary and not).
double contextSwitches(const std::vector<uint32_t>& threads)
{
    double switches = 0.0;
    for (const uint32_t id : threads) {
        std::ifstream in("/proc/self/task/" + std::to_string(id) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
                switches += std::stod(line.substr(line.find(':') + 1));
            }
        }
    }
    return switches;
}

// Clocks read at the start and the end of an epoch, in milliseconds.
struct EpochClocksT {
    double wall;
    double cpu;    // the whole process's CPU time
    double queued; // ready to run but not running, summed over the threads
                   // given; 0 where the kernel keeps no scheduler statistics
    double kernel; // the process's CPU time in the kernel

    // The scheduler statistics take a file read per thread and the kernel's
    // share a system call: read before the clocks at an epoch's start and
    // after them at its end, so that their cost stays outside the epoch's
    // CPU time and latency.
    static EpochClocksT start(const std::vector<uint32_t>& threads)
    {
        EpochClocksT clocks{};
        clocks.queued = queuedMs(threads);
        clocks.kernel = kernelMs();
        clocks.readClocks();
        return clocks;
    }
    static EpochClocksT end(const std::vector<uint32_t>& threads)
    {
        EpochClocksT clocks{};
        clocks.readClocks();
        clocks.kernel = kernelMs();
        clocks.queued = queuedMs(threads);
        return clocks;
    }

private:
    // The kernel shares the process's exact CPU time between user and
    // system time by its tick samples: good over a pass, rough for one epoch.
    static double kernelMs()
    {
        rusage usage{};
        if (getrusage(RUSAGE_SELF, &usage) != 0) {
            return 0.0; // RUSAGE_SELF with a valid address does not fail
        }
        return static_cast<double>(usage.ru_stime.tv_sec) * 1e3 + static_cast<double>(usage.ru_stime.tv_usec) * 1e-3;
    }

    void readClocks()
    {
        wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        cpu = static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    }
    static double queuedMs(const std::vector<uint32_t>& threads)
    {
        double queued = 0.0;
        for (const uint32_t id : threads) {
            std::ifstream in("/proc/self/task/" + std::to_string(id) + "/schedstat");
            double runningNs = 0, waitingNs = 0;
            if (in >> runningNs >> waitingNs) {
                queued += waitingNs * 1e-6;
            }
        }
        return queued;
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

constexpr uint8_t KIND_FIXED = 8; // bits 1 to 3 of a point's solution byte
// The first epochs of a pass, which both sides work but neither is timed
// on: they set a side up rather than measure its work per epoch. RTKLIB's
// first rtkpos() after rtkinit() touches its matrices' memory for the
// first time (some 750 page faults, 25-35 ms where a later epoch takes
// under 1 ms); the engine's first epoch starts its filters.
constexpr size_t WARM_UP_EPOCHS = 1;
// The elevation masks both sides run at, in degrees.
constexpr int MASKS_DEGREES[] = {10, 11, 15};
// A solution epoch by epoch, keyed by seconds from the first rover epoch.
struct EpochSolutionT {
    bool fixed;
    double xyz[3];
};
using SolutionT = std::map<int64_t, EpochSolutionT>;

size_t fixedEpochs(const SolutionT& solution)
{
    return static_cast<size_t>(
        std::count_if(solution.begin(), solution.end(), [](const auto& e) { return e.second.fixed; }));
}

// One run of the engine over the recording at the given mask; `epochDone`
// gets the clocks of each epoch after the first WARM_UP_EPOCHS,
// `switches` (when given) the context switches of the epochs' threads
// over those epochs. Empty when the data are missing or an epoch was not
// taken.
std::optional<SolutionT> runOurs(int maskDegrees,
                                 const std::function<void(const EpochClocksT&, const EpochClocksT&)>& epochDone,
                                 double* switches = nullptr)
{
    auto run = std::make_unique<PosTest::BaselineFeedC>();
    if (!run->load() || POS_SAT_SetMinSatElevForPos(maskDegrees / 57.29577951308232) != CPI::RC_OK ||
        !run->configure(true)) {
        return std::nullopt;
    }
    const std::vector<uint32_t> threads = epochPathThreads(run->engine.engine);
    double switchesBefore = 0.0;
    for (size_t k = 0; k < run->rover.size(); ++k) {
        if (switches && k == WARM_UP_EPOCHS) {
            switchesBefore = contextSwitches(threads);
        }
        const EpochClocksT start = EpochClocksT::start(threads);
        const bool taken = run->feed(k);
        const EpochClocksT end = EpochClocksT::end(threads);
        if (!taken) {
            return std::nullopt;
        }
        if (k >= WARM_UP_EPOCHS) {
            epochDone(start, end);
        }
    }
    if (switches) {
        *switches = contextSwitches(threads) - switchesBefore;
    }
    const int64_t firstMs = run->rover.front().time.getTotalMs();
    SolutionT solution;
    for (const PosTest::BaselineFeedC::PositionT& p : run->request.positions) {
        solution[(p.ms - firstMs + 500) / 1000] = {p.kind == KIND_FIXED, {p.xyz[0], p.xyz[1], p.xyz[2]}};
    }
    return solution;
}

#ifdef FS_BENCH_RTKLIB
// Where both fix, the positions agree within this (3D): the engine and
// RTKLIB use the same satellites above the mask but differ in their
// models (troposphere, weighting).
constexpr double AGREE_M = 0.02;

// Empty when both sides' positions agree within AGREE_M at every epoch
// both fix (and there are such epochs); else what differs. `largest` takes
// the largest difference. Epochs one side solves and the other does not,
// and the fixed epochs of each, are counted beside the rates.
// `peerOnlyFixed` takes the epochs the peer fixes and the engine does not
// (not solved or float).
std::string compareSolutions(const SolutionT& ours, const SolutionT& theirs, double* largest, size_t* peerOnlyFixed)
{
    *largest = 0.0;
    *peerOnlyFixed = 0;
    for (const auto& [second, other] : theirs) {
        const auto mine = ours.find(second);
        *peerOnlyFixed += other.fixed && (mine == ours.end() || !mine->second.fixed) ? 1 : 0;
    }
    size_t bothFixed = 0;
    for (const auto& [second, mine] : ours) {
        const auto other = theirs.find(second);
        if (other != theirs.end() && mine.fixed && other->second.fixed) {
            ++bothFixed;
            *largest = std::max(*largest, std::hypot(mine.xyz[0] - other->second.xyz[0],
                                                     mine.xyz[1] - other->second.xyz[1],
                                                     mine.xyz[2] - other->second.xyz[2]));
        }
    }
    std::ostringstream differs;
    if (bothFixed == 0) {
        differs << "no epoch fixed by both";
    } else if (*largest > AGREE_M) {
        differs << "fixed positions differ by up to " << *largest << " m";
    }
    return differs.str();
}

// The recording as RTKLIB reads it, epoch by epoch: the rover's
// observations, then those of the latest base epoch not after it (as its
// post-processor pairs them).
class RtklibBaselineC {
public:
    RtklibBaselineC()
    {
        const std::string files[3] = {TestSupport::dataPath(RealBaseline::kRoverFile).string(),
                                      TestSupport::dataPath(RealBaseline::kBaseFile).string(),
                                      TestSupport::dataPath(RealBaseline::kNavFile).string()};
        for (int k = 0; k < 3; ++k) {
            m_loaded = m_loaded && readrnx(files[k].c_str(), k + 1, "", &m_obs, &m_nav, &m_stations[std::min(k, 1)]) > 0;
        }
        if (!m_loaded) {
            return;
        }
        sortobs(&m_obs);
        uniqnav(&m_nav);
        std::vector<obsd_t> base;
        for (int i = 0; i < m_obs.n;) {
            int end = i;
            while (end < m_obs.n && std::abs(timediff(m_obs.data[end].time, m_obs.data[i].time)) <= DTTOL) {
                ++end;
            }
            std::vector<obsd_t> rover;
            std::vector<obsd_t> baseNow;
            for (int j = i; j < end; ++j) {
                (m_obs.data[j].rcv == 1 ? rover : baseNow).push_back(m_obs.data[j]);
            }
            if (!baseNow.empty()) {
                base = std::move(baseNow);
            }
            if (!rover.empty()) {
                rover.insert(rover.end(), base.begin(), base.end());
                std::erase_if(rover, [](const obsd_t& o) { return (satsys(o.sat, nullptr) & NAVSYS) == 0; });
                m_epochs.push_back(std::move(rover));
            }
            i = end;
        }
    }
    ~RtklibBaselineC()
    {
        freeobs(&m_obs);
        freenav(&m_nav, 0xFF);
    }
    RtklibBaselineC(const RtklibBaselineC&) = delete;
    RtklibBaselineC& operator=(const RtklibBaselineC&) = delete;

    bool loaded() const { return m_loaded && !m_epochs.empty(); }

    // One run over all epochs at the given mask; `cpuMs` takes the CPU
    // time of each rtkpos() call after the first WARM_UP_EPOCHS.
    SolutionT run(int maskDegrees, std::vector<double>* cpuMs)
    {
        prcopt_t options = prcopt_default;
        options.mode = PMODE_KINEMA;
        options.nf = 2;
        options.elmin = maskDegrees * D2R;
        options.navsys = NAVSYS;
        options.glomodear = 1;
        options.refpos = options.rovpos = 0;
        for (int i = 0; i < 3; ++i) {
            options.rb[i] = options.ru[i] = RealBaseline::kBase[i];
        }
        auto rtk = std::make_unique<rtk_t>();
        rtkinit(rtk.get(), &options);
        SolutionT solution;
        const gtime_t first = m_epochs.front().front().time;
        for (size_t k = 0; k < m_epochs.size(); ++k) {
            const std::vector<obsd_t>& epoch = m_epochs[k];
            const double start = processCpuMs();
            const int solved = rtkpos(rtk.get(), epoch.data(), static_cast<int>(epoch.size()), &m_nav);
            if (k >= WARM_UP_EPOCHS) {
                cpuMs->push_back(processCpuMs() - start);
            }
            if (solved != 0 && rtk->sol.stat != SOLQ_NONE) {
                solution[std::llround(timediff(rtk->sol.time, first))] = {
                    rtk->sol.stat == SOLQ_FIX, {rtk->sol.rr[0], rtk->sol.rr[1], rtk->sol.rr[2]}};
            }
        }
        rtkfree(rtk.get());
        return solution;
    }

private:
    // rnx2rtkp's default systems; the recording holds GPS only.
    static constexpr int NAVSYS = SYS_GPS | SYS_GLO;

    static double processCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    }

    obs_t m_obs{};
    nav_t m_nav{};
    sta_t m_stations[2]{};
    bool m_loaded = true;
    std::vector<std::vector<obsd_t>> m_epochs;
};

RtklibBaselineC& rtklibBaseline()
{
    static RtklibBaselineC baseline;
    return baseline;
}

// RTKLIB's solution at a mask, worked out once (it is deterministic).
const std::optional<SolutionT>& rtklibSolution(int maskDegrees)
{
    static std::map<int, std::optional<SolutionT>> solutions;
    auto known = solutions.find(maskDegrees);
    if (known == solutions.end()) {
        std::optional<SolutionT> solution;
        if (rtklibBaseline().loaded()) {
            std::vector<double> ignored;
            solution = rtklibBaseline().run(maskDegrees, &ignored);
        }
        known = solutions.emplace(maskDegrees, std::move(solution)).first;
    }
    return known->second;
}
#endif

// Whether both sides agree on one run each at a mask, worked out once:
// empty when they do, else what differs (or what is missing).
const std::string& agreement([[maybe_unused]] int maskDegrees)
{
    static std::map<int, std::string> verdicts;
    auto known = verdicts.find(maskDegrees);
    if (known == verdicts.end()) {
        std::string verdict;
#ifdef FS_BENCH_RTKLIB
        const std::optional<SolutionT> ours = runOurs(maskDegrees, [](const EpochClocksT&, const EpochClocksT&) {});
        if (!ours || !rtklibSolution(maskDegrees)) {
            verdict = "test data missing or engine not configured";
        } else {
            double largest = 0.0;
            size_t peerOnlyFixed = 0;
            verdict = compareSolutions(*ours, *rtklibSolution(maskDegrees), &largest, &peerOnlyFixed);
        }
#endif
        known = verdicts.emplace(maskDegrees, std::move(verdict)).first;
    }
    return known->second;
}

// The CPU time of one pass, as the benchmark's time: both sides are timed
// by the CPU time of their epochs.
void engineOurs(benchmark::State& state, int maskDegrees, bool oneProcessor)
{
    if (const std::string refused = keepToProcessors(oneProcessor); !refused.empty()) {
        state.SkipWithError(refused.c_str());
        return;
    }
    if (!agreement(maskDegrees).empty()) {
        state.SkipWithError(agreement(maskDegrees).c_str());
        return;
    }
    size_t fixed = 0;
    size_t solved = 0;
    std::vector<double> latencyMs, cpuMs, waitMs, queuedMs;
    double allCpuMs = 0.0;
    double kernelMs = 0.0;
    double switches = 0.0;
    size_t epochs = 0;
    for (auto _ : state) {
        double passCpuMs = 0.0;
        size_t passEpochs = 0;
        double passSwitches = 0.0;
        const std::optional<SolutionT> solution = runOurs(
            maskDegrees,
            [&](const EpochClocksT& start, const EpochClocksT& end) {
                ++passEpochs;
                latencyMs.push_back(end.wall - start.wall);
                cpuMs.push_back(end.cpu - start.cpu);
                passCpuMs += cpuMs.back();
                kernelMs += end.kernel - start.kernel;
                waitMs.push_back(std::max(0.0, latencyMs.back() - cpuMs.back()));
                queuedMs.push_back(end.queued - start.queued);
            },
            &passSwitches);
        if (!solution) {
            state.SkipWithError("test data missing, engine not configured or an epoch not taken");
            return;
        }
#ifdef FS_BENCH_RTKLIB
        double largest = 0.0;
        size_t peerOnlyFixed = 0;
        const std::string differs = compareSolutions(*solution, *rtklibSolution(maskDegrees), &largest, &peerOnlyFixed);
        if (!differs.empty()) {
            state.SkipWithError(differs.c_str());
            return;
        }
        state.counters["largest difference mm"] = largest * 1e3;
        state.counters["fixed by RTKLIB only"] = static_cast<double>(peerOnlyFixed);
#endif
        state.SetIterationTime(passCpuMs * 1e-3);
        allCpuMs += passCpuMs;
        switches += passSwitches;
        epochs += passEpochs;
        state.SetItemsProcessed(state.items_processed() + static_cast<int64_t>(passEpochs));
        fixed = fixedEpochs(*solution);
        solved = solution->size();
    }
    state.counters["solved epochs"] = static_cast<double>(solved);
    state.counters["fixed epochs"] = static_cast<double>(fixed);
    if (!latencyMs.empty()) {
        state.counters["median ms"] = median(latencyMs);
        state.counters["worst ms"] = *std::max_element(latencyMs.begin(), latencyMs.end());
        state.counters["cpu ms"] = median(cpuMs);
        state.counters["kernel share"] = allCpuMs > 0.0 ? kernelMs / allCpuMs : 0.0;
        state.counters["worst wait ms"] = *std::max_element(waitMs.begin(), waitMs.end());
        state.counters["worst queued ms"] = *std::max_element(queuedMs.begin(), queuedMs.end());
        state.counters["switches per epoch"] = switches / static_cast<double>(epochs);
    }
}

#ifdef FS_BENCH_RTKLIB
void engineRtklib(benchmark::State& state, int maskDegrees, bool oneProcessor)
{
    if (const std::string refused = keepToProcessors(oneProcessor); !refused.empty()) {
        state.SkipWithError(refused.c_str());
        return;
    }
    if (!agreement(maskDegrees).empty()) {
        state.SkipWithError(agreement(maskDegrees).c_str());
        return;
    }
    size_t fixed = 0;
    size_t solved = 0;
    std::vector<double> cpuMs;
    for (auto _ : state) {
        const size_t before = cpuMs.size();
        const SolutionT solution = rtklibBaseline().run(maskDegrees, &cpuMs);
        if (solution.size() != rtklibSolution(maskDegrees)->size()) {
            state.SkipWithError("RTKLIB's solution changed between runs");
            return;
        }
        double passCpuMs = 0.0;
        for (size_t k = before; k < cpuMs.size(); ++k) {
            passCpuMs += cpuMs[k];
        }
        state.SetIterationTime(passCpuMs * 1e-3);
        state.SetItemsProcessed(state.items_processed() + static_cast<int64_t>(cpuMs.size() - before));
        fixed = fixedEpochs(solution);
        solved = solution.size();
    }
    state.counters["solved epochs"] = static_cast<double>(solved);
    state.counters["fixed epochs"] = static_cast<double>(fixed);
    state.counters["cpu ms"] = median(cpuMs);
}
#else
void engineRtklib(benchmark::State& state, int, bool)
{
    state.SkipWithError("RTKLIB not built in (FS_RTKLIB_SOURCE unset; bench/run fetches its sources)");
}
#endif

// Each mask a pair on one processor ("<mask>deg") and a pair free on
// every processor given ("<mask>deg_free"), named so that bench/run pairs
// the sides.
const bool registered = [] {
    for (const int mask : MASKS_DEGREES) {
        for (const bool oneProcessor : {true, false}) {
            const std::string name =
                "engine_real_baseline/" + std::to_string(mask) + (oneProcessor ? "deg/" : "deg_free/");
            for (const auto& [side, body] : {std::pair{"ours", &engineOurs}, std::pair{"RTKLIB", &engineRtklib}}) {
                benchmark::RegisterBenchmark((name + side).c_str(), body, mask, oneProcessor)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(3)
                    ->UseManualTime();
            }
        }
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
