// The Bluetooth bridge lines on a page of a headless screen over serial
// proxies of a real device list: changes reach the device list at once, a
// bridge without address is refused, the search lists the found devices in
// controller 117 and the chosen one's address comes back; the group gives
// back what it owns whichever interface deletes it, with or without dialog.
#include "GBL_BluetoothCtrl.h"
#include "GBL_BluetoothDevicesController.h"
#include "GBL_RS232ConnConfigDlg.h"
#include "GblTraceLog.h"
#include "Ccf/Ccf_Itf/tests/CcfItfTestDoubles.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/tests/AblTestSystem.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using GBL::BluetoothCtrlC;
using CCF::ITF::RS232ProxyC;

// A page holding the group on its dialog, as the device pages do.
class BridgePageC : public GUI::ControllerC {
public:
    explicit BridgePageC(BluetoothCtrlC* group) : m_group(group) {}
    ~BridgePageC() override { delete m_group; }

    void OnInitController() override
    {
        m_dialog = new GUI::StandardDialogC;
        m_group->AddToDialog(m_dialog);
        ASSERT_TRUE(AddDialog(1, m_dialog, true));
        ASSERT_TRUE(SetActiveDialog(1, true));
    }

    BluetoothCtrlC* m_group;
    GUI::StandardDialogC* m_dialog = nullptr;
};

// A screen showing one dialog, as the device pages show their connection
// dialogs.
class DialogHostC : public GUI::ControllerC {
public:
    explicit DialogHostC(GUI::BaseDialogC* dialog) : m_dialog(dialog) {}

    void OnInitController() override
    {
        ASSERT_TRUE(AddDialog(1, m_dialog, true));
        ASSERT_TRUE(SetActiveDialog(1, true));
    }

    GUI::BaseDialogC* m_dialog;
};

// A serial device of the list whose bridge search answers as scripted.
class ScriptedBridgeProxyC : public RS232ProxyC {
public:
    using RS232ProxyC::RS232ProxyC;
    long getRemoteBridgeDevices(std::vector<CDV::COM::DevNameAddressPairT>& devices) override
    {
        devices = found;
        return answer;
    }
    std::vector<CDV::COM::DevNameAddressPairT> found;
    long answer = CPI::RC_OK;
};

class BluetoothCtrlTest : public CCF::ITF::TEST::ProxyFixture {
protected:
    void SetUp() override
    {
        CCF::ITF::TEST::ProxyFixture::SetUp();
        connectList();
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        GUI::DesktopC::Instance()->Reset();
        ABL::MessageAnswersC::SetHeadless(true);
        if (ABL::ControllerFactoryContainerC::Instance()->GetFactory(GBL::BluetoothDevicesControllerC::ID) == nullptr) {
            m_listFactory.emplace();
        }
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GUI::PresentationLoopC::Unbind();
        GUI::DesktopC::Instance()->Reset();
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::SetHeadless(false);
        m_listFactory.reset();
        CCF::ITF::TEST::ProxyFixture::TearDown();
    }

    // Opens a page with a new group showing `proxy`.
    BridgePageC* OpenPage(RS232ProxyC* proxy)
    {
        auto* group = new BluetoothCtrlC;
        auto* page = new BridgePageC(group);
        auto* app = new GUI::SingleControllerAppC;
        EXPECT_TRUE(app->SetController(page));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        group->SetDeviceProxy(proxy);
        return page;
    }

    // The bridge setting and address the device list holds for `name`.
    std::pair<int, std::string> Stored(const char16_t* name)
    {
        reloadHeaders();
        CCF::ITF::DeviceProxyPtrT again = devices()->findByName(name);
        auto* serial = dynamic_cast<RS232ProxyC*>(again.get());
        if (serial == nullptr || serial->refresh() != CPI::RC_OK) {
            return {-1, "(not stored)"};
        }
        unsigned char bridge = 9;
        char address[64] = {};
        EXPECT_EQ(serial->getDeviceBridge(bridge), CPI::RC_OK);
        EXPECT_EQ(serial->getRemoteBridgeAddr(address, sizeof address), CPI::RC_OK);
        return {bridge, address};
    }

    static std::string AddressShown(const BluetoothCtrlC& group)
    {
        return ScreenTest::Utf8(group.GetAddressLine()->GetStringInputCtrl()->GetValueStr().View());
    }

    static void Press(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }

    static void Type(const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c) {
            GUI::PresentationLoopC::PostKey(static_cast<uint16_t>(*c));
        }
        GUI::PresentationLoopC::ProcessPending();
    }

    bool MessageLogged(unsigned long number)
    {
        const std::string prefix = "Message " + std::to_string(number) + ":";
        const std::vector<std::string> logged = m_system.LoggedTexts();
        return std::any_of(logged.begin(), logged.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
    }

    struct TaskManagerT {
        TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
    } m_taskManager;
    BSS::HAL::TEST::TestRootT m_root;
    ABL::TEST::AblLogSystemC m_system;
    std::optional<ABL::ControllerFactoryC<GBL::BluetoothDevicesControllerC, GBL::BluetoothDevicesControllerC::ID>>
        m_listFactory;
};

TEST_F(BluetoothCtrlTest, BridgeLineWritesTheDeviceAtOnceAndABridgeWithoutAddressIsRefused)
{
    CCF::ITF::DeviceProxyPtrT device = stored(u"RS232");
    auto* serial = static_cast<RS232ProxyC*>(device.get());
    ASSERT_EQ(Stored(u"RS232").first, 0);
    BridgePageC* page = OpenPage(serial);
    BluetoothCtrlC& group = *page->m_group;
    EXPECT_TRUE(group.GetAddressLine()->IsInvisible());
    EXPECT_FALSE(page->m_dialog->GetFunctionKey(GUI::FK_F4)->IsDefined());

    Press({GUI::KEY_CURSOR_RIGHT}); // the bridge line has the focus: on
    EXPECT_EQ(Stored(u"RS232"), std::make_pair(1, std::string()));
    EXPECT_FALSE(group.GetAddressLine()->IsInvisible());
    EXPECT_EQ(page->m_dialog->GetFunctionKey(GUI::FK_F4)->usTok, BluetoothCtrlC::TOK_SEARCH);

    EXPECT_EQ(group.Validate(), GUI::InputValidationC::IV_Invalid);
    EXPECT_TRUE(MessageLogged(BluetoothCtrlC::MSG_NO_ADDRESS));
    EXPECT_TRUE(group.GetAddressLine()->HasFocus());

    Type("0011AABB"); // the keypad has no colon
    Press({GUI::KEY_ENTER});
    EXPECT_EQ(group.Validate(), GUI::InputValidationC::IV_Valid);
    group.ApplyDeviceBridge(); // the page's store
    EXPECT_EQ(Stored(u"RS232"), std::make_pair(1, std::string("0011AABB")));

    Press({GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_LEFT}); // back to the bridge line: off
    EXPECT_EQ(Stored(u"RS232"), std::make_pair(0, std::string("0011AABB")));
    EXPECT_TRUE(group.GetAddressLine()->IsInvisible());
    EXPECT_FALSE(page->m_dialog->GetFunctionKey(GUI::FK_F4)->IsDefined());
    EXPECT_EQ(group.Validate(), GUI::InputValidationC::IV_Valid);
}

TEST_F(BluetoothCtrlTest, SwitchingOnKeepsAndShowsTheAddressTheDeviceHas)
{
    CCF::ITF::DeviceProxyPtrT device = stored(u"RS232");
    auto* serial = static_cast<RS232ProxyC*>(device.get());
    ASSERT_EQ(serial->setRemoteBridgeAddr("00:12:34"), CPI::RC_OK);
    ASSERT_EQ(serial->activateChanges(), CPI::RC_OK);
    BridgePageC* page = OpenPage(serial);
    EXPECT_EQ(AddressShown(*page->m_group), ""); // off: not read

    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Stored(u"RS232"), std::make_pair(1, std::string("00:12:34")));
    EXPECT_EQ(AddressShown(*page->m_group), "00:12:34");

    // A device that has its bridge on shows it at once, without writing.
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    page = OpenPage(serial);
    EXPECT_EQ(page->m_group->GetBridgeLine()->GetComboBoxCtrl()->GetSelectedId(), BluetoothCtrlC::BRIDGE_ON);
    EXPECT_EQ(AddressShown(*page->m_group), "00:12:34");
}

TEST_F(BluetoothCtrlTest, SearchListsTheFoundDevicesAndTheChosenAddressComesBack)
{
    CCF::ITF::DeviceProxyPtrT device(new ScriptedBridgeProxyC(devices()));
    auto* scripted = static_cast<ScriptedBridgeProxyC*>(device.get());
    ASSERT_EQ(scripted->setDeviceBridge(1), CPI::RC_OK);
    scripted->found = {{"Disto", "00:11:22:33:44:55"}, {"Rover2", "00:11:22:33:44:66"}, {"Base", "00:11:22:33:44:77"}};
    BridgePageC* page = OpenPage(scripted);
    BluetoothCtrlC& group = *page->m_group;

    Press({GUI::KEY_F4});
    auto* list = dynamic_cast<GBL::BluetoothDevicesControllerC*>(
        static_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp())->GetSingleController());
    ASSERT_NE(list, nullptr);
    GUI::ListMultiColCtrlC* rows = list->GetListCtrl();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetRowCount(), 3);
    for (long row = 0; row < 3; ++row) {
        EXPECT_EQ(ScreenTest::Utf8(rows->GetCellStr(row, GBL::BluetoothDevicesDialogC::colName).View()),
                  scripted->found[static_cast<std::size_t>(row)].name);
        EXPECT_EQ(ScreenTest::Utf8(rows->GetCellStr(row, GBL::BluetoothDevicesDialogC::colIDAddress).View()),
                  scripted->found[static_cast<std::size_t>(row)].address);
    }
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp()->GetActiveController(), page);
    EXPECT_EQ(AddressShown(group), "00:11:22:33:44:66");

    // A shorter result: the row chosen before lies beyond it and changes nothing.
    scripted->found = {{"Solo", "00:99"}};
    Press({GUI::KEY_F4, GUI::KEY_ESC});
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(AddressShown(group), "00:11:22:33:44:66");

    // A failed search and an empty one say so on the message line.
    scripted->answer = CPI::RC_NA;
    Press({GUI::KEY_F4});
    EXPECT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetMessage().View()), "Bluetooth search failed");
    scripted->answer = CPI::RC_OK;
    scripted->found.clear();
    Press({GUI::KEY_F4});
    EXPECT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetMessage().View()), "No Bluetooth Device Found");
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp()->GetActiveController(), page);
}

// Each search starts without a chosen row: a list left with ESC chooses
// nothing, even where an earlier list's row would name one of its devices.
// A group that goes while its list is open is not written to when a row is
// chosen afterwards (AddressSanitizer holds it).
TEST_F(BluetoothCtrlTest, ALeftListChoosesNothingAndAGroupGoneFirstIsNotWrittenTo)
{
    CCF::ITF::DeviceProxyPtrT device(new ScriptedBridgeProxyC(devices()));
    auto* scripted = static_cast<ScriptedBridgeProxyC*>(device.get());
    ASSERT_EQ(scripted->setDeviceBridge(1), CPI::RC_OK);
    scripted->found = {{"Disto", "00:11:22:33:44:55"}, {"Rover2", "00:11:22:33:44:66"}};
    BridgePageC* page = OpenPage(scripted);
    const BluetoothCtrlC& group = *page->m_group;
    Press({GUI::KEY_F4, GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    ASSERT_EQ(AddressShown(group), "00:11:22:33:44:66");

    scripted->found = {{"Other", "00:AA"}, {"Second", "00:BB"}, {"Third", "00:CC"}};
    Press({GUI::KEY_F4, GUI::KEY_ESC});
    EXPECT_EQ(AddressShown(group), "00:11:22:33:44:66");

    // The list open, the page's application and with it the group go.
    Press({GUI::KEY_F4});
    GUI::ApplicationC* list = GUI::AppMgntC::Instance()->GetActiveApp();
    auto* pageApp = dynamic_cast<GUI::ApplicationC*>(page->GetParentBase());
    ASSERT_NE(pageApp, nullptr);
    ASSERT_NE(list, pageApp);
    ASSERT_TRUE(GUI::AppMgntC::Instance()->RemoveApp(pageApp));
    delete pageApp;
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the list closed on F1";
}

// Controller 117 made without its list (as a screen that never showed): the
// search says so in the trace log and waits for nothing from it.
class ListlessDevicesControllerC : public GBL::BluetoothDevicesControllerC {
public:
    void OnInitController() override {}
};

TEST_F(BluetoothCtrlTest, AListWithoutItsListControlIsLoggedAndNotHeardBack)
{
    ABL::ControllerFactoryContainerC& controllers = *ABL::ControllerFactoryContainerC::Instance();
    ABL::ControllerFactoryI* library = controllers.GetFactory(GBL::BluetoothDevicesControllerC::ID);
    ABL::ControllerFactoryContainerC::Withdraw(GBL::BluetoothDevicesControllerC::ID, library);
    struct RestoreT {
        ABL::ControllerFactoryI* library;
        ~RestoreT()
        {
            if (library != nullptr) {
                EXPECT_TRUE(ABL::ControllerFactoryContainerC::Instance()->RegisterFactory(
                    GBL::BluetoothDevicesControllerC::ID, library));
            }
        }
    } restore{library};
    {
        ABL::ControllerFactoryC<ListlessDevicesControllerC, GBL::BluetoothDevicesControllerC::ID> listless;
        const GblTest::TraceLogC trace;
        CCF::ITF::DeviceProxyPtrT device(new ScriptedBridgeProxyC(devices()));
        auto* scripted = static_cast<ScriptedBridgeProxyC*>(device.get());
        ASSERT_EQ(scripted->setDeviceBridge(1), CPI::RC_OK);
        scripted->found = {{"Disto", "00:11:22:33:44:55"}};
        OpenPage(scripted);

        Press({GUI::KEY_F4});
        auto* app = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        ASSERT_NE(app, nullptr);
        ASSERT_NE(dynamic_cast<ListlessDevicesControllerC*>(app->GetSingleController()), nullptr);
        EXPECT_TRUE(trace.has("Assert with Expression: 'NULL != pList'"));
        EXPECT_EQ(app->GetOnApplicationClosedSubject()->GetNumObservers(), 0u);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(BluetoothCtrlTest, GroupGivesBackWhatItOwnsThroughEachBaseWithAndWithoutDialog)
{
    CCF::ITF::DeviceProxyPtrT device = stored(u"RS232");
    auto* serial = static_cast<RS232ProxyC*>(device.get());
    const uint32_t references = device->getRefCount();
    enum BaseT { VALIDATION, FUNCTION_KEY, MODEL_HANDLER };
    for (const BaseT base : {VALIDATION, FUNCTION_KEY, MODEL_HANDLER}) {
        for (const bool onDialog : {false, true}) {
            for (const bool withProxy : {false, true}) {
                SCOPED_TRACE(std::to_string(base) + (onDialog ? " on a dialog" : " alone") +
                             (withProxy ? " with a proxy" : ""));
                auto* group = new BluetoothCtrlC;
                GUI::StandardDialogC dialog;
                GUI::StandardDialogC second;
                if (onDialog) {
                    group->AddToDialog(&dialog);
                    group->AddToDialog(&second); // once only
                }
                if (withProxy) {
                    group->SetDeviceProxy(serial);
                    EXPECT_EQ(device->getRefCount(), references + 1);
                }
                GUI::ComboLineCtrlC* bridge = group->GetBridgeLine();
                GUI::ComboLineCtrlC* address = group->GetAddressLine();
                switch (base) {
                case VALIDATION:
                    delete static_cast<GUI::InputValidationC*>(group);
                    break;
                case FUNCTION_KEY:
                    delete static_cast<GUI::FunctionKeyI*>(group);
                    break;
                case MODEL_HANDLER:
                    delete static_cast<GUI::ModelHandlerC*>(group);
                    break;
                }
                EXPECT_EQ(device->getRefCount(), references);
                if (onDialog) {
                    // The dialog's lines live on (a freed line would be caught here) and go with it.
                    EXPECT_EQ(bridge->GetDialog(), &dialog);
                    EXPECT_EQ(address->GetDialog(), &dialog);
                    EXPECT_EQ(bridge->GetComboBoxCtrl()->GetSelectedId(), BluetoothCtrlC::BRIDGE_OFF);
                }
                // Alone, the lines went with the group: the leak check at exit holds it.
            }
        }
    }
}

} // namespace

namespace {

// The RS232 connection dialog: it names the link; a bridge without address
// is refused with message 1864 and the dialog stays; with an address CONT
// stores the bridge and closes.
TEST_F(BluetoothCtrlTest, TheRS232DialogRefusesABridgeWithoutAddressAndStoresOneWithIt)
{
    CCF::ITF::DeviceProxyPtrT device = stored(u"RS232");
    auto* dialog = new GBL::RS232ConnConfigDlgC(static_cast<RS232ProxyC*>(device.get()));
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(new DialogHostC(dialog)));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    const std::string screen = GUI::DesktopC::Instance()->GetScreenText().Dump();
    EXPECT_NE(std::string::npos, screen.find("title: RS232 Connection")) << screen;
    EXPECT_NE(std::string::npos, screen.find(": RS232")) << screen;

    Press({GUI::KEY_CURSOR_RIGHT}); // the bridge line has the focus: on
    Press({GUI::KEY_F1});
    EXPECT_TRUE(MessageLogged(BluetoothCtrlC::MSG_NO_ADDRESS));
    EXPECT_EQ(app, GUI::AppMgntC::Instance()->GetActiveApp()) << "the dialog stays";
    EXPECT_EQ(Stored(u"RS232"), std::make_pair(1, std::string())) << "no address written";
    EXPECT_TRUE(dialog->GetBluetoothCtrl().GetAddressLine()->HasFocus());

    Type("0011AABB");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(nullptr, GUI::AppMgntC::Instance()->GetActiveApp());
    EXPECT_EQ(Stored(u"RS232"), std::make_pair(1, std::string("0011AABB")));
}

} // namespace
