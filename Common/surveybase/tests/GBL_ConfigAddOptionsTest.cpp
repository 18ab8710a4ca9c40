// The additional real-time options over a configuration set on a fresh
// drive root: key scripts on the reference and rover tabs, the items read
// back from the set and the values handed to the real-time mode page's
// model; the NTRIP check of CONT, the lines that follow the data format and
// the number of stations, refusals shown with the screen open.
#include "GBL_ConfigAddOptTabbed.h"
#include "GBL_ConfigAddRefOptions.h"
#include "GBL_ConfigAddRoverOptions.h"
#include "GBL_ConfigNtrip.h"
#include "GblRealTimePageFixture.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Rtm = GBL::ConfigRealTimeModeModelC;
using GBL::TEST::StepTo;
using RefLine = GBL::ConfigAddRefOptionsDlgC;
using RoverLine = GBL::ConfigAddRoverOptionsDlgC;

class GblAddOptionsScreenTest : public GBL::TEST::RealTimePageFixture {
protected:
    GBL::ConfAddRefOptTabbedControllerC* OpenReference(Rtm* rtm)
    {
        auto* screen = new GBL::ConfAddRefOptTabbedControllerC;
        screen->SetRtmModel(rtm);
        OpenScreen(screen);
        return screen;
    }
    GBL::ConfAddRoverOptTabbedControllerC* OpenRover(Rtm* rtm)
    {
        auto* screen = new GBL::ConfAddRoverOptTabbedControllerC;
        screen->SetRtmModel(rtm);
        OpenScreen(screen);
        return screen;
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
    static void CloseAll()
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
    static std::string Message() { return ScreenTest::Utf8(Screen().message); }
    static std::string NotStored() { return ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).Text()); }
    static std::vector<std::string> Choices(const GUI::ComboLineCtrlC* line)
    {
        std::vector<std::string> texts;
        auto* box = line->GetComboBoxCtrl();
        const long selected = box->IsEmpty() ? -1 : box->GetSelectedId();
        for (long id : {1L, 2L, 3L, 4L}) {
            if (box->SetSelectedId(id)) {
                texts.push_back(ScreenTest::Utf8(box->GetSelectedStr()));
            }
        }
        if (selected >= 0) {
            EXPECT_TRUE(box->SetSelectedId(selected));
        }
        return texts;
    }
    static void PutOutput(std::size_t reference, void (*edit)(QCF::RtmeOutConfigItemC&))
    {
        QCF::RtmeOutConfigC out = StoredOutput();
        out.m_vecItems.resize(2);
        edit(out.m_vecItems[reference]);
        ASSERT_EQ(CPI::RC_OK, out.activate(false));
    }
};

// Reference 2 of the set sends RTCM 1,2: the keys set its station id, time
// slicing with four stations in slot 4, a carriage return after each
// message and RTCM 2.1. CONT stores the output item and hands the values
// to the real-time mode model; opened again, the tab shows them.
TEST_F(GblAddOptionsScreenTest, TheReferenceTabWritesItsOutputEntryAndHandsItsValuesOver)
{
    Rtm* rtm = RtmModel(Rtm::RTM_None, Rtm::RTD_None);
    rtm->SetRefNo(Rtm::RN_Reference2);
    rtm->SetRealTimeMode(Rtm::RTM_Reference);
    rtm->SetRealTimeData(Rtm::RTD_Rtcm1_2);
    rtm->Modified(false);
    PutOutput(1, [](QCF::RtmeOutConfigItemC& out) {
        out.m_ucFormat = QCF::FORMAT_RTCM2;
        out.m_ucRtcm2Message = 1;
    });
    OpenReference(rtm);
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Additional reference options");
    Type("759");
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("Time slicing", "Yes"));
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("Used reference", "4")) << Screen().Dump();
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("Time slot", "4")) << Screen().Dump();
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("End of message", "CR")) << Screen().Dump();
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("RTCM version", "2.1")) << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_FALSE(IsOpen()) << Screen().Dump();

    const QCF::RtmeOutConfigItemC stored = StoredOutput().m_vecItems.at(1);
    EXPECT_EQ(stored.m_usRtcm2StationId, 759);
    EXPECT_TRUE(stored.m_bTimeSlicing);
    EXPECT_EQ(stored.m_ucNumTSRefStn, 4);
    EXPECT_EQ(stored.m_ucTSRefStnNo, 3) << "slot 4 counted from 0";
    EXPECT_EQ(stored.m_usEndOfMessage, 13);
    EXPECT_EQ(stored.m_ucRtcm2Version, QCF::RTCM2_1);
    EXPECT_EQ(StoredOutput().m_vecItems.at(0).m_usRtcm2StationId, 0) << "reference 1 as it was";

    const QCF::RtmeOutConfigItemC handed = OutputOf(*rtm, 1);
    EXPECT_EQ(handed.m_usRtcm2StationId, 759);
    EXPECT_TRUE(handed.m_bTimeSlicing);
    EXPECT_EQ(handed.m_ucNumTSRefStn, 4);
    EXPECT_EQ(handed.m_ucTSRefStnNo, 3);
    EXPECT_EQ(handed.m_usEndOfMessage, 13);
    EXPECT_EQ(handed.m_ucRtcm2Version, QCF::RTCM2_1);
    EXPECT_TRUE(rtm->IsModified());

    OpenReference(rtm);
    EXPECT_EQ(ValueOf("Reference station ID"), "759");
    EXPECT_EQ(ValueOf("Time slot"), "4");
    EXPECT_EQ(ValueOf("End of message"), "CR");
}

// The time slots follow the number of stations sharing the channel; slot
// 1 is never offered.
TEST_F(GblAddOptionsScreenTest, TheTimeSlotsFollowTheNumberOfStations)
{
    PutOutput(0, [](QCF::RtmeOutConfigItemC& out) { out.m_bTimeSlicing = true; out.m_ucNumTSRefStn = 2; out.m_ucTSRefStnNo = 1; });
    GBL::ConfAddRefOptTabbedControllerC* screen = OpenReference(RtmModel(Rtm::RTM_Reference, Rtm::RTD_Rtcm3));
    const GUI::ComboLineCtrlC* slot = screen->GetRefPage()->GetPageDialog()->GetLine(RefLine::RL_TimeSlot);
    const struct {
        const char* stations;
        std::vector<std::string> slots;
    } steps[] = {
        {"2", {"2"}}, {"4", {"2", "3", "4"}}, {"2", {"2"}}, {"3", {"2", "3"}}, {"4", {"2", "3", "4"}}, {"3", {"2", "3"}},
    };
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    for (const auto& step : steps) {
        SCOPED_TRACE(step.stations);
        ASSERT_TRUE(StepTo("Used reference", step.stations)) << Screen().Dump();
        EXPECT_EQ(Choices(slot), step.slots);
    }
}

// Without time slicing the stations and the slot show 2 whatever is
// stored, and cannot be changed; a stored end of message other than a
// carriage return shows as nothing.
TEST_F(GblAddOptionsScreenTest, WithoutTimeSlicingStationsAndSlotShowTwoAndAreDisabled)
{
    PutOutput(0, [](QCF::RtmeOutConfigItemC& out) {
        out.m_bTimeSlicing = false;
        out.m_ucNumTSRefStn = 4;
        out.m_ucTSRefStnNo = 3;
        out.m_usEndOfMessage = 10;
    });
    GBL::ConfAddRefOptTabbedControllerC* screen = OpenReference(RtmModel(Rtm::RTM_Reference, Rtm::RTD_Cmr));
    const RefLine* dialog = screen->GetRefPage()->GetPageDialog();
    EXPECT_EQ(ValueOf("Used reference"), "2");
    EXPECT_EQ(ValueOf("Time slot"), "2");
    EXPECT_EQ(ValueOf("End of message"), "Nothing");
    EXPECT_EQ(dialog->GetLine(RefLine::RL_UsedRefStations)->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);
    EXPECT_EQ(dialog->GetLine(RefLine::RL_TimeSlot)->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);
}

// The station-id field and the RTCM lines by data format, on both tabs.
TEST_F(GblAddOptionsScreenTest, TheRtcmLinesFollowTheDataFormat)
{
    const struct {
        Rtm::RealTimeModeT mode;
        Rtm::RealTimeDataT data;
        bool rtcmLines;
    } rows[] = {
        {Rtm::RTM_Reference, Rtm::RTD_Cmr, false},       {Rtm::RTM_Reference, Rtm::RTD_Rtcm3, false},
        {Rtm::RTM_Reference, Rtm::RTD_Rtcm1_2_20_21, true}, {Rtm::RTM_Rover, Rtm::RTD_CmrCmrPlus, false},
        {Rtm::RTM_Rover, Rtm::RTD_Rtcm3, false},         {Rtm::RTM_Rover, Rtm::RTD_Rtcm20_21, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + "/" + std::to_string(row.data));
        Rtm* rtm = RtmModel(row.mode, row.data);
        if (row.mode == Rtm::RTM_Reference) {
            OpenReference(rtm);
        } else {
            OpenRover(rtm);
        }
        EXPECT_EQ(ValueOf("RTCM version") != "(no line)", row.rtcmLines) << Screen().Dump();
        if (row.mode == Rtm::RTM_Rover) {
            EXPECT_EQ(ValueOf("Bits per byte") != "(no line)", row.rtcmLines);
        }
        CloseAll();
    }
}

// What the set holds is what the tabs show when they open: the station id
// of the format's own field (each format keeps its id apart), and on the
// rover the acceptance and both user ids.
TEST_F(GblAddOptionsScreenTest, TheTabsShowTheStoredStationIdOfTheFormatAndTheStoredRoverSettings)
{
    const struct {
        Rtm::RealTimeModeT mode;
        Rtm::RealTimeDataT data;
        uint8_t format;
        const char* stationId;
    } rows[] = {
        {Rtm::RTM_Reference, Rtm::RTD_Cmr, QCF::FORMAT_CMR, "12"},
        {Rtm::RTM_Reference, Rtm::RTD_Rtcm1_2, QCF::FORMAT_RTCM2, "345"},
        {Rtm::RTM_Reference, Rtm::RTD_Rtcm3, QCF::FORMAT_RTCM3, "2345"},
        {Rtm::RTM_Rover, Rtm::RTD_CmrCmrPlus, QCF::FORMAT_CMR, "12"},
        {Rtm::RTM_Rover, Rtm::RTD_Rtcm20_21, QCF::FORMAT_RTCM2, "345"},
        {Rtm::RTM_Rover, Rtm::RTD_Rtcm3, QCF::FORMAT_RTCM3, "2345"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + "/" + std::to_string(row.data));
        if (row.mode == Rtm::RTM_Reference) {
            QCF::RtmeOutConfigC out = StoredOutput();
            out.m_vecItems.resize(2);
            QCF::RtmeOutConfigItemC& entry = out.m_vecItems[0];
            entry.m_ucFormat = row.format;
            entry.m_ucCmrStationId = 12;
            entry.m_usRtcm2StationId = 345;
            entry.m_usRtcm3StationId = 2345;
            ASSERT_EQ(CPI::RC_OK, out.activate(false));
            OpenReference(RtmModel(row.mode, row.data));
        } else {
            QCF::RtmeInConfigC in = StoredInput();
            in.m_vecItems.resize(1);
            QCF::RtmeInConfigItemC& entry = in.m_vecItems[0];
            entry.m_ucFormat = row.format;
            entry.m_ucAcceptance = QCF::RtmeInConfigItemC::ACCEPT_USERDEF;
            entry.m_ucCmrStationId = 12;
            entry.m_usRtcm2StationId = 345;
            entry.m_usRtcm3StationId = 2345;
            entry.m_bSendUserId = true;
            std::strcpy(entry.m_szUserId1, "ALPHA1");
            std::strcpy(entry.m_szUserId2, "BETA22");
            ASSERT_EQ(CPI::RC_OK, in.activate(false));
            OpenRover(RtmModel(row.mode, row.data));
            EXPECT_EQ(ValueOf("Accept reference"), "User defined") << Screen().Dump();
            EXPECT_EQ(ValueOf("User ID 1"), "ALPHA1");
            EXPECT_EQ(ValueOf("User ID 2"), "BETA22");
        }
        EXPECT_EQ(ValueOf("Reference station ID"), row.stationId) << Screen().Dump();
        CloseAll();
    }
}

// The NTRIP tab follows the Use-NTRIP choice the set holds from the first
// visit on: its lines and the rover's source-table key.
TEST_F(GblAddOptionsScreenTest, TheNtripTabFollowsTheStoredUseNtripChoiceOnTheFirstVisit)
{
    for (const bool useNtrip : {true, false}) {
        SCOPED_TRACE(useNtrip ? "NTRIP used" : "NTRIP not used");
        QCF::RtmeInConfigC in = StoredInput();
        in.m_vecItems.resize(1);
        in.m_vecItems[0].m_ucFormat = QCF::FORMAT_RTCM3;
        in.m_vecItems[0].m_ucCasterType = useNtrip ? QCF::CASTER_NTRIP : 0;
        ASSERT_EQ(CPI::RC_OK, in.activate(false));
        GBL::ConfAddRoverOptTabbedControllerC* screen = OpenRover(RtmModel(Rtm::RTM_Rover, Rtm::RTD_Rtcm3));
        GBL::ConfigNtripControllerC* ntrip = screen->GetNtripPage();
        ASSERT_TRUE(screen->SelectPage(GBL::ConfigAddOptTabbedControllerC::TAB_Ntrip));
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(ValueOf("Use NTRIP"), "(no line)") << "the NTRIP tab shows";
        EXPECT_EQ(ntrip->GetFunctionKey(GUI::FK_F5)->IsEnabled(), useNtrip) << Screen().Dump();
        ASSERT_NE(ntrip->GetNtripDialog()->GetFirstEmptyCtrl(), nullptr);
        EXPECT_EQ(ntrip->GetNtripDialog()->GetFirstEmptyCtrl()->GetCtrlState(),
                  useNtrip ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
        CloseAll();
    }
}

// The rover tab on the set's input entry: a station given by id on RTCM
// v3, the VRS network, user ids sent (an empty second id is the receiver's
// serial number), stored and handed over.
TEST_F(GblAddOptionsScreenTest, TheRoverTabWritesItsInputEntryAndHandsItsValuesOver)
{
    Rtm* rtm = RtmModel(Rtm::RTM_Rover, Rtm::RTD_Rtcm3);
    rtm->Modified(false);
    {
        QCF::RtmeInConfigC in = StoredInput();
        in.m_vecItems.resize(1);
        in.m_vecItems[0].m_ucFormat = QCF::FORMAT_RTCM3;
        ASSERT_EQ(CPI::RC_OK, in.activate(false));
    }
    OpenRover(rtm);
    ASSERT_TRUE(StepTo("Accept reference", "User defined")) << Screen().Dump();
    Press({GUI::KEY_CURSOR_DOWN});
    Type("3001");
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("Reference network", "VRS"));
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("Send user ID", "Yes"));
    Press({GUI::KEY_CURSOR_DOWN});
    for (int i = 0; i < 6; ++i) {
        Press({GUI::KEY_CE});
    }
    Type("ROVER7");
    Press({GUI::KEY_CURSOR_DOWN});
    EXPECT_EQ(ValueOf("User ID 1"), "ROVER7") << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_FALSE(IsOpen()) << Screen().Dump();

    const QCF::RtmeInConfigItemC stored = StoredInput().m_vecItems.at(0);
    EXPECT_EQ(stored.m_ucAcceptance, QCF::RtmeInConfigItemC::ACCEPT_USERDEF);
    EXPECT_EQ(stored.m_usRtcm3StationId, 3001);
    EXPECT_EQ(stored.m_ucService, QCF::SERVICE_VRS);
    EXPECT_TRUE(stored.m_bSendUserId);
    EXPECT_STREQ(stored.m_szUserId1, "ROVER7");
    const QCF::RtmeInConfigItemC handed = InputOf(*rtm);
    EXPECT_EQ(handed.m_usRtcm3StationId, 3001);
    EXPECT_EQ(handed.m_ucService, QCF::SERVICE_VRS);
    EXPECT_STREQ(handed.m_szUserId1, "ROVER7");
    EXPECT_EQ(std::string(handed.m_szUserId2).size(), 6u) << "the serial number, six digits";
    EXPECT_TRUE(rtm->IsModified());
}

// What the station scan screen takes over (CONT there) reaches the rover
// tab through its model: a CMR+ station sets CMR/CMR+, the RTCM lines go,
// the id shows, and CONT hands the format and the id to the real-time
// mode model.
TEST_F(GblAddOptionsScreenTest, AStationTakenFromTheScanSetsTheFormatAndTheId)
{
    Rtm* rtm = RtmModel(Rtm::RTM_Rover, Rtm::RTD_Rtcm1_2);
    GBL::ConfAddRoverOptTabbedControllerC* screen = OpenRover(rtm);
    ASSERT_NE(ValueOf("RTCM version"), "(no line)");
    GBL::ScannedRefStationTakerI* taker = screen->GetRoverPage()->GetPageModel();
    taker->SetRealTimeData(Rtm::RTD_CmrCmrPlus);
    taker->SetRefStnId(12);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(ValueOf("RTCM version"), "(no line)") << Screen().Dump();
    EXPECT_EQ(ValueOf("Reference station ID"), "12");
    Press({GUI::KEY_F1});
    ASSERT_FALSE(IsOpen()) << Screen().Dump();
    EXPECT_EQ(rtm->GetRealTimeData(), Rtm::RTD_CmrCmrPlus);
    EXPECT_EQ(InputOf(*rtm).m_ucCmrStationId, 12);
    EXPECT_EQ(StoredInput().m_vecItems.at(0).m_ucCmrStationId, 12);
}

// Use NTRIP with a setting missing: CONT says 977 on the NTRIP tab with
// the empty line focused and hands nothing over. Without NTRIP empty
// settings are no obstacle.
TEST_F(GblAddOptionsScreenTest, ContRefusesIncompleteNtripSettingsOnlyWhileNtripIsUsed)
{
    for (const bool rover : {true, false}) {
        for (const bool useNtrip : {true, false}) {
            SCOPED_TRACE(std::string(rover ? "rover" : "reference") + (useNtrip ? " with NTRIP" : " without"));
            Rtm* rtm = rover ? RtmModel(Rtm::RTM_Rover, Rtm::RTD_Rtcm3) : RtmModel(Rtm::RTM_Reference, Rtm::RTD_Rtcm3);
            rtm->Modified(false);
            GBL::ConfigAddOptTabbedControllerC* screen = rover ? static_cast<GBL::ConfigAddOptTabbedControllerC*>(OpenRover(rtm))
                                                               : OpenReference(rtm);
            GBL::ConfigNTripDlgC* ntrip = screen->GetNtripPage()->GetNtripDialog();
            GUI::StandardDialogC* general =
                rover ? static_cast<GUI::StandardDialogC*>(static_cast<GBL::ConfAddRoverOptTabbedControllerC*>(screen)->GetRoverPage()->GetPageDialog())
                      : static_cast<GBL::ConfAddRefOptTabbedControllerC*>(screen)->GetRefPage()->GetPageDialog();
            const long useNtripLine = rover ? long{RoverLine::VL_UseNtrip} : long{RefLine::RL_UseNtrip};
            for (int i = 0; i < 10 && general->GetFocusCtrl()->GetId() != useNtripLine; ++i) {
                Press({GUI::KEY_CURSOR_DOWN});
            }
            ASSERT_TRUE(StepTo("Use NTRIP", useNtrip ? "No" : "Yes")) << Screen().Dump();
            ASSERT_TRUE(StepTo("Use NTRIP", useNtrip ? "Yes" : "No")) << Screen().Dump();
            ASSERT_NE(ntrip->GetFirstEmptyCtrl(), nullptr);
            EXPECT_EQ(ntrip->GetFirstEmptyCtrl()->GetCtrlState(),
                      useNtrip ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled)
                << "the NTRIP lines follow the choice at once";
            const std::size_t before = MessagesShown().size();
            Press({GUI::KEY_F1});
            if (useNtrip) {
                ASSERT_TRUE(IsOpen());
                ASSERT_EQ(MessagesShown().size(), before + 1);
                EXPECT_EQ(MessagesShown().back(), 977u);
                EXPECT_EQ(screen->GetActivePage(), GBL::ConfigAddOptTabbedControllerC::TAB_Ntrip);
                EXPECT_EQ(ScreenTest::Utf8(Screen().title),
                          rover ? "Additional rover options" : "Additional reference options")
                    << "the screen's title over the NTRIP tab too";
                EXPECT_EQ(ntrip->GetFocusCtrl(), ntrip->GetFirstEmptyCtrl());
                EXPECT_FALSE(rtm->IsModified());
            } else {
                EXPECT_FALSE(IsOpen());
                EXPECT_TRUE(rtm->IsModified());
            }
            CloseAll();
        }
    }
}

// A set whose item cannot be read when the screen opens, or that refuses
// the store: CONT says so, the screen stays and nothing is handed over.
TEST_F(GblAddOptionsScreenTest, AnUnreadableOrRefusedItemIsShownAndTheScreenStays)
{
    const CCF::ConfigSetProxyPtrT noSet(new CCF::CommonConfigSetProxyC(nullptr, nullptr, false));
    for (const bool rover : {true, false}) {
        for (const bool unreadable : {true, false}) {
            SCOPED_TRACE(std::string(rover ? "rover" : "reference") + (unreadable ? " unreadable" : " refused"));
            Rtm* rtm = rover ? RtmModel(Rtm::RTM_Rover, Rtm::RTD_Rtcm3) : RtmModel(Rtm::RTM_Reference, Rtm::RTD_Rtcm3);
            rtm->Modified(false);
            if (unreadable) {
                rtm->SetConfigSetProxy(noSet);
            }
            if (rover) {
                OpenRover(rtm);
            } else {
                OpenReference(rtm);
            }
            rtm->SetConfigSetProxy(noSet);
            if (rover) {
                ASSERT_TRUE(StepTo("Accept reference", "User defined"));
                Press({GUI::KEY_CURSOR_DOWN});
            }
            Type("77");
            Press({GUI::KEY_CURSOR_DOWN});
            Press({GUI::KEY_F1});
            ASSERT_TRUE(IsOpen());
            EXPECT_EQ(Message(), NotStored());
            EXPECT_EQ(ValueOf("Reference station ID"), "77") << "the entry stays";
            EXPECT_FALSE(rtm->IsModified()) << "nothing handed over";
            CloseAll();
        }
    }
}

// While the sensor is activated the tabs show their values locked, and the
// scan key is there but cannot be used.
TEST_F(GblAddOptionsScreenTest, WhileTheSensorIsActivatedTheTabsAreLocked)
{
    QCF::RtmeInConfigC in = StoredInput();
    in.m_vecItems.resize(1);
    in.m_vecItems[0].m_ucAcceptance = QCF::RtmeInConfigItemC::ACCEPT_1ST;
    ASSERT_EQ(CPI::RC_OK, in.activate(false));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    GBL::ConfAddRoverOptTabbedControllerC* screen = OpenRover(RtmModel(Rtm::RTM_Rover, Rtm::RTD_Rtcm3));
    const RoverLine* dialog = screen->GetRoverPage()->GetPageDialog();
    for (auto line : {RoverLine::VL_Acceptance, RoverLine::VL_RefStnId, RoverLine::VL_UseNtrip}) {
        EXPECT_EQ(dialog->GetLine(line)->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled) << line;
    }
    const GUI::FKDef* scanKey = screen->GetRoverPage()->GetFunctionKey(GUI::FK_F6);
    ASSERT_NE(scanKey, nullptr);
    EXPECT_FALSE(scanKey->IsEnabled()) << "the scan key is there, not usable";
    Press({GUI::KEY_F6});
    EXPECT_FALSE(dialog->IsScanning());
}

} // namespace
