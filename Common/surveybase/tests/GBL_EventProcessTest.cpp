// The firmware events the survey application base turns into what the user
// sees and hears, in a running firmware: the subjects of the status, survey
// and hardware controllers are notified as the firmware notifies them, and
// the message line, the message boxes (answered without a screen, so they
// show in the message log), the message log and the beeps are read back.
#include "GblFirmwareRun.h"

#include "GBL_Config.h"

#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"
#include "Wup/WUP_Controller.h"
#include "uikit/GUI_Desktop.h"
#include "utilkit/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace GblEventProcessTests {

constexpr unsigned short NO_MESSAGE = 0;

class GblEventTest : public GblTest::FirmwareRunTest {
protected:
    void SetUp() override
    {
        FirmwareRunTest::SetUp();
        ASSERT_TRUE(startFirmware()) << QMN::FirmwareStatusC::get().failure;
        QMN::TEST::firmwareLog().Watch(*CMN::CommonSystemAccessorC::getMessageLogger());
        m_status = QMN::CorvoSystemAccessorC::getCorvoSystemController()->getCommonStatusController();
    }

    // Notifies `subject` from this thread with the message line cleared
    // before; the message line once the screens have heard it.
    static StringC messageAfter(BSS::TSK::SubjectC* subject, unsigned short event, unsigned long param)
    {
        onScreens([] { GUI::DesktopC::Instance()->MessageClear(); });
        subject->notify(event, param);
        return onScreens([] { return GUI::DesktopC::Instance()->GetMessage(); });
    }
    static StringC text(unsigned short token)
    {
        const StringC loaded = token == NO_MESSAGE ? StringC() : StringC(0, token);
        EXPECT_TRUE(token == NO_MESSAGE || !loaded.IsEmpty()) << "no text " << token;
        return loaded;
    }

    // Every line of the message log since the firmware started, oldest first.
    static std::vector<std::string> loggedTexts() { return QMN::TEST::firmwareLog().Texts(); }
    static bool logged(const std::string& start)
    {
        const std::vector<std::string> texts = loggedTexts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.compare(0, start.size(), start) == 0; });
    }

    CSC::CommonStatusControllerC* m_status = nullptr;
};

TEST_F(GblEventTest, PositionTypesGiveTheirMessagesAndTheFirstFixBeeps)
{
    struct RowT {
        int coordClass;
        int subClass;
        unsigned short message;
        int beeps; // beeps so far
    };
    // Remembered at first: class 50, no sub-class.
    const RowT rows[] = {
        {40, 0, NO_MESSAGE, 0},  // nothing was lost
        {35, 2, NO_MESSAGE, 0},  // float
        {40, 0, 4390, 0},        // float lost
        {35, 4, NO_MESSAGE, 1},  // the first fix beeps
        {35, 4, NO_MESSAGE, 1},  // once
        {40, 0, 4391, 1},        // fix lost; remembered as class 40, sub-class 2
        {40, 0, NO_MESSAGE, 1},  // a second loss shows nothing
        {35, 4, NO_MESSAGE, 2},  // fixed again
        {35, 3, 4391, 2},        // fix lost to float
        {35, 2, NO_MESSAGE, 2},  // float stays float
        {35, 4, NO_MESSAGE, 3},  // fixed again
        {35, 1, 4391, 3},        // lost to another sub-class, which is not kept:
        {35, 1, 4391, 3},        // still remembered as fixed
        {12, 4, NO_MESSAGE, 3},  // another class is ignored
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(testing::Message() << "class " << row.coordClass << " sub-class " << row.subClass);
        const unsigned long param = static_cast<unsigned long>(row.coordClass) << 16 | row.subClass;
        EXPECT_EQ(messageAfter(m_status->getPositionTypeSubject(), 0, param), text(row.message));
        EXPECT_EQ(m_window.beeps.load(), row.beeps);
    }
}

TEST_F(GblEventTest, ReferenceLinkAndBadReferencePositionsShowOnTheMessageLine)
{
    BSS::TSK::SubjectC* wakeUp = QMN::CorvoSystemAccessorC::getWakeUpController()->getWakeUpSubject();
    struct RowT {
        const char* what;
        BSS::TSK::SubjectC* subject;
        unsigned short event;
        unsigned long param;
        unsigned short message;
    };
    const RowT rows[] = {
        {"link down", m_status->getRefLinkDownSubject(), POS::CTL::EV_REF_LINK_DOWN, 0, 4388},
        {"link up", m_status->getRefLinkDownSubject(), POS::CTL::EV_REF_LINK_UP, 0, NO_MESSAGE},
        {"bad reference position", m_status->getBadRefPosSubject(), 0, 0, 4387},
        {"bad reference output position", m_status->getBadRefOutPosSubject(), 3, 0, 4387},
        {"wake-up session end", wakeUp, 0, 2, NO_MESSAGE},
        {"wake-up alarm without an active session", wakeUp, 0, 1, NO_MESSAGE},
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(messageAfter(row.subject, row.event, row.param), text(row.message));
    }
}

TEST_F(GblEventTest, LossOfLockWarnsOnlyWhenTheWarningIsSwitchedOn)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "warning on" : "warning off");
        QCF::SatSettingsConfigC settings;
        ASSERT_EQ(settings.get(), CPI::RC_OK);
        settings.setFlag(on);
        ASSERT_EQ(settings.activate(false), CPI::RC_OK);
        EXPECT_EQ(messageAfter(m_status->getLoLSubject(), 0, 0), text(on ? 4389 : NO_MESSAGE));
        EXPECT_EQ(logged("Loss of lock"), on);
    }
}

TEST_F(GblEventTest, TheDopLimitWarnsOnlyWhileTheActiveSetChecksTheQuality)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "quality checked" : "quality not checked");
        CCF::ConfigSetProxyPtrT active;
        GBL::ConfigC* config = GBL::ConfigC::Instance();
        config->SetCQControl(on ? GBL::ConfigC::CQ_Position : GBL::ConfigC::CQ_Off);
        ASSERT_TRUE(config->Store(active));
        EXPECT_EQ(messageAfter(m_status->getDopLimitSubject(), 0, 0), text(on ? 8104 : NO_MESSAGE));
    }
}

TEST_F(GblEventTest, SatelliteWaasAndTemperatureEventsShowTheirBoxesAndLogTheTemperature)
{
    QSC::CorvoSystemControllerC* system = QMN::CorvoSystemAccessorC::getCorvoSystemController();
    BSS::TSK::SubjectC* lessFive = system->getSurveyController()->getLessFiveSatTrackedSubject();
    BSS::TSK::SubjectC* temperature = QMN::CorvoSystemAccessorC::getCorvoHWController()->getTemperatureSubject();
    struct RowT {
        BSS::TSK::SubjectC* subject;
        unsigned short event;
        const char* box; // the start of the box's line in the message log
        const char* logLine;
    };
    const RowT rows[] = {
        {lessFive, 0, "Message 1723: Fewer than five satellites tracked while moving", nullptr},
        {lessFive, 1, "Message 1724: Fewer than five satellites tracked while static", nullptr},
        {m_status->getWaasResetSubject(), 0, "Message 974: WAAS reset", nullptr},
        {temperature, 1, "Message 56: ", "Instrument temperature too high"},
        {temperature, 0, "Message 57: ", "Instrument temperature too low"},
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.box);
        row.subject->notify(row.event, 0);
        onScreens([] {});
        EXPECT_TRUE(logged(row.box));
        if (row.logLine != nullptr) {
            EXPECT_TRUE(logged(row.logLine));
        }
    }
}

} // namespace GblEventProcessTests
