// The NTRIP tab of the additional real-time options in the running
// firmware: the user name over two lines, the password shown as stars, the
// mountpoint typed or picked from the table a scripted caster on loopback
// serves to the rover's correction input; CONT hands the texts to the
// real-time mode model, whose store puts them into the set. What makes the
// settings incomplete, message 978 without a caster, the locked page, and
// neither the user name nor the password in any log.
#include "GBL_ConfigMountpnt.h"
#include "GBL_ConfigNtrip.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GblScreenValues.h"
#include "GblTraceLog.h"
#include "NtripRoverFixture.h"
#include "StatusScreenProbe.h"

#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_SystemState.h"
#include "obs/OBS_Command.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_LogManagement.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace GblNtripPageTest {

using GBL::ConfigNTripDlgC;
using GBL::ConfigNtripControllerC;
using GBL::ConfigRealTimeModeModelC;

const std::vector<std::string> CASTER_STREAMS = {
    "STR;ABCDEF;Identifier 1;RTCM 3.0;1004(1);2;GPS;Network 1;DEU;50.12;12.50;0;0;Generator 1;none;B;N;500;Misc 1",
    "STR;BCDEF;Identifier 2;RTCM 3.1;1004(1);2;GPS;Network 2;NZL;34.21;21.34;0;0;Generator 2;none;B;N;500;Misc 2",
    "STR;BCEEF;Identifier 3;CMR+;;2;GPS;Network 3;USA;40.00;-100.00;0;0;Generator 3;none;B;N;500;Misc 3",
};

// Texts no log may hold.
constexpr char USER_30[] = "SurveyorSecretUs3rNameOf30Char";
constexpr char PASSWORD[] = "Pw7Hidden";

// The options of a rover or a reference as the page pair's models keep
// them; a reference has no user name.
class OptionsModelT : public GBL::ConfigAddOptionsModelC {
public:
    explicit OptionsModelT(bool server) : m_server(server) {}

    int GetCasterType() const override { return m_casterType; }
    void SetCasterType(int type) override { m_casterType = type; }
    StringC GetNtripUserId() const override { return m_server ? StringC() : m_user; }
    void SetNtripUserId(const StringC& user) override
    {
        if (!m_server) {
            m_user = user;
        }
    }
    StringC GetNtripPassword() const override { return m_password; }
    void SetNtripPassword(const StringC& password) override { m_password = password; }
    StringC GetNtripMountPnt() const override { return m_mountPoint; }
    void SetNtripMountPnt(const StringC& mountPoint) override { m_mountPoint = mountPoint; }

private:
    bool m_server;
    int m_casterType = 1;
    StringC m_user;
    StringC m_password;
    StringC m_mountPoint;
};

StringC Text(const char* text)
{
    return UTL::AsciiToUnicode(text);
}

// The rover's additional-options screen as it answers the page's F5: the
// page's texts into the real-time mode model first, then the request.
struct SourceTableHookT : OBS::CommandC {
    explicit SourceTableHookT(ConfigNtripControllerC* page) : page(page), observer(&SourceTableHookT::OnRequested, this)
    {
        observer.Attach(page->GetSourceTableSubject());
    }
    void OnRequested(unsigned short, unsigned long)
    {
        page->OnF1Pressed();
        page->RequestSourceTable();
    }
    ConfigNtripControllerC* page;
    OBS::ObserverC observer;
};

class NtripPageTest : public GBL::TEST::NtripRoverTest {
protected:
    void SetUp() override
    {
        GBL::TEST::NtripRoverTest::SetUp();
        m_trace.emplace(); // on the running system's card
    }
    void TearDown() override
    {
        m_hook.reset();
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::SystemStateC::Instance()->SetSensorActivated(false);
        if (m_rtm != nullptr) {
            (void)m_rtm->Release();
        }
        if (m_options != nullptr) {
            (void)m_options->Release();
        }
        GBL::TEST::NtripRoverTest::TearDown();
    }

    // The real-time mode model of the current set as the real-time mode page
    // hands it on: a rover taking RTCM 3 from an NTRIP caster on network
    // port 1.
    void makeRoverModel()
    {
        m_rtm = new ConfigRealTimeModeModelC;
        m_rtm->AddRef();
        ASSERT_TRUE(m_rtm->LoadConfigData());
        m_rtm->SetRealTimeMode(ConfigRealTimeModeModelC::RTM_Rover);
        m_rtm->SetRealTimeData(ConfigRealTimeModeModelC::RTD_Rtcm3);
        m_rtm->SetPort(NET_PORT_NUMBER);
        m_rtm->SetCasterType(QCF::CASTER_NTRIP);
    }
    OptionsModelT* makeOptions(bool server, const char* user, const char* password, const char* mountPoint)
    {
        if (m_options != nullptr) {
            (void)m_options->Release();
        }
        m_options = new OptionsModelT(server);
        m_options->AddRef();
        m_options->SetNtripUserId(Text(user));
        m_options->SetNtripPassword(Text(password));
        m_options->SetNtripMountPnt(Text(mountPoint));
        return m_options;
    }
    // The page shown on its own, as the additional-options screen shows its
    // tab, with the key state that screen gives it.
    ConfigNtripControllerC* openPage(ConfigNTripDlgC::ModeT mode)
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        m_hook.reset();
        auto* page = new ConfigNtripControllerC(m_options, mode);
        page->SetRtmModel(m_rtm);
        auto* app = new GUI::SingleControllerAppC;
        EXPECT_TRUE(app->SetController(page));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        page->UpdateSourceTableKey(m_options->GetCasterType() == 1);
        m_hook = std::make_unique<SourceTableHookT>(page);
        GUI::PresentationLoopC::ProcessPending();
        return page;
    }
    static void press(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
    static void type(const std::string& text)
    {
        for (char c : text) {
            GUI::PresentationLoopC::PostKey(static_cast<uint16_t>(c));
        }
        press({GUI::KEY_ENTER});
    }
    static std::string shown(unsigned short label) { return GBL::TEST::ValueOf(GBL::TEST::tokenText(label)); }
    static std::string utf8(const StringC& text) { return UTL::NarrowToUtf8(text.View()); }
    static QCF::RtmeInConfigItemC rtmInput(const ConfigRealTimeModeModelC& model)
    {
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        model.GetConfigData(in, out);
        return in.m_vecItems.at(0);
    }
    // The numbers of the message boxes the message log tells of.
    static std::vector<unsigned long> messagesShown()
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
    // Neither text appears in the trace log or the message log.
    void expectNoSecretLogged() const
    {
        // Both logs are read where they are written.
        UTL::LogManagementC::Log(__FILE__, __LINE__, UTL::LogManagementC::LEVEL_ASSERT, "trace probe\n");
        EXPECT_TRUE(m_trace->has("trace probe"));
        ABL::LogMessage("message probe");
        EXPECT_TRUE(logged("message probe"));
        for (const char* secret : {USER_30, PASSWORD}) {
            SCOPED_TRACE(secret);
            EXPECT_FALSE(m_trace->mentions(secret));
            for (const std::string& text : loggedTexts()) {
                EXPECT_EQ(text.find(secret), std::string::npos) << text;
            }
        }
    }

    static constexpr unsigned short USER_TOK = 7569;
    static constexpr unsigned short CONTINUE_TOK = 5431;
    static constexpr unsigned short PASSWORD_TOK = 8253;
    static constexpr unsigned short MOUNTPNT_TOK = 8280;

    std::optional<GblTest::TraceLogC> m_trace;
    ConfigRealTimeModeModelC* m_rtm = nullptr;
    OptionsModelT* m_options = nullptr;
    std::unique_ptr<SourceTableHookT> m_hook;
};

// A 30-character user name shows as 18 characters and the 12 that follow;
// a line takes no 19th character; CONT hands every text to the real-time
// mode model, whose store puts them into the set, and the page opened on
// the stored texts shows them as before.
TEST_F(NtripPageTest, TheUserNameRunsOverTwoLinesAndTheStoredTextsComeBack)
{
    ASSERT_NO_FATAL_FAILURE(makeRoverModel());
    makeOptions(false, USER_30, PASSWORD, "BCDEF");
    ConfigNtripControllerC* page = openPage(ConfigNTripDlgC::NM_Client);

    EXPECT_EQ(GBL::TEST::ShownLabels(),
              (std::vector<std::string>{GBL::TEST::tokenText(USER_TOK), GBL::TEST::tokenText(CONTINUE_TOK),
                                        GBL::TEST::tokenText(PASSWORD_TOK), GBL::TEST::tokenText(MOUNTPNT_TOK)}));
    EXPECT_EQ(shown(USER_TOK), std::string(USER_30, 18));
    EXPECT_EQ(shown(CONTINUE_TOK), std::string(USER_30 + 18));
    EXPECT_EQ(shown(PASSWORD_TOK), std::string(sizeof PASSWORD - 1, '*'));
    EXPECT_EQ(shown(MOUNTPNT_TOK), "BCDEF");

    type("ABCDEFGHIJKLMNOPQRS"); // 19 characters on the first user line
    EXPECT_EQ(page->GetNtripDialog()->GetOptionsModel()->GetNtripUserId(), Text(USER_30)) << "refused";
    press({GUI::KEY_CE, GUI::KEY_ENTER}); // 18 are taken; the focus moves on
    const std::string user = std::string("ABCDEFGHIJKLMNOPQR") + (USER_30 + 18);
    press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    type("ABCDEF");
    EXPECT_EQ(shown(MOUNTPNT_TOK), "ABCDEF");
    EXPECT_EQ(rtmInput(*m_rtm).m_szNtripMountPoint, std::string()) << "nothing handed over before CONT";

    page->OnF1Pressed();
    const QCF::RtmeInConfigItemC handed = rtmInput(*m_rtm);
    EXPECT_EQ(handed.m_szNtripUser, user);
    EXPECT_STREQ(handed.m_szNtripPassword, PASSWORD);
    EXPECT_STREQ(handed.m_szNtripMountPoint, "ABCDEF");
    EXPECT_TRUE(m_rtm->IsModified());

    // The real-time mode page's store, and the set read back.
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    m_rtm->GetActivationData(in, out);
    ASSERT_EQ(CPI::RC_OK, in.activate(m_rtm->GetConfigSetProxy(), true));
    QCF::RtmeInConfigC stored;
    ASSERT_EQ(CPI::RC_OK, stored.get());
    ASSERT_FALSE(stored.m_vecItems.empty());
    const QCF::RtmeInConfigItemC& entry = stored.m_vecItems.front();
    EXPECT_EQ(entry.m_szNtripUser, user);
    EXPECT_STREQ(entry.m_szNtripPassword, PASSWORD);
    EXPECT_STREQ(entry.m_szNtripMountPoint, "ABCDEF");

    makeOptions(false, entry.m_szNtripUser, entry.m_szNtripPassword, entry.m_szNtripMountPoint);
    (void)openPage(ConfigNTripDlgC::NM_Client);
    EXPECT_EQ(shown(USER_TOK), user.substr(0, 18));
    EXPECT_EQ(shown(CONTINUE_TOK), user.substr(18));
    EXPECT_EQ(shown(MOUNTPNT_TOK), "ABCDEF");
    expectNoSecretLogged();
}

// The server page: password and mountpoint at the height of the client's,
// no user line, no F5; its CONT hands over password and mountpoint only.
TEST_F(NtripPageTest, TheServerPageHasNoUserLineAndNoSourceTableKey)
{
    ASSERT_NO_FATAL_FAILURE(makeRoverModel());
    m_rtm->SetRealTimeMode(ConfigRealTimeModeModelC::RTM_Reference);
    makeOptions(true, USER_30, PASSWORD, "BASE1");
    ConfigNtripControllerC* page = openPage(ConfigNTripDlgC::NM_Server);

    EXPECT_EQ(GBL::TEST::ShownLabels(),
              (std::vector<std::string>{GBL::TEST::tokenText(PASSWORD_TOK), GBL::TEST::tokenText(MOUNTPNT_TOK)}));
    const GUI::FKDef* f5 = page->GetFunctionKey(GUI::FK_F5);
    EXPECT_TRUE(f5 == nullptr || !f5->IsDefined());

    page->OnF1Pressed();
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    m_rtm->GetConfigData(in, out);
    EXPECT_STREQ(out.m_vecItems.at(0).m_szNtripPassword, PASSWORD);
    EXPECT_STREQ(out.m_vecItems.at(0).m_szNtripMountPoint, "BASE1");
    EXPECT_STREQ(in.m_vecItems.at(0).m_szNtripUser, "") << "a reference has no user name";
}

// The line that leaves the settings incomplete (CONT then shows 977 there).
TEST_F(NtripPageTest, TheFirstEmptyLineIsTheOneThatLeavesTheSettingsIncomplete)
{
    struct CaseT {
        ConfigNTripDlgC::ModeT mode;
        const char* user;
        const char* password;
        const char* mountPoint;
        long emptyLine; // 0: complete
    };
    const CaseT cases[] = {
        {ConfigNTripDlgC::NM_Client, "", "pw", "MP", ConfigNTripDlgC::LID_UserId},
        {ConfigNTripDlgC::NM_Client, "", "", "", ConfigNTripDlgC::LID_UserId},
        {ConfigNTripDlgC::NM_Client, "user", "", "MP", ConfigNTripDlgC::LID_Password},
        {ConfigNTripDlgC::NM_Client, "user", "pw", "", ConfigNTripDlgC::LID_Mountpnt},
        {ConfigNTripDlgC::NM_Client, "user", "pw", "MP", 0},
        {ConfigNTripDlgC::NM_Server, "", "", "MP", ConfigNTripDlgC::LID_Password},
        {ConfigNTripDlgC::NM_Server, "", "pw", "", ConfigNTripDlgC::LID_Mountpnt},
        {ConfigNTripDlgC::NM_Server, "", "pw", "MP", 0},
    };
    ASSERT_NO_FATAL_FAILURE(makeRoverModel());
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password + "/" + c.mountPoint + " mode " + std::to_string(c.mode));
        makeOptions(c.mode == ConfigNTripDlgC::NM_Server, c.user, c.password, c.mountPoint);
        ConfigNtripControllerC* page = openPage(c.mode);
        const GUI::ComboLineCtrlC* empty = page->GetNtripDialog()->GetFirstEmptyCtrl();
        EXPECT_EQ(empty != nullptr ? empty->GetId() : 0, c.emptyLine);
    }

    // Only the continuation line typed: the user name is there.
    makeOptions(false, "", "pw", "MP");
    ConfigNtripControllerC* page = openPage(ConfigNTripDlgC::NM_Client);
    press({GUI::KEY_CURSOR_DOWN});
    type("TAIL");
    EXPECT_EQ(page->GetNtripDialog()->GetFirstEmptyCtrl(), nullptr);
    page->OnF1Pressed();
    EXPECT_STREQ(rtmInput(*m_rtm).m_szNtripUser, "TAIL");
}

// F5 asks the caster through the rover's correction input: the list shows
// its streams with the typed mountpoint selected; the row picked shows in
// the mountpoint line and reaches the real-time mode model with CONT only;
// leaving the list with ESC keeps the typed mountpoint.
TEST_F(NtripPageTest, TheMountpointIsPickedFromTheCastersTableAndHandedOverWithCont)
{
    ASSERT_NO_FATAL_FAILURE(startCaster(CASTER_STREAMS));
    ASSERT_NO_FATAL_FAILURE(makeRoverModel());
    makeOptions(false, USER_30, PASSWORD, "BCDEF");
    ConfigNtripControllerC* page = openPage(ConfigNTripDlgC::NM_Client);
    ASSERT_TRUE(page->GetFunctionKey(GUI::FK_F5)->IsEnabled());

    press({GUI::KEY_F5});
    ASSERT_TRUE(page->GetMountpntModel() != nullptr);
    ASSERT_EQ(page->GetMountpntModel()->GetEntries().size(), CASTER_STREAMS.size())
        << ::testing::PrintToString(m_caster->requests());
    ASSERT_NE(page->GetController(ConfigNtripControllerC::MC_NtripSrcTable), nullptr);
    EXPECT_TRUE(page->GetController(ConfigNtripControllerC::MC_NtripSrcTable)->IsShown());
    const std::string list = GUI::DesktopC::Instance()->GetScreenText().Dump();
    EXPECT_NE(list.find("ABCDEF"), std::string::npos) << list;
    EXPECT_NE(list.find("BCEEF"), std::string::npos) << list;
    const auto* rows = static_cast<GBL::NtripSrcTableDlgC*>(page->GetController(ConfigNtripControllerC::MC_NtripSrcTable)
                                                                 ->GetDialog(GBL::NtripSrcTableControllerC::CVD_NtripSrcTable));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetSelectedRow(), 1) << "the typed mountpoint preselected";
    EXPECT_STREQ(rtmInput(*m_rtm).m_szNtripMountPoint, "BCDEF") << "the page was handed over before the request";

    press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    EXPECT_EQ(shown(MOUNTPNT_TOK), "BCEEF");
    EXPECT_STREQ(rtmInput(*m_rtm).m_szNtripMountPoint, "BCDEF") << "a pick is only shown until CONT";
    page->OnF1Pressed();
    EXPECT_STREQ(rtmInput(*m_rtm).m_szNtripMountPoint, "BCEEF");

    press({GUI::KEY_F5});
    ASSERT_TRUE(page->GetController(ConfigNtripControllerC::MC_NtripSrcTable)->IsShown());
    press({GUI::KEY_CURSOR_UP, GUI::KEY_ESC});
    EXPECT_EQ(shown(MOUNTPNT_TOK), "BCEEF") << "ESC keeps the mountpoint";
    EXPECT_TRUE(messagesShown().empty());
    expectNoSecretLogged();
}

// No caster answers: message 978, the page stays with its mountpoint.
TEST_F(NtripPageTest, WithoutACasterThereIsNoTableAndMessage978)
{
    ASSERT_NO_FATAL_FAILURE(startCaster(CASTER_STREAMS));
    ASSERT_NO_FATAL_FAILURE(stopCaster());
    ASSERT_NO_FATAL_FAILURE(makeRoverModel());
    makeOptions(false, USER_30, PASSWORD, "TYPED");
    ConfigNtripControllerC* page = openPage(ConfigNTripDlgC::NM_Client);

    press({GUI::KEY_F5});
    EXPECT_EQ(messagesShown(), std::vector<unsigned long>{978});
    EXPECT_FALSE(page->GetController(ConfigNtripControllerC::MC_NtripSrcTable)->IsShown());
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(shown(MOUNTPNT_TOK), "TYPED");
    expectNoSecretLogged();
}

// F5 and the lines are usable only with NTRIP chosen and the page not
// locked (sensor activated).
TEST_F(NtripPageTest, WithoutNtripOrWhileLockedTheLinesAndF5AreDisabled)
{
    struct CaseT {
        int casterType;
        bool sensorActivated;
        bool usable;
    };
    const CaseT cases[] = {{1, false, true}, {0, false, false}, {1, true, false}, {0, true, false}};
    ASSERT_NO_FATAL_FAILURE(makeRoverModel());
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.casterType) + (c.sensorActivated ? " locked" : ""));
        ABL::SystemStateC::Instance()->SetSensorActivated(c.sensorActivated);
        makeOptions(false, "user", "pw", "MP")->SetCasterType(c.casterType);
        ConfigNtripControllerC* page = openPage(ConfigNTripDlgC::NM_Client);
        EXPECT_EQ(page->GetFunctionKey(GUI::FK_F5)->IsEnabled(), c.usable);
        auto* focused = dynamic_cast<GUI::ComboLineCtrlC*>(page->GetNtripDialog()->GetFocusCtrl());
        EXPECT_EQ(focused != nullptr, c.usable) << "a disabled line takes no focus";
        EXPECT_EQ(shown(MOUNTPNT_TOK), "MP") << "shown in every state";
        if (!c.usable) {
            press({GUI::KEY_F5});
            EXPECT_TRUE(messagesShown().empty()) << "a disabled F5 asks nobody";
        }
    }
}

} // namespace GblNtripPageTest
