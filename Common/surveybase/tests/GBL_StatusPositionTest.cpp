// The position status and occupation information screens in the running
// firmware replaying rover 3040 of the recorded baseline
// (RoverReplayFixture.h), the position screen with base 0759's RTCM 3
// corrections replayed beside it: the position's time as the recording
// gives it, and the phase-centre height worked out from the antenna
// record's bytes; the occupation page of a real five-position occupation,
// and the screen closing when the receiver stops standing.
#include "RoverReplayFixture.h"
#include "StatusScreenProbe.h"
#include "Status/GBL_GpsStatusSurveyOccupInfo.h"
#include "Status/GBL_StatusPosition.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Cdv/Cdv_Rel/tests/BaseRtcm3Stream.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qmn/tests/ReplayPeers.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_NormalOccupation.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace GblStatusPositionTests {

using GBL::TEST::openCommand;
using GBL::TEST::screenDump;
using GBL::TEST::shownValue;

constexpr unsigned short TOK_TIME = 6916;
constexpr unsigned short TOK_PHASE_CENTRE = 4257;
constexpr unsigned short TOK_COMPLETED = 8106;
constexpr unsigned short TOK_TIME_TO_GO = 8107;

// "HH:MM:SS" of the UTC time of a recorded epoch.
std::string utcTimeOf(const BSS::TIM::GpsC& time)
{
    const std::string hhmmss = QMN::TEST::utcHhmmss(time);
    return hhmmss.substr(0, 2) + ":" + hhmmss.substr(2, 2) + ":" + hhmmss.substr(4, 2);
}

// The 32-bit float at `offset` of a record's bytes.
float floatAt(const CDT::FIL::AntennaT& record, std::size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof value);
    return value;
}

void putFloatAt(CDT::FIL::AntennaT& record, std::size_t offset, float value)
{
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + offset, &value, sizeof value);
}

class StatusPositionReplayTest : public GBL::TEST::RoverReplayTest {
protected:
    // The base's stream is made before any firmware runs: making it resets
    // the position engine's stores.
    static void SetUpTestSuite() { s_base = std::make_unique<BaseFramesT>(RelTest::baseRtcm3Stream()); }
    static void TearDownTestSuite() { s_base.reset(); }

    void SetUp() override
    {
        BSS::HAL::setSensorTypeForSimulation(RTK_ROVER_SENSOR);
        RoverReplayTest::SetUp();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        RoverReplayTest::TearDown();
    }

    static CSC::CommonStatusControllerC* status() { return GBL::StatusController(); }
    static QSC::SVY::SurveyControllerC* survey()
    {
        return QMN::CorvoSystemAccessorC::getCorvoSystemController()->getSurveyController();
    }
    static GUI::ApplicationC* activeApp() { return GUI::AppMgntC::Instance()->GetActiveApp(); }

    static inline std::unique_ptr<BaseFramesT> s_base;
};

TEST_F(StatusPositionReplayTest, RoverPageShowsTheEpochsTimeAndThePhaseCentreHeightOverTheMark)
{
    ASSERT_NO_FATAL_FAILURE(hearTheBase(*s_base));
    // An antenna with heights of its own at the record's bytes 132 and 144.
    CDT::FIL::AntennaT antenna;
    status()->getActiveAntenna(antenna);
    putFloatAt(antenna, GBL::StatusPositionControllerC::ANTENNA_VERTICAL_OFFSET_AT, 0.0625f);
    putFloatAt(antenna, GBL::StatusPositionControllerC::ANTENNA_PHASE_CENTRE_AT, 0.0875f);
    antenna.header.flags |= CDT::FIL::AntennaHeaderT::PC_CORRECTION;
    antenna.phaseCenter.flags |= CDT::FIL::AntennaPhaseCenterT::CONST_OFFSET;
    ASSERT_EQ(CPI::RC_OK, status()->setActiveAntenna(antenna));
    constexpr float ANTENNA_HEIGHT = 1.25f;
    ASSERT_EQ(CPI::RC_OK, status()->setMovingAntennaHeight(ANTENNA_HEIGHT, true));

    ASSERT_TRUE(startOrbits()) << "the orbits of the first epoch's satellites were not fitted";
    ASSERT_TRUE(replayUpTo(2)) << "the rover's epochs did not reach the rover store";
    ASSERT_TRUE(deliverUntil([] {
        unsigned char kind = 0;
        POS::PositionC reference;
        return status()->getRefPosition(kind, reference) == CPI::RC_OK;
    })) << "the base's position never became the rover's reference";

    auto* screen = dynamic_cast<GBL::StatusPositionControllerC*>(openCommand(411));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(activeApp()->GetType(), 411);
    constexpr std::size_t EPOCH = 4;
    ASSERT_TRUE(replayUpTo(EPOCH));
    const std::string epochTime = utcTimeOf(m_rover.epochs.at(EPOCH).time);
    ASSERT_TRUE(deliverUntil([&] { return shownValue(TOK_TIME) == epochTime; }))
        << "expected " << epochTime << "\n" << screenDump();

    ASSERT_TRUE(screen->IsRtmeInConfigured());
    ASSERT_TRUE(screen->IsRefValid());
    ASSERT_FALSE(screen->IsNoHeight());
    CDT::FIL::AntennaT active;
    status()->getActiveAntenna(active);
    const double expected = screen->GetPosition().GetCoords().GetOrd3() + floatAt(active, 132) + floatAt(active, 144) +
                            ANTENNA_HEIGHT;
    EXPECT_NEAR(screen->GetComputedHeight(), expected, 1e-6);
    EXPECT_NEAR(screen->GetComputedHeight() - screen->GetPosition().GetCoords().GetOrd3(), 0.0625 + 0.0875 + 1.25,
                1e-6);

    // The reference tab shows it, to the millimetre.
    GUI::PresentationLoopC::PostKey(GUI::KEY_CURSOR_RIGHT);
    GUI::PresentationLoopC::ProcessPending();
    const std::optional<std::string> shown = shownValue(TOK_PHASE_CENTRE);
    ASSERT_TRUE(shown.has_value()) << screenDump();
    EXPECT_NEAR(std::stod(*shown), expected, 0.0005) << *shown;
}

TEST_F(StatusPositionReplayTest, ALostPositionEmptiesThePageAndWithoutRealTimeNoHeightIsComputed)
{
    ASSERT_TRUE(startOrbits());
    ASSERT_TRUE(replayUpTo(1));
    auto* screen = dynamic_cast<GBL::StatusPositionControllerC*>(openCommand(411));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(replayUpTo(2));
    const std::string epochTime = utcTimeOf(m_rover.epochs.at(2).time);
    ASSERT_TRUE(deliverUntil([&] { return shownValue(TOK_TIME) == epochTime; })) << screenDump();
    EXPECT_FALSE(screen->IsRtmeInConfigured());
    EXPECT_TRUE(screen->IsNoHeight());
    EXPECT_EQ(shownValue(TOK_PHASE_CENTRE), std::nullopt) << "no reference tab without real-time input";

    // The status controller's notification of a lost position.
    status()->getUserPositionSubject()->notify(status()->getPositionHandleLast(0), 1);
    ASSERT_TRUE(deliverUntil([&] { return !screen->IsPositionAvailable(); }));
    EXPECT_EQ(shownValue(TOK_TIME), "") << screenDump();
}

// A static occupation of five positions: the page shows the share done and
// the time to go as the positions come, and the screen closes when the
// occupation ends and the receiver no longer stands.
TEST_F(StatusPositionReplayTest, OccupationPageFollowsAFivePositionOccupationAndClosesWhenItEnds)
{
    QCF::RawDataLogConfigC logging;
    ASSERT_EQ(CPI::RC_OK, logging.get());
    QCF::RawDataLogConfigC::DataT data = logging.getData();
    data.logMode = 1; // static observations
    logging.setData(data);
    ASSERT_EQ(CPI::RC_OK, logging.activate(false));
    QCF::OccupationConfigC settings;
    ASSERT_EQ(CPI::RC_OK, settings.get());
    settings.m_bAutoStop = true; // without real time: the progress is in use
    ASSERT_EQ(CPI::RC_OK, settings.activate(false));

    // Positions each second: the time to go is whole seconds.
    ASSERT_EQ(CPI::RC_OK, status()->setPositionRate(1000));
    ASSERT_TRUE(startOrbits());
    ASSERT_TRUE(replayUpTo(1));
    constexpr unsigned short POSITIONS = 5;
    QSC::SVY::NormalOccupationC occupation;
    ASSERT_EQ(CPI::RC_OK, occupation.setIndicatorPos(POSITIONS, 0.0, 0.0));
    occupation.setAutoStop(false);
    ASSERT_EQ(CPI::RC_OK, occupation.attach(*survey()));
    ASSERT_EQ(CPI::RC_OK, occupation.start());
    ASSERT_TRUE(deliverUntil([] { return status()->getStaticFlag(); }));

    auto* screen = dynamic_cast<GBL::StaSurveyOccupInfoControllerC*>(openCommand(410));
    ASSERT_NE(screen, nullptr);
    auto* page = dynamic_cast<GBL::StaSurveyStaticDlgC*>(
        screen->GetDialog(GBL::StaSurveyOccupInfoControllerC::OISD_OccupationInfoStatic));
    ASSERT_NE(page, nullptr) << "standing: the static page";
    const unsigned long rate = status()->getPositionRate();
    ASSERT_EQ(rate, 1000u);

    for (std::size_t k = 2, accepted = 0; accepted < 3; ++k) {
        ASSERT_TRUE(replayUpTo(k));
        float progress = 0.0f;
        long remaining = 0;
        ASSERT_TRUE(deliverUntil([&] {
            return survey()->getOccupationIndicatorStatus(&progress, &remaining) == CPI::RC_OK && progress > 0.0f &&
                   static_cast<std::size_t>(progress * POSITIONS + 0.5f) > accepted;
        }));
        accepted = static_cast<std::size_t>(progress * POSITIONS + 0.5f);
        GUI::PresentationLoopC::AdvanceTime(GBL::StaSurveyStaticDlgC::REFRESH_MS);
        SCOPED_TRACE(testing::Message() << accepted << " of " << POSITIONS);
        EXPECT_EQ(shownValue(TOK_COMPLETED), std::to_string(accepted * 100 / POSITIONS) + ".0 %") << screenDump();
        ASSERT_EQ(remaining, static_cast<long>(rate * (POSITIONS - accepted)));
        const long toGo = remaining / 1000;
        char expected[40];
        std::snprintf(expected, sizeof expected, "%02ld:%02ld:%02ld", toGo / 3600, toGo / 60 % 60, toGo % 60);
        EXPECT_EQ(shownValue(TOK_TIME_TO_GO), expected) << screenDump();
        EXPECT_EQ(page->GetCompletedLine()->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
    }
    EXPECT_EQ(activeApp()->GetType(), 410) << "open while the receiver stands";

    ASSERT_EQ(CPI::RC_OK, occupation.stop(true));
    ASSERT_TRUE(deliverUntil([] { return activeApp() == nullptr || activeApp()->GetType() != 410; }));
    occupation.detach();
}

// With a raw-data log that records no observations, every value line of
// the page is greyed and empty.
TEST_F(StatusPositionReplayTest, WithoutRawDataLoggingThePagesShowNothing)
{
    QCF::RawDataLogConfigC logging;
    ASSERT_EQ(CPI::RC_OK, logging.get());
    QCF::RawDataLogConfigC::DataT data = logging.getData();
    data.logMode = 0;
    logging.setData(data);
    ASSERT_EQ(CPI::RC_OK, logging.activate(false));
    ASSERT_TRUE(startOrbits());
    ASSERT_TRUE(replayUpTo(1));
    // Moving: the moving page, its four lines empty.
    ASSERT_NE(openCommand(410), nullptr);
    GUI::PresentationLoopC::AdvanceTime(GBL::StaSurveyMovingDlgC::REFRESH_MS);
    for (int token : {6169, 6885, 6172, 6167}) {
        EXPECT_EQ(shownValue(static_cast<unsigned short>(token)), "") << token << "\n" << screenDump();
    }
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    // Standing: the static page, its seven lines empty and the progress
    // lines greyed.
    QSC::SVY::NormalOccupationC occupation;
    ASSERT_EQ(CPI::RC_OK, occupation.attach(*survey()));
    ASSERT_EQ(CPI::RC_OK, occupation.start());
    ASSERT_TRUE(deliverUntil([] { return status()->getStaticFlag(); }));
    auto* screen = openCommand(410);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(replayUpTo(2));
    GUI::PresentationLoopC::AdvanceTime(GBL::StaSurveyStaticDlgC::REFRESH_MS);
    for (int token : {int{TOK_COMPLETED}, int{TOK_TIME_TO_GO}, 6173, 8108, 6885, 6172, 6171}) {
        EXPECT_EQ(shownValue(static_cast<unsigned short>(token)), "") << token << "\n" << screenDump();
    }
    auto* page = dynamic_cast<GBL::StaSurveyStaticDlgC*>(
        screen->GetDialog(GBL::StaSurveyOccupInfoControllerC::OISD_OccupationInfoStatic));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCompletedLine()->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);
    EXPECT_EQ(page->GetTimeToGoLine()->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);
    ASSERT_EQ(CPI::RC_OK, occupation.stop(true));
    occupation.detach();
}

} // namespace GblStatusPositionTests
