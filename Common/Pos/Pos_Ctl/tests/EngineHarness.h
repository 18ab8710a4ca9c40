#pragma once
// A running position engine for tests that go through the flat interface:
// a temporary CF card, the engine component initialised and started, and
// barriers that wait until a task has worked off what was queued before.
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_PositionEngine.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Orb/POS_ORB_Orbit.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitManager.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "os/Clock.h"
#include "os/DeferredWakes.h"
#include "TestSupport.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PosTest {

using BSS::TSK::TEST::BarrierC;

// Holds its task from the moment it runs until opened, so that what is
// queued behind it waits.
class GateC : public BSS::TSK::CommandC {
public:
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }
    // False when the task refused the command.
    bool close(BSS::TSK::CommandTaskC* task)
    {
        m_running = std::promise<void>();
        m_open = std::promise<void>();
        std::future<void> running = m_running.get_future();
        if (task->requestExecution(&GateC::hold, this, 0, 0) != CPI::RC_OK) {
            return false;
        }
        running.wait();
        return true;
    }
    void open() { m_open.set_value(); }

private:
    void hold(unsigned short, unsigned long)
    {
        std::future<void> open = m_open.get_future();
        m_running.set_value();
        open.wait();
    }

    std::promise<void> m_running;
    std::promise<void> m_open;
};

// The engine's children in order: position calculation, orbits, ambiguity
// solver; each keeps its command task as its first child.
inline BSS::TSK::CommandTaskC* engineTask(POS::PositionEngineC& engine, int child)
{
    BSS::TSK::SysComponentC* c = engine.getFirst();
    for (int i = 0; i < child && c != nullptr; ++i) {
        c = engine.getNext(c);
    }
    auto* container = dynamic_cast<BSS::TSK::SysComponentContainerC*>(c);
    return container ? dynamic_cast<BSS::TSK::CommandTaskC*>(container->getFirst()) : nullptr;
}

enum EngineTaskT { TASK_POSITION = 0, TASK_ORBIT = 1, TASK_AMBIGUITY = 2 };

// A barrier through two tasks: its pass runs on the first after everything
// queued there before it, then queues itself on the second and runs there
// after everything the first queued. The caller waits once, not once per
// task. Its passes outlive a failed wait as BarrierC's do.
class ChainedBarrierC {
public:
    // False when a task keeps refusing commands.
    bool pass(BSS::TSK::CommandTaskC* first, BSS::TSK::CommandTaskC* second)
    {
        return post(first, second) && waitPassed();
    }

    // The two halves of pass(), as BarrierC's.
    bool post(BSS::TSK::CommandTaskC* first, BSS::TSK::CommandTaskC* second)
    {
        m_pass.reset(new PassC(second));
        const bool queued = TestSupport::eventually([&] {
            if (m_pass->queueOn(first, &PassC::forward)) {
                return true;
            }
            OS::DeferredWakesC::release(); // as in BarrierC::post
            return false;
        });
        if (!queued) {
            m_pass.reset();
        }
        return queued;
    }
    bool waitPassed()
    {
        if (!m_pass) {
            ADD_FAILURE() << "a barrier through two tasks waited for without a post that its first task took";
            return false;
        }
        if (!m_pass->waitPassed(TestSupport::HANG_BOUND, "a barrier through two tasks")) {
            return false;
        }
        // The second task refused it (a full queue being worked off): the
        // caller asks again and waits for it.
        return m_pass->forwarded() || m_last.pass(m_pass->second());
    }

private:
    class PassC : public BSS::TSK::TEST::BarrierPassC {
    public:
        explicit PassC(BSS::TSK::CommandTaskC* second) : m_second(second) {}

        void forward(unsigned short, unsigned long)
        {
            if (queueOn(m_second, &PassC::reached)) {
                letGo(); // the first task's hold; the second holds it now
                return;
            }
            m_forwarded = false;
            signalAndLetGo();
        }
        void reached(unsigned short, unsigned long) { signalAndLetGo(); }

        bool forwarded() const { return m_forwarded; }
        BSS::TSK::CommandTaskC* second() const { return m_second; }

    private:
        BSS::TSK::CommandTaskC* const m_second;
        bool m_forwarded = true; // written before the signal the waiter reads it after
    };

    BSS::TSK::TEST::HeldPassT<PassC> m_pass;
    BarrierC m_last;
};

class RunningEngine {
public:
    RunningEngine()
    {
        BSS::TSK::TEST::ensureTaskManager();
        BSS::HAL::PathMapC::setCFCardPath(m_card.slashed().c_str());
        engine.init(BSS::TSK::StartModeT{});
        engine.start(BSS::TSK::StartModeT{});
        drain(TASK_POSITION);
        drain(TASK_ORBIT);
    }
    ~RunningEngine()
    {
        engine.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(engine.waitForStop(TestSupport::HANG_BOUND_MS));
        engine.cleanup(BSS::TSK::StopModeT{});
        BSS::HAL::PathMapC::setCFCardPath(nullptr);
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
    }
    RunningEngine(const RunningEngine&) = delete;
    RunningEngine& operator=(const RunningEngine&) = delete;

    bool drain(EngineTaskT task) { return m_barrier.pass(engineTask(engine, task)); }
    // Waits until `first` has worked off what was queued on it and then
    // `second` what was queued on it until then (`first`'s posts included).
    bool drain(EngineTaskT first, EngineTaskT second)
    {
        return m_chain.pass(engineTask(engine, first), engineTask(engine, second));
    }

    // As drain, after `hand` has handed work to the engine (false: it was
    // refused, and nothing is waited for). The tasks' wake-ups that `hand`
    // makes are held back until the barrier is queued behind its work: a
    // task is woken once for both, and the caller does not run on beside
    // the task it woke. `hand` blocks on nothing but the platform's waits
    // (os/DeferredWakes). A clock step counts: it runs the current-time
    // observers on the caller, the orbit manager's (a command queued to the
    // orbit task) and that of each time-service request aligned to or
    // waiting for a GPS time (its event cancelled and scheduled again; the
    // cancel makes the held wake-ups before it takes the request's plain
    // mutex).
    bool drainAfter(const std::function<bool()>& hand, EngineTaskT task)
    {
        {
            OS::DeferredWakesC wakes;
            if (!hand() || !m_barrier.post(engineTask(engine, task))) {
                return false;
            }
        }
        return m_barrier.waitPassed();
    }
    bool drainAfter(const std::function<bool()>& hand, EngineTaskT first, EngineTaskT second)
    {
        {
            OS::DeferredWakesC wakes;
            if (!hand() || !m_chain.post(engineTask(engine, first), engineTask(engine, second))) {
                return false;
            }
        }
        return m_chain.waitPassed();
    }

    POS::PositionEngineC engine;

private:
    TestSupport::TempDir m_card{"pos_engine"};
    BarrierC m_barrier;
    ChainedBarrierC m_chain;
};

// The real 3.3 km baseline of the test data: rover 3040 and base 0759,
// 120 epochs 30 s apart, fed through the flat interface as the
// measurement engine and a correction link would.
class BaselineFeedC {
public:
    static constexpr uint32_t BASE_LINK_ID = RealBaseline::kBaseStation;

    struct PositionT {
        int64_t ms;
        uint8_t kind; // bits 1 to 3 of the point's solution byte
        double xyz[3];
        bool moving = false;  // the point carries a velocity
        POS_VELOCITY velocity{}; // north, east, up (m/s)
    };

    // Collects what the periodic request delivers.
    class CollectingRequestC : public POS_CTL_CPeriodicPosRequest {
    public:
        static constexpr uint8_t VELOCITY_VALID = 0x02; // of the point's valid2

        unsigned long GetRate() override { return 1000; }
        void NewPos(const POS_POINT& point) override
        {
            POS_COORDS xyz{};
            POS_CTL_Geo2Cart(point.coords, &xyz);
            std::lock_guard<std::mutex> lock(m_mutex);
            positions.push_back(PositionT{point.epoch_time.getTotalMs(), static_cast<uint8_t>(point.solution & 0x0E),
                                          {xyz.c[0], xyz.c[1], xyz.c[2]}, (point.valid2 & VELOCITY_VALID) != 0,
                                          point.velocity});
        }
        void CalcFailed(BSS::TIM::GpsC, BSS::TIM::GpsC, bool) override
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++failed;
        }

        std::vector<PositionT> positions;
        int failed = 0;

    private:
        std::mutex m_mutex;
    };

    // False when the recordings are not there.
    bool load()
    {
        RinexObsFile roverFile, baseFile;
        std::vector<POS_SAT_EPHEMERIS> nav;
        if (!RealBaseline::load(&roverFile, &baseFile, &nav)) {
            return false;
        }
        rover = std::move(roverFile.epochs);
        base = std::move(baseFile.epochs);
        // Per satellite the ephemeris nearest to the first epoch.
        const double start = rover.empty() ? 0.0 : rover.front().time.getMilliseconds() * 0.001;
        for (const POS_SAT_EPHEMERIS& e : nav) {
            auto it = ephemerides.find(e.prn);
            if (it == ephemerides.end() || std::abs(e.toe - start) < std::abs(it->second.toe - start)) {
                ephemerides[e.prn] = e;
            }
        }
        return rover.size() == base.size() && !rover.empty();
    }

    // Receiver type codes of position control: dual-frequency with carrier
    // phase, and a receiver that measures code only.
    static constexpr uint8_t RECEIVER_PHASE = 17;
    static constexpr uint8_t RECEIVER_CODE = 7;

    // The running engine set up as a rover of the given receiver type with
    // real-time input from the base, RTK on or off, and the periodic
    // request registered.
    bool configure(bool rtk, uint8_t receiverType = RECEIVER_PHASE)
    {
        setClock(rover.front().time);
        POS_CTL_SetReceiverType(receiverType);
        for (const auto& entry : ephemerides) {
            if (POS_SAT_NewEphemeris(entry.second) != CPI::RC_OK) {
                return false;
            }
        }
        if (POS_REF_SetRealtimeCfg(POS_REF_RTIME_CFG{1, static_cast<uint8_t>(rtk ? 1 : 0)}) != CPI::RC_OK) {
            return false;
        }
        POS_REF_PARAMETERS parameters{};
        parameters.station_id = BASE_LINK_ID;
        parameters.rcv_type = RECEIVER_PHASE;
        POS_REF_POINT point{};
        point.station_id = BASE_LINK_ID;
        point.coord_flags = POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN;
        point.point.valid1 = POS_V1_COORDS;
        point.point.coords = POS_COORDS{{RealBaseline::kBase[0], RealBaseline::kBase[1], RealBaseline::kBase[2]}};
        if (POS_REF_NewParameters(parameters) != CPI::RC_OK || POS_REF_NewPosition(point, nullptr, nullptr) != CPI::RC_OK ||
            POS_CTL_RegisterPosRequest(&request) != CPI::RC_OK) {
            return false;
        }
        m_registered = true;
        return engine.drain(TASK_POSITION);
    }

    // Epoch k: the clock set to it (the orbit task's work on the step
    // waited for), then the rover's epoch, then the base's (when given) a
    // moment later as over a radio link; returns once both tasks have
    // worked them off.
    bool feed(size_t k, bool withBase = true)
    {
        const auto clockSet = [&] {
            setClock(rover[k].time);
            return true;
        };
        const auto roverIn = [&] { return POS_ROV_NewObservation(rover[k]) == CPI::RC_OK; };
        if (!engine.drainAfter(clockSet, TASK_ORBIT) || !orbitsSettled(k) ||
            !engine.drainAfter(roverIn, TASK_POSITION)) {
            return false;
        }
        if (!withBase) {
            return true;
        }
        if (deliverBase) {
            return deliverBase(base[k]) && engine.drain(TASK_POSITION, TASK_AMBIGUITY);
        }
        return engine.drainAfter([&] { return POS_REF_NewObservation(base[k]) == CPI::RC_OK; }, TASK_POSITION,
                                 TASK_AMBIGUITY);
    }

    ~BaselineFeedC()
    {
        // A destructor cannot fail the test: the request was registered,
        // so taking it back is refused only by an engine already gone.
        if (m_registered) {
            (void)POS_CTL_UnregisterPosRequest(&request);
        }
    }

    std::vector<POS_OBSERVATION> rover;
    std::vector<POS_OBSERVATION> base;
    std::map<uint8_t, POS_SAT_EPHEMERIS> ephemerides;
    // How a base epoch reaches the engine: through a correction link that a
    // test puts here; empty, straight into the reference store.
    std::function<bool(const POS_OBSERVATION&)> deliverBase;
    // How long after an epoch's time the epoch reaches the engine.
    uint32_t clockLateMs = 200;
    // The host clock held, so that an epoch stays clockLateMs late however
    // long the engine's tasks take it.
    const OS::UtcClockHoldC hostClockHeld;
    RunningEngine engine;
    CollectingRequestC request;

private:
    // The firmware clock a little after the epoch, as when it arrives.
    void setClock(const POS_GPS_TIME& epoch) const
    {
        POS_GPS_TIME now = epoch;
        now += clockLateMs;
        now.makeToCurrentTime();
    }

    // Waits until the orbit task has fitted every satellite of both
    // stations' epoch k and no fitted orbit is due for a refit, so that no
    // refit can change the orbits while the epoch is worked on. A refit
    // is queued on the orbit task as soon as the clock steps; between two
    // looks the task works off its queue, so the epoch waits for the refit
    // itself and for no polling interval.
    bool orbitsSettled(size_t k)
    {
        const auto deadline = std::chrono::steady_clock::now() + TestSupport::HANG_BOUND;
        while (!orbitsReady(k)) {
            if (!engine.drain(TASK_ORBIT) || std::chrono::steady_clock::now() > deadline) {
                return false;
            }
        }
        return true;
    }

    bool orbitsReady(size_t k)
    {
        POS::ORB::OrbitManagerC* manager = POS::ORB::OrbitManagerC::getInstance();
        const int64_t now = BSS::TIM::GpsC::getCurrentTime().getTotalMs();
        bool ready = true;
        const POS::ORB::OrbitDataT* data = manager->getOrbits();
        for (const POS_OBSERVATION* epoch : {&rover[k], &base[k]}) {
            for (const POS_OBS_CHANNEL& c : epoch->chan) {
                ready = ready && (c.uiPrn == 0 || ephemerides.count(c.uiPrn) == 0 || data->asCurrent[c.uiPrn] >= 0);
            }
        }
        for (int prn = 1; prn <= 32; ++prn) {
            const int16_t slot = data->asCurrent[prn];
            if (slot >= 0) {
                const int64_t ahead = POS::ORB::orbitCentre(data->aOrbits[slot]).getTotalMs() - now;
                ready = ready && ahead < POS::ORB::CENTRE_AHEAD_MS && -ahead < POS::ORB::CENTRE_AHEAD_MS;
            }
        }
        manager->releaseOrbits();
        return ready;
    }

    bool m_registered = false;
};

} // namespace PosTest
