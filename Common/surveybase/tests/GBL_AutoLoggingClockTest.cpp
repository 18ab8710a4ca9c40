// The auto-points engine of the survey screen on the presentation task's
// manual clock. The measurements are scripted (time, dimensions, quality,
// the static flag, the coordinate quality) and announced on a subject of
// the test in place of the sensor's; the running firmware and a real
// measurement job take the points and the host's window counts the beeps.
// Nothing is replayed: time moves only when the test moves it.
#include "GblMeasuringFirmwareFixture.h"
#include "GblSurveyScreen.h"

#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "GBL_AutoLogging.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "Qcf/QCF_RawDataAutoLogConfig.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_SimWindow.h"
#include "uikit/GUI_SubSystem.h"
#include "uikit/RSC_Beep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using GBL::AutoPntsConfigModelC;

// One scripted measurement.
struct ScriptedEpochT {
    unsigned long milliseconds; // of the week
    bool threeD;
    unsigned long quality; // presence bits of the coordinate quality (7: all three)
    bool isStatic;
    float cq; // the 3D coordinate quality the position gives
};

// The engine with the sensor replaced by the test's script: measurement
// `handle` is announced on the test's subject and read from the script.
class ScriptedAutoLogEngineC : public GBL::AutoLogEngineC {
public:
    using GBL::AutoLogEngineC::AutoLogEngineC;
    ~ScriptedAutoLogEngineC() override { Stop(false); }

    void Measure(unsigned short handle, const ScriptedEpochT& epoch)
    {
        m_epochs[handle] = epoch;
        m_subject.notify(handle, 0);
    }
    void LoseMeasurement() { m_subject.notify(0xFFFF, 1); }

    // The measurements the framework handed to Store, in order.
    std::vector<unsigned short> handed;

protected:
    BSS::TSK::SubjectC* GetMeasEventSubject() override { return &m_subject; }
    bool ReadMeasurement(unsigned short handle, SDI::PositionC& position, SDI::GPSMeasDataC& meas) override
    {
        const auto found = m_epochs.find(handle);
        if (found == m_epochs.end()) {
            return false;
        }
        const ScriptedEpochT& epoch = found->second;
        // A metre north per handle, so that no two points coincide.
        position = ABL::TEST::measuredAt(0.8 + handle / 6378137.0, 0.12, epoch.threeD ? 400.0 : 0.0);
        if (!epoch.threeD) {
            position.SetCRS(SDI::CoordinateReferenceSystemC(SDI::CoordinateReferenceSystemC::CoordSystemKindT{2},
                                                            SDI::CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                                            SDI::CoordinateReferenceSystemC::HeightKindT{0}));
        }
        // m·sqrt(q11 + q22 + q33) with q11 = q22 = q33 = 1: the CQ asked for.
        position.GetQuality().SetStatus(epoch.quality);
        position.GetQuality().SetMeanError(epoch.cq / std::sqrt(3.0f));
        position.GetQuality().SetQMatrix(SDI::QMatrixC(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f));
        meas = SDI::GPSMeasDataC();
        meas.GetImpl()->time = SDI::GPSTimeC(2000, epoch.milliseconds);
        if (epoch.isStatic) {
            meas.GetImpl()->setStaticFlag();
        }
        return true;
    }
    bool Store(unsigned short handle) override
    {
        handed.push_back(handle);
        return GBL::AutoLogEngineC::Store(handle);
    }

private:
    std::map<unsigned short, ScriptedEpochT> m_epochs;
    BSS::TSK::SubjectC m_subject;
};

// The host's window: counts the beeps.
class BeepCountingWindowC : public GUI::SimWindowI {
public:
    void postUserMessage(unsigned) override {}
    void screenChanged() override {}
    void beep() override { ++beeps; }

    int beeps = 0;
};

class GblAutoLoggingClockTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    static constexpr float CQ_LIMIT = 0.5f;
    static constexpr float CQ_GOOD = 0.02f;
    static constexpr float CQ_BAD = 0.9f;

    void SetUp() override
    {
        GBL::TEST::MeasuringFirmwareTest::SetUp();
        GUI::SubSystemC::SetSimWindowHandle(&m_window);
        RSC::SIMEnableBeep(true);
        // The receiver's own auto points stay off: the screen makes no
        // engine of its own.
        QCF::RawDataAutoLogConfigC item;
        QCF::RawDataAutoLogConfigC::DataT data;
        data.autoLoggingOn = false;
        item.setData(data);
        ASSERT_EQ(CPI::RC_OK, item.activate(false));
        CCF::IDG::IdGeneratorCollectionC& templates =
            *CMN::CommonSystemAccessorC::getCommonConfigurator()->getIdGeneratorCollection();
        const long handle = templates.CreateNew(u"C0100", CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 0);
        ASSERT_GT(handle, 2);
        ASSERT_EQ(templates.SetCurrent(handle, CPI::ID_CAT_AUTO_POINTS), CPI::RC_OK);
        GBL::TEST::activateSurveyJob("CLOCK");
        m_screen = GBL::TEST::openSurveyScreen();
        ASSERT_NE(m_screen, nullptr);
        GBL::TEST::startSurveyRawDataLog();
        m_settings = new AutoPntsConfigModelC;
        ASSERT_TRUE(m_settingsHolder.SetModel(m_settings));
        m_settings->SetAutoLogAvailable(true);
        m_settings->SetStoreKind(ABL::AutoPntsConfigModelC::ALS_Job);
        m_settings->SetMonitoringCQMode(true);
        m_settings->Set3DCQLimit(CQ_LIMIT);
        m_settings->SetAutoStartMode(false);
    }
    void TearDown() override
    {
        ST4I_FailWriteAfter(-1);
        CloseJob();
        GUI::SubSystemC::SetSimWindowHandle(nullptr);
        GBL::TEST::MeasuringFirmwareTest::TearDown();
    }

    // The engine, the screen and the survey go; the job is closed.
    void CloseJob()
    {
        m_engine.reset();
        GBL::TEST::closeSurveyScreensAndJobs();
    }

    ScriptedAutoLogEngineC& StartEngine(ABL::AutoPntsConfigModelC::AutoLogConditionT condition,
                                        AutoPntsConfigModelC::BeepBehaviourT beep)
    {
        m_settings->SetCondition(condition);
        m_settings->SetTimeDiff(200); // the framework's interval lets every measurement through
        m_settings->SetDistanceDiff(0.1);
        m_settings->SetBeepBehaviour(beep);
        m_engine = std::make_unique<ScriptedAutoLogEngineC>(m_settings, m_screen);
        EXPECT_TRUE(m_engine->Start(true));
        return *m_engine;
    }

    static std::u16string MessageLine()
    {
        return std::u16string(GUI::DesktopC::Instance()->GetMessage().c_str());
    }
    static std::u16string NotStoredText()
    {
        return std::u16string(StringC(0, GBL::AutoLogEngineC::TOK_NOT_STORED).c_str());
    }

    GBL::SurveyControllerC* m_screen = nullptr;
    GUI::ModelHandlerC m_settingsHolder; // the settings outlive each engine
    AutoPntsConfigModelC* m_settings = nullptr;
    std::unique_ptr<ScriptedAutoLogEngineC> m_engine;
    BeepCountingWindowC m_window;
};

// Only a moving three-dimensional position of quality status 7 becomes a
// point, and no sooner than a second after the last one taken (or when the
// time went back); a lost measurement says so on the message line.
TEST_F(GblAutoLoggingClockTest, OnlyUsableMeasurementsASecondApartBecomePoints)
{
    ScriptedAutoLogEngineC& engine = StartEngine(ABL::AutoPntsConfigModelC::ALC_Time, AutoPntsConfigModelC::BB_Never);
    const struct {
        const char* what;
        ScriptedEpochT epoch;
        bool handed;
    } cases[] = {
        {"the first usable measurement", {100000, true, 7, false, CQ_GOOD}, true},
        {"999 ms later", {100999, true, 7, false, CQ_GOOD}, false},
        {"1000 ms after the first", {101000, true, 7, false, CQ_GOOD}, true},
        {"a 2D position", {102500, false, 3, false, CQ_GOOD}, false},
        {"a 3D position without height quality", {103500, true, 3, false, CQ_GOOD}, false},
        {"a 3D position of quality 5", {104500, true, 5, false, CQ_GOOD}, false},
        {"a static measurement", {105500, true, 7, true, CQ_GOOD}, false},
        {"usable again", {106000, true, 7, false, CQ_GOOD}, true},
        {"the time went back", {50000, true, 7, false, CQ_GOOD}, true},
        {"500 ms on from there", {50500, true, 7, false, CQ_GOOD}, false},
    };
    std::vector<unsigned short> expected;
    unsigned short handle = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.Measure(handle, c.epoch);
        GUI::PresentationLoopC::ProcessPending();
        if (c.handed) {
            expected.push_back(handle);
        }
        EXPECT_EQ(engine.handed, expected);
        ++handle;
    }
    EXPECT_EQ(engine.GetPointModel()->GetAutoStoredPointsCount(), expected.size());

    GUI::DesktopC::Instance()->MessageShow(StringC());
    engine.LoseMeasurement();
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(MessageLine(), NotStoredText());

    // A fresh connection finds the points under the ids the engine gave.
    CloseJob();
    GBL::TEST::FreshJobC job("CLOCK");
    for (std::size_t n = 0; n < expected.size(); ++n) {
        const std::u16string id = u"C010" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        EXPECT_EQ(ABL::TEST::pointsOf(job.database(), id.c_str(), 32).size(), 1u) << "point " << n;
    }
}

// A measurement over the CQ limit gives no point: the message line says so
// once per exceedance, and with the time condition a beep sounds at most
// once per 450 ms of the clock however often the measurements come.
TEST_F(GblAutoLoggingClockTest, WithTheTimeConditionAnExceededCQBeepsAtMostEvery450Ms)
{
    ScriptedAutoLogEngineC& engine =
        StartEngine(ABL::AutoPntsConfigModelC::ALC_Time, AutoPntsConfigModelC::BB_CQExceeded);
    GUI::PresentationLoopC::AdvanceTime(1010);
    GUI::DesktopC::Instance()->MessageShow(StringC());
    // Twenty measurements over the limit, one every 100 ms of the clock
    // (and a second apart in measurement time): from 1010 ms to 2910 ms the
    // clock passes through the 450 ms slots 2 to 6.
    std::set<long> slots;
    for (unsigned short n = 0; n < 20; ++n) {
        if (n > 0) {
            GUI::PresentationLoopC::AdvanceTime(100);
        }
        slots.insert(GUI::PresentationLoopC::GetTicks() * GUI::PresentationLoopC::MS_PER_TICK / 450);
        engine.Measure(static_cast<unsigned short>(n + 1), {200000UL + 1000UL * n, true, 7, false, CQ_BAD});
        GUI::PresentationLoopC::ProcessPending();
        if (n == 0) {
            EXPECT_EQ(MessageLine(), NotStoredText()) << "the first exceedance is said";
            GUI::DesktopC::Instance()->MessageShow(StringC());
        }
    }
    EXPECT_EQ(slots.size(), 5u);
    EXPECT_EQ(m_window.beeps, static_cast<int>(slots.size()));
    EXPECT_EQ(MessageLine(), u"") << "said once per exceedance";
    EXPECT_EQ(engine.handed.size(), 20u);
    EXPECT_EQ(engine.GetPointModel()->GetAutoStoredPointsCount(), 0u);

    // A good measurement ends the exceedance; the next one is said again.
    engine.Measure(30, {300000, true, 7, false, CQ_GOOD});
    engine.Measure(31, {301000, true, 7, false, CQ_BAD});
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(engine.GetPointModel()->GetAutoStoredPointsCount(), 1u);
    EXPECT_EQ(MessageLine(), NotStoredText());
}

// With any other condition the beeps come from the engine's 200 ms timer,
// at most once per 900 ms of the clock, while the exceedance lasts; with
// another beep setting there is none.
TEST_F(GblAutoLoggingClockTest, WithOtherConditionsAnExceededCQBeepsAtMostEvery900Ms)
{
    for (const auto beep : {AutoPntsConfigModelC::BB_CQExceeded, AutoPntsConfigModelC::BB_PointStored}) {
        SCOPED_TRACE(static_cast<int>(beep));
        m_window.beeps = 0;
        ScriptedAutoLogEngineC& engine = StartEngine(ABL::AutoPntsConfigModelC::ALC_Distance, beep);
        const long started = GUI::PresentationLoopC::GetTicks() * GUI::PresentationLoopC::MS_PER_TICK;
        GUI::PresentationLoopC::AdvanceTime(10);
        engine.Measure(1, {400000, true, 7, false, CQ_BAD});
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(m_window.beeps, 0) << "no beep at the exceedance itself";
        // The timer ticks every 200 ms from the start; ten ticks.
        std::set<long> slots;
        for (int tick = 1; tick <= 10; ++tick) {
            slots.insert((started + 200L * tick) / 900);
        }
        slots.erase(0); // the slot the filter was primed in
        GUI::PresentationLoopC::AdvanceTime(2000 - 10);
        const int expected = beep == AutoPntsConfigModelC::BB_CQExceeded ? static_cast<int>(slots.size()) : 0;
        EXPECT_EQ(m_window.beeps, expected);
        EXPECT_LT(expected, 10) << "fewer beeps than ticks";
        m_engine.reset();
    }
}

// A job that keeps refusing the points shows its error once, not once a
// measurement; after a point it stores again, a new refusal is shown again.
TEST_F(GblAutoLoggingClockTest, AJobThatKeepsRefusingShowsItsErrorOncePerRefusal)
{
    ScriptedAutoLogEngineC& engine = StartEngine(ABL::AutoPntsConfigModelC::ALC_Time, AutoPntsConfigModelC::BB_Never);
    const auto errorBoxes = [] {
        int count = 0;
        for (const std::string& line : loggedTexts()) {
            count += line.rfind("Message 9997", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    const int before = errorBoxes();
    const struct {
        const char* what;
        bool jobRefuses;
        int boxes; // since the start
        unsigned long stored;
    } cases[] = {
        {"the first refusal", true, 1, 0},
        {"the second refusal", true, 1, 0},
        {"the third refusal", true, 1, 0},
        {"a point stored", false, 1, 1},
        {"a refusal after it", true, 2, 1},
        {"and another", true, 2, 1},
    };
    unsigned short handle = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ST4I_FailWriteAfter(c.jobRefuses ? 0 : -1);
        engine.Measure(handle, {500000UL + 1000UL * handle, true, 7, false, CQ_GOOD});
        GUI::PresentationLoopC::ProcessPending();
        ST4I_FailWriteAfter(-1);
        EXPECT_EQ(engine.handed.size(), handle) << "every measurement is tried";
        EXPECT_EQ(errorBoxes() - before, c.boxes);
        EXPECT_EQ(engine.GetPointModel()->GetAutoStoredPointsCount(), c.stored);
        ++handle;
    }
    EXPECT_TRUE(engine.IsRunning());
}

} // namespace
