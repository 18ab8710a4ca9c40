// The PPS output, event input and tilt sensor pages at work in the running
// receiver, each set up by a key script, with serial port 1 on a
// pseudo-terminal: the pulse's time goes out as text on the port chosen in
// the notification port chooser, an event pulse of input 1 as a binary
// record, and the readings of a tilt sensor put on the port reach the
// receiver's status controller.
#include "GBL_ChooseNotificPort.h"
#include "GBL_ConfEventInput.h"
#include "GBL_ConfPPSOutput.h"
#include "GBL_ConfTiltMeteo.h"
#include "GblScreenValues.h"
#include "LinkFirmwareFixture.h"

#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_TestFrame.h"
#include "Owi/Nmea/OWI_NMEA_Checksum.h"
#include "Owi/Nmea/tests/OWI_NMEA_MsgTestSupport.h"
#include "Owi/Qdv/QDV_Data.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "appframe/ABL_DevicesDialog.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_TableDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace GblInterfacePagesOnTheFirmwareTests {

using GBL::TEST::FocusDownTo;
using GBL::TEST::LINK_PORT;
using GBL::TEST::ShownPage;
using GBL::TEST::StepTo;
using GBL::TEST::ValueOf;

class InterfacePagesOnTheFirmwareTest : public GBL::TEST::LinkFirmwareTest, protected ScreenTest::Keys {
protected:
    // A set-up instrument (not a production sensor) serves its ports.
    static constexpr unsigned short RTK_ROVER_SENSOR = 3;

    void SetUp() override
    {
        BSS::HAL::setSensorTypeForSimulation(RTK_ROVER_SENSOR);
        LinkFirmwareTest::SetUp();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        LinkFirmwareTest::TearDown();
        BSS::HAL::setSensorTypeForSimulation(0);
    }

    static void RunCommand(long id)
    {
        ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(id));
        GUI::PresentationLoopC::ProcessPending();
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
    static CDV::MEC::MeasEngControllerC* Engine()
    {
        return QMN::CorvoSystemAccessorC::getCorvoConfigurator()->getMeasEngController();
    }
    // Moves down the shown device list to the device `name`.
    static bool SelectDevice(const std::string& name)
    {
        for (int i = 0; i < 40; ++i) {
            const auto* list = dynamic_cast<const GUI::TableDialogC*>(ShownPage());
            if (list == nullptr) {
                return false;
            }
            const GUI::ListMultiColCtrlC* table = list->GetTable();
            if (ScreenTest::Utf8(table->GetCellStr(table->GetSelectedId(), ABL::DevicesDialogC::COL_NAME).View()) ==
                name) {
                return true;
            }
            Press({GUI::KEY_CURSOR_DOWN});
        }
        return false;
    }
    // In the chooser opened with F4: port 1, the device `name` from the
    // device list (F5), CONT; back on the page.
    static void ChooseOnLinkPort(const std::string& name)
    {
        ASSERT_NE(dynamic_cast<GBL::ChooseNotificPortDlgC*>(ShownPage()), nullptr) << "the chooser";
        ASSERT_TRUE(StepTo("Port", std::to_string(LINK_PORT))) << ValueOf("Port");
        Press({GUI::KEY_F5});
        ASSERT_TRUE(SelectDevice(name)) << "the device list";
        Press({GUI::KEY_F1});
        ASSERT_EQ(ValueOf("Device"), name);
        Press({GUI::KEY_F1});
        ASSERT_EQ(dynamic_cast<GBL::ChooseNotificPortDlgC*>(ShownPage()), nullptr) << "the chooser closed";
    }
};

// PPS output on every second, negative edge, offset 250 on; the ASCII
// notification on port 1 with a serial device chosen in the chooser. What
// CONT stored is read back, the device the chooser handed back on the port;
// then each pulse's time mark of the engine goes out on the port as a text
// sentence pynmea2 reads with its checksum.
TEST_F(InterfacePagesOnTheFirmwareTest, ThePpsNotificationTellsEachPulsesTimeOnTheChosenPort)
{
    ASSERT_NO_FATAL_FAILURE(RunCommand(806));
    ASSERT_NE(dynamic_cast<GBL::ConfigPPSOutputDlgC*>(ShownPage()), nullptr);
    ASSERT_TRUE(StepTo("Output", "Yes")) << ValueOf("Output");
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("Pulse per", "1.0s")) << ValueOf("Pulse per");
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("Polarity", "Negative edge")) << ValueOf("Polarity");
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("Offset", "Yes")) << ValueOf("Offset");
    ASSERT_TRUE(FocusDownTo(GBL::ConfigPPSOutputDlgC::LINE_OFFSET));
    Type("250");
    ASSERT_TRUE(FocusDownTo(GBL::ConfigPPSOutputDlgC::LINE_NOTIFY));
    ASSERT_TRUE(StepTo("Notify mes", "ASCII")) << ValueOf("Notify mes");
    Press({GUI::KEY_F4});
    ASSERT_NO_FATAL_FAILURE(ChooseOnLinkPort("RS232"));
    Press({GUI::KEY_F1});
    ASSERT_FALSE(IsOpen()) << "CONT stored and closed: " << message();

    QCF::PPSOutConfigC stored;
    ASSERT_EQ(CPI::RC_OK, stored.get());
    EXPECT_TRUE(stored.m_bPPSOn);
    EXPECT_EQ(stored.m_ulPeriod, 1000u);
    EXPECT_EQ(stored.m_ucPolarity, 0);
    EXPECT_TRUE(stored.m_bDelayOn);
    EXPECT_EQ(stored.m_lDelay, 250);
    ASSERT_EQ(stored.m_vecNotifications.size(), 1u);
    EXPECT_TRUE(stored.m_vecNotifications[0].isActive());
    EXPECT_EQ(stored.m_vecNotifications[0].getPort(), LINK_PORT);
    EXPECT_EQ(stored.m_vecNotifications[0].getMode(), 2) << "ASCII";
    CCF::PortDeviceConfigC ports;
    ASSERT_EQ(CPI::RC_OK, ports.get());
    const CCF::ITF::DeviceProxyPtrT device = ports.getDeviceOnPort(LINK_PORT);
    ASSERT_TRUE(device) << "the chooser's device on the port";
    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
    device->getName(name);
    EXPECT_EQ(std::u16string(name), u"RS232");

    // Pulses until the port has taken the notification up (the receiver
    // applies a stored item on its own task); each pulse has its own time.
    std::set<std::pair<unsigned long, unsigned>> pulses;
    std::string sent;
    unsigned long markMs = 345600000;
    const bool heard = TestSupport::eventually([&] {
        const unsigned value = static_cast<unsigned>(pulses.size() + 1);
        Engine()->getTimeMarkPulseSubject()->notify(static_cast<unsigned short>(value), markMs);
        pulses.insert({markMs, value});
        markMs += 1000;
        const std::vector<std::uint8_t> bytes = m_pty.read(4096, 200);
        sent.append(bytes.begin(), bytes.end());
        return sent.find("\r\n") != std::string::npos;
    });
    ASSERT_TRUE(heard) << "no notification on the port";
    const std::vector<OWI::NMEA::TEST::ParsedT> parsed =
        OWI::NMEA::TEST::parseIndependently(sent.substr(0, sent.rfind("\r\n") + 2));
    ASSERT_FALSE(parsed.empty());
    for (const OWI::NMEA::TEST::ParsedT& p : parsed) {
        ASSERT_EQ(p.status, "ok") << p.type;
        EXPECT_EQ(p.at("d1"), "HPT");
        const std::pair<unsigned long, unsigned> pulse{std::stoul(p.at("d2")), std::stoul(p.at("d3"))};
        EXPECT_EQ(pulses.count(pulse), 1u) << "the time of a pulse: " << pulse.first << ", " << pulse.second;
    }
}

// Event input 1 logs the time and tells each event as a binary record; the
// message line puts the notification on port 1 by itself. Each event pulse
// the engine reports goes out on the port as the engine's record.
TEST_F(InterfacePagesOnTheFirmwareTest, AnEventPulseGoesOutAsABinaryRecordOnTheNotificationPort)
{
    ASSERT_NO_FATAL_FAILURE(RunCommand(208));
    ASSERT_NE(dynamic_cast<GBL::ConfPortDlgC*>(ShownPage()), nullptr);
    ASSERT_TRUE(StepTo("Info to log", "Time")) << ValueOf("Info to log");
    ASSERT_TRUE(FocusDownTo(GBL::ConfPortDlgC::LINE_NOTIFY_MSG));
    ASSERT_TRUE(StepTo("Notify mes", "Binary")) << ValueOf("Notify mes");
    Press({GUI::KEY_F1});
    ASSERT_FALSE(IsOpen()) << "CONT stored and closed: " << message();

    QCF::EventInOutConfigC stored;
    ASSERT_EQ(CPI::RC_OK, stored.get());
    const QCF::EventChannelCfgT& input = stored.m_aChannels[0];
    EXPECT_EQ(input.eventMode, 4) << "time";
    ASSERT_FALSE(input.notifications.empty());
    EXPECT_TRUE(input.notifications[0].isActive());
    EXPECT_EQ(input.notifications[0].getPort(), LINK_PORT);
    EXPECT_EQ(input.notifications[0].getMode(), 1) << "binary";

    // Events until the port has taken the notification up; each has its
    // own count. The record on the port is held against the engine's
    // record built here field by field.
    constexpr uint16_t WEEK = 2100;
    std::vector<std::vector<std::uint8_t>> records;
    std::vector<std::uint8_t> frame;
    const bool heard = TestSupport::eventually([&] {
        const auto count = static_cast<uint16_t>(records.size() + 1);
        const CIO::QX2::Msg08BodyT body{1, 3600000u + count, 250000u, WEEK, count, 7};
        Engine()->processEvent(&body);
        records.push_back(CIO::QX2::TEST::BodyC()
                              .u8(1)
                              .u32(3600000u + count)
                              .u32(250000u)
                              .u16(WEEK)
                              .u16(count)
                              .u16(7)
                              .u16(0)
                              .frame(5));
        frame = CIO::QX2::TEST::readQx2Frame(m_pty, 200);
        return !frame.empty();
    });
    ASSERT_TRUE(heard) << "no record on the port";
    bool known = false;
    for (const std::vector<std::uint8_t>& record : records) {
        known = known || record == frame;
    }
    EXPECT_TRUE(known) << "the record of an event pulse; " << frame.size() << " bytes";
}

// The tilt sensor on port 1 with its device chosen from the device list
// (F5): the receiver sets the sensor up on the port, and the readings the
// sensor sends reach the status controller.
TEST_F(InterfacePagesOnTheFirmwareTest, ATiltSensorSetUpOnThePageReachesTheStatusController)
{
    ASSERT_NO_FATAL_FAILURE(RunCommand(802));
    ASSERT_NE(dynamic_cast<GBL::ConfigTiltAndMeteoDlgC*>(ShownPage()), nullptr);
    ASSERT_TRUE(StepTo("Use device", "Yes")) << ValueOf("Use device");
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(StepTo("Port", std::to_string(LINK_PORT))) << ValueOf("Port");
    Press({GUI::KEY_F5});
    ASSERT_TRUE(SelectDevice("Tilt MD900-T")) << "the device list";
    Press({GUI::KEY_F1});
    ASSERT_EQ(ValueOf("Device"), "Tilt MD900-T");
    ASSERT_TRUE(FocusDownTo(GBL::ConfigTiltAndMeteoDlgC::LINE_RATE));
    ASSERT_TRUE(StepTo("Rate", "1.0s")) << ValueOf("Rate");
    Press({GUI::KEY_F1});
    ASSERT_FALSE(IsOpen()) << "CONT stored and closed: " << message();

    QCF::TiltConfigC stored;
    ASSERT_EQ(CPI::RC_OK, stored.get());
    ASSERT_FALSE(stored.m_vecItems.empty());
    EXPECT_TRUE(stored.m_vecItems[0].isActive());
    EXPECT_EQ(stored.m_vecItems[0].getPort(), LINK_PORT);
    EXPECT_EQ(stored.m_vecItems[0].m_ulRate, 1000u);

    // The receiver sets the sensor up on the port.
    const std::string setUp = "*0100XY-SP\r\n*0100XY-SE\r\n*0100SO-XDR\r\n";
    std::string heard;
    ASSERT_TRUE(TestSupport::eventually([&] {
        const std::vector<std::uint8_t> bytes = m_pty.read(setUp.size(), 200);
        heard.append(bytes.begin(), bytes.end());
        return heard.find(setUp) != std::string::npos;
    })) << "the sensor was not set up on the port: " << heard;

    // A reading of 0.25 and -0.5 degrees at 21 degrees Celsius.
    const std::string body = "YXXDR,A,0.25,D,N,A,-0.5,D,E,C,21.0,C,T-K12";
    char digits[3];
    OWI::NMEA::computeChecksum(reinterpret_cast<const unsigned char*>(body.data()),
                               reinterpret_cast<const unsigned char*>(body.data() + body.size()), digits);
    m_pty.write("$" + body + "*" + digits + "\r\n");
    QSC::STA::CorvoStatusControllerC* status =
        QMN::CorvoSystemAccessorC::getCorvoSystemController()->getCorvoStatusController();
    QDV::QDV_DATA reading{};
    ASSERT_TRUE(TestSupport::eventually([&] {
        return status->getDeviceData(LINK_PORT, reading) == CPI::RC_OK && reading.kind == QDV::QDV_DATA::KIND_TILT &&
               reading.tiltNValid != 0;
    })) << "no tilt reading at the status controller";
    constexpr double DEG = M_PI / 180.0;
    EXPECT_NEAR(reading.tiltN, 0.25 * DEG, 1e-9);
    EXPECT_NEAR(reading.tiltE, -0.5 * DEG, 1e-9);
    EXPECT_NEAR(reading.temperature, 21.0, 1e-9);
}

} // namespace GblInterfacePagesOnTheFirmwareTests
