// The interfaces edit page (command 216) over the current user set of a
// fresh drive root: F3 opens each row's page by its controller id over the
// page's set; F4 opens the dialog of each kind of device on the port of a
// used interface, and back on the table the keys are there again; the
// connect key follows the selected row.
#include "GBL_ConfigRadioChannelDlg.h"
#include "GBL_DeviceConnector.h"
#include "GBL_InterfacesEdit.h"
#include "GBL_RS232ConnConfigDlg.h"
#include "GBL_RelaygateConnConfigDlg.h"
#include "GblInterfacesFixture.h"

#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <typeindex>
#include <vector>

namespace GblInterfacesEditTests {

using PageT = GBL::GpsConfigInterfacesEditCtrlC;
using RowT = GBL::GPSConfigInterfacesControllerC;

constexpr unsigned char NMEA_PORT = 2;
constexpr unsigned short TOK_EDIT = 6365;
constexpr unsigned short TOK_CONFIGURE = 6521;

// A page of the framework or of another part of the library, made by its
// id while the library has none registered under it.
template <long id>
class ProbePageC : public ABL::ConfigControllerC {
public:
    ProbePageC() { (void)SetModel(new ABL::ConfigModelC); }
};

class InterfacesEditTest : public GBL::TEST::InterfacesFixture {
protected:
    template <long id>
    void ProbeUnlessRegistered()
    {
        if (ABL::ControllerFactoryContainerC::Instance()->GetFactory(id) == nullptr) {
            m_probes.push_back(std::make_shared<ABL::ControllerFactoryC<ProbePageC<id>, id>>());
        }
    }
    void TearDown() override
    {
        GBL::TEST::InterfacesFixture::TearDown();
        m_probes.clear();
    }
    // What the factory of `id` makes.
    static std::type_index MadeBy(long id)
    {
        std::unique_ptr<GUI::ControllerC> made(ABL::ControllerFactoryContainerC::Instance()->CreateController(id));
        EXPECT_NE(made, nullptr) << id;
        if (made == nullptr) {
            return std::type_index(typeid(void));
        }
        const GUI::ControllerC& object = *made; // typeid of the object, not of a call
        return std::type_index(typeid(object));
    }

    std::vector<std::shared_ptr<void>> m_probes;
};

TEST_F(InterfacesEditTest, F3OpensTheRowsPageByItsIdOverThePagesSet)
{
    ProbeUnlessRegistered<0>();
    ProbeUnlessRegistered<406>();
    ProbeUnlessRegistered<408>();
    ProbeUnlessRegistered<409>();
    ProbeUnlessRegistered<410>();
    ProbeUnlessRegistered<420>();
    ProbeUnlessRegistered<416>();
    ProbeUnlessRegistered<431>();
    SetSensorType(0);
    const CCF::ConfigSetProxyPtrT edited = OtherSet("edited.xfg");
    struct CaseT {
        RowT::PIT_InterfaceType row;
        long id;
    };
    const CaseT cases[] = {
        {RowT::PIT_RealTime, 415},   {RowT::PIT_AsciiInput, 0},  {RowT::PIT_NmeaOut1, 408},
        {RowT::PIT_NmeaOut2, 409},   {RowT::PIT_ExportJob, 410}, {RowT::PIT_HiddenPoint, 403},
        {RowT::PIT_Tilt, 420},       {RowT::PIT_Meteo, 406},     {RowT::PIT_PpsOutput, 412},
        {RowT::PIT_EventInput, 402}, {RowT::PIT_Remote, 416},    {RowT::PIT_Internet, 431},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.row);
        PageT* page = RunPage<PageT>(216);
        ASSERT_NE(page, nullptr);
        page->GetConfigModelC()->SetConfigSetProxy(edited);
        ASSERT_NO_FATAL_FAILURE(Select(*page, c.row));
        EXPECT_EQ(Key(*page, GUI::FK_F3), TOK_EDIT);
        EXPECT_TRUE(OnBar(*page, GUI::FK_F3));
        Press({GUI::KEY_F3});
        GUI::ControllerC* opened = page->GetController(PageT::eF3Ctrl);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(std::type_index(typeid(*opened)), MadeBy(c.id));
        auto* model = dynamic_cast<ABL::ConfigModelC*>(opened->GetModel());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetConfigSetProxy().get(), edited.get()) << "the page edits the same set";
        EXPECT_FALSE(OnBar(*page, GUI::FK_F3)) << "the page's keys make way";
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(InterfacesEditTest, F3WaitsForTheRunningScreensOfItsRow)
{
    // The real-time status screen runs under the page.
    auto* statusApp = new GUI::SingleControllerAppC;
    statusApp->SetType(412);
    ASSERT_TRUE(statusApp->SetController(new ProbePageC<412>));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(statusApp));
    PageT* page = RunPage<PageT>(216);
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_RealTime));
    EXPECT_EQ(Key(*page, GUI::FK_F3), FKDef::NO_KEY) << "the real-time status runs";

    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_HiddenPoint));
    EXPECT_EQ(Key(*page, GUI::FK_F3), TOK_EDIT);
    ABL::MessageAnswersC::Push(2);
    Press({GUI::KEY_F3});
    ABL::SystemStateC::Instance()->SetSensorActivated(false);
    EXPECT_EQ(page->GetController(PageT::eF3Ctrl), nullptr) << "no hidden-point page for a running sensor";
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "and a box says so";
}

TEST_F(InterfacesEditTest, F4OpensTheDialogOfEachKindOfDevice)
{
    ASSERT_NO_FATAL_FAILURE(AddBluetooth());
    NmeaOnPort(NMEA_PORT);
    const std::type_index NONE = typeid(void);
    struct CaseT {
        const char16_t* device;
        std::type_index dialog; // what F4 opens; void: F4 is not there
        unsigned short connectKey;
    };
    const CaseT cases[] = {
        {u"RS232", typeid(GBL::RS232ConnConfigDlgC), FKDef::NO_KEY},
        {BLUETOOTH, typeid(GBL::RS232ConnConfigDlgC), FKDef::NO_KEY},
        {u"Tilt MD900-T", typeid(GBL::RS232ConnConfigDlgC), FKDef::NO_KEY},
        {u"Satelline 3AS", typeid(GBL::Sat3ASConfigRadioDlgC), FKDef::NO_KEY},
        {u"PacificCrest PDL", typeid(GBL::PacCrestConfigRadioDlgC), FKDef::NO_KEY},
        {u"Satelline 2ASx", typeid(GBL::ConfigRadioChannelDlgC), FKDef::NO_KEY},
        {u"Relaygate", typeid(GBL::RelaygateConnConfigDlgC), GBL::ConnectDeviceC::TOK_CONNECT},
        {u"Hazel Terminal", NONE, FKDef::NO_KEY},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(UTL::NarrowToUtf8(std::u16string_view(c.device)));
        ASSERT_NO_FATAL_FAILURE(PutOnPort(c.device, NMEA_PORT));
        PageT* page = RunPage<PageT>(216);
        ASSERT_NE(page, nullptr);
        ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_NmeaOut1));
        EXPECT_EQ(Key(*page, GUI::FK_F4), c.dialog == NONE ? FKDef::NO_KEY : TOK_CONFIGURE);
        EXPECT_EQ(Key(*page, GUI::FK_SHF4), c.connectKey);
        page->OnF4Pressed();
        GUI::PresentationLoopC::ProcessPending();
        GUI::BaseDialogC* dialog = page->GetDialog(PageT::eF4Ctrl);
        if (c.dialog == NONE) {
            EXPECT_EQ(dialog, nullptr);
        } else {
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(std::type_index(typeid(*dialog)), c.dialog);
            EXPECT_FALSE(OnBar(*page, GUI::FK_F4)) << "the dialog's keys";
            ASSERT_TRUE(dialog->Close(GUI::EC_KEY_QUIT));
            GUI::PresentationLoopC::ProcessPending();
            EXPECT_EQ(page->GetDialog(PageT::eF4Ctrl), nullptr);
            EXPECT_EQ(Key(*page, GUI::FK_F4), TOK_CONFIGURE) << "back on the table";
            EXPECT_TRUE(OnBar(*page, GUI::FK_F4));
        }
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// From the desktop: the interfaces screen opened from the main menu, the
// device page of a row on F4, the program menu over it and ESC back. Shown
// again, the screen keeps its table's keys off the device page's bar; they
// are back when the page goes.
TEST_F(InterfacesEditTest, TheTablesKeysStayOffTheDevicePageWhenTheScreenIsShownAgain)
{
    NmeaOnPort(NMEA_PORT);
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", NMEA_PORT));
    ABL::InstallMenuKeys();
    struct MenuKeysOff {
        ~MenuKeysOff() { ABL::RemoveMenuKeys(); }
    } menuKeysOff;
    Press({GUI::KEY_USER, '1', '5'}); // Configuration, Interfaces
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetApplication(216);
    ASSERT_NE(app, nullptr);
    auto* page = dynamic_cast<PageT*>(app->GetController(GUI::SingleControllerAppC::CONTROLLER_ID));
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_NmeaOut1));
    const std::array<std::u16string, 6> tableKeys = Screen().keys;
    ASSERT_TRUE(OnBar(*page, GUI::FK_F4));

    Press({GUI::KEY_F4});
    ASSERT_NE(dynamic_cast<GBL::RS232ConnConfigDlgC*>(page->GetActiveDialog()), nullptr);
    const std::array<std::u16string, 6> devicePageKeys = Screen().keys;
    EXPECT_NE(devicePageKeys, tableKeys);
    EXPECT_FALSE(OnBar(*page, GUI::FK_F1));
    EXPECT_FALSE(OnBar(*page, GUI::FK_F3));
    EXPECT_FALSE(OnBar(*page, GUI::FK_F4));

    Press({GUI::KEY_PROG});
    EXPECT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), app) << "the program menu over the screen";
    Press({GUI::KEY_ESC});
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), app);
    ASSERT_NE(dynamic_cast<GBL::RS232ConnConfigDlgC*>(page->GetActiveDialog()), nullptr);
    EXPECT_EQ(Screen().keys, devicePageKeys) << "the device page's keys alone";
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Common/surveybase/tests/data/interfaces-device-page-shown-again.bmp.gz"),
        "interfaces-device-page-shown-again");
    EXPECT_FALSE(OnBar(*page, GUI::FK_F3));
    EXPECT_FALSE(OnBar(*page, GUI::FK_F4));

    Press({GUI::KEY_F1}); // the device page's CONT
    EXPECT_EQ(page->GetDialog(PageT::eF4Ctrl), nullptr);
    EXPECT_EQ(Screen().keys, tableKeys);
    EXPECT_TRUE(OnBar(*page, GUI::FK_F4));
}

// F4 on a serial port without a device says so in a box; on a row without
// a device F4 says that the interface has no configuration.
TEST_F(InterfacesEditTest, F4WithoutADeviceSaysSo)
{
    NmeaOnPort(3);
    PageT* page = RunPage<PageT>(216);
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_NmeaOut1));
    EXPECT_EQ(Key(*page, GUI::FK_F4), FKDef::NO_KEY);
    ABL::MessageAnswersC::Push(2);
    page->OnF4Pressed();
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "the box was shown";
    EXPECT_EQ(page->GetDialog(PageT::eF4Ctrl), nullptr);

    ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_Remote));
    page->OnF4Pressed();
    EXPECT_EQ(MessageLine(), "Interface configuration not supported");
}

// The connect key belongs to the selected row: a row that is not used
// takes it away, even though its port carries a phone too.
TEST_F(InterfacesEditTest, TheConnectKeyFollowsTheSelectedRow)
{
    NmeaOnPort(NMEA_PORT);
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"GSM", NMEA_PORT));
    PageT* page = RunPage<PageT>(216);
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_NmeaOut1));
    EXPECT_EQ(Key(*page, GUI::FK_SHF4), GBL::ConnectDeviceC::TOK_CONNECT);
    ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_ExportJob));
    EXPECT_EQ(Key(*page, GUI::FK_SHF4), FKDef::NO_KEY);
    EXPECT_EQ(Key(*page, GUI::FK_F4), FKDef::NO_KEY);
    EXPECT_FALSE(page->GetConnector().HasDevice());
}

// The radio's channel dialog over the table, and a phone put on the port
// under it: shown again from the program menu, the screen keeps the
// dialog's keys alone and SHIFT+F4 connects nothing, while the connector
// already holds the phone; back on the table its connect key is there.
TEST_F(InterfacesEditTest, TheConnectorFollowsThePortUnderTheRadiosDialog)
{
    NmeaOnPort(NMEA_PORT);
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"Satelline 2ASx", NMEA_PORT));
    ABL::InstallMenuKeys();
    struct MenuKeysOff {
        ~MenuKeysOff() { ABL::RemoveMenuKeys(); }
    } menuKeysOff;
    Press({GUI::KEY_USER, '1', '5'}); // Configuration, Interfaces
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetApplication(216);
    ASSERT_NE(app, nullptr);
    auto* page = dynamic_cast<PageT*>(app->GetController(GUI::SingleControllerAppC::CONTROLLER_ID));
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_NmeaOut1));
    EXPECT_FALSE(page->GetConnector().HasDevice()) << "a radio is not the connector's";

    Press({GUI::KEY_F4});
    ASSERT_NE(dynamic_cast<GBL::ConfigRadioChannelDlgC*>(page->GetActiveDialog()), nullptr);
    const std::array<std::u16string, 6> dialogKeys = Screen().keys;
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"GSM", NMEA_PORT));
    Press({GUI::KEY_PROG, GUI::KEY_ESC});
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), app);
    ASSERT_NE(dynamic_cast<GBL::ConfigRadioChannelDlgC*>(page->GetActiveDialog()), nullptr);
    EXPECT_EQ(Screen().keys, dialogKeys) << "the dialog's keys alone";
    EXPECT_TRUE(page->GetConnector().HasDevice()) << "the phone now on the port";
    Press({GUI::KEY_SHIFT, GUI::KEY_F4});
    EXPECT_FALSE(page->GetConnector().IsConnected()) << "no connect key under the dialog";

    Press({GUI::KEY_F1}); // the dialog's CONT
    EXPECT_EQ(page->GetDialog(PageT::eF4Ctrl), nullptr);
    EXPECT_EQ(Key(*page, GUI::FK_SHF4), GBL::ConnectDeviceC::TOK_CONNECT);
    EXPECT_TRUE(OnBar(*page, GUI::FK_SHF4));
}

} // namespace GblInterfacesEditTests
