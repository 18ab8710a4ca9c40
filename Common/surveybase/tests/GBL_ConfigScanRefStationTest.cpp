// The reference-station scan screen in the running firmware: a rover hears
// the recorded base 0759 (RTCM 3) and the recording testglo.rtcm2 on serial
// port 1, a pseudo-terminal, and lists both stations; CONT hands the chosen
// one to the rover page's model. Behind a GSM phone the screen dials first
// and hangs up only a call it placed; opened from a radio it steps the
// radio's channel (a scripted radio at the far end).
#include "GBL_ConfigScanRefStation.h"
#include "GBL_ConfigAddOptTabbed.h"
#include "GBL_ConfigAddRoverOptions.h"
#include "GBL_Firmware.h"
#include "RoverCorrectionFixture.h"
#include "GblScreenValues.h"
#include "StatusScreenProbe.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Cdv/Cdv_Com/tests/ScriptedPeer.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_ConfigModel.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GBL::ConfigRealTimeModeModelC;
using GBL::ConfigScanRefStationDlgC;

// The rover page's model as far as the scan fills it.
class ScanTakerModelC : public ABL::ConfigModelC, public GBL::ScannedRefStationTakerI {
public:
    void SetRealTimeData(ConfigRealTimeModeModelC::RealTimeDataT data) override { taken = data; }
    void SetRefStnId(unsigned short station) override { stationId = station; }

    int taken = -1;
    int stationId = -1;
};

// Each row as the screen lists it, and the format the station is chosen as.
TEST(ScanRowTest, AStationShowsItsIdLatencyInSecondsAndFormat)
{
    struct CaseT {
        uint16_t station;
        uint32_t latencyMs;
        uint32_t kind;
        const char16_t* id;
        const char16_t* latency;
        const char16_t* format;
        ConfigRealTimeModeModelC::RealTimeDataT data;
    };
    using RTD = ConfigRealTimeModeModelC;
    const CaseT cases[] = {
        {759, 1500, CDV::REL::eRtcm3, u"759", u"1.50", u"RTCM v3", RTD::RTD_Rtcm3},
        {0, 0, CDV::REL::eRtcm2Msg1_2, u"0", u"0.00", u"RTCM 1,2", RTD::RTD_Rtcm1_2},
        {4095, 999, CDV::REL::eRtcm2Msg9_2, u"4095", u"1.00", u"RTCM 9,2", RTD::RTD_Rtcm9_2},
        {1, 250, CDV::REL::eRtcm2Msg18_19, u"1", u"0.25", u"RTCM 18,19", RTD::RTD_Rtcm18_19},
        {2, 250, CDV::REL::eRtcm2Msg20_21, u"2", u"0.25", u"RTCM 20,21", RTD::RTD_Rtcm20_21},
        // The combined RTCM 2 kinds are chosen as their observation messages.
        {3, 60000, CDV::REL::eRtcm2Msg1_2_18_19, u"3", u"60.00", u"RTCM 1,2,18,19", RTD::RTD_Rtcm18_19},
        {4, 60000, CDV::REL::eRtcm2Msg1_2_20_21, u"4", u"60.00", u"RTCM 1,2,20,21", RTD::RTD_Rtcm20_21},
        {5, 10, CDV::REL::eCmrArvena7_0, u"5", u"0.01", u"Arvena", RTD::RTD_Arvena},
        {6, 10, CDV::REL::eCmr, u"6", u"0.01", u"CMR", RTD::RTD_CmrCmrPlus},
        {31, 10, CDV::REL::eCmrPlus, u"31", u"0.01", u"CMR+", RTD::RTD_CmrCmrPlus},
        {7, 10, CDV::REL::eMaxNumRtmeMsg, u"7", u"0.01", u"", RTD::RTD_None},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(UTL::NarrowToUtf8(c.format));
        CDV::REL::RtmeInScanInfoT station{};
        station.unStationId = c.station;
        station.ulLatency = c.latencyMs;
        station.eMsg = static_cast<CDV::REL::eRtmeMsg>(c.kind);
        const GBL::ScanRowT row = GBL::ScanRowOf(station);
        EXPECT_EQ(StringC(c.id), row.stationId);
        EXPECT_EQ(StringC(c.latency), row.latency);
        EXPECT_EQ(StringC(c.format), row.format);
        EXPECT_EQ(c.data, row.data);
    }
}

class ScanRefStationTest : public GBL::TEST::RoverCorrectionTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GBL::TEST::RoverCorrectionTest::TearDown();
    }
    // Shows the scan alone in an application of its own.
    GBL::ConfigScanRefStationControllerC* open(short openedFrom, const ConfigScanRefStationDlgC::DeviceT& device,
                                               GUI::ModelC* model = nullptr)
    {
        auto* scan = new GBL::ConfigScanRefStationControllerC(openedFrom, device);
        scan->SetPort(GBL::TEST::LINK_PORT);
        if (model != nullptr) {
            EXPECT_TRUE(scan->SetModel(model));
        }
        auto* app = new GUI::SingleControllerAppC;
        EXPECT_TRUE(app->SetController(scan));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        return scan;
    }
    static GUI::ListMultiColCtrlC* table(GBL::ConfigScanRefStationControllerC* scan)
    {
        return scan->GetScanDialog()->GetTable();
    }
    static std::string cell(GBL::ConfigScanRefStationControllerC* scan, long row, long column)
    {
        return UTL::NarrowToUtf8(table(scan)->GetCellStr(row, column).View());
    }
    // Sends the base's position and epochs until the list has `rows` rows.
    bool hearBaseUntil(GBL::ConfigScanRefStationControllerC* scan, long rows)
    {
        send(basePosition());
        std::size_t next = 0;
        return deliverUntil([&] {
            if (next < baseEpochs().size()) {
                send(baseEpochs()[next++]);
            }
            return table(scan)->GetRowCount() >= rows;
        });
    }
    static void press(uint16_t key)
    {
        GUI::PresentationLoopC::PostKey(key);
        GUI::PresentationLoopC::ProcessPending();
    }
    // A GSM handset on the link port, set up as the rover's real-time
    // device and initialised; the port's device and its phone.
    void gsmOnLinkPort(CDV::COM::TEST::ScriptedModemC& handset, ConfigScanRefStationDlgC::DeviceT& device,
                       CCF::ITF::PhoneProxyC*& phone)
    {
        answerAsGsm(handset);
        ASSERT_NO_FATAL_FAILURE(addStation());
        ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
        ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
        ASSERT_TRUE(handset.waitForCommand("AT+CBST=71,0,1\r")) << "the phone initialised";
        device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
        phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
        ASSERT_NE(nullptr, phone);
    }
    // The rover options screen over the set's real-time input with
    // "first received" (and CMR as the format it starts from, with `cmr`),
    // alone in an application; its General page. `rtm` is the screen's
    // real-time mode model, with a reference of the caller's.
    static void openRoverOptions(bool cmr, ConfigRealTimeModeModelC*& rtm, GBL::ConfigAddRoverOptionsDlgC*& page)
    {
        QCF::RtmeInConfigC input;
        ASSERT_EQ(CPI::RC_OK, input.get());
        input.m_vecItems.at(0).m_ucAcceptance = QCF::RtmeInConfigItemC::ACCEPT_1ST;
        if (cmr) {
            input.m_vecItems.at(0).m_ucFormat = QCF::FORMAT_CMR; // Arvena: the scan finds what the base sends
        }
        ASSERT_EQ(CPI::RC_OK, input.activate(false));
        rtm = new ConfigRealTimeModeModelC;
        rtm->AddRef(); // read after the screen has gone
        ASSERT_TRUE(rtm->LoadConfigData());
        auto* screen = new GBL::ConfAddRoverOptTabbedControllerC;
        screen->SetRtmModel(rtm);
        auto* app = new GUI::SingleControllerAppC;
        ASSERT_TRUE(app->SetController(screen));
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        page = screen->GetRoverPage()->GetPageDialog();
    }
    // Sends the base's position and epochs until the page's scan has taken a station.
    bool hearBaseUntilTaken(const GBL::ConfigAddRoverOptionsDlgC& page)
    {
        send(basePosition());
        std::size_t next = 0;
        return deliverUntil([&] {
            if (next < baseEpochs().size()) {
                send(baseEpochs()[next++]);
            }
            return !page.IsScanning();
        });
    }
};

// Two stations on one port, one row each in the order they were heard;
// a notice of a row beyond the list is ignored; CONT takes the selected
// row's station and format, the RTCM 2 station's combined kind as RTCM
// 18,19.
TEST_F(ScanRefStationTest, ARoverListsEveryStationItHearsAndContHandsTheChosenOneToThePage)
{
    TS_REQUIRE_DATA("gnss/testglo.rtcm2");
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"RS232"));
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    const ConfigScanRefStationDlgC::DeviceT cable = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
    auto* model = new ScanTakerModelC;
    model->AddRef(); // read after the screen has gone
    GBL::ConfigScanRefStationControllerC* scan = open(ConfigScanRefStationDlgC::OF_RoverPage, cable, model);

    send(TestSupport::readBytes(TestSupport::dataPath("gnss/testglo.rtcm2")));
    ASSERT_TRUE(deliverUntil([&] {
        return table(scan)->GetRowCount() == 1 && cell(scan, 0, ConfigScanRefStationDlgC::COL_DataFormat) ==
                                                      "RTCM 1,2,18,19";
    })) << GBL::TEST::screenDump();
    EXPECT_EQ("0", cell(scan, 0, ConfigScanRefStationDlgC::COL_StationId));

    // Index 3 while one row is listed: ignored.
    GBL::InterfaceController()->getRtmeScanController()->getRtmeInScanInfoSubject()->notify(3, 0);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(1, table(scan)->GetRowCount());

    ASSERT_TRUE(hearBaseUntil(scan, 2)) << GBL::TEST::screenDump();
    EXPECT_EQ(std::to_string(RelTest::BASE_RTCM3_STATION), cell(scan, 1, ConfigScanRefStationDlgC::COL_StationId));
    EXPECT_EQ("RTCM v3", cell(scan, 1, ConfigScanRefStationDlgC::COL_DataFormat));
    EXPECT_EQ("RTCM 1,2,18,19", cell(scan, 0, ConfigScanRefStationDlgC::COL_DataFormat)) << "row 0 kept its station";

    ASSERT_TRUE(table(scan)->SetSelectedId(0));
    press(GUI::KEY_F1);
    EXPECT_EQ(nullptr, GUI::AppMgntC::Instance()->GetActiveApp());
    EXPECT_EQ(ConfigRealTimeModeModelC::RTD_Rtcm18_19, model->taken);
    EXPECT_EQ(0, model->stationId);
    (void)model->Release(); // the test's reference
}

// The base's station picked from the second row, and CONT on an empty list
// leaves the model as it was.
TEST_F(ScanRefStationTest, TheBasePickedGivesRtcm3AndItsIdAndAnEmptyListGivesNothing)
{
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"RS232"));
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    const ConfigScanRefStationDlgC::DeviceT cable = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
    auto* model = new ScanTakerModelC;
    model->AddRef();
    GBL::ConfigScanRefStationControllerC* scan = open(ConfigScanRefStationDlgC::OF_RoverPage, cable, model);
    press(GUI::KEY_F1);
    EXPECT_EQ(-1, model->taken) << "nothing listed, nothing taken";
    EXPECT_EQ(-1, model->stationId);

    scan = open(ConfigScanRefStationDlgC::OF_RoverPage, cable, model);
    ASSERT_TRUE(hearBaseUntil(scan, 1)) << GBL::TEST::screenDump();
    press(GUI::KEY_F1);
    EXPECT_EQ(ConfigRealTimeModeModelC::RTD_Rtcm3, model->taken);
    EXPECT_EQ(RelTest::BASE_RTCM3_STATION, model->stationId);
    (void)model->Release();
}

// The rover options' own scan: with "first received", F6 scans the link
// port and takes the first station heard, the base's RTCM v3 station, into
// the page; CONT stores it and hands the format and the id to the real-time
// mode model.
TEST_F(ScanRefStationTest, TheRoverOptionsTakeTheFirstStationHeardOnF6)
{
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"RS232"));
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    ConfigRealTimeModeModelC* rtm = nullptr;
    GBL::ConfigAddRoverOptionsDlgC* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(openRoverOptions(true, rtm, page));
    ASSERT_EQ(rtm->GetRealTimeData(), ConfigRealTimeModeModelC::RTD_Arvena);

    press(GUI::KEY_F6);
    ASSERT_TRUE(page->IsScanning()) << GBL::TEST::screenDump();
    ASSERT_TRUE(hearBaseUntilTaken(*page)) << GBL::TEST::screenDump();
    EXPECT_EQ(GBL::TEST::ValueOf("Reference station ID"), std::to_string(RelTest::BASE_RTCM3_STATION));
    EXPECT_EQ(GBL::TEST::ValueOf("RTCM version"), "(no line)") << "RTCM v3 has no RTCM 2 lines";

    press(GUI::KEY_F1);
    EXPECT_EQ(nullptr, GUI::AppMgntC::Instance()->GetActiveApp());
    EXPECT_EQ(rtm->GetRealTimeData(), ConfigRealTimeModeModelC::RTD_Rtcm3);
    QCF::RtmeInConfigC stored;
    ASSERT_EQ(CPI::RC_OK, stored.get());
    EXPECT_EQ(stored.m_vecItems.at(0).m_ucFormat, QCF::FORMAT_RTCM3);
    EXPECT_EQ(stored.m_vecItems.at(0).m_usRtcm3StationId, RelTest::BASE_RTCM3_STATION);
    (void)rtm->Release(); // the test's reference
}

// With a radio on the rover's port every reference acceptance shows its
// keys (first station on F6, the scan on F5, none) with their texts.
TEST_F(ScanRefStationTest, TheRoverOptionsKeysOfEveryAcceptanceShowTheirTexts)
{
    ASSERT_NO_FATAL_FAILURE(radioOnLinkPort());
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    ConfigRealTimeModeModelC* rtm = nullptr;
    GBL::ConfigAddRoverOptionsDlgC* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(openRoverOptions(false, rtm, page));
    GUI::ComboLineCtrlC* acceptance = page->GetLine(GBL::ConfigAddRoverOptionsDlgC::VL_Acceptance);
    ASSERT_TRUE(page->SetFocusCtrl(acceptance)) << GBL::TEST::screenDump();
    for (int choice = 0; choice < 3; ++choice) {
        const std::string texts = GBL::TEST::shownTexts();
        EXPECT_FALSE(GBL::TEST::showsMissingText(texts)) << texts;
        press(GUI::KEY_CURSOR_RIGHT);
    }
    (void)rtm->Release(); // the test's reference
}

// The rover options' scan behind a phone that is down: F6 dials, the scan
// starts on the connection and takes the first station heard; CONT closes
// the page and the call stays up, the link the rover has just set up.
TEST_F(ScanRefStationTest, TheRoverOptionsKeepUpTheCallTheyDialledForTheirScan)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    ConfigScanRefStationDlgC::DeviceT device;
    CCF::ITF::PhoneProxyC* phone = nullptr;
    ASSERT_NO_FATAL_FAILURE(gsmOnLinkPort(handset, device, phone));
    const std::string dial = std::string("ATD") + GBL::TEST::STATION_NUMBER + "\r";
    const int hangUpsBefore = handset.count("ATH\r");
    ConfigRealTimeModeModelC* rtm = nullptr;
    GBL::ConfigAddRoverOptionsDlgC* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(openRoverOptions(false, rtm, page));

    press(GUI::KEY_F6);
    ASSERT_TRUE(handset.waitForCommand(dial)) << "the phone dialled first";
    ASSERT_TRUE(deliverUntil([&] { return page->IsScanning(); })) << "the scan on the connection";
    ASSERT_TRUE(hearBaseUntilTaken(*page)) << GBL::TEST::screenDump();
    EXPECT_EQ(GBL::TEST::ValueOf("Reference station ID"), std::to_string(RelTest::BASE_RTCM3_STATION));
    press(GUI::KEY_F1);
    ASSERT_EQ(nullptr, GUI::AppMgntC::Instance()->GetActiveApp());
    EXPECT_EQ(rtm->GetRealTimeData(), ConfigRealTimeModeModelC::RTD_Rtcm3);
    EXPECT_EQ(9, phone->getState());

    // The phone works off its requests in turn: a hang-up the page had asked
    // for would come before the test's own, which the test awaits.
    ASSERT_EQ(CPI::RC_OK, phone->disconnect());
    ASSERT_TRUE(handset.waitForCommand("ATH\r", hangUpsBefore + 1));
    ASSERT_TRUE(deliverUntil([&] { return phone->getState() != 9; }));
    ASSERT_EQ(CPI::RC_OK, phone->connect());
    ASSERT_TRUE(handset.waitForCommand(dial, 2));
    ASSERT_TRUE(deliverUntil([&] { return phone->getState() == 9; }));
    EXPECT_EQ(hangUpsBefore + 1, handset.count("ATH\r")) << "the page hung up the call it dialled";
    (void)rtm->Release(); // the test's reference
}

// Behind a phone: a phone that is down is dialled and the scan starts on
// its connection; the screen hangs up what it dialled, and leaves up a call
// it found up.
TEST_F(ScanRefStationTest, BehindAPhoneTheScanDialsFirstAndHangsUpOnlyItsOwnCall)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    ConfigScanRefStationDlgC::DeviceT device;
    CCF::ITF::PhoneProxyC* phone = nullptr;
    ASSERT_NO_FATAL_FAILURE(gsmOnLinkPort(handset, device, phone));
    const std::string dial = std::string("ATD") + GBL::TEST::STATION_NUMBER + "\r";

    const int hangUpsBefore = handset.count("ATH\r");
    GBL::ConfigScanRefStationControllerC* scan = open(ConfigScanRefStationDlgC::OF_RoverPage, device);
    ASSERT_TRUE(handset.waitForCommand(dial)) << "the scan dials first";
    ASSERT_TRUE(deliverUntil([&] { return phone->getState() == 9; }));
    ASSERT_TRUE(hearBaseUntil(scan, 1)) << GBL::TEST::screenDump();
    EXPECT_EQ("RTCM v3", cell(scan, 0, ConfigScanRefStationDlgC::COL_DataFormat));
    press(GUI::KEY_F1);
    EXPECT_TRUE(handset.waitForCommand("ATH\r", hangUpsBefore + 1)) << "its own call hung up";
    ASSERT_TRUE(deliverUntil([&] { return phone->getState() != 9; }));

    // A call that is up already is the user's: scanned over and left up.
    ASSERT_EQ(CPI::RC_OK, phone->connect());
    ASSERT_TRUE(handset.waitForCommand(dial, 2));
    ASSERT_TRUE(deliverUntil([&] { return phone->getState() == 9; }));
    scan = open(ConfigScanRefStationDlgC::OF_RoverPage, device);
    ASSERT_TRUE(hearBaseUntil(scan, 1)) << GBL::TEST::screenDump();
    press(GUI::KEY_F1);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(2, handset.count(dial)) << "not dialled again";
    EXPECT_EQ(hangUpsBefore + 1, handset.count("ATH\r")) << "the user's call stays up";
    EXPECT_EQ(9, phone->getState());
}

// Opened from a radio: the channel keys follow the radio's range, a step
// switches the radio and tells so on the message line and in the log.
TEST_F(ScanRefStationTest, FromARadioTheChannelKeysStepTheRadioWithinItsRange)
{
    CDV::COM::TEST::ScriptedPeerC radio(m_pty);
    radio.answer("SL&N?\r", {"CH:-80\r\n"});
    radio.answer("SL&-=79\r", {"OK\r\n"});
    ASSERT_NO_FATAL_FAILURE(radioOnLinkPort());
    ConfigScanRefStationDlgC::DeviceT device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
    ASSERT_NE(nullptr, dynamic_cast<CCF::ITF::Sat3ASRadioProxyC*>(device.get()));

    GBL::ConfigScanRefStationControllerC* scan = open(ConfigScanRefStationDlgC::OF_RadioChannel, device);
    ConfigScanRefStationDlgC* dialog = scan->GetScanDialog();
    ASSERT_NE(nullptr, dialog->GetFunctionKey(GUI::FK_F2));
    EXPECT_FALSE(dialog->GetFunctionKey(GUI::FK_F2)->IsDefined()) << "at the lowest channel";
    ASSERT_TRUE(dialog->GetFunctionKey(GUI::FK_F3)->IsDefined());
    EXPECT_EQ(4474, dialog->GetFunctionKey(GUI::FK_F3)->usTok);

    dialog->OnF3Pressed();
    EXPECT_TRUE(logged("Port 1:Radio channel switched to -79")) << ::testing::PrintToString(loggedTexts());
    EXPECT_EQ(0u, message().rfind("Port 1:", 0)) << message();
    ASSERT_TRUE(dialog->GetFunctionKey(GUI::FK_F2)->IsDefined()) << "one above the lowest: down again";
    EXPECT_EQ(4473, dialog->GetFunctionKey(GUI::FK_F2)->usTok);
    EXPECT_TRUE(dialog->GetFunctionKey(GUI::FK_F3)->IsDefined());
}

// A channel the radio refuses is said as the radio channel dialog says it,
// and the keys stay for the channel the radio is still on.
TEST_F(ScanRefStationTest, FromARadioARefusedChannelIsNotSwitchedAndTheKeysStay)
{
    CDV::COM::TEST::ScriptedPeerC radio(m_pty);
    radio.answer("SL&N?\r", {"CH:-80\r\n"});
    radio.answer("SL&-=79\r", {"ERROR\r\n"});
    ASSERT_NO_FATAL_FAILURE(radioOnLinkPort());
    ConfigScanRefStationDlgC::DeviceT device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
    GBL::ConfigScanRefStationControllerC* scan = open(ConfigScanRefStationDlgC::OF_RadioChannel, device);
    ConfigScanRefStationDlgC* dialog = scan->GetScanDialog();

    dialog->OnF3Pressed();
    EXPECT_TRUE(logged("Port 1:Radio channel not switched")) << ::testing::PrintToString(loggedTexts());
    EXPECT_EQ("Port 1:" + GBL::TEST::tokenText(7544), message());
    EXPECT_FALSE(dialog->GetFunctionKey(GUI::FK_F2)->IsDefined()) << "still at the lowest channel";
    EXPECT_TRUE(dialog->GetFunctionKey(GUI::FK_F3)->IsDefined());
}

} // namespace
