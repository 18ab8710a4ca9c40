// The framework's pages the interfaces edit page opens for its rows, driven
// by key scripts over the current user set of a fresh drive root: the ASCII
// input (F3 on row 3) and the job export (F3 on row 6) put their service
// on a serial port through the system's port check; the IP port page (F4
// on a network port without a device) sets up that network port; and the
// NMEA output page opens for the output of its row.
#include "GBL_ConfNmeaOutput.h"
#include "GBL_InterfacesEdit.h"
#include "GblInterfacesFixture.h"

#include "Ccf/CCF_AsciiInputConfig.h"
#include "Ccf/CCF_ExportJobConfig.h"
#include "Ccf/CCF_NetConfig.h"
#include "appframe/ABL_ConfigIPPortPage.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_PortUsePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GblInterfacesFrameworkPagesTests {

using PageT = GBL::GpsConfigInterfacesEditCtrlC;
using RowT = GBL::GPSConfigInterfacesControllerC;

constexpr long ANSWER_YES = 4;
constexpr long ANSWER_NO = 8;

class InterfacesFrameworkPagesTest : public GBL::TEST::InterfacesFixture {
protected:
    // The edit page with row `row` selected.
    static PageT* EditPageOn(RowT::PIT_InterfaceType row)
    {
        PageT* page = RunPage<PageT>(216);
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            Select(*page, row);
        }
        return page;
    }
    // The table's line of the row whose name starts the line.
    static std::string Row(const std::string& name)
    {
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (line.rfind(name, 0) == 0) {
                return line;
            }
        }
        return "(no row)";
    }
    static std::string Title() { return ScreenTest::Utf8(Screen().title); }
    static std::string NotStored() { return UTL::NarrowToUtf8(StringC(0, ABL::MSG_NOT_STORED).View()); }

    static CCF::AsciiInputConfigC StoredAscii()
    {
        CCF::AsciiInputConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get());
        return item;
    }
    static CCF::ExportJobConfigC StoredExport()
    {
        CCF::ExportJobConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get());
        return item;
    }
};

// Row 3: the ASCII input switched on on port 1 by keys; back on the table
// the row shows the port and the device the set puts there.
TEST_F(InterfacesFrameworkPagesTest, TheAsciiInputPagePutsTheInputOnAPort)
{
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", 1));
    PageT* page = EditPageOn(RowT::PIT_AsciiInput);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Row("ASCII input"), "ASCII input -     -");
    Press({GUI::KEY_F3});
    ASSERT_NE(page->GetController(PageT::eF3Ctrl), nullptr);
    EXPECT_EQ(Title(), "ASCII input");
    EXPECT_EQ(Shown("Use"), "No");
    EXPECT_EQ(Shown("Port"), "0");

    // On, one port on, CONT.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Shown("Use"), "Yes");
    EXPECT_EQ(Shown("Port"), "1");
    EXPECT_EQ(Shown("Device"), "RS232");
    Press({GUI::KEY_F1});
    EXPECT_EQ(page->GetController(PageT::eF3Ctrl), nullptr) << "CONT closes the page";
    EXPECT_TRUE(StoredAscii().isEnabled());
    EXPECT_EQ(StoredAscii().getPort(), 1);
    EXPECT_EQ(Row("ASCII input"), "ASCII input 1     RS232");
    EXPECT_EQ(DeviceOnPort(1), "RS232");
}

// Row 6: the job export onto the port of the ASCII input. The port check
// asks; "no" keeps the ASCII input and the page stays with what was
// entered, "yes" switches the ASCII input off and stores the export.
TEST_F(InterfacesFrameworkPagesTest, TheExportJobPageTakesAPortOnlyWhenItsUserGivesItUp)
{
    CCF::AsciiInputConfigC ascii;
    ascii.setEnabled(true);
    ascii.setPort(2);
    ASSERT_EQ(CPI::RC_OK, ascii.activate(false));
    PageT* page = EditPageOn(RowT::PIT_ExportJob);
    ASSERT_NE(page, nullptr);
    Press({GUI::KEY_F3});
    ASSERT_NE(page->GetController(PageT::eF3Ctrl), nullptr);
    EXPECT_EQ(Title(), "Export job");
    EXPECT_EQ(Shown("Use"), "No");
    EXPECT_EQ(Shown("Port"), "0") << "no export yet";
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Shown("Port"), "2");

    ABL::MessageAnswersC::Push(ANSWER_NO);
    Press({GUI::KEY_F1});
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "the port check asked";
    EXPECT_NE(page->GetController(PageT::eF3Ctrl), nullptr) << "the page stays";
    EXPECT_EQ(MessageLine(), NotStored());
    EXPECT_EQ(Shown("Use"), "Yes");
    EXPECT_EQ(Shown("Port"), "2");
    EXPECT_TRUE(StoredAscii().isEnabled()) << "the ASCII input keeps its port";
    EXPECT_TRUE(StoredExport().getItems().empty() || !StoredExport().getItems().front().isActive());

    ABL::MessageAnswersC::Push(ANSWER_YES);
    Press({GUI::KEY_F1});
    EXPECT_EQ(page->GetController(PageT::eF3Ctrl), nullptr);
    EXPECT_FALSE(StoredAscii().isEnabled()) << "given up";
    ASSERT_EQ(StoredExport().getItems().size(), 1u);
    EXPECT_TRUE(StoredExport().getItems().front().isActive());
    EXPECT_EQ(StoredExport().getItems().front().getPort(), 2);
    EXPECT_EQ(Row("Export job"), "Export job  2     Port 2");
    EXPECT_EQ(Row("ASCII input"), "ASCII input -     -");
}

// The set refuses the ASCII input (a pattern the receiver cannot compile)
// after CONT put the device chosen from the list on the input's port: the
// page stays, and the port keeps the device it had before CONT.
TEST_F(InterfacesFrameworkPagesTest, AnAsciiInputTheSetRefusesLeavesThePortsAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", 1));
    CCF::AsciiInputConfigC ascii;
    ascii.setPattern(1, true, "Code", "(", false, 0);
    ASSERT_EQ(CPI::RC_OK, ascii.activate(false));
    PageT* page = EditPageOn(RowT::PIT_AsciiInput);
    ASSERT_NE(page, nullptr);
    Press({GUI::KEY_F3});
    GUI::ControllerC* screen = page->GetController(PageT::eF3Ctrl);
    ASSERT_NE(screen, nullptr);
    auto* portUse = dynamic_cast<ABL::PortUsePageC*>(screen->GetActiveDialog());
    ASSERT_NE(portUse, nullptr);
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Shown("Port"), "1");
    portUse->GetPortDevice().SetDevice(m_devices->Find(u"GSM")); // as the device list (F5) hands it back
    EXPECT_EQ(Shown("Device"), "GSM");

    Press({GUI::KEY_F1});
    EXPECT_EQ(page->GetController(PageT::eF3Ctrl), screen) << "the page stays";
    EXPECT_EQ(MessageLine(), NotStored());
    EXPECT_EQ(Shown("Device"), "GSM") << "what was entered stays";
    EXPECT_FALSE(StoredAscii().isEnabled());
    EXPECT_EQ(DeviceOnPort(1), "RS232") << "the port keeps its device";
}

// The ASCII input onto the port of the job export: "yes" to the port check
// switches the export off, then the set refuses the input (a pattern the
// receiver cannot compile). All or nothing: the export is on its port again
// with the port's device, and the page stays.
TEST_F(InterfacesFrameworkPagesTest, AnAsciiInputTheSetRefusesLeavesThePortsOldUserOn)
{
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", 2));
    CCF::ExportJobConfigC exporting;
    CCF::ExportJobConfigItemC entry;
    entry.setActive(true);
    entry.setPort(2);
    exporting.getItems() = {entry};
    ASSERT_EQ(CPI::RC_OK, exporting.activate(false));
    CCF::AsciiInputConfigC ascii;
    ascii.setPattern(1, true, "Code", "(", false, 0);
    ASSERT_EQ(CPI::RC_OK, ascii.activate(false));
    PageT* page = EditPageOn(RowT::PIT_AsciiInput);
    ASSERT_NE(page, nullptr);
    Press({GUI::KEY_F3});
    GUI::ControllerC* screen = page->GetController(PageT::eF3Ctrl);
    ASSERT_NE(screen, nullptr);
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Shown("Port"), "2");

    ABL::MessageAnswersC::Push(ANSWER_YES);
    Press({GUI::KEY_F1});
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "the port check asked";
    EXPECT_EQ(page->GetController(PageT::eF3Ctrl), screen) << "the page stays";
    EXPECT_EQ(MessageLine(), NotStored());
    EXPECT_FALSE(StoredAscii().isEnabled());
    ASSERT_EQ(StoredExport().getItems().size(), 1u);
    EXPECT_TRUE(StoredExport().getItems().front().isActive()) << "the old user is on again";
    EXPECT_EQ(StoredExport().getItems().front().getPort(), 2);
    EXPECT_EQ(DeviceOnPort(2), "RS232");
}

// F4 on the second NMEA output on network port 7 without a device: the IP
// port page of network port 2. A server set up by keys is stored; a
// client's server address no host may have is refused and the page stays.
TEST_F(InterfacesFrameworkPagesTest, TheIpPortPageSetsUpTheNetworkPortOfTheRow)
{
    QCF::SYS::CorvoSystemConfigSetC* system = nullptr;
    m_configurator->getCorvoConfigSet(system);
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(CPI::RC_OK, system->save()) << "the system set has its file, as on the controller";
    SetSensorType(11);
    m_configurator->getCorvoInterfController()->setNetworkFlags(0x7, true);
    QCF::NmeaOutConfigC nmea;
    QCF::NmeaOutConfigItemC first;
    first.setActive(true);
    first.setPort(0);
    QCF::NmeaOutConfigItemC second = first;
    second.setPort(7);
    nmea.m_vecItems = {first, second};
    ASSERT_EQ(CPI::RC_OK, nmea.activate(false));
    const auto stored = [] {
        CCF::NetConfigC net;
        EXPECT_EQ(CPI::RC_OK, net.get());
        return net.getPort(2);
    };
    PageT* page = EditPageOn(RowT::PIT_NmeaOut2);
    ASSERT_NE(page, nullptr);
    const auto openIpPort = [&] {
        page->OnF4Pressed();
        GUI::PresentationLoopC::ProcessPending();
        return dynamic_cast<ABL::ConfigIPPortControllerC*>(page->GetController(PageT::eF4Ctrl)) != nullptr;
    };

    ASSERT_TRUE(openIpPort());
    EXPECT_EQ(Title(), "Network 2");
    EXPECT_EQ(Shown("Mode"), "Client");
    EXPECT_EQ(Shown("Server IP"), "192.168.0.1");
    EXPECT_EQ(Shown("Local port"), "5002");
    // Server, then past the client's lines to the local port.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    EXPECT_EQ(Shown("Mode"), "Server");
    Type("6000");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(page->GetController(PageT::eF4Ctrl), nullptr) << "stored and closed";
    EXPECT_EQ(stored().mode, CCF::NetConfigC::MODE_SERVER);
    EXPECT_EQ(stored().localPort, 6000);
    EXPECT_EQ(stored().interface, CCF::NetConfigC::INTERFACE_AUTO);

    ASSERT_TRUE(openIpPort());
    EXPECT_EQ(Shown("Mode"), "Server");
    EXPECT_EQ(Shown("Local port"), "6000");
    Press({GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_DOWN});
    Type("255.255.255.255"); // the broadcast address is no server
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_NE(page->GetController(PageT::eF4Ctrl), nullptr) << "the page stays";
    EXPECT_EQ(MessageLine(), NotStored());
    EXPECT_EQ(Shown("Mode"), "Client");
    EXPECT_EQ(Shown("Server IP"), "255.255.255.255");
    EXPECT_EQ(stored().mode, CCF::NetConfigC::MODE_SERVER) << "the set as it was";
}

// F3 on row 4 or 5 opens the NMEA output page of that output, which shows
// that output's port.
TEST_F(InterfacesFrameworkPagesTest, TheNmeaOutputPageOpensForTheOutputOfItsRow)
{
    QCF::NmeaOutConfigC nmea;
    QCF::NmeaOutConfigItemC first;
    first.setActive(true);
    first.setPort(0);
    QCF::NmeaOutConfigItemC second = first;
    second.setPort(3);
    nmea.m_vecItems = {first, second};
    ASSERT_EQ(CPI::RC_OK, nmea.activate(false));
    struct CaseT {
        RowT::PIT_InterfaceType row;
        long id;
        GBL::ConfigNmeaOutputModelC::InterfaceTypeT output;
        const char* port;
    };
    const CaseT cases[] = {
        {RowT::PIT_NmeaOut1, 408, GBL::ConfigNmeaOutputModelC::IT_FIRST, "0"},
        {RowT::PIT_NmeaOut2, 409, GBL::ConfigNmeaOutputModelC::IT_SECOND, "3"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.row);
        PageT* page = EditPageOn(c.row);
        ASSERT_NE(page, nullptr);
        Press({GUI::KEY_F3});
        auto* opened = dynamic_cast<GBL::ConfigNmeaOutputControllerC*>(page->GetController(PageT::eF3Ctrl));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetType(), c.id);
        EXPECT_EQ(opened->GetNmeaModel()->GetInterfaceType(), c.output);
        EXPECT_EQ(Shown("Port"), c.port);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace GblInterfacesFrameworkPagesTests
