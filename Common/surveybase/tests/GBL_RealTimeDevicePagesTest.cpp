// The real-time device pages over the current user set of a fresh drive
// root: commands 224, 225 and 226 run only in the mode of their link (else
// message 955); the device on the link's port opens the dialog of its kind,
// a device without one opens nothing but CONT and QUIT; a refused entry or
// activation keeps the page open with its reason; each page as a stored image; the
// serial dialog's store killed before each file-changing call. Phones on a
// scripted modem behind a pseudo-terminal open the GSM and TDMA pages, and
// the device page closes with what they closed with.
#include "GBL_ConfigRadioChannelDlg.h"
#include "GBL_Firmware.h"
#include "GBL_GsmDevicePage.h"
#include "GBL_RS232ConnConfigDlg.h"
#include "GBL_RealTimeDevicePages.h"
#include "GBL_RelaygateConnConfigDlg.h"
#include "GBL_TdmaDevicePage.h"
#include "GblInterfacesFixture.h"
#include "LinkFirmwareFixture.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "Cdv/Cdv_Com/tests/ScriptedModem.h"
#include "KillSweep.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DefaultExecuteTester.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace GblRealTimeDevicePagesTests {

using Rtm = GBL::ConfigRealTimeModeModelC;
using PageT = GBL::ConfigBaseRTDeviceCtrlC;

constexpr unsigned char LINK1_PORT = 2;
constexpr unsigned char LINK2_PORT = 3;

// The set (empty: the current one) without real time, as a rover on
// LINK1_PORT, or as a reference with output 1 on LINK1_PORT and, when
// `second`, output 2 on LINK2_PORT.
void SetModeOfSet(Rtm::RealTimeModeT mode, bool second = false, const CCF::ConfigSetProxyPtrT& set = {})
{
    Rtm model;
    model.SetConfigSetProxy(set);
    ASSERT_TRUE(model.LoadConfigData());
    model.SetRefNo(Rtm::RN_Reference1);
    model.SetRealTimeMode(Rtm::RTM_None);
    if (mode != Rtm::RTM_None) {
        model.SetRealTimeMode(mode);
        model.SetRealTimeData(Rtm::RTD_Rtcm3);
        model.SetPort(LINK1_PORT);
    }
    if (second) {
        model.SetRefNo(Rtm::RN_Reference2);
        model.SetRealTimeMode(Rtm::RTM_Reference);
        model.SetRealTimeData(Rtm::RTD_Rtcm3);
        model.SetPort(LINK2_PORT);
    }
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    model.GetConfigData(in, out);
    // The side that lets the port go first: both may not hold it.
    if (mode == Rtm::RTM_Rover) {
        ASSERT_EQ(CPI::RC_OK, out.activate(set, false));
        ASSERT_EQ(CPI::RC_OK, in.activate(set, false));
    } else {
        ASSERT_EQ(CPI::RC_OK, in.activate(set, false));
        ASSERT_EQ(CPI::RC_OK, out.activate(set, false));
    }
}

// The close code of the application it watches; -1 while it runs.
class ClosedProbeC : public OBS::CommandC {
public:
    explicit ClosedProbeC(GUI::SingleControllerAppC* app) : m_observer(&ClosedProbeC::OnClosed, this)
    {
        m_observer.Attach(app->GetOnApplicationClosedSubject());
    }
    long Code() const { return m_code; }

private:
    void OnClosed(unsigned short code, unsigned long) { m_code = code; }

    OBS::ObserverC m_observer;
    long m_code = -1;
};

// The page command `id` runs, or null.
PageT* RunningPage(long id)
{
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetApplication(id);
    return app != nullptr ? dynamic_cast<PageT*>(app->GetController(GUI::SingleControllerAppC::CONTROLLER_ID))
                          : nullptr;
}

std::type_index TypeOf(const void* shown, const std::type_info& type)
{
    return shown != nullptr ? std::type_index(type) : std::type_index(typeid(void));
}

// What the page runs in its slot: the dialog's or sub-page's type, void
// for nothing.
std::type_index Opened(const PageT& page)
{
    if (const GUI::BaseDialogC* dialog = page.GetDialog(PageT::eConfigDlg)) {
        return TypeOf(dialog, typeid(*dialog));
    }
    const GUI::ControllerC* controller = page.GetController(PageT::eConfigCtrl);
    return controller != nullptr ? TypeOf(controller, typeid(*controller)) : std::type_index(typeid(void));
}

class RealTimeDevicePagesTest : public GBL::TEST::InterfacesFixture {
protected:
    void SetUp() override
    {
        InterfacesFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::SetHeadless(false);
        InterfacesFixture::TearDown();
    }
    // How often message `number` was shown so far.
    long TimesShown(unsigned long number)
    {
        const std::string start = "Message " + std::to_string(number) + ":";
        const std::vector<std::string> texts = m_system.LoggedTexts();
        return std::count_if(texts.begin(), texts.end(), [&](const std::string& text) { return text.starts_with(start); });
    }
    static void CloseAll()
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
    // The bridge setting of the serial device as the device list holds it.
    std::pair<int, std::string> StoredBridge()
    {
        CCF::ITF::DeviceProxyPtrT device = m_devices->Find(u"RS232");
        auto* serial = dynamic_cast<CCF::ITF::RS232ProxyC*>(device.get());
        if (serial == nullptr || serial->refresh() != CPI::RC_OK) {
            return {-1, "(not stored)"};
        }
        unsigned char bridge = 9;
        char address[64] = {};
        EXPECT_EQ(serial->getDeviceBridge(bridge), CPI::RC_OK);
        EXPECT_EQ(serial->getRemoteBridgeAddr(address, sizeof address), CPI::RC_OK);
        return {bridge, address};
    }
};

// Each command runs only in its mode, and its page applies only there; the
// reference 2 page needs output 2 even where output 1 runs. A refusal says
// 955, unless the tester is asked quietly.
TEST_F(RealTimeDevicePagesTest, EachCommandRunsOnlyInTheModeOfItsLink)
{
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", LINK1_PORT));
    struct CaseT {
        const char* set;
        Rtm::RealTimeModeT mode;
        bool second;
        bool ref1, ref2, rover; // whether 224, 225 and 226 run
    };
    const CaseT cases[] = {
        {"none", Rtm::RTM_None, false, false, false, false},
        {"rover", Rtm::RTM_Rover, false, false, false, true},
        {"reference 1", Rtm::RTM_Reference, false, true, false, false},
        {"references 1 and 2", Rtm::RTM_Reference, true, true, true, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_NO_FATAL_FAILURE(SetModeOfSet(c.mode, c.second));
        EXPECT_EQ(GBL::ConfigRef1CtrlC().PageApplies(), c.ref1);
        EXPECT_EQ(GBL::ConfigRef2CtrlC().PageApplies(), c.ref2);
        EXPECT_EQ(GBL::ConfigRoverCtrlC().PageApplies(), c.rover);
        for (const auto& [id, runs] : {std::pair{224L, c.ref1}, std::pair{225L, c.ref2}, std::pair{226L, c.rover}}) {
            SCOPED_TRACE(id);
            const long refusals = TimesShown(ABL::DefaultExecuteTesterC::MSG_NOT_POSSIBLE);
            EXPECT_EQ(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(id), runs);
            EXPECT_EQ(RunningPage(id) != nullptr, runs);
            EXPECT_EQ(TimesShown(ABL::DefaultExecuteTesterC::MSG_NOT_POSSIBLE), refusals + (runs ? 0 : 1));
            CloseAll();
        }
    }
    GBL::ConfigRoverExecuteTesterC quiet;
    quiet.SetMessagesDisabled(true);
    const long refusals = TimesShown(ABL::DefaultExecuteTesterC::MSG_NOT_POSSIBLE);
    EXPECT_FALSE(quiet.CanExecute());
    EXPECT_EQ(TimesShown(ABL::DefaultExecuteTesterC::MSG_NOT_POSSIBLE), refusals) << "asked quietly";
}

// The rover page over each kind of device on its port: the dialog of the
// kind, or nothing with CONT and QUIT; QUIT of the dialog closes the page
// with QUIT, CONT of an empty page with CONT.
TEST_F(RealTimeDevicePagesTest, EachDeviceKindOpensItsDialog)
{
    ASSERT_NO_FATAL_FAILURE(AddBluetooth());
    ASSERT_NO_FATAL_FAILURE(SetModeOfSet(Rtm::RTM_Rover));
    const std::type_index NONE = typeid(void);
    struct CaseT {
        const char16_t* device;
        std::type_index opens;
    };
    const CaseT cases[] = {
        {u"RS232", typeid(GBL::RS232ConnConfigDlgC)},
        {u"Satelline 3AS", typeid(GBL::Sat3ASConfigRadioDlgC)},
        {u"PacificCrest PDL", typeid(GBL::PacCrestConfigRadioDlgC)},
        {u"Satelline 2ASx", typeid(GBL::ConfigRadioChannelDlgC)},
        {u"Satelline 2ASxe", typeid(GBL::ConfigRadioChannelDlgC)},
        {u"PacificCrest RFM", typeid(GBL::ConfigRadioChannelDlgC)},
        {u"AT-RXM500", typeid(GBL::ConfigRadioChannelDlgC)},
        {u"Relaygate", typeid(GBL::RelaygateConnConfigDlgC)},
        {u"Hazel Terminal", NONE},
        {BLUETOOTH, NONE},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(UTL::NarrowToUtf8(std::u16string_view(c.device)));
        ASSERT_NO_FATAL_FAILURE(PutOnPort(c.device, LINK1_PORT));
        PageT* page = RunPage<PageT>(226);
        ASSERT_NE(page, nullptr);
        auto* app = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        ASSERT_NE(app, nullptr);
        ClosedProbeC closed(app);
        EXPECT_EQ(Opened(*page), c.opens);
        if (c.opens == NONE) {
            EXPECT_EQ(Key(*page, GUI::FK_F1), ABL::TOK_CONT);
            EXPECT_EQ(Key(*page, GUI::FK_SHF6), ABL::TOK_QUIT);
            Press({GUI::KEY_F1});
            EXPECT_EQ(closed.Code(), GUI::EC_KEY_CONT);
        } else {
            EXPECT_EQ(Key(*page, GUI::FK_F1), FKDef::NO_KEY) << "the dialog's keys";
            if (c.opens == typeid(GBL::RelaygateConnConfigDlgC)) {
                const GUI::BaseDialogC* gateway = page->GetDialog(PageT::eConfigDlg);
                EXPECT_TRUE(gateway->GetFunctionKey(GUI::FK_F1)->IsEnabled()) << "CONT without the gateway's answer";
            }
            Press({GUI::KEY_SHIFT, GUI::KEY_F6});
            EXPECT_EQ(closed.Code(), GUI::EC_KEY_QUIT);
        }
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the page closed with its dialog";
        CloseAll();
    }
}

// A phone of another class than GSM opens nothing, even visited as a phone.
TEST_F(RealTimeDevicePagesTest, APhoneOfAnotherClassOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(SetModeOfSet(Rtm::RTM_Rover));
    PageT* page = RunPage<PageT>(226);
    ASSERT_NE(page, nullptr);
    const CCF::ITF::DeviceProxyPtrT tdma = m_devices->Find(u"TDMA");
    auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(tdma.get());
    ASSERT_NE(phone, nullptr);
    ASSERT_NE(phone->getDeviceProxyClass(), PageT::GSM_PROXY_CLASS);
    page->visitPhone(phone);
    EXPECT_EQ(Opened(*page), std::type_index(typeid(void)));
}

// The reference pages look at their own output's port.
TEST_F(RealTimeDevicePagesTest, EachReferencePageOpensTheDeviceOfItsOutput)
{
    ASSERT_NO_FATAL_FAILURE(SetModeOfSet(Rtm::RTM_Reference, true));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"Satelline 3AS", LINK1_PORT));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", LINK2_PORT));
    PageT* first = RunPage<PageT>(224);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Opened(*first), std::type_index(typeid(GBL::Sat3ASConfigRadioDlgC)));
    first->DiscardDialog();
    EXPECT_EQ(Opened(*first), std::type_index(typeid(void))) << "discarded";
    CloseAll();
    PageT* second = RunPage<PageT>(225);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Opened(*second), std::type_index(typeid(GBL::RS232ConnConfigDlgC)));
}

// A bridge without an address is refused with 1864 and the page stays on
// the dialog; with the address CONT stores it and closes the page.
TEST_F(RealTimeDevicePagesTest, ARefusedEntryKeepsThePageOpenWithItsReason)
{
    ASSERT_NO_FATAL_FAILURE(SetModeOfSet(Rtm::RTM_Rover));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", LINK1_PORT));
    PageT* page = RunPage<PageT>(226);
    ASSERT_NE(page, nullptr);
    Press({GUI::KEY_CURSOR_RIGHT}); // the bridge line has the focus: on
    Press({GUI::KEY_F1});
    EXPECT_EQ(TimesShown(GBL::BluetoothCtrlC::MSG_NO_ADDRESS), 1);
    ASSERT_EQ(RunningPage(226), page) << "the page stays";
    EXPECT_EQ(Opened(*page), std::type_index(typeid(GBL::RS232ConnConfigDlgC)));
    Type("0011AABB");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    EXPECT_EQ(StoredBridge(), std::make_pair(1, std::string("0011AABB")));
}

// A change the device list refuses (the list is gone) is said on the
// message line, and the page stays on the dialog.
TEST_F(RealTimeDevicePagesTest, ARefusedActivationKeepsThePageOpenWithItsReason)
{
    ASSERT_NO_FATAL_FAILURE(SetModeOfSet(Rtm::RTM_Rover));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", LINK1_PORT));
    PageT* page = RunPage<PageT>(226);
    ASSERT_NE(page, nullptr);
    m_devices.reset(); // nothing can be stored from now on
    Press({GUI::KEY_F1});
    ASSERT_EQ(RunningPage(226), page) << "the page stays";
    EXPECT_EQ(Opened(*page), std::type_index(typeid(GBL::RS232ConnConfigDlgC)));
    EXPECT_EQ(MessageLine(), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).Text()));
}

// Each page as a stored image, with the device its link carries (the
// rover's first: the radio dialogs leave their answer on the message line).
TEST_F(RealTimeDevicePagesTest, ThePagesAsStoredImages)
{
    const auto expectImage = [](long id, const std::string& image) {
        SCOPED_TRACE(id);
        ASSERT_NE(RunPage<PageT>(id), nullptr);
        ScreenTest::ExpectScreenLikeGolden(
            TestSupport::sourcePath("Common/surveybase/tests/data/" + image + ".bmp.gz"), image);
        CloseAll();
    };
    ASSERT_NO_FATAL_FAILURE(SetModeOfSet(Rtm::RTM_Rover));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", LINK1_PORT));
    expectImage(226, "rtdevice-rover");
    ASSERT_NO_FATAL_FAILURE(SetModeOfSet(Rtm::RTM_Reference, true));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"Satelline 3AS", LINK1_PORT));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"PacificCrest PDL", LINK2_PORT));
    expectImage(224, "rtdevice-reference1");
    expectImage(225, "rtdevice-reference2");
}

// The wizard's page looks at the set its model names: over the current set
// without real time it does not apply, over a reference whose output 1
// carries the gateway it opens the gateway's dialog.
TEST_F(RealTimeDevicePagesTest, TheWizardsPageLooksAtTheSetItsModelNames)
{
    ASSERT_NO_FATAL_FAILURE(SetModeOfSet(Rtm::RTM_None));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"Relaygate", LINK1_PORT));
    const CCF::ConfigSetProxyPtrT reference = OtherSet("reference.xfg");
    ASSERT_NO_FATAL_FAILURE(SetModeOfSet(Rtm::RTM_Reference, false, reference));
    CCF::PortDeviceConfigC ports;
    ASSERT_EQ(CPI::RC_OK, ports.get(reference));
    ASSERT_EQ(CPI::RC_OK, ports.setDeviceActiveOnPort(m_devices->Find(u"Relaygate"), LINK1_PORT));
    ASSERT_EQ(CPI::RC_OK, ports.activate(reference, false));

    std::unique_ptr<GUI::ControllerC> made(ABL::ControllerFactoryContainerC::Instance()->CreateController(430));
    auto* page = dynamic_cast<GBL::ConfigRTDeviceControllerC*>(made.get());
    ASSERT_NE(page, nullptr);
    auto* model = dynamic_cast<ABL::ConfigModelC*>(page->GetModel());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(page->PageApplies()) << "the current set has no real time";
    model->SetConfigSetProxy(reference);
    EXPECT_TRUE(page->PageApplies());
    ASSERT_NO_FATAL_FAILURE(OpenScreen(made.release()));
    EXPECT_EQ(Opened(*page), std::type_index(typeid(GBL::RelaygateConnConfigDlgC)));
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Common/surveybase/tests/data/rtdevice-wizard.bmp.gz"),
                                       "rtdevice-wizard");
}

// The rover page's bridge stored with CONT, killed before each
// file-changing call: the device list reads after a restart, with the
// bridge as entered once CONT closed the page.
TEST_F(RealTimeDevicePagesTest, AStoreKilledAnywhereLosesNothingAcknowledged)
{
    constexpr std::int32_t kStored = 1;
    ASSERT_NO_FATAL_FAILURE(SetModeOfSet(Rtm::RTM_Rover));
    ASSERT_NO_FATAL_FAILURE(PutOnPort(u"RS232", LINK1_PORT));
    const std::filesystem::path ramDisk = std::filesystem::path(m_root.ramDisk("list.dev")).parent_path();
    const std::filesystem::path snapshot = ramDisk.parent_path() / "RamDiskBefore";
    m_devices.reset(); // the list as the writer finds it: on its file
    std::filesystem::copy(ramDisk, snapshot, std::filesystem::copy_options::recursive);
    const auto reopenList = [&] {
        m_devices = std::make_unique<GBL::TEST::DeviceListT>(m_configurator->getCorvoInterfController(),
                                                             m_root.ramDisk("list.dev"));
    };
    const auto prepare = [&] {
        m_devices.reset();
        std::filesystem::remove_all(ramDisk);
        std::filesystem::copy(snapshot, ramDisk, std::filesystem::copy_options::recursive);
        reopenList();
    };
    const auto writer = [&] {
        ASSERT_NE(RunPage<PageT>(226), nullptr);
        Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN}); // the bridge on, to its address
        Type("0011AABB");
        Press({GUI::KEY_ENTER, GUI::KEY_F1});
        if (GUI::AppMgntC::Instance()->GetActiveApp() == nullptr) {
            TestSupport::KillSweep::note(kStored, 1);
        }
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        m_devices.reset();
        reopenList(); // as after a restart
        const std::pair<int, std::string> stored = StoredBridge();
        EXPECT_NE(stored.first, -1) << "the device list reads";
        if (run.last(kStored, 0) != 0) {
            EXPECT_EQ(stored, std::make_pair(1, std::string("0011AABB")));
        }
        return !::testing::Test::HasFailure();
    };
    prepare();
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(ramDisk).before(prepare).sweep(writer, check);
    EXPECT_NE(whole.last(kStored, 0), 0) << "the run without a kill stored";
    EXPECT_GT(whole.calls.size(), 0u) << "the store wrote";
    prepare();
}

// ----- phones on a scripted modem -----

class RealTimePhonePagesTest : public GBL::TEST::LinkFirmwareTest, protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        LinkFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        LinkFirmwareTest::TearDown();
    }
    // The phone `name` ready on the link port of a rover.
    static void PhoneOnRoverPort(const char16_t* name, CDV::COM::TEST::ScriptedModemC& handset)
    {
        CCF::ITF::DeviceProxyPtrT device;
        CCF::ITF::PhoneProxyC* phone = nullptr;
        ASSERT_NO_FATAL_FAILURE(phoneReadyOnLinkPort(name, handset, device, phone));
    }
};

// The GSM phone opens the GSM page and the TDMA phone the TDMA page, as the
// page's sub-page; the page closes with what its sub-page closed with.
TEST_F(RealTimePhonePagesTest, PhonesOpenTheirPagesAndThePageClosesWithThem)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    answerAsGsm(handset);
    handset.answer("AT+CGMI\r", {"\r\nACME\r\n\r\nOK\r\n"});
    handset.answer("AT+CGMM\r", {"\r\nX100\r\n\r\nOK\r\n"});
    // What the TDMA phone is asked besides.
    for (const char* command :
         {"AT&FE0Q0V1X4S0=0\r", "AT*ECTS=4,4,4,4\r", "AT+FLO=2\r", "AT+COS=4,1,2,0\r", "AT+CTA=1,1,2,0\r"}) {
        handset.answer(command, {GBL::TEST::OK_REPLY});
    }
    handset.answer("AT*NSERV?\r", {"\r\n*NSERV: Home\r\n\r\nOK\r\n"});
    handset.answer("AT*NDSN?\r", {"\r\n*NDSN: 0x8A1B2C3D\r\n\r\nOK\r\n"});
    handset.answer("AT*EKRD?\r", {"\r\n*EKRD: KRD-0042\r\n\r\nOK\r\n"});
    ASSERT_NO_FATAL_FAILURE(addStation());
    const struct {
        const char16_t* phone;
        std::type_index page;
        uint16_t closeKey;
        bool shift;
        long code;
    } cases[] = {
        {u"GSM", typeid(GBL::ConfInterfDeviceGsmControllerC), GUI::KEY_F6, true, GUI::EC_KEY_QUIT},
        {u"GSM", typeid(GBL::ConfInterfDeviceGsmControllerC), GUI::KEY_F1, false, GUI::EC_KEY_CONT},
        {u"TDMA", typeid(GBL::ConfInterfDeviceTdmaControllerC), GUI::KEY_F6, true, GUI::EC_KEY_QUIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(UTL::NarrowToUtf8(std::u16string_view(c.phone)) + (c.shift ? " QUIT" : " CONT"));
        if (c.page == typeid(GBL::ConfInterfDeviceTdmaControllerC)) {
            handset.answer("AT+CPIN?\r", {GBL::TEST::OK_REPLY}); // no SIM to ask for
        }
        ASSERT_NO_FATAL_FAILURE(PhoneOnRoverPort(c.phone, handset));
        ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(226));
        GUI::PresentationLoopC::ProcessPending();
        PageT* page = RunningPage(226);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Opened(*page), c.page);
        auto* sub = dynamic_cast<ABL::ConfigModelC*>(page->GetController(PageT::eConfigCtrl)->GetModel());
        ASSERT_NE(sub, nullptr);
        auto* app = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        ASSERT_NE(app, nullptr);
        ClosedProbeC closed(app);
        if (c.shift) {
            Press({GUI::KEY_SHIFT});
        }
        Press({c.closeKey});
        EXPECT_EQ(closed.Code(), c.code) << GUI::DesktopC::Instance()->GetScreenText().Dump();
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace GblRealTimeDevicePagesTests
