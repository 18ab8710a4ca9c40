// The survey screen on the replayed baseline (SurveyReplayFixture.h) while
// the ambiguity solver lags behind the position task, as on a busy machine
// or at a high rate: the solver is held back while two epochs arrive and
// publishes the first one's solution while the position task works on the
// second. Both epochs' positions reach the survey model, in order, and the
// model never shows an empty position.
#include "GblSurveyScreen.h"
#include "SurveyReplayFixture.h"

#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"
#include "SDI_GPSMeasData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The solver lagging as on a busy machine: it takes up epoch A before epoch
// B reaches it and is still at work on A when the position task works on
// B. Its task is held from before A is handed over to it. What the
// position task stores for the solver during B is kept back until the
// solver has taken A up (a newer epoch of either stream drops A's
// partner). An interpolated position request for a time between A and B,
// which the position task answers in B's step after B's baselines and
// before B's position goes out, lets the solver go there and waits until
// it is done with A; then the kept epochs go on to the solver.
class LaggingSolverC : public POS_CTL_CInterpolPosRequest {
public:
    // The position task must be idle: the solver's store is replaced here.
    LaggingSolverC(BSS::TSK::CommandTaskC* solver, double a, double b)
        : m_solver(solver), m_time((a + b) / 2.0), m_b(b), m_store(POS::PCC::calcObjects().storeEpoch),
          m_held(solver != nullptr && m_store && m_gate.close(solver))
    {
        POS::PCC::calcObjects().storeEpoch = [this](uint8_t stream, const POS::CTL::StationObsT& station,
                                                    const POS::CTL::ObsFrameT& frame) {
            if (!released && std::fabs(station.tow - m_b) < 0.0005) {
                m_kept.push_back({stream, station, frame});
            } else {
                m_store(stream, station, frame);
            }
        };
    }
    // The position task must be idle again, or the firmware stopped.
    ~LaggingSolverC() override
    {
        open();
        POS::PCC::calcObjects().storeEpoch = m_store;
        // Answered, the request has left its slot already: taking it back
        // then finds nothing to take.
        (void)POS_CTL_UnregisterPosRequest(this);
    }
    LaggingSolverC(const LaggingSolverC&) = delete;
    LaggingSolverC& operator=(const LaggingSolverC&) = delete;

    bool held() const { return m_held; }

    double GetReqTime() override { return m_time; }
    void NewInterpolPos(const POS_POINT&, double) override
    {
        answered = true;
        letGo();
    }
    void InterpolFailed() override { letGo(); }

    std::atomic<bool> answered{false};
    std::atomic<bool> released{false};

private:
    struct KeptT {
        uint8_t stream;
        POS::CTL::StationObsT station;
        POS::CTL::ObsFrameT frame;
    };

    // On the position task.
    void letGo()
    {
        if (released) {
            return;
        }
        open();
        BSS::TSK::TEST::BarrierC barrier;
        if (m_held && barrier.pass(m_solver)) {
            for (const KeptT& k : m_kept) {
                m_store(k.stream, k.station, k.frame);
            }
            released = true;
        }
    }
    void open()
    {
        std::call_once(m_opened, [this] {
            if (m_held) {
                m_gate.open();
            }
        });
    }

    BSS::TSK::CommandTaskC* m_solver;
    double m_time;
    double m_b;
    POS::PCC::StoreEpochT m_store;
    PosTest::GateC m_gate;
    bool m_held;
    std::once_flag m_opened;
    std::vector<KeptT> m_kept;
};

// What the survey model held at each change of its measurement data.
class HeldPositionsC : public OBS::CommandC {
public:
    struct HeldT {
        unsigned dimensions;
        int64_t ms;
    };
    explicit HeldPositionsC(GBL::SurveyModelC& model) : m_model(model), m_observer(&HeldPositionsC::OnMeasData, this)
    {
        m_observer.Attach(model.GetMeasDataSubject());
    }
    void OnMeasData(unsigned short, unsigned long)
    {
        const SDI::GPSMeasDataC meas = m_model.GetMeasData();
        const SDI::GPSMeasDataImplC& data = *meas.GetImpl();
        held.push_back({m_model.GetPosition().GetNumOfDimensions(),
                        BSS::TIM::GpsC(BSS::TIM::GpsC(data.time) + BSS::TIM::GpsC(data.occupationTime)).getTotalMs()});
    }

    std::vector<HeldT> held;

private:
    GBL::SurveyModelC& m_model;
    OBS::ObserverC m_observer;
};

class GblLaggingSolverTest : public GBL::TEST::SurveyReplayTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::SurveyReplayTest::TearDown();
    }
};

TEST_F(GblLaggingSolverTest, EpochsWorkedOnWhileTheSolverLagsReachTheSurveyModelInOrder)
{
    ASSERT_TRUE(startOrbits());
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("LAGGING"));
    GBL::SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    GBL::SurveyModelC& model = *screen->GetModel();

    // The epochs before the solution fixed, each worked off by the solver.
    constexpr std::size_t FIRST = 10;
    ASSERT_TRUE(replayUpTo(FIRST - 1));
    ASSERT_TRUE(deliverUntil([&] { return HoldsEpoch(model, FIRST - 1); })) << HeldAgainst(model, FIRST - 1);
    HeldPositionsC seen(model);

    const double a = m_rover.epochs[FIRST].time.getMilliseconds() * 0.001;
    const double b = m_rover.epochs[FIRST + 1].time.getMilliseconds() * 0.001;
    LaggingSolverC solver(solverTask(), a, b);
    ASSERT_TRUE(solver.held());
    ASSERT_EQ(CPI::RC_OK, POS_CTL_RegisterPosRequest(&solver));

    ASSERT_TRUE(replayPastTheSolver(FIRST));
    ASSERT_TRUE(deliverUntil([&] { return HoldsEpoch(model, FIRST); })) << HeldAgainst(model, FIRST);
    ASSERT_FALSE(solver.released) << "the solver went before the second epoch";

    ASSERT_TRUE(replayUpTo(FIRST + 1));
    EXPECT_TRUE(solver.answered);
    EXPECT_TRUE(solver.released);
    EXPECT_TRUE(deliverUntil([&] { return !HoldsEpoch(model, FIRST); }));
    EXPECT_TRUE(HoldsEpoch(model, FIRST + 1)) << HeldAgainst(model, FIRST + 1);

    ASSERT_FALSE(seen.held.empty());
    int64_t last = m_rover.epochs[FIRST - 1].time.getTotalMs();
    for (const HeldPositionsC::HeldT& h : seen.held) {
        EXPECT_EQ(h.dimensions, 3u) << "the model emptied at " << h.ms << " ms";
        EXPECT_GE(h.ms, last) << "an older epoch after a newer one";
        last = h.ms;
    }
    EXPECT_EQ(last, m_rover.epochs[FIRST + 1].time.getTotalMs());
}

} // namespace
