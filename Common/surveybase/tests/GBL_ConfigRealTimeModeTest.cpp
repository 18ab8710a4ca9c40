// The real-time mode page on the running firmware with serial port 1 on a
// pseudo-terminal: key scripts choose modes and formats by what the
// receiver model offers, and what CONT stores, refuses or says is read
// back from the configuration set and the message log.
#include "GBL_ConfigRealTimeMode.h"
#include "GBL_AntennaManagementComboLine.h"
#include "GblScreenValues.h"
#include "GblTraceLog.h"
#include "LinkFirmwareFixture.h"
#include "uikit/tests/ScreenFixture.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Rtm = GBL::ConfigRealTimeModeModelC;
using GBL::TEST::StepTo;
using GBL::TEST::ValueOf;

constexpr unsigned short RTK_ROVER = 3;
constexpr unsigned short REFERENCE = 10;
// The page lists the same modes for this type as for type 10, None and Reference, even though
// command 958 reports prediction for a rover stored on it.
constexpr unsigned short REFERENCE_WITH_ROVER_INPUT = 11;
constexpr unsigned short CODE_ROVER = 1;

// Tests drive the page as a user would: command 228 opens it, keys change it, and the result is
// read from the screen, the stored sets and the message log. Keys go to the focused line, so each
// key script depends on where the one before it left the focus.
class GblRealTimeModePageTest : public GBL::TEST::LinkFirmwareTest, protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        // Set before the base class starts the firmware, so that anything reading the type during
        // the start already finds an RTK rover.
        BSS::HAL::setSensorTypeForSimulation(RTK_ROVER);
        LinkFirmwareTest::SetUp();
        // No user is there to answer a message. Tests queue the answers they need with
        // MessageAnswersC::Push before the key that triggers the question.
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        // The pages are taken down and pending events handled while the firmware they use is still
        // there; the base class ends it only afterwards.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        LinkFirmwareTest::TearDown();
        // The simulated type outlives the fixture object, so it is put back to 0 and does not
        // carry over into later tests.
        BSS::HAL::setSensorTypeForSimulation(0);
    }

    // Changes the type in the running firmware, unlike the simulation setting made before the
    // start. A page must be opened after this call to show the lists of the new type.
    static void SetSensor(unsigned short type)
    {
        ASSERT_EQ(CPI::RC_OK,
                  CMN::CommonSystemAccessorC::getCommonHWController()->getNvRamController()->setSensorType(type));
    }
    // Returns null if no application came up or its controller 1 is of another kind, so callers
    // assert on the result before they use it. The pointer is valid only until the page closes.
    static GBL::ConfigRealTimeModeControllerC* Open228()
    {
        EXPECT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(228));
        GUI::PresentationLoopC::ProcessPending();
        GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
        return app != nullptr ? dynamic_cast<GBL::ConfigRealTimeModeControllerC*>(app->GetController(1)) : nullptr;
    }
    // Drops the page without CONT, so its edits are not stored.
    static void Close()
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
    static GUI::ScreenTextT Screen() { return GUI::DesktopC::Instance()->GetScreenText(); }
    // The values the focused line shows, stepping right until they repeat.
    static std::vector<std::string> Cycle(const std::string& label)
    {
        // The line must already have the focus: the label only says which value to read, while the
        // keys go wherever the focus is. The list starts with the value shown now, not with the
        // first entry of the line.
        std::vector<std::string> seen{ValueOf(label)};
        // Stops once the first value comes round again, which leaves the line where it began:
        // None, Rover, Reference, None gives three entries. The limit of 20 steps ends the loop if
        // the first value never returns.
        for (int i = 0; i < 20; ++i) {
            Press({GUI::KEY_CURSOR_RIGHT});
            if (ValueOf(label) == seen.front()) {
                break;
            }
            seen.push_back(ValueOf(label));
        }
        return seen;
    }
    // Stores the model's items into the current set as the page would.
    static void StoreModel(const Rtm& model)
    {
        // The input and the outputs are both stored, because the mode follows from the active
        // flags of all of them; storing one side alone could leave two modes active.
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        model.GetConfigData(in, out);
        ASSERT_EQ(CPI::RC_OK, in.activate(false));
        ASSERT_EQ(CPI::RC_OK, out.activate(false));
    }
    // Loads a new model from the current set, so it shows what was really stored and not what the
    // page holds in memory.
    static Rtm Stored()
    {
        Rtm model;
        EXPECT_TRUE(model.LoadConfigData());
        return model;
    }
    // Collects the numbers in the order of the log. Texts that do not begin with "Message" and a
    // number are skipped, and a message shown twice is listed twice.
    static std::vector<unsigned long> MessagesShown()
    {
        std::vector<unsigned long> numbers;
        for (const std::string& text : loggedTexts()) {
            unsigned long number = 0;
            if (std::sscanf(text.c_str(), "Message %lu:", &number) == 1) {
                numbers.push_back(number);
            }
        }
        return numbers;
    }
    // Looks through the whole log, so it does not tell when a message came. A test that needs the
    // newest one compares the count before and after, as the rate checks do.
    static bool Shown(unsigned long message)
    {
        const std::vector<unsigned long> shown = MessagesShown();
        return std::find(shown.begin(), shown.end(), message) != shown.end();
    }
};

// The list of modes depends on the receiver type alone, as nothing is stored between the rows.
TEST_F(GblRealTimeModePageTest, TheModesListedFollowTheReceiverModel)
{
    const struct {
        unsigned short sensor;
        std::vector<std::string> modes;
    } rows[] = {
        {RTK_ROVER, {"None", "Rover", "Reference"}},
        {CODE_ROVER, {"None", "Rover", "Reference"}},
        {REFERENCE, {"None", "Reference"}},
        {REFERENCE_WITH_ROVER_INPUT, {"None", "Reference"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sensor);
        SetSensor(row.sensor);
        ASSERT_NE(Open228(), nullptr);
        EXPECT_EQ(ValueOf("Real-time"), "None") << Screen().Dump();
        // The mode line has the focus when the page opens, so the cycle needs no key to get there
        // first.
        EXPECT_EQ(Cycle("Real-time m"), row.modes);
        Close();
    }
}

// Switching modes back and forth must rebuild the data list and the lines below it; entries or
// lines of the rover may not remain after the return to reference.
TEST_F(GblRealTimeModePageTest, ReferenceRoverReferenceEndsWithTheReferenceDataList)
{
    ASSERT_NE(Open228(), nullptr);
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT}); // None -> Rover -> Reference
    ASSERT_EQ(ValueOf("Real-time m"), "Reference");
    Press({GUI::KEY_CURSOR_LEFT});
    ASSERT_EQ(ValueOf("Real-time m"), "Rover");
    // The rover brings its default receiver with it, number 15 in the model, which the line shows
    // as Rowan.
    EXPECT_EQ(ValueOf("Reference s"), "Rowan") << Screen().Dump();
    // The first key goes back to Reference, the second moves the focus to the data line that is
    // cycled below.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
    ASSERT_EQ(ValueOf("Real-time m"), "Reference");
    EXPECT_EQ(ValueOf("Reference s"), "(no line)") << "a reference has no reference receiver";
    const std::vector<std::string> expected = {"Arvena",        "CMR",           "CMR+",
                                               "RTCM v3",       "RTCM 1,2 v2",   "RTCM 9,2 v2",
                                               "RTCM 18,19 v2", "RTCM 20,21 v2", "RTCM 1,2,18,19 v2",
                                               "RTCM 1,2,20,21 v2"};
    // The cycle begins at whatever format is shown, so the result is turned until Arvena is first
    // and only the order round the ring counts. Without an Arvena entry the turn changes nothing
    // and the comparison fails.
    std::vector<std::string> list = Cycle("Real-time d");
    ASSERT_FALSE(list.empty());
    // The list read from the first entry on.
    std::rotate(list.begin(), std::find(list.begin(), list.end(), "Arvena"), list.end());
    EXPECT_EQ(list, expected);
}

// The mode, format and port are stored before the page opens, so the first checks cover the state
// built from the set and the later ones the state after a change by key.
TEST_F(GblRealTimeModePageTest, RoverKeysAndLinesFollowTheDataFormat)
{
    Rtm model = Stored();
    model.SetRealTimeMode(Rtm::RTM_Rover);
    model.SetRealTimeData(Rtm::RTD_Rtcm1_2);
    model.SetPort(GBL::TEST::LINK_PORT);
    ASSERT_NO_FATAL_FAILURE(StoreModel(model));
    GBL::ConfigRealTimeModeControllerC* page = Open228();
    ASSERT_NE(page, nullptr);
    GBL::ConfigRealTimeModeDlgC* dialog = page->GetRtmDialog();
    EXPECT_EQ(ValueOf("Real-time d"), "RTCM 1,2 v2");
    // With RTCM 1,2 v2 the receiver and antenna lines are still shown but cannot be changed; the
    // port stays editable.
    EXPECT_EQ(dialog->GetSensorLine()->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);
    EXPECT_EQ(dialog->GetAntennaLine()->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);
    EXPECT_EQ(dialog->GetPort().GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite);
    EXPECT_EQ(dialog->GetPort().GetInterfaceId(), GBL::ConfigRealTimeModeDlgC::ITF_ROVER);
    // The labels count from zero, so index 1 is F2, the key behind the additional options.
    EXPECT_EQ(Screen().keys[1], u"OPTNS");
    // Asks the page for the key on each call, so the same helper gives the new state after the
    // format has changed.
    auto hidden = [&](GUI::FncKeys key) { return !page->GetFunctionKey(key)->IsDefined(); };
    EXPECT_TRUE(hidden(GUI::FK_SHF3));
    EXPECT_TRUE(hidden(GUI::FK_SHF4));
    EXPECT_FALSE(hidden(GUI::FK_SHF5));

    // RTCM v3: everything editable, prediction and height filter offered.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT});
    // One step to the left of RTCM 1,2 v2 is its neighbour RTCM v3. The assertion stops the test
    // here if the order of the list changes, as the checks below would then describe another
    // format.
    ASSERT_EQ(ValueOf("Real-time d"), "RTCM v3");
    EXPECT_EQ(dialog->GetSensorLine()->GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite);
    EXPECT_EQ(dialog->GetAntennaLine()->GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite);
    EXPECT_FALSE(hidden(GUI::FK_SHF3));
    EXPECT_FALSE(hidden(GUI::FK_SHF4));
}

// An SBAS rover receives its corrections without a port, so CONT has to release the device that
// the stored settings still have there.
TEST_F(GblRealTimeModePageTest, SbasDisablesThePortAndContinuingFreesThePort)
{
    QCF::SatSettingsConfigC satellites;
    ASSERT_EQ(CPI::RC_OK, satellites.get());
    satellites.setSbasOn(true);
    // The data line names the selected system instead of a general SBAS entry; with selection 2 it
    // reads EGNOS.
    satellites.setSbasSelection(2);
    ASSERT_EQ(CPI::RC_OK, satellites.activate(false));
    // Puts a device on the port, so that the empty port after CONT is an effect of the page and
    // not the state it started from.
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
    Rtm model = Stored();
    model.SetRealTimeMode(Rtm::RTM_Rover);
    // The port is given before the SBAS choice, while the rover's data still uses one.
    model.SetPort(GBL::TEST::LINK_PORT);
    model.SetRealTimeData(Rtm::RTD_WaasEgnosMsat);
    ASSERT_NO_FATAL_FAILURE(StoreModel(model));

    GBL::ConfigRealTimeModeControllerC* page = Open228();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ValueOf("Real-time d"), "EGNOS");
    EXPECT_EQ(page->GetRtmDialog()->GetPort().GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);
    EXPECT_EQ(Screen().keys[1], u"") << "no rover options for SBAS";
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << Screen().Dump();
    CCF::PortDeviceConfigC ports;
    ASSERT_EQ(CPI::RC_OK, ports.get());
    // The lookup gives an empty pointer for a port without a device.
    EXPECT_FALSE(ports.getDeviceOnPort(GBL::TEST::LINK_PORT)) << "the port is free";
    EXPECT_EQ(Stored().GetRealTimeData(), Rtm::RTD_WaasEgnosMsat);
}

// The conflict has to be found at CONT before anything is written, since a partly stored page
// would leave the set changed while the page is still open.
TEST_F(GblRealTimeModePageTest, BothOutputsOnOnePortAreRefusedAndNothingIsStored)
{
    Rtm model = Stored();
    // Gives both outputs the same port through the model, which accepts it; the check belongs to
    // the page.
    for (auto reference : {Rtm::RN_Reference1, Rtm::RN_Reference2}) {
        model.SetRefNo(reference);
        model.SetRealTimeMode(Rtm::RTM_Reference);
        model.SetRealTimeData(Rtm::RTD_Rtcm3);
        model.SetPort(GBL::TEST::LINK_PORT);
    }
    // Selects reference 1 again, as the loop ends with reference 2 selected.
    model.SetRefNo(Rtm::RN_Reference1);
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    model.GetConfigData(in, out);
    ASSERT_EQ(CPI::RC_OK, out.activate(false)); // as another tool could have left it
    QCF::OccupationConfigC occupation;
    ASSERT_EQ(CPI::RC_OK, occupation.get());
    // Serves as a marker: storing a changed mode clears this flag, so finding it still set shows
    // that CONT stopped before that step.
    occupation.m_bAutoStop = true;
    ASSERT_EQ(CPI::RC_OK, occupation.activate(false));

    ASSERT_NE(Open228(), nullptr);
    ASSERT_EQ(ValueOf("Real-time m"), "Reference");
    Press({GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_RIGHT}); // away and back: the mode counts as chosen again
    Press({GUI::KEY_F1});
    // The refusal has a message of its own, so this also tells the port conflict from other
    // reasons for staying on the page.
    EXPECT_TRUE(Shown(1901));
    EXPECT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the page stays";
    QCF::OccupationConfigC after;
    ASSERT_EQ(CPI::RC_OK, after.get());
    EXPECT_TRUE(after.m_bAutoStop) << "nothing stored, nothing cleared";
}

// The stop criteria of the occupation belong to the old real-time mode, so a change of mode resets
// them in another configuration than the page's own.
TEST_F(GblRealTimeModePageTest, AChangedModeIsStoredWithTheOccupationsAutomaticStopCleared)
{
    QCF::OccupationConfigC occupation;
    ASSERT_EQ(CPI::RC_OK, occupation.get());
    occupation.m_bAutoStop = true;
    // Both indicators start with values other than NO_INDICATOR, otherwise the reset could not be
    // seen.
    occupation.m_ucRealtimeStop = 2;
    occupation.m_ucPostProcessingStop = 3;
    ASSERT_EQ(CPI::RC_OK, occupation.activate(false));

    ASSERT_NE(Open228(), nullptr);
    Press({GUI::KEY_CURSOR_RIGHT}); // None -> Rover
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT}); // Arvena -> the last of the list without SBAS
    const std::string data = ValueOf("Real-time d");
    EXPECT_NE(ValueOf("Port"), "") << "the rover's stored port";
    Press({GUI::KEY_CURSOR_DOWN});
    // Focus is now on the port line; StepTo changes it until it shows 2 and reports whether that
    // value was found.
    ASSERT_TRUE(StepTo("Port", "2")) << Screen().Dump();
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT}); // Rowan -> Birch
    EXPECT_EQ(ValueOf("Reference s"), "Birch");
    Press({GUI::KEY_F1});
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << Screen().Dump();

    const Rtm stored = Stored();
    EXPECT_EQ(stored.GetRealTimeMode(), Rtm::RTM_Rover);
    EXPECT_EQ(stored.GetRealTimeData(), Rtm::RTD_Rtcm20_21) << data;
    EXPECT_EQ(stored.GetPort(), 2u);
    // Birch on the screen is receiver number 12 in the item; the step before left Rowan, number
    // 15.
    EXPECT_EQ(stored.GetRefSensor(), 12);
    QCF::OccupationConfigC after;
    ASSERT_EQ(CPI::RC_OK, after.get());
    EXPECT_FALSE(after.m_bAutoStop);
    EXPECT_EQ(after.m_ucRealtimeStop, QCF::NO_INDICATOR);
    EXPECT_EQ(after.m_ucPostProcessingStop, QCF::NO_INDICATOR);

    // Opened again, the page reads the items back.
    ASSERT_NE(Open228(), nullptr);
    // The second opening builds the page from the set alone, so it also proves that each stored
    // number is turned back into the text chosen before.
    EXPECT_EQ(ValueOf("Real-time m"), "Rover");
    EXPECT_EQ(ValueOf("Real-time d"), "RTCM 20,21 v2");
    EXPECT_EQ(ValueOf("Port"), "2");
    EXPECT_EQ(ValueOf("Reference s"), "Birch");
}

// A sub-page visit hands the chosen mode to the page's model before CONT:
// the change still counts against the mode the set holds.
TEST_F(GblRealTimeModePageTest, AModeChangedBeforeASubPageVisitStillClearsTheAutomaticStop)
{
    QCF::OccupationConfigC occupation;
    ASSERT_EQ(CPI::RC_OK, occupation.get());
    occupation.m_bAutoStop = true;
    ASSERT_EQ(CPI::RC_OK, occupation.activate(false));

    ASSERT_NE(Open228(), nullptr);
    Press({GUI::KEY_CURSOR_RIGHT}); // None -> Rover
    // The title is kept to prove that the key really opened another page; otherwise ESC would act
    // on the mode page itself.
    const auto title = Screen().title;
    Press({GUI::KEY_F10}); // SHIFT F4: the height filter page
    ASSERT_NE(Screen().title, title) << Screen().Dump();
    // Leaves the height filter page without its CONT. The mode page is active again with the rover
    // still chosen.
    Press({GUI::KEY_ESC});
    Press({GUI::KEY_F1});
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << Screen().Dump();
    EXPECT_EQ(Stored().GetRealTimeMode(), Rtm::RTM_Rover);
    QCF::OccupationConfigC after;
    ASSERT_EQ(CPI::RC_OK, after.get());
    // Comparing against the page's model would find no change here, because the visit had already
    // written the rover into it. Only the comparison with the stored set clears the flag.
    EXPECT_FALSE(after.m_bAutoStop);
}

// Both references share one page, so the switch key has to store the shown one before the lines
// are filled with the other.
TEST_F(GblRealTimeModePageTest, SwitchingToReference2StoresReference1First)
{
    ASSERT_NE(Open228(), nullptr);
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT}); // None -> Rover -> Reference
    ASSERT_EQ(ValueOf("Real-time m"), "Reference");
    // Moves the focus from the mode over the data format to the port.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("Port", "3")) << Screen().Dump();
    Press({GUI::KEY_F8}); // SHIFT F2
    EXPECT_EQ(Screen().title, u"Real-time reference 2");
    // CONT has not been pressed yet, so whatever is found in the set was stored by the switch key.
    const Rtm stored = Stored();
    EXPECT_EQ(stored.GetRealTimeMode(), Rtm::RTM_Reference) << "reference 1 is stored";
    EXPECT_EQ(stored.GetPort(), 3u);
    // The second output is still off, so the list starts at None. A full cycle ends where it
    // began, so reference 2 is left off for the switch back.
    EXPECT_EQ(Cycle("Real-time m"), (std::vector<std::string>{"None", "Reference"})) << "no rover for reference 2";
    Press({GUI::KEY_F8});
    EXPECT_EQ(Screen().title, u"Real-time reference");
    // The same three modes as on a new page, but listed from Reference on, since that is the value
    // reference 1 was stored with.
    EXPECT_EQ(Cycle("Real-time m"), (std::vector<std::string>{"Reference", "None", "Rover"}));
}

// F2 opens the additional options of the chosen mode on the page's model;
// their CONT returns to the page, whose CONT stores what they set.
TEST_F(GblRealTimeModePageTest, TheOptionsBehindF2AreStoredWithThePage)
{
    // The rows share one firmware: the reference row opens the page on what the rover row stored.
    // The ports differ so that the port the rover keeps does not meet the reference's.
    const struct {
        const char* mode;
        const char* title;
        const char* port; // the rover's input keeps its port
        unsigned short stationId;
    } rows[] = {{"Rover", "Additional rover options", "2", 21}, {"Reference", "Additional reference options", "3", 759}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        ASSERT_NE(Open228(), nullptr);
        // Steps by name and not by a fixed number of keys, since the first row starts at None and
        // the second at Rover.
        ASSERT_TRUE(StepTo("Real-time m", row.mode));
        Press({GUI::KEY_CURSOR_DOWN});
        ASSERT_TRUE(StepTo("Real-time d", "RTCM v3")) << Screen().Dump();
        Press({GUI::KEY_CURSOR_DOWN});
        ASSERT_TRUE(StepTo("Port", row.port)) << Screen().Dump();
        const auto pageTitle = Screen().title;
        Press({GUI::KEY_F2});
        ASSERT_EQ(ScreenTest::Utf8(Screen().title), row.title) << Screen().Dump();
        // A rover takes a station id only once it accepts a user-defined reference, so that line
        // is set first and the focus then moved on to the id.
        if (std::string(row.mode) == "Rover") {
            ASSERT_TRUE(StepTo("Accept reference", "User defined"));
            Press({GUI::KEY_CURSOR_DOWN});
        }
        // Digits are typed as their character codes, one key each: 759 becomes 7, 5, 9.
        for (char digit : std::to_string(row.stationId)) {
            Press({static_cast<uint16_t>(digit)});
        }
        // Moving down leaves the edited line before F1 confirms the options page. The second F1
        // further below is the CONT of the mode page, which does the storing.
        Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
        ASSERT_EQ(Screen().title, pageTitle) << "back on the page: " << Screen().Dump();
        Press({GUI::KEY_F1});
        ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << Screen().Dump();
        Rtm stored = Stored();
        if (std::string(row.mode) == "Rover") {
            QCF::RtmeInConfigC in;
            ASSERT_EQ(CPI::RC_OK, in.get());
            EXPECT_EQ(in.m_vecItems.at(0).m_ucAcceptance, QCF::RtmeInConfigItemC::ACCEPT_USERDEF);
            // Read from the raw item, because the id must be in the RTCM v3 field that belongs to
            // the chosen format.
            EXPECT_EQ(in.m_vecItems.at(0).m_usRtcm3StationId, row.stationId);
        } else {
            QCF::RtmeOutConfigC out;
            ASSERT_EQ(CPI::RC_OK, out.get());
            EXPECT_EQ(out.m_vecItems.at(0).m_usRtcm3StationId, row.stationId);
            EXPECT_EQ(stored.GetRealTimeMode(), Rtm::RTM_Reference);
        }
    }
}

// Two of the checks refuse the settings and keep the page open; the other two only tell the user
// and let CONT go on.
TEST_F(GblRealTimeModePageTest, TheReferencesRateChecksSayWhatDoesNotFit)
{
    // Each row: an RTCM v3 reference on the link port with the row's time
    // slicing, stations, data rate and baud rate; the message its check
    // shows, and whether the page stores and closes after it.
    const struct {
        // Each row is built to meet one check. The first has a fast rate of 500 on a fast line,
        // the second a slower rate of 1000 on a line of 4800 baud, the third no slicing at all,
        // and the fourth a count of five stations.
        const char* name;
        bool slicing;
        uint8_t stations;
        uint32_t rate;
        unsigned long baud;
        unsigned long message;
        bool stores;
    } rows[] = {
        {"time slicing too fast", true, 3, 500, 115200, 957, false},
        {"too many stations for the baud rate", true, 3, 1000, 4800, 958, false},
        {"baud rate too low for the rate", false, 0, 1000, 600, 964, true},
        {"a station count outside the range", true, 5, 1000, 115200, 975, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CCF::PortDeviceConfigC ports;
        ASSERT_EQ(CPI::RC_OK, ports.get());
        CCF::ITF::RS232PortSettingsT settings;
        // The settings are read first and only the baud rate is replaced, so the port keeps its
        // other settings.
        ASSERT_EQ(CPI::RC_OK, ports.getPortSettings(GBL::TEST::LINK_PORT, settings));
        settings.baudRate = row.baud;
        ASSERT_EQ(CPI::RC_OK, ports.setPortSettings(GBL::TEST::LINK_PORT, settings));
        ASSERT_EQ(CPI::RC_OK, ports.activate(false));
        Rtm model = Stored();
        // The row before may have stored an active reference. Going through None makes the mode
        // chosen anew, so the rows do not depend on each other's order.
        model.SetRealTimeMode(Rtm::RTM_None);
        model.SetRefNo(Rtm::RN_Reference1);
        model.SetRealTimeMode(Rtm::RTM_Reference);
        model.SetRealTimeData(Rtm::RTD_Rtcm3);
        model.SetPort(GBL::TEST::LINK_PORT);
        model.SetTimeSlicing(row.slicing);
        model.SetUsedRefStations(row.stations);
        model.SetTimeSlot(1);
        model.SetData(row.rate);
        ASSERT_NO_FATAL_FAILURE(StoreModel(model));

        // The log grows over all rows, so only the count taken here tells a new message from one
        // of an earlier row.
        const std::size_t before = MessagesShown().size();
        ASSERT_NE(Open228(), nullptr);
        Press({GUI::KEY_F1});
        const std::vector<unsigned long> shown = MessagesShown();
        // Exactly one message may come: a second one would mean that another check had spoken up
        // as well, and back() would no longer be the row's own.
        ASSERT_EQ(shown.size(), before + 1) << Screen().Dump();
        EXPECT_EQ(shown.back(), row.message);
        // Compares two yes-or-no values: the page must be gone if the row stores and still open if
        // it does not.
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp() == nullptr, row.stores);
        Close();
    }
}

// A reference output onto the port of an NMEA output: "yes" to the port
// check switches the output off, then the reference's rate check refuses
// the settings (time slicing too fast) and the page stays. All or nothing:
// the output is on its port again.
TEST_F(GblRealTimeModePageTest, AReferenceRefusedAfterThePortCheckLeavesThePortsOldUserOn)
{
    constexpr long YES = 4;
    Rtm model = Stored();
    model.SetRefNo(Rtm::RN_Reference1);
    model.SetRealTimeMode(Rtm::RTM_Reference);
    model.SetRealTimeData(Rtm::RTD_Rtcm3);
    // The reference is first stored on the port next to the NMEA output, so the conflict arises
    // only when the page moves it below.
    model.SetPort(GBL::TEST::LINK_PORT + 1);
    model.SetTimeSlicing(true);
    // Three stations with time slicing at a rate of 500 are the settings that the rate check
    // answers with message 957.
    model.SetUsedRefStations(3);
    model.SetTimeSlot(1);
    model.SetData(500);
    ASSERT_NO_FATAL_FAILURE(StoreModel(model));
    QCF::NmeaOutConfigC nmea;
    QCF::NmeaOutConfigItemC output;
    output.setActive(true);
    output.setPort(GBL::TEST::LINK_PORT);
    nmea.m_vecItems = {output};
    ASSERT_EQ(CPI::RC_OK, nmea.activate(false));

    GBL::ConfigRealTimeModeControllerC* page = Open228();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->GetRtmDialog()->GetPort().SetPort(GBL::TEST::LINK_PORT)); // as the port line would
    // Queued before F1, because the key is handled completely within Press and the question comes
    // up during that call.
    ABL::MessageAnswersC::Push(YES); // the output gives up the port
    Press({GUI::KEY_F1});
    long unasked = 0;
    // Take finds nothing left in the queue, so the answer was used. Without this check the output
    // could still be on merely because nobody had asked.
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "the port check asked";
    EXPECT_TRUE(Shown(957)) << "the rate check refused";
    EXPECT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the page stays";
    QCF::NmeaOutConfigC after;
    ASSERT_EQ(CPI::RC_OK, after.get());
    // Guards the index below: an empty list would mean that the output was removed and not just
    // switched off.
    ASSERT_FALSE(after.m_vecItems.empty());
    EXPECT_TRUE(after.m_vecItems[0].isActive()) << "the old user is on again";
    EXPECT_EQ(after.m_vecItems[0].getPort(), GBL::TEST::LINK_PORT);
}

// Two reference outputs, the second moved onto the port of an NMEA output
// that the user keeps: the first output's port decides, and the second's
// refusal is written to the trace log with its port.
TEST_F(GblRealTimeModePageTest, TheSecondOutputsRefusedPortIsLogged)
{
    constexpr long NO = 8;
    constexpr unsigned char NMEA_PORT = GBL::TEST::LINK_PORT;
    const GblTest::TraceLogC log;
    Rtm model = Stored();
    // The reference number comes first, because the mode, the data and the port all go to the
    // output selected at that moment.
    const auto output = [](Rtm& edited, Rtm::ReferenceNumberT reference, unsigned char port) {
        edited.SetRefNo(reference);
        edited.SetRealTimeMode(Rtm::RTM_Reference);
        edited.SetRealTimeData(Rtm::RTD_Rtcm3);
        edited.SetPort(port);
    };
    // Reference 2 is set up first so that reference 1 is the one selected at the end. Neither
    // output uses the NMEA port yet.
    output(model, Rtm::RN_Reference2, NMEA_PORT + 2);
    output(model, Rtm::RN_Reference1, NMEA_PORT + 1);
    ASSERT_NO_FATAL_FAILURE(StoreModel(model));
    QCF::NmeaOutConfigC nmea;
    QCF::NmeaOutConfigItemC onPort;
    onPort.setActive(true);
    onPort.setPort(NMEA_PORT);
    nmea.m_vecItems = {onPort};
    ASSERT_EQ(CPI::RC_OK, nmea.activate(false));

    GBL::ConfigRealTimeModeControllerC* page = Open228();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(ValueOf("Real-time m"), "Reference") << Screen().Dump();
    // Edits the page's own model and not the set, so the conflict exists only in the open page.
    // Reference 1 stays on its free port, which leaves the one queued answer for the second
    // output's check.
    output(*page->GetRtmModel(), Rtm::RN_Reference2, NMEA_PORT); // as reference 2's page would
    // The page shows reference 1, so the selection that the edit above moved is put back before
    // CONT.
    page->GetRtmModel()->SetRefNo(Rtm::RN_Reference1);
    ABL::MessageAnswersC::Push(NO); // the NMEA output keeps its port
    Press({GUI::KEY_F1});
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "the port check asked";
    // to_string turns the unsigned char into an int, so the text carries the port as digits and
    // not as a character.
    const std::string expected = "second reference output: port " + std::to_string(NMEA_PORT) + " refused";
    EXPECT_TRUE(log.mentions(expected)) << ::testing::PrintToString(log.texts());
    QCF::NmeaOutConfigC after;
    ASSERT_EQ(CPI::RC_OK, after.get());
    ASSERT_FALSE(after.m_vecItems.empty());
    EXPECT_TRUE(after.m_vecItems[0].isActive()) << "the kept user is on";
}

} // namespace
