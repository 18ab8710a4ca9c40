// The survey and event controllers on the real 3.3 km baseline fed through
// the position engine: an external event between two epochs gets the
// position interpolated at its time, a normal occupation collects the
// engine's static positions until its count holds, the time-tagged and the
// ambiguity-initialisation occupations stop on their own criteria, the
// satellite-count indicator follows the logged epochs, and with the engine
// as the reference station a reference occupation feeds the held outputs.
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Mec/tests/MeasEngDouble.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Csc/CSC_RateController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3OutController.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Dat/Dat_Mdb/tests/MdbTestSupport.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_AmbInitOccupation.h"
#include "Qsc/Qsc_Svy/QSC_SVY_NormalOccupation.h"
#include "Qsc/Qsc_Svy/QSC_SVY_RefOccupation.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_TTPOccupation.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

using CPI::RC_OK;
using XyzT = std::array<double, 3>;

struct RealBaselineSurveyRecorderT : BSS::TSK::ObserverC {
    void update(unsigned short event, unsigned long param) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.emplace_back(event, param);
    }
    std::vector<std::pair<unsigned short, unsigned long>> taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    std::mutex mutex;
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

XyzT cartesian(const ODM::PositionC& position)
{
    POS_POINT point{};
    CSC::convertPositionToPoint(position, point);
    POS_COORDS xyz{};
    POS_CTL_Geo2Cart(point.coords, &xyz);
    return {xyz.c[0], xyz.c[1], xyz.c[2]};
}

// Reads each announced position back from the status controller, by the
// epoch it belongs to.
class PositionLogC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short handle, unsigned long param) override
    {
        POS::PositionC position;
        POS::GPSMeasDataC meas;
        if (handle == 0xFFFF || param != 0 || status->getPosition(handle, &position, &meas) != CPI::RC_OK) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        byEpoch[QSC::SVY::OccupationC::epochOf(meas).getTotalMs()] = cartesian(position);
    }
    CSC::CommonStatusControllerC* status = nullptr;
    std::mutex mutex;
    std::map<int64_t, XyzT> byEpoch;
};

struct RealBaselineSurveyTaskManagerT {
    RealBaselineSurveyTaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};


// The measurement engine marks a time-synchronised epoch with bit 1.
constexpr uint8_t SYNCHRONISED = 0x02;
// The engine reports its first fixed position at this epoch of the recording.
constexpr size_t FIRST_FIXED = 5;

class RealBaselineSurveyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (logging()) {
            m_drives = std::make_unique<DatTest::DrivesT>();
        }
        m_feed = std::make_unique<PosTest::BaselineFeedC>();
        REAL_BASELINE_REQUIRE_DATA();
        ASSERT_TRUE(m_feed->load());
        if (reference()) {
            m_feed->rover = m_feed->base; // the station's own receiver
        }
        for (POS_OBSERVATION& epoch : m_feed->rover) {
            // The measurement type the measurement engine gives logged epochs.
            epoch.kind = logging() ? 100 : epoch.kind;
        }
        ASSERT_TRUE(m_feed->configure(rtk()));
        if (reference()) {
            ASSERT_EQ(POS_REF_SetRealtimeCfg(POS_REF_RTIME_CFG{0, 0}), RC_OK); // no correction input
        }
        m_task.init(BSS::TSK::StartModeT{});
        m_task.start(BSS::TSK::StartModeT{});
        m_status = std::make_unique<QSC::STA::CorvoStatusControllerC>(m_task);
        m_survey = std::make_unique<QSC::SVY::SurveyControllerC>(m_task);
        m_events = std::make_unique<QSC::EVT::EventControllerC>(m_task);
        if (logging()) {
            constexpr unsigned long GB = 1ul << 30;
            m_hardware.getMemDeviceController()->setFreeMemorySpace(GB, GB, GB, GB, GB, GB, GB, GB, 0x0F, true);
            m_logging = std::make_unique<DAT::DatManagerC>();
            m_logging->setHardwareController(&m_hardware);
            m_logging->init(BSS::TSK::StartModeT{});
            m_logging->start(BSS::TSK::StartModeT{});
            m_survey->connect(*m_logging);
        }
        common().connect(m_feed->engine.engine);
        m_rates.connect(*m_status);
        m_survey->connect(*m_status);
        m_survey->connect(m_rates);
        m_survey->connect(m_feed->engine.engine);
        m_events->connect(m_feed->engine.engine);
        ASSERT_EQ(m_events->attachMEController(&m_measEngine), RC_OK);
        m_positions.status = m_status.get();
        m_positions.attach(m_status->getPositionSubject());
        m_status->start(BSS::TSK::StartModeT{});
        m_survey->start(BSS::TSK::StartModeT{});
        m_events->start(BSS::TSK::StartModeT{});
        m_started = true;
        ASSERT_TRUE(settle());
    }
    void TearDown() override
    {
        if (m_started) {
            m_positions.detach();
            m_events->stop(BSS::TSK::StopModeT{});
            if (m_logging) {
                m_survey->deactivateSurvey();
            }
            m_survey->stop(BSS::TSK::StopModeT{});
            m_status->stop(BSS::TSK::StopModeT{});
            m_events->detachMEController(&m_measEngine);
            m_events->disconnect(m_feed->engine.engine);
            m_survey->disconnect(m_feed->engine.engine);
            m_survey->disconnect(m_rates);
            m_survey->disconnect(*m_status);
            m_rates.disconnect(*m_status);
            common().disconnect(m_feed->engine.engine);
        }
        m_task.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_task.waitForStop(TestSupport::HANG_BOUND_MS));
        if (m_logging) {
            m_survey->disconnect(*m_logging);
            m_logging->stop(BSS::TSK::StopModeT{});
            EXPECT_TRUE(m_logging->waitForStop(TestSupport::HANG_BOUND_MS));
            m_logging->cleanup(BSS::TSK::StopModeT{});
            m_logging.reset();
        }
        m_events.reset();
        m_survey.reset();
        m_status.reset();
        m_feed.reset();
        m_drives.reset();
    }

    virtual bool rtk() const { return true; }
    virtual bool reference() const { return false; }
    // With the raw-data logging control connected to the survey controller.
    virtual bool logging() const { return false; }
    CSC::CommonStatusControllerC& common() { return *m_status; }
    // The status task announces a position; the survey controller's share
    // of it is queued behind on the same task.
    bool settle() { return m_barrier.pass(&m_task) && m_barrier.pass(&m_task); }
    void feed(size_t k)
    {
        m_feed->rover[k].status = SYNCHRONISED;
        ASSERT_TRUE(m_feed->feed(k, !reference())) << "epoch " << k;
        ASSERT_TRUE(settle());
    }
    // The position the status controller announced for epoch k.
    XyzT positionOf(size_t k)
    {
        std::lock_guard<std::mutex> lock(m_positions.mutex);
        auto it = m_positions.byEpoch.find(m_feed->rover[k].time.getTotalMs());
        if (it == m_positions.byEpoch.end()) {
            ADD_FAILURE() << "no position at epoch " << k;
            return {};
        }
        return it->second;
    }
    CIO::QX2::Msg08BodyT eventAt(uint8_t input, const BSS::TIM::GpsC& at, uint16_t count)
    {
        CIO::QX2::Msg08BodyT body{};
        body.uiValue1 = input;
        body.ulValue2 = static_cast<uint32_t>(at.getMilliseconds());
        body.ulValue3 = 0;
        body.unValue4 = at.getWeek();
        body.unValue5 = count;
        body.unValue6 = 0x5A5A;
        return body;
    }

    RealBaselineSurveyTaskManagerT m_manager;
    std::unique_ptr<DatTest::DrivesT> m_drives;
    std::unique_ptr<PosTest::BaselineFeedC> m_feed;
    BSS::TSK::CommandTaskC m_task{48, 48};
    CDV::MEC::TEST::MeasEngDoubleC m_measEngine;
    std::unique_ptr<QSC::STA::CorvoStatusControllerC> m_status;
    CSC::RateControllerC m_rates;
    std::unique_ptr<QSC::SVY::SurveyControllerC> m_survey;
    std::unique_ptr<QSC::EVT::EventControllerC> m_events;
    BSS::HAL::HardwareControllerC m_hardware;
    std::unique_ptr<DAT::DatManagerC> m_logging;
    PositionLogC m_positions;
    PosTest::BarrierC m_barrier;
    bool m_started = false;
};

// Without RTK every announced position is the engine's own filter output,
// between which an event's position is interpolated (with RTK the fixed
// positions come from the ambiguity solver afterwards).
class FloatBaselineSurveyTest : public RealBaselineSurveyTest {
protected:
    bool rtk() const override { return false; }
};

TEST_F(FloatBaselineSurveyTest, EventBetweenTwoEpochsGetsTheLinearlyInterpolatedPosition)
{
    using QSC::EVT::EventControllerC;
    RealBaselineSurveyRecorderT completed;
    completed.attach(m_events->getExtEventSubject());
    m_events->enablePositionCalc(1, true);
    const size_t k = 7;
    for (size_t i = 0; i <= k; ++i) {
        feed(i);
    }
    // 12.345 s after epoch k, 30 s before epoch k + 1; input 2 keeps no position.
    BSS::TIM::GpsC at = m_feed->rover[k].time;
    at += 12345;
    m_measEngine.raiseEvent(eventAt(1, at, 7));
    m_measEngine.raiseEvent(eventAt(2, at, 3));
    ASSERT_TRUE(settle());
    ASSERT_EQ(completed.taken().size(), 1u); // input 2 at once, input 1 waits for the next epoch
    EXPECT_EQ(completed.taken()[0].second, 2u);

    QSC::EVT::ExtEventC event;
    const unsigned short second = m_events->getExtEventHandleLast(2);
    ASSERT_EQ(m_events->getExtEvent(second, 2, event), RC_OK);
    EXPECT_EQ(event.positionTime, -1.0);
    EXPECT_EQ(event.raw.count, 3);
    EXPECT_EQ(m_events->getExtEventHandleLast(1), EventControllerC::NO_HANDLE);

    feed(k + 1);
    ASSERT_EQ(completed.taken().size(), 2u);
    EXPECT_EQ(completed.taken()[1].second, 1u);
    const unsigned short first = m_events->getExtEventHandleLast(1);
    ASSERT_EQ(m_events->getExtEvent(first, 1, event), RC_OK);
    EXPECT_EQ(event.raw.msOfWeek, at.getMilliseconds());
    EXPECT_EQ(event.raw.week, at.getWeek());
    EXPECT_EQ(event.raw.count, 7);
    EXPECT_EQ(event.raw.value, 0x5A5A);
    // Answered for the event's own time, to the millisecond.
    EXPECT_NEAR(event.positionTime, at.getMilliseconds() * 0.001, 5e-4);
    EXPECT_EQ(static_cast<int32_t>(event.position.getCoordinateSourcePos()), EventControllerC::SOURCE_EVENT_POSITION);

    const XyzT before = positionOf(k);
    const XyzT after = positionOf(k + 1);
    const double r = 12345.0 / static_cast<double>(m_feed->rover[k + 1].time.getTotalMs() -
                                                    m_feed->rover[k].time.getTotalMs());
    const XyzT got = cartesian(event.position);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], before[i] + r * (after[i] - before[i]), 1e-3) << "axis " << i;
    }
}

TEST_F(RealBaselineSurveyTest, NormalOccupationCollectsStaticPositionsUntilItsCountHolds)
{
    using QSC::SVY::NormalOccupationC;
    for (size_t i = 0; i <= FIRST_FIXED; ++i) {
        feed(i);
    }
    m_rates.setUserPosRate(1000);
    NormalOccupationC occupation;
    RealBaselineSurveyRecorderT done;
    done.attach(occupation.getDoneSubject());
    constexpr unsigned short COUNT = 4;
    ASSERT_EQ(occupation.setIndicatorPos(COUNT, 0.0, 0.0), RC_OK); // no quality limit
    occupation.setAutoStop(true);
    ASSERT_EQ(occupation.attach(*m_survey), RC_OK);
    ASSERT_EQ(occupation.start(), RC_OK);
    float progress = -1.0f;
    long remaining = 0;
    ASSERT_EQ(m_survey->getOccupationIndicatorStatus(&progress, &remaining), RC_OK);
    EXPECT_EQ(progress, 0.0f);

    const size_t first = FIRST_FIXED + 1;
    for (unsigned short n = 1; n <= COUNT; ++n) {
        feed(first + n - 1);
        ASSERT_EQ(occupation.getIndicatorStatus(&progress, &remaining), RC_OK);
        EXPECT_FLOAT_EQ(progress, static_cast<float>(n) / COUNT) << "epoch " << n;
        EXPECT_EQ(remaining, n < COUNT ? static_cast<long>(m_status->getPositionRate() * (COUNT - n)) : 0);
        EXPECT_EQ(done.taken().size(), n < COUNT ? 0u : 1u);
    }
    // Stopped by itself: a regular stop with its result.
    ASSERT_EQ(done.taken().size(), 1u);
    EXPECT_EQ(done.taken()[0], (std::pair<unsigned short, unsigned long>{QSC::SVY::EV_OCC_STOPPED, RC_OK}));
    EXPECT_EQ(occupation.stop(false), QSC::SVY::RC_OCC_NOT_RUNNING);

    // The result is the engine's static solution over the occupied epochs:
    // close to the mean of their positions.
    POS::PositionC result;
    POS::GPSMeasDataC meas;
    ASSERT_EQ(occupation.getPosition(&result, &meas), RC_OK);
    EXPECT_EQ(meas.m_ulStaticCount, COUNT);
    XyzT mean{};
    for (size_t k = first; k < first + COUNT; ++k) {
        const XyzT p = positionOf(k);
        for (int i = 0; i < 3; ++i) {
            mean[i] += p[i] / COUNT;
        }
    }
    const XyzT got = cartesian(result);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], mean[i], 0.02) << "axis " << i;
    }
    // The last occupied epoch is the result.
    const XyzT last = positionOf(first + COUNT - 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], last[i], 1e-3) << "axis " << i;
    }

    // Positions after the stop no longer reach it.
    feed(first + COUNT);
    POS::PositionC unchanged;
    ASSERT_EQ(occupation.getPosition(&unchanged, nullptr), RC_OK);
    const XyzT still = cartesian(unchanged);
    EXPECT_EQ(still, got);
    occupation.detach();
}

using OccupationEventsT = std::vector<std::pair<unsigned short, unsigned long>>;
const OccupationEventsT STOPPED_BY_ITSELF = {{QSC::SVY::EV_OCC_STOPPED, RC_OK}};

// The engine's point of a recorded ECEF position, as a position.
POS::PositionC geodeticAt(const double (&xyz)[3], double up = 0.0)
{
    POS_POINT mark{};
    mark.valid1 = POS_V1_COORDS;
    POS_CTL_Cart2Geo(POS_COORDS{{xyz[0], xyz[1], xyz[2]}}, &mark.coords);
    mark.coords.c[2] += up;
    POS::PositionC position;
    CSC::convertPointToPositionAndMeas(mark, position, nullptr);
    return position;
}

// An instant occupation ends with the position the engine interpolated at
// its tagged time once the epoch after that time is in. Started again for a
// time the engine no longer holds epochs around, it stops by itself without
// a new position and keeps the one of its earlier run.
TEST_F(FloatBaselineSurveyTest, InstantOccupationStopsWithThePositionAtItsTaggedTime)
{
    struct CaseT {
        const char* what;
        int epoch; // of the tagged time, from the last epoch fed
        uint32_t after; // ms after that epoch
        bool interpolated;
    };
    const CaseT cases[] = {
        {"before the next epoch", 0, 12345, true},
        {"three epochs ago", -3, 1000, false},
    };
    size_t next = 0;
    for (; next < 8; ++next) {
        feed(next);
    }
    QSC::SVY::InstantOccupationC occupation;
    RealBaselineSurveyRecorderT done;
    done.attach(occupation.getDoneSubject());
    ASSERT_EQ(occupation.attach(*m_survey), RC_OK);
    BSS::TIM::GpsC interpolatedAt;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t tagged = next - 1 + c.epoch;
        BSS::TIM::GpsC at = m_feed->rover[tagged].time;
        at += c.after;
        occupation.setTTPTime(at);
        const size_t stops = done.taken().size();
        ASSERT_EQ(occupation.start(), RC_OK);
        ASSERT_TRUE(settle());
        EXPECT_EQ(done.taken().size(), stops);
        feed(next++);
        ASSERT_EQ(done.taken().size(), stops + 1);
        EXPECT_EQ(done.taken().back(), STOPPED_BY_ITSELF.front());
        POS::PositionC result;
        POS::GPSMeasDataC meas;
        ASSERT_EQ(occupation.getPosition(&result, &meas), RC_OK);
        interpolatedAt = c.interpolated ? at : interpolatedAt;
        EXPECT_EQ(QSC::SVY::OccupationC::epochOf(meas).getMilliseconds(), interpolatedAt.getMilliseconds());
        if (c.interpolated) {
            const XyzT before = positionOf(tagged);
            const XyzT after = positionOf(tagged + 1);
            const double r = c.after / static_cast<double>(m_feed->rover[tagged + 1].time.getTotalMs() -
                                                             m_feed->rover[tagged].time.getTotalMs());
            const XyzT got = cartesian(result);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(got[i], before[i] + r * (after[i] - before[i]), 1e-3) << "axis " << i;
            }
        }
    }
    occupation.detach();
}

// A next-epoch occupation takes the first periodic position after its
// tagged time (the current time when none is tagged) and stops with it; an
// epoch after that time whose calculation fails stops it without one.
TEST_F(RealBaselineSurveyTest, NextEpochOccupationTakesTheFirstPositionAfterItsTime)
{
    struct CaseT {
        const char* what;
        bool tagged;
        size_t stopsAt; // offset of the epoch after the last one fed at the start
        bool fails;     // that epoch keeps three satellites only
    };
    const CaseT cases[] = {
        {"untagged", false, 1, false},
        {"tagged at the next epoch's time, which is not after it", true, 2, false},
        {"untagged, the next epoch failing", false, 1, true},
    };
    size_t next = 0;
    feed(next++);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        QSC::SVY::NextEpochOccupationC occupation;
        RealBaselineSurveyRecorderT done;
        done.attach(occupation.getDoneSubject());
        if (c.tagged) {
            occupation.setTTPTime(m_feed->rover[next].time);
        }
        ASSERT_EQ(occupation.attach(*m_survey), RC_OK);
        ASSERT_EQ(occupation.start(), RC_OK);
        const size_t expected = next + c.stopsAt - 1;
        if (c.fails) {
            std::set<unsigned> kept;
            for (POS_OBS_CHANNEL& channel : m_feed->rover[expected].chan) {
                if (channel.uiPrn != 0 && kept.size() < 3) {
                    kept.insert(channel.uiPrn);
                }
                channel.uiPrn = kept.count(channel.uiPrn) ? channel.uiPrn : 0;
            }
        }
        for (; next <= expected; ++next) {
            EXPECT_TRUE(done.taken().empty()) << "stopped before epoch " << next;
            feed(next);
        }
        ASSERT_EQ(done.taken(), STOPPED_BY_ITSELF);
        POS::PositionC result;
        POS::GPSMeasDataC meas;
        ASSERT_EQ(occupation.getPosition(&result, &meas), c.fails ? CPI::RC_NA : RC_OK);
        if (!c.fails) {
            EXPECT_EQ(QSC::SVY::OccupationC::epochOf(meas).getTotalMs(), m_feed->rover[expected].time.getTotalMs());
            EXPECT_EQ(cartesian(result), positionOf(expected));
        }
        occupation.detach();
    }
}

// A static initialisation runs until the engine's first fixed position,
// which it keeps; it agrees with the independent kinematic solution.
TEST_F(RealBaselineSurveyTest, StaticInitialisationStopsAtTheFirstFixedPosition)
{
    using QSC::SVY::AmbInitOccupationC;
    feed(0);
    m_rates.setUserPosRate(1000);
    QSC::SVY::StaticAmbInitOccupationC occupation;
    RealBaselineSurveyRecorderT done;
    done.attach(occupation.getDoneSubject());
    occupation.setAutoStop(true);
    ASSERT_EQ(occupation.attach(*m_survey), RC_OK);
    ASSERT_EQ(occupation.start(), RC_OK);
    EXPECT_EQ(occupation.getInitResult(nullptr, nullptr), AmbInitOccupationC::RESULT_RUNNING);
    size_t k = 1;
    for (; k < 20 && done.taken().empty(); ++k) {
        feed(k);
    }
    ASSERT_EQ(done.taken(), STOPPED_BY_ITSELF);
    EXPECT_EQ(occupation.getInitResult(nullptr, nullptr), AmbInitOccupationC::RESULT_SUCCEEDED);
    POS::PositionC result;
    POS::GPSMeasDataC meas;
    ASSERT_EQ(occupation.getPosition(&result, &meas), RC_OK);
    EXPECT_EQ(static_cast<int32_t>(result.getCoordinateClass()), CSC::CLASS_PHASE);
    EXPECT_EQ(static_cast<int32_t>(result.getCoordinateSubClass()), CSC::SUBCLASS_FIXED);
    const int64_t ms = QSC::SVY::OccupationC::epochOf(meas).getTotalMs();
    EXPECT_EQ(ms, m_feed->rover[k - 1].time.getTotalMs());
    const double* truth = RealBaseline::roverTruth(ms - m_feed->rover.front().time.getTotalMs());
    ASSERT_NE(truth, nullptr);
    const XyzT got = cartesian(result);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], truth[i], 0.02) << "axis " << i;
    }
    occupation.detach();
}

// Without a fixed position the owner's stop ends it without a result.
TEST_F(FloatBaselineSurveyTest, StaticInitialisationStoppedBeforeAFixEndsWithoutAResult)
{
    using QSC::SVY::AmbInitOccupationC;
    feed(0);
    QSC::SVY::StaticAmbInitOccupationC occupation;
    RealBaselineSurveyRecorderT done;
    done.attach(occupation.getDoneSubject());
    ASSERT_EQ(occupation.attach(*m_survey), RC_OK);
    ASSERT_EQ(occupation.start(), RC_OK);
    feed(1);
    feed(2);
    EXPECT_TRUE(done.taken().empty());
    ASSERT_EQ(occupation.stop(false), RC_OK);
    EXPECT_EQ(done.taken(), STOPPED_BY_ITSELF);
    EXPECT_EQ(occupation.getInitResult(nullptr, nullptr), AmbInitOccupationC::RESULT_STOPPED);
    occupation.detach();
}

// On the rover's true mark the known-point initialisation succeeds and the
// occupation stops with the next static position; on a mark half a metre
// off it fails within the engine's own limit and stops at once.
TEST_F(RealBaselineSurveyTest, KnownPointInitialisationSucceedsOnTheTrueMarkAndFailsOnAWrongOne)
{
    using QSC::SVY::AmbInitOccupationC;
    struct CaseT {
        const char* what;
        double up;
        long timeout; // the engine's limit; -1 its own
        unsigned char result;
    };
    const CaseT cases[] = {
        {"true mark", 0.0, 3600000, AmbInitOccupationC::RESULT_SUCCEEDED},
        {"wrong mark", 0.5, -1, AmbInitOccupationC::RESULT_FAILED},
    };
    m_rates.setUserPosRate(1000);
    size_t next = 0;
    feed(next++);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        QSC::SVY::KnownAmbInitOccupationC occupation;
        RealBaselineSurveyRecorderT done;
        done.attach(occupation.getDoneSubject());
        occupation.setKnownPosition(geodeticAt(RealBaseline::kStaticRover, c.up), 0.0f, true, u"MARK 3040", 3040);
        occupation.setTimeout(c.timeout);
        ASSERT_EQ(occupation.attach(*m_survey), RC_OK);
        ASSERT_EQ(occupation.start(), RC_OK);
        const size_t last = next + 40;
        for (; next < last && done.taken().empty(); ++next) {
            feed(next);
        }
        ASSERT_EQ(done.taken(), STOPPED_BY_ITSELF);
        EXPECT_EQ(occupation.getInitResult(nullptr, nullptr), c.result);
        occupation.detach();
    }
}

// Logged epochs of the recording drive the satellite-count indicator: the
// time each count of L2 satellites has been tracked since the occupation
// began, against the time it needs, until one of them is complete.
class LoggedBaselineSurveyTest : public RealBaselineSurveyTest {
protected:
    bool logging() const override { return true; }
};

TEST_F(LoggedBaselineSurveyTest, SatelliteCountIndicatorFollowsTheLoggedEpochsUntilACountIsComplete)
{
    constexpr uint32_t LOG_RATE = 30000;
    DAT::MDB::MdbConfigRecorderC settings;
    settings.setDefaultParams();
    settings.setMdbLogMode(2);
    settings.setLoggingRateStatic(LOG_RATE);
    settings.setObsSmoothing(false);
    DAT::MDB::MultiMDBControlC* control = m_logging->getMultiMDBControl();
    ASSERT_EQ(control->setLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, settings), RC_OK);
    m_survey->activateSurvey();
    ASSERT_TRUE(m_barrier.pass(control->getTask()));
    ASSERT_TRUE(m_survey->isLoggingRawData());
    feed(0);

    // The receiver loses L2 of two satellites for one epoch: the time for
    // eight satellites starts again after it.
    unsigned dropped = 0;
    for (POS_OBS_CHANNEL& c : m_feed->rover[2].chan) {
        if (dropped < 2 && c.uiPrn != 0 && POS_ChannelSignal(c) == POS_SIG_L2) {
            c.uiPrn = 0;
            ++dropped;
        }
    }
    ASSERT_EQ(dropped, 2u);
    // Needed for 4, 5, 6, 7 and 8 satellites.
    const unsigned long required[QSC::SVY::NormalOccupationC::SAT_COUNTS] = {150000, 240000, 150000, 180000, 60000};
    QSC::SVY::NormalOccupationC occupation;
    RealBaselineSurveyRecorderT done;
    done.attach(occupation.getDoneSubject());
    ASSERT_EQ(occupation.setIndicatorNumSats(required), RC_OK);
    occupation.setAutoStop(true);
    ASSERT_EQ(occupation.attach(*m_survey), RC_OK);
    ASSERT_EQ(occupation.start(), RC_OK);

    // Since when at least n satellites are tracked on L2, from the start on.
    int64_t since[QSC::SVY::NormalOccupationC::SAT_COUNTS];
    std::fill(std::begin(since), std::end(since), -1);
    float expectedProgress = 0.0f;
    size_t k = 1;
    for (; k < 20 && done.taken().empty(); ++k) {
        feed(k);
        ASSERT_TRUE(m_barrier.pass(control->getTask()) && settle());
        const POS_OBSERVATION& epoch = m_feed->rover[k];
        unsigned l2 = 0;
        for (const POS_OBS_CHANNEL& c : epoch.chan) {
            l2 += c.uiPrn >= 1 && c.uiPrn <= 32 && (c.flags & 0x80) && POS_ChannelSignal(c) == POS_SIG_L2 ? 1 : 0;
        }
        const int64_t now = epoch.time.getTotalMs();
        long expectedRemaining = -1;
        for (unsigned i = 0; i < QSC::SVY::NormalOccupationC::SAT_COUNTS; ++i) {
            since[i] = l2 >= 4 + i ? (since[i] < 0 ? now : since[i]) : -1;
            const int64_t span = since[i] < 0 ? 0 : now - since[i];
            if (span == 0) {
                continue;
            }
            const double x = static_cast<double>(span) / static_cast<double>(required[i]);
            expectedProgress = std::max(expectedProgress, static_cast<float>(x));
            const long left = x >= 1.0 ? 0 : std::lround((1.0 - x) * static_cast<double>(required[i]));
            expectedRemaining = expectedRemaining < 0 ? left : std::min(expectedRemaining, left);
        }
        if (expectedRemaining > 0) {
            expectedRemaining = (expectedRemaining + LOG_RATE - 1) / LOG_RATE * LOG_RATE;
        }
        float progress = -1.0f;
        long remaining = -2;
        ASSERT_EQ(occupation.getIndicatorStatus(&progress, &remaining), RC_OK);
        EXPECT_FLOAT_EQ(progress, expectedProgress) << "epoch " << k << ", " << l2 << " satellites on L2";
        EXPECT_EQ(remaining, expectedRemaining) << "epoch " << k;
        EXPECT_EQ(done.taken().empty(), expectedProgress < 0.999999f) << "epoch " << k;
    }
    ASSERT_EQ(done.taken(), STOPPED_BY_ITSELF);
    EXPECT_GE(expectedProgress, 1.0f);
    EXPECT_EQ(k, 6u); // eight satellites for 60 s from epoch 3 on
    occupation.detach();
}

// The engine runs as the reference station of the baseline: the base's
// recording is its own receiver's.
class ReferenceBaselineSurveyTest : public RealBaselineSurveyTest {
protected:
    bool rtk() const override { return false; }
    bool reference() const override { return true; }
};

// An RTCM 3 output that keeps what it writes.
struct HeldOutputT {
    HeldOutputT()
    {
        out.setWriter(&wire);
        out.setObsRate(30000);
        CDV::REL::CommonConfigurationT common{};
        common.m_eFormat = CDV::REL::CommonConfigurationT::RTCM3;
        out.setConfiguration(common, CDV::REL::RTCM3ConfigurationT{1, 3000, 5000, 759});
        out.start(BSS::TSK::StartModeT{});
    }
    ~HeldOutputT()
    {
        out.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(out.waitForStop(TestSupport::HANG_BOUND_MS));
    }
    // The millisecond of the last epoch the output sent; -1 before any.
    int64_t lastSent()
    {
        CDV::REL::RtmeInObservationDataT sent{};
        return out.getCurrentRtmeOutObservation(&sent) == RC_OK ? static_cast<int64_t>(sent.ulMs) : -1;
    }
    // Whether the output sends epoch `ms` (bounded, for a broken engine).
    bool sends(uint32_t ms)
    {
        return TestSupport::eventually([&] { return lastSent() == ms; });
    }
    RelTest::BufferWriterC wire;
    CDV::REL::RTCM3OutControllerC out;
};

// While a reference occupation with an output position runs, the outputs
// the survey controller holds - attached before or during it - are fed by
// the engine and send the station at that position; when it stops they are
// let go and send nothing more.
TEST_F(ReferenceBaselineSurveyTest, ARunningReferenceOccupationFeedsTheHeldOutputs)
{
    HeldOutputT before;
    HeldOutputT during;
    ASSERT_EQ(m_survey->attachRtmeOutController(&before.out), RC_OK);
    CDV::REL::RtmeInReferenceStationT station{};
    EXPECT_EQ(before.out.getCurrentRtmeOutStationInfo(&station, nullptr, nullptr), CPI::RC_NA); // not fed yet

    POS_POINT mark{};
    mark.valid1 = POS_V1_COORDS;
    ASSERT_EQ(POS_CTL_Cart2Geo(POS_COORDS{{RealBaseline::kBase[0], RealBaseline::kBase[1], RealBaseline::kBase[2]}},
                               &mark.coords),
              RC_OK);
    POS::PositionC position;
    CSC::convertPointToPositionAndMeas(mark, position, nullptr);
    RealBaselineSurveyRecorderT requests; // the outputs asking for the station's epochs
    requests.attach(POS::REF::getOutRequestSubject());
    QSC::SVY::RefOccupationC occupation;
    ASSERT_EQ(occupation.setRefOutPosition(position, 0.0f, true), RC_OK);
    ASSERT_EQ(occupation.attach(*m_survey), RC_OK);
    ASSERT_EQ(occupation.start(), RC_OK);
    EXPECT_TRUE(m_status->isRefMode());
    ASSERT_EQ(m_survey->attachRtmeOutController(&during.out), RC_OK);

    // Both outputs ask for the station's epochs from their own tasks; the
    // recording starts once the engine has taken the requests.
    const auto registered = [&] {
        const auto events = requests.taken();
        return std::count_if(events.begin(), events.end(), [](const auto& e) { return e.first == POS::REF::OUT_REQUEST_ASKED; });
    };
    const POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
    const bool asked = TestSupport::eventually([&] {
        return registered() == 2 && m_feed->engine.drain(PosTest::TASK_POSITION) && cfg != nullptr &&
               cfg->isOutputActive();
    });
    ASSERT_TRUE(asked) << "the engine did not take the outputs' requests";
    // Each output listens for the epochs from its own task once its request
    // is taken: an epoch handed out before it listens is not sent.
    for (HeldOutputT* output : {&before, &during}) {
        BSS::TSK::TEST::BarrierC listening;
        BSS::TSK::CommandTaskC* task = BSS::TSK::TEST::commandTaskOf(output->out);
        ASSERT_TRUE(task != nullptr && listening.pass(task)) << "an output did not start listening";
    }
    const size_t epochs = 4;
    for (size_t k = 0; k < epochs; ++k) {
        feed(k);
        const uint32_t ms = static_cast<uint32_t>(m_feed->rover[k].time.getMilliseconds());
        EXPECT_TRUE(before.sends(ms)) << "epoch " << k;
        EXPECT_TRUE(during.sends(ms)) << "epoch " << k;
    }
    for (HeldOutputT* output : {&before, &during}) {
        EXPECT_FALSE(output->wire.take().empty());
        ASSERT_EQ(output->out.getCurrentRtmeOutStationInfo(&station, nullptr, nullptr), RC_OK);
        EXPECT_FALSE(station.bPhaseCentre);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(station.adCoords[i], RealBaseline::kBase[i], 1e-3) << "axis " << i;
        }
    }

    ASSERT_EQ(occupation.stop(false), RC_OK);
    EXPECT_FALSE(m_status->isRefMode());
    requests.detach();
    EXPECT_EQ(before.out.getCurrentRtmeOutStationInfo(&station, nullptr, nullptr), CPI::RC_NA);
    EXPECT_EQ(during.out.getCurrentRtmeOutStationInfo(&station, nullptr, nullptr), CPI::RC_NA);
    const int64_t last = before.lastSent();
    feed(epochs);
    ASSERT_TRUE(m_feed->engine.drain(PosTest::TASK_POSITION));
    EXPECT_EQ(before.lastSent(), last);
    EXPECT_EQ(during.lastSent(), last);
    occupation.detach();
    EXPECT_EQ(m_survey->detachAllRtmeOutControllers().size(), 2u);
}

} // namespace
