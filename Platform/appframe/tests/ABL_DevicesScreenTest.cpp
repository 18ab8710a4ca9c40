// The device list over the configurator's real device list (the default
// devices in a device file on the RAM disk): which device shows on which
// tab, a choice by keys handed back through the model and the closing
// application, and the kind names of the devices.
#include "AblTestSystem.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/tests/CcfItemTestSupport.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_DevicesController.h"
#include "appframe/ABL_EditPortDeviceCtrl.h"
#include "appframe/ABL_SingleControllerApp.h"
#include "Ccf/Ccf_Itf/CCF_ITF_NetPortDeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "uikit/tests/GoldenScreen.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using ABL::DevicesDialogC;
using ABL::DevicesModelC;
using ProxyPtrT = DevicesModelC::DeviceProxyPtrT;

// A system whose configurator's interface controller holds the device list.
class DevicesSystemC : public ABL::TEST::AblLogSystemC {
public:
    DevicesSystemC()
    {
        // The list is set up from its file before it is connected, so the configurator does not
        // meet an unfinished list.
        EXPECT_TRUE(m_list.setup(m_bed.root.ramDisk("list.dev").c_str()));
        Devices()->connect(&m_list);
    }
    // Disconnects while both members still exist; the collection would otherwise be left connected
    // to a destroyed list.
    ~DevicesSystemC() override { Devices()->disconnect(&m_list); }

    CCF::CommonConfiguratorC* getConfigurator() override { return &m_bed.configurator; }
    CCF::ITF::DeviceProxyCollectionC* Devices() { return m_bed.interfaces.getDeviceProxyCollection(); }

private:
    // Declared before the device list, whose file lies on this test bed's RAM disk. Members are
    // destroyed in reverse order, so the bed outlasts the list.
    CCF::TEST::ItemTestBedT m_bed;
    CDT::FIL::DeviceListC m_list;
};

// What the screen's application told its observers when it closed.
class ClosedRecorderC : public OBS::CommandC {
public:
    // The observer holds this object's address, so the recorder has to stay where it was built
    // while it is attached.
    ClosedRecorderC() : m_observer(&ClosedRecorderC::OnClosed, this) {}
    void Attach(OBS::SubjectC* subject) { m_observer.Attach(subject); }
    // Pairs of close code and result, in the order of the notifications. A test that runs several
    // screens clears them between cases.
    std::vector<std::pair<unsigned short, unsigned long>> seen;

private:
    void OnClosed(unsigned short code, unsigned long result) { seen.emplace_back(code, result); }
    OBS::ObserverC m_observer;
};

// Fixture for the device list tests. Device() looks a device up by name, Open() runs the screen,
// and Names() reads back what a tab lists. Several tests take the names they expect from the list
// itself, so they do not depend on the order of the default devices.
class DevicesScreenTest : public ABL::TEST::AblScreenTestOf<DevicesSystemC> {
protected:
    ProxyPtrT Device(const char16_t* name) { return system.Devices()->findByName(name); }

    // Runs the device list over `model` as an application of its own.
    ABL::DevicesControllerC* Open(DevicesModelC* model)
    {
        auto* screen = new ABL::DevicesControllerC;
        // The model is set before the controller goes into the application, so the lists can be
        // filled from it when the screen opens.
        EXPECT_TRUE(screen->SetModel(model));
        auto* app = new ABL::SingleControllerAppC;
        EXPECT_TRUE(app->SetController(screen));
        // The recorder is attached before activation, so it cannot miss a close.
        closed.Attach(app->GetOnApplicationClosedSubject());
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        return screen;
    }

    // The names on a list, in order.
    static std::vector<std::string> Names(ABL::DevicesControllerC* screen, DevicesDialogC::DeviceListT list)
    {
        GUI::ListMultiColCtrlC* rows = screen->GetDevicesDialog()->GetListCtrl(list);
        std::vector<std::string> names;
        // Reads the rows of the control and not the drawn screen, so rows outside the visible part
        // are included, and tabs that are not in front can be read too.
        for (long row = 0; row < rows->GetRowCount(); ++row) {
            names.push_back(ScreenTest::Utf8(rows->GetCellStr(row, DevicesDialogC::COL_NAME)));
        }
        return names;
    }
    static bool Holds(const std::vector<std::string>& names, const std::string& name)
    {
        // Compares whole names, so "Modem" is not found in a longer name that contains it.
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    ClosedRecorderC closed;
};

TEST_F(DevicesScreenTest, DevicesStandOnTheTabOfTheirClassAndTheModelsDeviceIsShownSelected)
{
    auto* model = new DevicesModelC;
    // The device decides which tab is opened: Satelline 3AS is a radio, so the radio tab must be
    // in front with this row selected.
    model->SetDevice(Device(u"Satelline 3AS"));
    ABL::DevicesControllerC* screen = Open(model);

    const std::vector<std::string> radios = Names(screen, DevicesDialogC::DL_RADIOS);
    const std::vector<std::string> phones = Names(screen, DevicesDialogC::DL_PHONES);
    const std::vector<std::string> others = Names(screen, DevicesDialogC::DL_OTHERS);
    // These names are samples and not the full content of the tab; further devices do not fail the
    // test.
    for (const char* radio : {"PacificCrest PDL", "Satelline 3AS", "Satelline 2ASx", "AT-RXM500"}) {
        EXPECT_TRUE(Holds(radios, radio)) << radio;
    }
    for (const char* phone : {"Siemens MC45", "Ericsson DM25", "Modem", "AirLink CDMA"}) {
        EXPECT_TRUE(Holds(phones, phone)) << phone;
    }
    // Guards the access to front(), which is undefined on an empty vector.
    ASSERT_FALSE(others.empty());
    EXPECT_EQ(others.front(), "No device");
    for (const char* other : {"RS232", "Hazel Terminal", "Relaygate"}) {
        EXPECT_TRUE(Holds(others, other)) << other;
    }
    // The counter check: a device must also be absent from the tabs of other classes, which a list
    // holding everything would not pass.
    EXPECT_FALSE(Holds(others, "Siemens MC45"));
    EXPECT_FALSE(Holds(radios, "RS232"));

    EXPECT_EQ(screen->GetDevicesDialog()->GetActivePage(), DevicesDialogC::DL_RADIOS) << "the model's device's tab";
    GUI::ListMultiColCtrlC* rows = screen->GetDevicesDialog()->GetListCtrl(DevicesDialogC::DL_RADIOS);
    EXPECT_EQ(ScreenTest::Utf8(rows->GetSelectedStr()), "Satelline 3AS");
    EXPECT_TRUE(ScreenTest::ScreenShows("Satelline 3AS"));
    EXPECT_TRUE(ScreenTest::ScreenShows("Radio"));
}

TEST_F(DevicesScreenTest, AChoiceByKeysGoesIntoTheModelAndTheApplicationTellsIt)
{
    struct CaseT {
        const char* what;
        // Keys pressed before the confirming key. The start is RS232 on the third tab: one step
        // left leads to the phones, and twenty steps up are enough to end on the top row, "No
        // device".
        std::vector<uint16_t> moves;
        uint16_t confirm;
        bool choice;
    };
    const CaseT cases[] = {
        {"a phone with F1", {GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_DOWN}, GUI::KEY_F1, true},
        {"no device with ENTER", std::vector<uint16_t>(20, GUI::KEY_CURSOR_UP), GUI::KEY_ENTER, true}, // the top row
        {"ESC leaves the model as it was", {GUI::KEY_CURSOR_DOWN}, GUI::KEY_ESC, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // One recorder serves all the cases, so the entries of the previous one have to go before
        // the count is checked.
        closed.seen.clear();
        auto* model = new DevicesModelC;
        model->AddRef(); // kept past the screen
        model->SetDevice(Device(u"RS232"));
        ABL::DevicesControllerC* screen = Open(model);
        // The key scripts count from this tab; from another one the step to the left would not
        // reach the phones.
        ASSERT_EQ(screen->GetDevicesDialog()->GetActivePage(), DevicesDialogC::DL_OTHERS);
        for (const uint16_t key : c.moves) {
            Press({key});
        }
        DevicesDialogC* dialog = screen->GetDevicesDialog();
        // Read before the confirming key, because that key closes the screen and its controls. The
        // number of the active page serves as the number of its list.
        const std::string selected = ScreenTest::Utf8(
            dialog->GetListCtrl(static_cast<DevicesDialogC::DeviceListT>(dialog->GetActivePage()))->GetSelectedStr());
        Press({c.confirm});

        // One close, one notification; this also guards front() below.
        ASSERT_EQ(closed.seen.size(), 1u);
        EXPECT_EQ(closed.seen.front().first, c.choice ? GUI::EC_KEY_CONT : GUI::EC_KEY_BACK);
        // The close code tells CONT from BACK, and the result repeats it: RESULT_CHOSEN for a
        // choice, 0 for ESC.
        EXPECT_EQ(closed.seen.front().second, c.choice ? ABL::DevicesControllerC::RESULT_CHOSEN : 0u);
        // After ESC the model counts as unmodified, although the test itself had set RS232 before
        // the screen opened.
        EXPECT_EQ(model->IsModified(), c.choice);
        const ProxyPtrT device = model->GetDevice();
        if (!c.choice) {
            ASSERT_TRUE(device);
            EXPECT_TRUE(device->isSameDevice(*Device(u"RS232")));
        } else if (selected == "No device") {
            // "No device" is a real choice: the model is modified, and its device pointer becomes
            // empty.
            EXPECT_FALSE(device);
        } else {
            ASSERT_TRUE(device) << selected;
            // The name is widened character by character, which is right for ASCII names such as
            // the ones used here.
            EXPECT_TRUE(device->isSameDevice(*Device(std::u16string(selected.begin(), selected.end()).c_str())));
            // The choice came from the phone tab, so the device must be a phone proxy and not
            // merely have the right name.
            EXPECT_NE(dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get()), nullptr) << selected;
        }
        // Ties the key script to its purpose: the second case, and no other, must have ended on
        // "No device". The std::string makes this a comparison of text and not of addresses.
        EXPECT_EQ(c.what == std::string("no device with ENTER"), selected == "No device") << selected;
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        // Release() returns the references that remain. Zero means that the test held the last
        // one, which is why the application is destroyed and the pending work done first.
        EXPECT_EQ(model->Release(), 0) << "the screen let its reference go";
    }
}

TEST_F(DevicesScreenTest, ForAnInternetPhoneOnlyPhonesAreOfferedWithNoDevice)
{
    auto* model = new DevicesModelC;
    // With this configuration the devices are not spread over the tabs by class: the phones move
    // to the third tab, below "No device".
    model->SetDeviceMgntConfig(DevicesModelC::DMC_GPRS_PHONES);
    ABL::DevicesControllerC* screen = Open(model);
    EXPECT_TRUE(Names(screen, DevicesDialogC::DL_RADIOS).empty());
    EXPECT_TRUE(Names(screen, DevicesDialogC::DL_PHONES).empty());
    const std::vector<std::string> others = Names(screen, DevicesDialogC::DL_OTHERS);
    // Asks for at least one phone besides "No device"; with fewer rows the loop below would check
    // nothing and still pass.
    ASSERT_GE(others.size(), 2u);
    EXPECT_EQ(others.front(), "No device");
    // Starts at 1 because row 0, "No device", has no proxy to look up.
    for (std::size_t row = 1; row < others.size(); ++row) {
        const std::u16string name(others[row].begin(), others[row].end());
        EXPECT_NE(dynamic_cast<CCF::ITF::PhoneProxyC*>(Device(name.c_str()).get()), nullptr) << others[row];
    }
    EXPECT_TRUE(Holds(others, "Siemens MC45"));
    // The model has no device, so the tab with the "No device" row is the one in front.
    EXPECT_EQ(screen->GetDevicesDialog()->GetActivePage(), DevicesDialogC::DL_OTHERS) << "no device: the model's";
}

TEST_F(DevicesScreenTest, TheKindOfADeviceIsNamedByItsType)
{
    struct CaseT {
        const char16_t* device; // null: no device
        // Longest text wanted: "Relay gateway" cut to 5 characters gives "Relay", while WHOLE
        // leaves it uncut.
        unsigned short maxLength;
        const char* kind;
    };
    constexpr unsigned short WHOLE = DevicesModelC::WHOLE_TYPE_NAME;
    const CaseT cases[] = {
        {u"RS232", WHOLE, "RS232"},
        {u"Hazel Terminal", WHOLE, "Terminal"},
        {u"PacificCrest PDL", WHOLE, "Radio"},
        {u"Satelline 3AS", WHOLE, "Radio"},
        {u"Modem", WHOLE, "Modem"},
        {u"Siemens MC45", WHOLE, "GSM phone"},
        {u"Ericsson DM25", WHOLE, "TDMA phone"},
        {u"Relaygate", WHOLE, "Relay gateway"},
        {u"Relaygate", 5, "Relay"},
        {nullptr, WHOLE, ""},
    };
    for (const CaseT& c : cases) {
        const ProxyPtrT device = c.device != nullptr ? Device(c.device) : ProxyPtrT();
        // A name that is not in the device list would give an empty pointer and be checked as if
        // no device were meant, so the lookup is tested first.
        ASSERT_EQ(bool(device), c.device != nullptr);
        // A null device is allowed here and gives an empty text.
        EXPECT_EQ(ScreenTest::Utf8(DevicesModelC::GetDeviceTypeAsString(device.get(), c.maxLength)), c.kind)
            << (c.device != nullptr ? ScreenTest::Utf8(c.device) : "no device");
    }
    // The network device is built directly instead of being looked up by name, so its kind is
    // checked apart from the table.
    const ProxyPtrT network(new CCF::ITF::NetPortDeviceProxyC(system.Devices(), 1));
    EXPECT_EQ(ScreenTest::Utf8(DevicesModelC::GetDeviceTypeAsString(network.get(), WHOLE)), "Ethernet");
}

// A system's variant that decides itself what goes on which list.
class OneListVariantC : public ABL::DevicesControllerC {
public:
    explicit OneListVariantC(ProxyPtrT offered) : m_offered(std::move(offered)) {}
    // The results of the three AddDevice calls in call order, kept for the test to compare.
    std::vector<bool> answers;

protected:
    // Replaces the distribution by class: everything goes on the radio tab, although Relaygate
    // normally stands among the others. The additions come first, then the active list is chosen,
    // and EndDeviceChanges() closes the sequence.
    void FillDeviceLists() override
    {
        // An empty proxy stands for the "No device" row.
        answers.push_back(AddDevice(DevicesDialogC::DL_RADIOS, ProxyPtrT()));
        answers.push_back(AddDevice(DevicesDialogC::DL_RADIOS, m_offered));
        answers.push_back(AddDevice(DevicesDialogC::DL_RADIOS, m_offered)); // once only
        SetActiveDeviceList(DevicesDialogC::DL_RADIOS);
        EndDeviceChanges();
    }

private:
    ProxyPtrT m_offered;
};

TEST_F(DevicesScreenTest, AVariantsListsHoldWhatItAddsOnceAndTheModelsDeviceIsSelected)
{
    auto* model = new DevicesModelC;
    model->SetDevice(Device(u"Relaygate"));
    auto* screen = new OneListVariantC(Device(u"Relaygate"));
    ASSERT_TRUE(screen->SetModel(model));
    OpenScreen(screen);
    // The answer does not tell whether a row was added: the empty proxy gives false although "No
    // device" is listed, and the repeated Relaygate gives true although it is listed once.
    EXPECT_EQ(screen->answers, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Names(screen, DevicesDialogC::DL_RADIOS), (std::vector<std::string>{"No device", "Relaygate"}));
    EXPECT_TRUE(Names(screen, DevicesDialogC::DL_OTHERS).empty());
    // The base class still selects the model's device, even though the variant filled the list
    // itself.
    EXPECT_EQ(ScreenTest::Utf8(screen->GetDevicesDialog()->GetListCtrl(DevicesDialogC::DL_RADIOS)->GetSelectedStr()),
              "Relaygate");
}

TEST_F(DevicesScreenTest, WithoutAModelNothingIsListedAndNothingChosen)
{
    auto* screen = new ABL::DevicesControllerC;
    auto* other = new ABL::ConfigModelC;
    // A model of the wrong kind is refused and not taken over, so the test still owns it and
    // deletes it.
    EXPECT_FALSE(screen->SetModel(other)) << "a model of another kind";
    delete other;
    OpenScreen(screen);
    for (const auto list : {DevicesDialogC::DL_RADIOS, DevicesDialogC::DL_PHONES, DevicesDialogC::DL_OTHERS}) {
        EXPECT_TRUE(Names(screen, list).empty()) << list;
    }
    // Both confirming keys are tried, since each of them closes the screen when there is something
    // to choose.
    Press({GUI::KEY_F1, GUI::KEY_ENTER});
    EXPECT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "nothing to choose: the screen stays";
}

TEST_F(DevicesScreenTest, TheDeviceListLooksAsStored)
{
    auto* model = new DevicesModelC;
    // Fixes the tab and the selected row, both of which are part of the stored image.
    model->SetDevice(Device(u"Satelline 3AS"));
    Open(model);
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Platform/appframe/tests/data/devices-screen.bmp.gz"),
                                       "appframe-devices-screen");
}

// A page with port lines whose device management runs behind its F5.
class PortLinesPageC : public GUI::ControllerC {
public:
    // Builds the page in steps: the dialog is added and made active, F5 is enabled with the
    // configuration the device list is to receive, the lines go onto the dialog, and the port is
    // set last. The port and the configuration are what the test later finds in the device list's
    // model.
    PortLinesPageC()
    {
        auto* dialog = new GUI::StandardDialogC;
        EXPECT_TRUE(AddDialog(0, dialog));
        EXPECT_TRUE(SetActiveDialog(0, false));
        lines.EnableF5OnParent(DevicesModelC::DMC_GENERAL_1, true);
        EXPECT_TRUE(lines.AddToDialog(dialog));
        EXPECT_TRUE(lines.SetPort(1));
    }
    // A member of the page, so the lines exist as long as the page; public, so that the test can
    // ask for the device and activate it.
    ABL::EditPortDeviceCtrlC lines;
};

// F5 of the page runs the device list (the framework's, registered as the
// system's list) for the chosen port: a choice becomes the lines' device
// and is taken into use by the activation; ESC changes nothing; a port
// line that cannot be edited offers no usable F5.
TEST_F(DevicesScreenTest, F5OfPortLinesChoosesTheDeviceOfThePortFromTheDeviceList)
{
    // Stands before the first F5, since the key has to find the list controller under this id.
    const ABL::ControllerFactoryC<ABL::DevicesControllerC, ABL::DevicesControllerC::CONTROLLER_ID> list;
    auto* page = new PortLinesPageC;
    OpenScreen(page);
    ASSERT_FALSE(page->lines.GetDevice()) << "a fresh set has no device on port 1";
    const GUI::FKDef* f5 = page->GetActiveDialog()->GetFunctionKey(GUI::FK_F5);
    ASSERT_NE(f5, nullptr);
    EXPECT_TRUE(f5->IsEnabled());

    Press({GUI::KEY_F5});
    // The page was the active application until now, so the controller inside the new one is
    // checked to be the device list before its model is read.
    auto* shown = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    ASSERT_NE(shown, nullptr);
    auto* devices = dynamic_cast<ABL::DevicesControllerC*>(shown->GetSingleController());
    ASSERT_NE(devices, nullptr) << "the device list runs";
    EXPECT_EQ(devices->GetDevicesModel()->GetDeviceMgntConfig(), DevicesModelC::DMC_GENERAL_1);
    EXPECT_EQ(devices->GetDevicesModel()->GetPort(), 1);
    // Moves off the first row before ESC, to show that a moved selection alone is not taken as a
    // choice.
    Press({GUI::KEY_CURSOR_DOWN});
    Press({GUI::KEY_ESC});
    ASSERT_FALSE(page->lines.GetDevice()) << "left without a choice";

    Press({GUI::KEY_F5});
    // The second F5 starts a new application, so both pointers are fetched again; the earlier ones
    // belong to a screen that has closed.
    shown = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    ASSERT_NE(shown, nullptr);
    devices = dynamic_cast<ABL::DevicesControllerC*>(shown->GetSingleController());
    ASSERT_NE(devices, nullptr);
    // The names are copied while the list is open, because the choice below closes it.
    const std::vector<std::string> others = Names(devices, DevicesDialogC::DL_OTHERS);
    ASSERT_GE(others.size(), 2u);
    // Without a device on the port the list opens on "No device", row 0; one step down selects row
    // 1, which is others[1].
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    // The page's application is active again after the device list has closed.
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp()->GetController(GUI::SingleControllerAppC::CONTROLLER_ID), page);
    ASSERT_TRUE(page->lines.GetDevice());
    EXPECT_EQ(ScreenTest::Utf8(page->lines.GetDeviceLine()->GetShownValue()), others[1]);

    // Up to here the choice is known to the lines; the activation brings it into the set, which is
    // then read afresh through a configuration object of its own.
    ASSERT_TRUE(page->lines.Activate());
    CCF::PortDeviceConfigC ports;
    ASSERT_EQ(CPI::RC_OK, ports.get());
    const CCF::ITF::DeviceProxyPtrT onPort = ports.getDeviceOnPort(1);
    ASSERT_TRUE(onPort);
    // Zeroed in full, so the text is terminated even before the name is written into it.
    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
    onPort->getName(name);
    EXPECT_EQ(ScreenTest::Utf8(StringC(name)), others[1]) << "the set holds the chosen device on the port";

    // Disabling the lines must reach the key on the parent dialog: F5 is still defined there but
    // can no longer be used.
    page->lines.SetCtrlState(GUI::BaseCtrlC::CS_Disabled);
    EXPECT_FALSE(page->GetActiveDialog()->GetFunctionKey(GUI::FK_F5)->IsEnabled());
}

} // namespace
