// The remote interfaces pages (controllers 416 and 429) over the current
// user set of a fresh drive root: the ports each receiver model lists with
// their users and devices; F6 frees a port for the remote control through
// the port check (a radio stays, a meteo sensor leaves); F5 chooses the
// device of the receiver's port in the device list.
#include "GBL_DevicesController.h"
#include "GBL_RemoteInterfaces.h"
#include "GblInterfacesFixture.h"

#include "Qcf/QCF_MeteoTiltConfig.h"
#include "appframe/ABL_DevicesDialog.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_Desktop.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace GblRemoteInterfacesTests {

using PageT = GBL::GpsConfigRemoteInterfacesCtrlC;

constexpr long YES = 4;
constexpr unsigned short TOK_CONFIGURE = 6521;
constexpr unsigned short TOK_CHOOSE = 6949;
constexpr unsigned short TOK_FREE = 7775;

class RemoteInterfacesTest : public GBL::TEST::InterfacesFixture {
protected:
    static PageT* OpenRemote(long id = 416)
    {
        auto* page = dynamic_cast<PageT*>(ABL::ControllerFactoryContainerC::Instance()->CreateController(id));
        EXPECT_NE(page, nullptr) << id;
        if (page != nullptr) {
            OpenScreen(page);
        }
        return page;
    }
    unsigned long Users(unsigned char port) { return m_configurator->IsPortUsed(port); }
    // The device list opened by F5, with `name` chosen among the others
    // with F1.
    static void ChooseInList(const char16_t* name, ABL::DevicesModelC::DMC_DeviceMgntConfig kind, unsigned char port)
    {
        Press({GUI::KEY_F5});
        auto* list = dynamic_cast<GBL::GPSDevicesControllerC*>(
            GUI::AppMgntC::Instance()->GetActiveApp()->GetController(GUI::SingleControllerAppC::CONTROLLER_ID));
        ASSERT_NE(list, nullptr) << "the device list runs";
        ASSERT_NE(list->GetDevicesModel(), nullptr);
        EXPECT_EQ(list->GetDevicesModel()->GetDeviceMgntConfig(), kind);
        EXPECT_EQ(list->GetDevicesModel()->GetPort(), port);
        GUI::ListMultiColCtrlC* others = list->GetDevicesDialog()->GetListCtrl(ABL::DevicesDialogC::DL_OTHERS);
        long row = -1;
        for (long r = 0; r < others->GetRowCount(); ++r) {
            if (others->GetCellStr(r, ABL::DevicesDialogC::COL_NAME) == StringC(name)) {
                row = r;
            }
        }
        ASSERT_GE(row, 0) << "the device suits the port";
        ASSERT_TRUE(others->SetSelectedId(row));
        Press({GUI::KEY_F1});
    }
    static void MeteoOnPort(unsigned char port)
    {
        QCF::MeteoConfigC meteo;
        QCF::MeteoTiltCfgItemC sensor;
        sensor.setDefault();
        sensor.setActive(true);
        sensor.setPort(port);
        meteo.m_vecItems = {sensor};
        ASSERT_EQ(CPI::RC_OK, meteo.activate(false));
    }
};

TEST_F(RemoteInterfacesTest, EachModelListsItsPortsWithTheirUsersAndDevices)
{
    NmeaOnPort(1);
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"Satelline 3AS", 1));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", 2));
    struct CaseT {
        unsigned short sensorType;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> serial = {
        "Interface   Port  Device",     "NMEA output 1     Satelline 3AS", "-           2     RS232",
        "-           3     -",          "-           Receiv-",
    };
    std::vector<std::string> network = serial;
    network.insert(network.end(), {"-           NetworEthernet", "-           NetworEthernet", "-           NetworEthernet"});
    const CaseT cases[] = {{3, serial}, {11, network}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.sensorType);
        SetSensorType(c.sensorType);
        m_configurator->getCorvoInterfController()->setNetworkFlags(0x7, c.sensorType == 11);
        ASSERT_NE(OpenRemote(), nullptr);
        EXPECT_EQ(ScreenTest::Utf8(Screen().lines), c.lines);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// F6 on the port of the NMEA output: the port check asks whether the
// output shall give the port up; the radio on it suits the remote control
// and stays.
TEST_F(RemoteInterfacesTest, F6FreesThePortOfTheNmeaOutputAndTheRadioStays)
{
    constexpr unsigned char PORT = 2;
    NmeaOnPort(PORT);
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"Satelline 3AS", PORT));
    PageT* page = OpenRemote();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(*page, PORT));
    EXPECT_EQ(Key(*page, GUI::FK_F6), TOK_FREE);
    EXPECT_EQ(Key(*page, GUI::FK_F5), FKDef::NO_KEY) << "a used port has its device";
    EXPECT_EQ(Key(*page, GUI::FK_F4), TOK_CONFIGURE);
    ABL::MessageAnswersC::Push(YES);
    Press({GUI::KEY_F6});
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "message 956 asked";
    EXPECT_EQ(Users(PORT), 0u) << "the NMEA output is off";
    EXPECT_EQ(DeviceOnPort(PORT), "Satelline 3AS");
    EXPECT_EQ(Key(*page, GUI::FK_F6), FKDef::NO_KEY);
    EXPECT_EQ(Key(*page, GUI::FK_F5), TOK_CHOOSE) << "the free port takes a device";
}

// A meteo sensor on the port does not suit the remote control: after the
// port is freed, the sensor leaves it.
TEST_F(RemoteInterfacesTest, F6MakesAMeteoSensorInactiveOnThePort)
{
    constexpr unsigned char PORT = 3;
    ASSERT_NO_FATAL_FAILURE(MeteoOnPort(PORT));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"Meteo Met3", PORT));
    ASSERT_EQ(Users(PORT), 0x2u);
    PageT* page = OpenRemote();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(*page, PORT));
    ABL::MessageAnswersC::Push(YES);
    Press({GUI::KEY_F6});
    EXPECT_EQ(Users(PORT), 0u);
    EXPECT_EQ(DeviceOnPort(PORT), "");
}

// F5 on the receiver's port opens the device list for device kind 7; the
// device chosen there is put on the port in the page's set.
TEST_F(RemoteInterfacesTest, F5ChoosesTheDeviceOfTheReceiversPort)
{
    PageT* page = OpenRemote();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(*page, PageT::RECEIVER_PORT));
    EXPECT_EQ(Key(*page, GUI::FK_F5), TOK_CHOOSE);
    ASSERT_NO_FATAL_FAILURE(ChooseInList(u"Hazel Terminal", ABL::DevicesModelC::DMC_GENERAL_7, PageT::RECEIVER_PORT));
    EXPECT_EQ(DeviceOnPort(PageT::RECEIVER_PORT), "Hazel Terminal");
    EXPECT_EQ(Key(*page, GUI::FK_F4), FKDef::NO_KEY) << "the terminal has no page";
}

// The device list's drive is gone when the chosen device is put on the
// port: the receiver refuses the activation, the port keeps what it had,
// the page says so and stays.
TEST_F(RemoteInterfacesTest, ARefusedActivationLeavesThePortAndIsShown)
{
    PageT* page = OpenRemote();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(*page, PageT::RECEIVER_PORT));
    ASSERT_EQ(DeviceOnPort(PageT::RECEIVER_PORT), "");
    const std::filesystem::path drive = std::filesystem::path(m_root.ramDisk("list.dev")).parent_path();
    const std::filesystem::path away = drive.parent_path() / "RamDiskAway";
    std::filesystem::rename(drive, away);
    GUI::DesktopC::Instance()->MessageClear();
    ChooseInList(u"Hazel Terminal", ABL::DevicesModelC::DMC_GENERAL_7, PageT::RECEIVER_PORT);
    std::filesystem::rename(away, drive);
    EXPECT_EQ(UTL::NarrowToUtf8(GUI::DesktopC::Instance()->GetMessage().View()), "The device could not be put on the port");
    EXPECT_EQ(DeviceOnPort(PageT::RECEIVER_PORT), "") << "the port as it was";
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp()->GetController(GUI::SingleControllerAppC::CONTROLLER_ID), page)
        << "the page stays";
}

// The status page: F5 on a port with a radio opens its status; on a port
// with a serial device, which has no status, F5 is not there.
TEST_F(RemoteInterfacesTest, TheStatusPageShowsTheStatusOfDevicesThatHaveOne)
{
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"Satelline 2ASx", 1));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", 2));
    PageT* page = OpenRemote(429);
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(*page, 1));
    EXPECT_EQ(Key(*page, GUI::FK_F5), 6949);
    EXPECT_EQ(Key(*page, GUI::FK_F6), FKDef::NO_KEY);
    EXPECT_EQ(Key(*page, GUI::FK_SHF4), FKDef::NO_KEY);
    Press({GUI::KEY_F5});
    GUI::ControllerC* status = page->GetController(PageT::eF5Ctrl);
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->Close(GUI::EC_KEY_QUIT, false));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NO_FATAL_FAILURE(Select(*page, 2));
    EXPECT_EQ(Key(*page, GUI::FK_F5), FKDef::NO_KEY);
}

} // namespace GblRemoteInterfacesTests
