// The unattended run of a wake-up session in the whole system: a session is
// stored while the system runs as usual; the system is switched off and
// powered up again by the clock alarm at the session's start. The system
// start then runs the session: the session's set is active with its antenna
// height, the survey screen occupies the session's point by itself and the
// session's end (the firmware clock moved past it) switches the system off.
// Leaving the survey first cancels the end.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "GBL_SurveyController.h"
#include "GBL_SurveyModel.h"
#include "GBL_WakeUpModel.h"
#include "GBL_WakeUpSurveyApplication.h"
#include "GblFirmwareRun.h"

#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Ccf/CCF_ConfigSetConfig.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qmn/QMN_FirmwareStatus.h"
#include "Wup/WUP_Controller.h"
#include "Wup/WUP_DataManager.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_PresentationLoop.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr double WAKE_UP_RUN_DAY_S = 86400.0;
constexpr uint32_t WAKE_UP_RUN_DURATION_S = 180;
constexpr float WAKE_UP_RUN_HEIGHT = 1.375f;

// The firmware clock set to a GPS date (days).
void setWakeUpRunClock(double gpsDays)
{
    const auto ms =
        static_cast<int64_t>((gpsDays - BSS::TIM::ModJulC::GPS_EPOCH_MJD) * WAKE_UP_RUN_DAY_S * 1000.0 + 0.5);
    (void)BSS::TIM::GpsC::fromTotalMs(ms).makeToCurrentTime(); // the simulated clock always takes it
}

// Counts the session ends the wake-up controller reports.
class WakeUpRunEndsC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short, unsigned long type) override
    {
        if (type == WUP::SESSION_END_REACHED) {
            ++ends;
        }
    }
    std::atomic<int> ends{0};
};

// Fires once the time service passed a given GPS time.
class WakeUpRunWitnessC : public BSS::TSK::CommandC {
public:
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }
    void onFire(unsigned short, unsigned long) { fired = true; }
    std::atomic<bool> fired{false};
};

class WakeUpRunTest : public GblTest::FirmwareRunTest {
protected:
    void TearDown() override
    {
        BSS::HAL::setPowerUpModeForSimulation(-1);
        FirmwareRunTest::TearDown();
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
    }

    // Stores session 3 (point WU7, 3 minutes, tomorrow) on the running
    // system's active set, switches the system off and powers it up by the
    // alarm a second after the session's start.
    void wakeUpForTheSession()
    {
        ASSERT_TRUE(startFirmware()) << QMN::FirmwareStatusC::get().failure;
        const bool stored = onScreens([&] {
            CCF::ConfigSetConfigC active;
            if (active.get() != CPI::RC_OK) {
                return false;
            }
            BSS::TIM::ModJulC now(BSS::TIM::GpsC::getCurrentTime());
            m_start = std::floor(now.getDate()) + 1.0 + 10.0 / 24.0;
            WUP::InfoC session;
            session.unSessionId = 3;
            session.start = BSS::TIM::ModJulC(m_start);
            session.start.setTimeBase(BSS::TIM::TB_GPS);
            session.duration = WAKE_UP_RUN_DURATION_S;
            session.executions = 1;
            session.antennaHeight = WAKE_UP_RUN_HEIGHT;
            session.pointInputMode = WUP::POINT_ENTER;
            std::char_traits<char16_t>::copy(session.pointId, u"WU7", 4);
            std::char_traits<char16_t>::copy(session.configName, active.getName(),
                                             std::char_traits<char16_t>::length(active.getName()) + 1);
            m_setName = active.getName();
            WUP::DataManagerC* store = GBL::WakeUpModelC::GetDataManager();
            return store != nullptr && store->newWakeUpSession(session) == CPI::RC_OK;
        });
        ASSERT_TRUE(stored);
        stopFirmware();
        joinFirmware();

        BSS::HAL::setPowerUpModeForSimulation(WUP::ControllerC::POWER_UP_BY_ALARM);
        setWakeUpRunClock(m_start + 1.0 / WAKE_UP_RUN_DAY_S);
        ASSERT_TRUE(startFirmware()) << QMN::FirmwareStatusC::get().failure;
    }

    // The session's run, once the system start made it the active
    // application; null otherwise.
    static GBL::WakeUpSurveyApplicationC* run()
    {
        return dynamic_cast<GBL::WakeUpSurveyApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    }

    double m_start = 0.0;
    std::u16string m_setName;
};

TEST_F(WakeUpRunTest, TheAlarmRunsTheSessionOnItsPointAndItsEndSwitchesTheSystemOff)
{
    wakeUpForTheSession();
    struct SeenT {
        bool running = false;
        unsigned short session = 0;
        unsigned long modifier = 0;
        std::u16string point;
        bool occupying = false;
        float height = 0.0f;
        std::u16string set;
    };
    const SeenT seen = onScreens([] {
        SeenT s;
        GBL::WakeUpSurveyApplicationC* app = run();
        if (app == nullptr || app->GetSurveyController() == nullptr) {
            return s;
        }
        s.running = app->GetSingleController() == app->GetSurveyController();
        s.session = app->GetSessionId();
        GBL::SurveyModelC* model = app->GetSurveyController()->GetSurveyModel();
        s.modifier = model->GetSurveyModifier();
        s.point = std::u16string(model->GetPointId().View());
        s.occupying = app->GetSurveyController()->GetSurveyState() == GBL::SS_Occupying;
        QCF::AntennaConfigC antenna;
        if (antenna.get() == CPI::RC_OK) {
            s.height = antenna.getStaticHeight().height;
        }
        CCF::ConfigSetConfigC active;
        if (active.get() == CPI::RC_OK) {
            s.set = active.getName();
        }
        return s;
    });
    ASSERT_TRUE(seen.running) << "the system start did not run the session";
    EXPECT_EQ(seen.session, 3);
    EXPECT_EQ(seen.modifier, GBL::WakeUpSurveyApplicationC::RUN_MODIFIER) << "start, store and end by themselves";
    EXPECT_EQ(seen.point, u"WU7");
    EXPECT_TRUE(seen.occupying) << "the occupation starts at once";
    EXPECT_FLOAT_EQ(seen.height, WAKE_UP_RUN_HEIGHT) << "the session's height is the set's";
    EXPECT_EQ(seen.set, m_setName);

    // The session's end switches the system off.
    setWakeUpRunClock(m_start + (WAKE_UP_RUN_DURATION_S + 1.0) / WAKE_UP_RUN_DAY_S);
    ASSERT_TRUE(TestSupport::eventually(
        [] { return QMN::FirmwareStatusC::get().state == QMN::FirmwareStateT::SWITCHED_OFF; }))
        << "the system runs on after the session's end";
    joinFirmware();
}

// A box nobody answers at the session's end is closed without an answer,
// and the system still goes off.
TEST_F(WakeUpRunTest, ABoxLeftOpenAtTheSessionsEndDoesNotKeepTheSystemOn)
{
    wakeUpForTheSession();
    ASSERT_NE(onScreens([] { return run(); }), nullptr) << "the system start did not run the session";
    auto answer = std::make_shared<std::atomic<long>>(-1);
    GUI::PresentationLoopC::Post([answer] {
        GUI::MessageDialogC box;
        box.SetMessageStr(StringC(u"Left open"));
        box.SetResultMask(GUI::MessageDialogC::MBR_YES | GUI::MessageDialogC::MBR_NO);
        *answer = box.Execute();
    });
    ASSERT_TRUE(onScreens([] { return GUI::DesktopC::Instance()->HasModal(); })) << "the box is open";

    setWakeUpRunClock(m_start + (WAKE_UP_RUN_DURATION_S + 1.0) / WAKE_UP_RUN_DAY_S);
    ASSERT_TRUE(TestSupport::eventually(
        [] { return QMN::FirmwareStatusC::get().state == QMN::FirmwareStateT::SWITCHED_OFF; }))
        << "the open box kept the system on after the session's end";
    joinFirmware();
    EXPECT_EQ(answer->load(), GUI::MessageDialogC::MBR_NONE) << "closed without an answer";
}

TEST_F(WakeUpRunTest, AnAlarmPowerUpWithoutASessionLeavesTheAntennaAsItWas)
{
    ASSERT_TRUE(startFirmware()) << QMN::FirmwareStatusC::get().failure;
    const bool set = onScreens([] {
        QCF::AntennaConfigC antenna;
        if (antenna.get() != CPI::RC_OK) {
            return false;
        }
        QCF::AntennaHeightT height = antenna.getStaticHeight();
        height.height = WAKE_UP_RUN_HEIGHT;
        antenna.setStaticHeight(height);
        return antenna.activate(true) == CPI::RC_OK;
    });
    ASSERT_TRUE(set);
    stopFirmware();
    joinFirmware();

    BSS::HAL::setPowerUpModeForSimulation(WUP::ControllerC::POWER_UP_BY_ALARM);
    ASSERT_TRUE(startFirmware()) << QMN::FirmwareStatusC::get().failure;
    EXPECT_EQ(onScreens([] { return run(); }), nullptr) << "a run without a session";
    const float height = onScreens([] {
        QCF::AntennaConfigC antenna;
        return antenna.get() == CPI::RC_OK ? antenna.getStaticHeight().height : -1.0f;
    });
    EXPECT_FLOAT_EQ(height, WAKE_UP_RUN_HEIGHT) << "the antenna height was overwritten";
}

TEST_F(WakeUpRunTest, LeavingTheSurveyFirstCancelsTheSessionsEnd)
{
    wakeUpForTheSession();
    const bool left = onScreens([] {
        GBL::WakeUpSurveyApplicationC* app = run();
        return app != nullptr && app->GetSurveyController() != nullptr &&
               app->GetSurveyController()->Close(GUI::EC_KEY_QUIT, false);
    });
    ASSERT_TRUE(left);
    WUP::ControllerC* wakeUp = QMN::CorvoSystemAccessorC::getWakeUpController();
    ASSERT_NE(wakeUp, nullptr);
    WakeUpRunEndsC ends;
    ends.attach(wakeUp->getWakeUpSubject());
    // A request of our own just after the session's end: once it fired, the
    // time service has passed the end.
    BSS::TSK::CommandTaskC task{61, 8}; // an id no firmware task has
    task.start(BSS::TSK::StartModeT{});
    WakeUpRunWitnessC witness;
    BSS::TIM::GpsTimeC after(BSS::TIM::ModJulC(m_start + (WAKE_UP_RUN_DURATION_S + 0.5) / WAKE_UP_RUN_DAY_S));
    after.toTimeBase(BSS::TIM::TB_GPS);
    BSS::TSK::TimeServiceRequestC request(after, &WakeUpRunWitnessC::onFire, &witness);
    ASSERT_EQ(request.attach(&task), CPI::RC_OK);

    setWakeUpRunClock(m_start + (WAKE_UP_RUN_DURATION_S + 1.0) / WAKE_UP_RUN_DAY_S);
    EXPECT_TRUE(TestSupport::eventually([&] { return witness.fired.load(); })) << "the clock never passed the end";
    request.detach();
    task.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    ends.detach();
    EXPECT_EQ(ends.ends.load(), 0) << "the session's end was not cancelled";
    EXPECT_EQ(onScreens([] { return run(); }), nullptr) << "the run ends with its survey";
    EXPECT_EQ(QMN::FirmwareStatusC::get().state, QMN::FirmwareStateT::RUNNING);
}

} // namespace
