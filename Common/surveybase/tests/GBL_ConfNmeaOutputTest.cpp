// The NMEA output page with its message list and message settings: which
// output each command edits, what CONT stores read back from the set (the
// other output kept as it is stored now), the talker check, the message
// summary's lines, the list's keys and the rates the settings page shows
// and hands back.
#include "GBL_ConfNmeaMessages.h"
#include "GBL_ConfNmeaOutput.h"
#include "GblConfigScreenFixture.h"
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "os/FixedText.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MessageAnswers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GblConfNmeaOutputTests {

using Msg = QCF::NmeaMessageCfgT;

class ConfNmeaOutputTest : public GBL::TEST::ConfigScreenFixture {
protected:
    static QCF::NmeaOutConfigC Stored()
    {
        QCF::NmeaOutConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get());
        return item;
    }
    static QCF::NmeaOutConfigItemC Entry(bool active, unsigned char port, const char* talker)
    {
        QCF::NmeaOutConfigItemC entry;
        entry.setActive(active);
        entry.setPort(port);
        OS::copyText(entry.m_acTalker, talker);
        return entry;
    }
    static void Store(std::vector<QCF::NmeaOutConfigItemC> entries)
    {
        QCF::NmeaOutConfigC item;
        item.m_vecItems = std::move(entries);
        ASSERT_EQ(CPI::RC_OK, item.activate(true));
    }
    static GUI::ControllerC* Single()
    {
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        return single != nullptr ? single->GetSingleController() : nullptr;
    }
    static GBL::ConfigNmeaOutputControllerC* Page()
    {
        return dynamic_cast<GBL::ConfigNmeaOutputControllerC*>(Single());
    }
    static GBL::ConfigNmeaMessagesControllerC* List()
    {
        return Page() != nullptr ? dynamic_cast<GBL::ConfigNmeaMessagesControllerC*>(Page()->GetActiveController())
                                 : nullptr;
    }
    static GBL::ConfigNmeaMsgSendDlgC* Settings()
    {
        GBL::ConfigNmeaMessagesControllerC* list = List();
        GUI::ControllerC* settings = list != nullptr ? list->GetActiveController() : nullptr;
        return settings != nullptr ? dynamic_cast<GBL::ConfigNmeaMsgSendDlgC*>(settings->GetActiveDialog()) : nullptr;
    }
    static void Open(long command)
    {
        ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(command));
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_NE(Page(), nullptr);
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
    // The list's row for the message type.
    static std::string Cell(long type, long column)
    {
        const GUI::ListMultiColCtrlC* table = List()->GetListDialog()->GetTable();
        return ScreenTest::Utf8(table->GetCellStr(type, column).View());
    }
    static void Select(long type) { ASSERT_TRUE(List()->GetListDialog()->GetTable()->SetSelectedId(type)); }
    static GUI::ComboLineCtrlC* SettingsLine(long id)
    {
        return dynamic_cast<GUI::ComboLineCtrlC*>(Settings()->Find(id, true));
    }
};

// Commands 804 and 805 edit their own output: title, port interface and
// the entry CONT writes; the other output, changed in the set after the
// page opened, stays as it is stored now.
TEST_F(ConfNmeaOutputTest, EachCommandStoresItsOwnOutputAndKeepsTheOther)
{
    struct CaseT {
        long command;
        std::size_t edited;
        const char* title;
        unsigned short interfaceId;
    };
    const CaseT cases[] = {{804, 0, "NMEA output 1", 2126}, {805, 1, "NMEA output 2", 2196}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.command);
        Store({Entry(false, 1, "GP"), Entry(false, 2, "GP")});
        Open(c.command);
        EXPECT_EQ(Page()->GetMainDialog()->GetPortDeviceCtrl()->GetInterfaceId(), c.interfaceId);
        EXPECT_EQ(ScreenTest::Utf8(Screen().title), c.title);
        // Meanwhile the other output is changed elsewhere.
        QCF::NmeaOutConfigC changed = Stored();
        const std::size_t other = 1 - c.edited;
        changed.m_vecItems[other] = Entry(true, 4, "GL");
        ASSERT_EQ(CPI::RC_OK, changed.activate(true));
        Press({GUI::KEY_CURSOR_RIGHT}); // output on
        Press({GUI::KEY_F1});
        EXPECT_FALSE(IsOpen());
        const QCF::NmeaOutConfigC stored = Stored();
        ASSERT_EQ(stored.m_vecItems.size(), 2u);
        EXPECT_TRUE(stored.m_vecItems[c.edited].isActive());
        EXPECT_EQ(stored.m_vecItems[c.edited].getPort(), c.edited + 1);
        EXPECT_TRUE(stored.m_vecItems[other].isActive()) << "the other output as changed";
        EXPECT_STREQ(stored.m_vecItems[other].m_acTalker, "GL");
    }
}

// The talker is two letters or digits while the output is on; anything
// else is message 66 and nothing stored. With the output off it is not
// looked at.
TEST_F(ConfNmeaOutputTest, TheTalkerIsTwoLettersOrDigits)
{
    struct CaseT {
        bool on;
        const char* talker;
        bool stored;
    };
    const CaseT cases[] = {{true, "GN", true},  {true, "P9", true},  {true, "", false},  {true, "G", false},
                           {true, "G,", false}, {true, "g1", false}, {true, "*G", false}, {false, "", true}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::string(c.on ? "on " : "off ") + c.talker);
        Store({Entry(c.on, 1, c.talker), Entry(false, 2, "GP")});
        Open(804);
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::Push(2);
        Press({GUI::KEY_F1});
        long unused = 0;
        const bool asked = !ABL::MessageAnswersC::Take(unused);
        EXPECT_EQ(asked, !c.stored) << "message 66";
        EXPECT_EQ(IsOpen(), !c.stored);
        if (!c.stored) {
            EXPECT_EQ(Page()->GetMainDialog()->GetFocusCtrl()->GetId(), GBL::ConfigNmeaOutputDlgC::LINE_TALKER);
            ABL::MessageAnswersC::Clear();
            GUI::AppMgntC::Instance()->DestroyAll();
            GUI::PresentationLoopC::ProcessPending();
        }
    }
}

// A port or a set that refuses the output is said and the page stays.
TEST_F(ConfNmeaOutputTest, ARefusedPortOrOutputKeepsThePageOpen)
{
    // No port chosen.
    Store({Entry(true, 255, "GP"), Entry(false, 2, "GP")});
    Open(804);
    Press({GUI::KEY_F1});
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(ScreenTest::Utf8(Screen().message), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).View()));
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    // ZDA goes out by epoch only: the set's check refuses another trigger.
    QCF::NmeaOutConfigItemC zda = Entry(true, 1, "GP");
    zda.m_aMessageCfg[11].use = true;
    zda.m_aMessageCfg[11].outputTrigger = 1;
    QCF::NmeaOutConfigC item;
    item.m_vecItems = {zda, Entry(false, 2, "GP")};
    ASSERT_NE(CPI::RC_OK, item.activate(true)) << "the set refuses it";
    Store({Entry(true, 1, "GP"), Entry(false, 2, "GP")});
    Open(804);
    QCF::NmeaOutConfigItemC shown = Page()->GetNmeaModel()->GetConfig();
    shown.m_aMessageCfg[11] = zda.m_aMessageCfg[11];
    Page()->GetNmeaModel()->SetConfig(shown);
    Press({GUI::KEY_F1});
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(ScreenTest::Utf8(Screen().message), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).View()));
    EXPECT_FALSE(Stored().m_vecItems[0].m_aMessageCfg[11].use);
}

// The output onto the port of the ASCII input: the port check asks, "yes"
// switches the ASCII input off, and then the set refuses the output (a ZDA
// sent by another trigger than the epoch). All or nothing: the ASCII input
// is on its port again and the output stays off, the page open.
TEST_F(ConfNmeaOutputTest, AnOutputTheSetRefusesLeavesThePortsOldUserOn)
{
    CCF::AsciiInputConfigC ascii;
    ascii.setEnabled(true);
    ascii.setPort(1);
    ASSERT_EQ(CPI::RC_OK, ascii.activate(false));
    Store({Entry(false, 1, "GP"), Entry(false, 2, "GP")});
    Open(804);
    QCF::NmeaOutConfigItemC shown = Page()->GetNmeaModel()->GetConfig();
    shown.m_aMessageCfg[11].use = true; // ZDA
    shown.m_aMessageCfg[11].outputTrigger = 1;
    Page()->GetNmeaModel()->SetConfig(shown);
    Press({GUI::KEY_CURSOR_RIGHT}); // output on

    ABL::MessageAnswersC::Push(4); // yes: the ASCII input gives up the port
    Press({GUI::KEY_F1});
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "the port check asked";
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(ScreenTest::Utf8(Screen().message), ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).View()));
    EXPECT_FALSE(Stored().m_vecItems[0].isActive());
    CCF::AsciiInputConfigC after;
    ASSERT_EQ(CPI::RC_OK, after.get());
    EXPECT_TRUE(after.isEnabled()) << "the old user is on again";
    EXPECT_EQ(after.getPort(), 1);
}

// The summary: the names in use in entry order, cut at a comma into lines
// of at most 15 characters (a longer text is cut shorter than 15).
TEST_F(ConfNmeaOutputTest, TheSummaryCutsTheNamesIntoLines)
{
    struct CaseT {
        std::vector<std::size_t> used; // places in the entry
        std::vector<std::string> lines;
    };
    const CaseT cases[] = {
        {{0, 1, 2, 3, 4}, {"GGA,GGK,", "GGK_PT,GGQ,GLL"}},
        {{0, 1, 3, 4}, {"GGA,GGK,GGQ,GLL"}},
        {{}, {}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {"GGA,GGK,", "GGK_PT,GGQ,", "GLL,GNS,GSA,", "GSV,LLK,LLQ,", "VTG,ZDA"}},
        {{10, 11}, {"VTG,ZDA"}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.lines.empty() ? "none" : c.lines.front());
        QCF::NmeaOutConfigItemC entry = Entry(true, 1, "GP");
        for (std::size_t place : c.used) {
            entry.m_aMessageCfg[place].use = true;
        }
        Store({entry, Entry(false, 2, "GP")});
        Open(804);
        std::vector<std::string> lines;
        for (const StringC& line : Page()->GetMainDialog()->GetSummary()) {
            lines.push_back(ScreenTest::Utf8(line.View()));
        }
        EXPECT_EQ(lines, c.lines);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The list: F5 switches the chosen message, F4 all of them (its label
// following), and only CONT hands the list back to the page.
TEST_F(ConfNmeaOutputTest, TheListSwitchesMessagesAndHandsThemBackOnCont)
{
    QCF::NmeaOutConfigItemC entry = Entry(true, 1, "GP");
    entry.m_aMessageCfg[0].use = true;
    entry.m_aMessageCfg[0].rate = 5000;
    entry.m_aMessageCfg[4].use = true;
    entry.m_aMessageCfg[4].outputTrigger = 2;
    Store({entry, Entry(false, 2, "GP")});
    Open(804);
    Press({GUI::KEY_F2});
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(Cell(1, GBL::ConfigNmeaMessagesDlgC::NMEA_Use), "Yes");
    EXPECT_EQ(Cell(1, GBL::ConfigNmeaMessagesDlgC::NMEA_Rate), "   5.00");
    EXPECT_EQ(Cell(1, GBL::ConfigNmeaMessagesDlgC::NMEA_Output), "Epoch");
    EXPECT_EQ(Cell(5, GBL::ConfigNmeaMessagesDlgC::NMEA_Rate), "----") << "on point";
    EXPECT_EQ(Cell(5, GBL::ConfigNmeaMessagesDlgC::NMEA_Output), "Point");
    EXPECT_EQ(Cell(12, GBL::ConfigNmeaMessagesDlgC::NMEA_Use), "No");
    EXPECT_EQ(Cell(12, GBL::ConfigNmeaMessagesDlgC::NMEA_Rate), "----");
    EXPECT_EQ(List()->GetFunctionKey(GUI::FK_F4)->usTok, GBL::ConfigNmeaMessagesControllerC::TOK_ALL_ON);

    Select(12);
    Press({GUI::KEY_F5});
    EXPECT_EQ(Cell(12, GBL::ConfigNmeaMessagesDlgC::NMEA_Use), "Yes");
    Press({GUI::KEY_F4});
    for (long type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}) {
        EXPECT_EQ(Cell(type, GBL::ConfigNmeaMessagesDlgC::NMEA_Use), "Yes") << type;
    }
    EXPECT_EQ(List()->GetFunctionKey(GUI::FK_F4)->usTok, GBL::ConfigNmeaMessagesControllerC::TOK_ALL_OFF);
    Press({GUI::KEY_F4});
    EXPECT_EQ(Cell(1, GBL::ConfigNmeaMessagesDlgC::NMEA_Use), "No");
    EXPECT_EQ(List()->GetFunctionKey(GUI::FK_F4)->usTok, GBL::ConfigNmeaMessagesControllerC::TOK_ALL_ON);

    Press({GUI::KEY_ESC}); // left without CONT: forgotten
    ASSERT_EQ(List(), nullptr);
    EXPECT_TRUE(Page()->GetNmeaModel()->GetConfig().m_aMessageCfg[0].use);
    Press({GUI::KEY_F2});
    EXPECT_EQ(Cell(1, GBL::ConfigNmeaMessagesDlgC::NMEA_Use), "Yes") << "the page's entry again";
    Select(10);
    Press({GUI::KEY_F5});
    Press({GUI::KEY_F1});
    ASSERT_EQ(List(), nullptr);
    std::vector<std::string> lines;
    for (const StringC& line : Page()->GetMainDialog()->GetSummary()) {
        lines.push_back(ScreenTest::Utf8(line.View()));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"GGA,GLL,LLQ"}));
    Press({GUI::KEY_F1});
    EXPECT_TRUE(Stored().m_vecItems[0].m_aMessageCfg[9].use);
}

// The settings page: rates by their ids, a rate the list does not offer
// kept, the point trigger's lines, ZDA by epoch only; CONT hands the
// message to the list only.
TEST_F(ConfNmeaOutputTest, TheSettingsPageShowsAndHandsBackTheRate)
{
    struct CaseT {
        std::size_t place;
        uint32_t rate;
        long shownId; // 0: none shown
        uint8_t trigger;
    };
    const CaseT cases[] = {
        {0, 200, -200, 0}, {0, 2000, 2, 0}, {0, 1500, 0, 0}, {0, 7000, 0, 1}, {4, 1000, 1, 2}, {11, 60000, 60, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.rate);
        QCF::NmeaOutConfigItemC entry = Entry(true, 1, "GP");
        entry.m_aMessageCfg[c.place].use = true;
        entry.m_aMessageCfg[c.place].rate = c.rate;
        entry.m_aMessageCfg[c.place].outputTrigger = c.trigger;
        Store({entry, Entry(false, 2, "GP")});
        Open(804);
        Press({GUI::KEY_F2});
        Select(entry.m_aMessageCfg[c.place].getType());
        Press({GUI::KEY_F3});
        ASSERT_NE(Settings(), nullptr);
        GUI::ComboLineCtrlC* rate = SettingsLine(GBL::ConfigNmeaMsgSendDlgC::LINE_RATE);
        if (c.shownId != 0) {
            EXPECT_EQ(rate->GetComboBoxCtrl()->GetSelectedId(), c.shownId);
        } else {
            EXPECT_TRUE(rate->GetComboBoxCtrl()->IsEmpty()) << "no rate shown";
        }
        const bool onPoint = c.trigger == GBL::ConfigNmeaMsgSendDlgC::TRIGGER_POINT;
        EXPECT_EQ(rate->IsInvisible(), onPoint);
        EXPECT_EQ(Settings()->GetLine4Ctrl()->GetId(), onPoint ? GBL::ConfigNmeaMsgSendDlgC::LINE_POINT_TYPE
                                                                : (c.trigger == 0 ? GBL::ConfigNmeaMsgSendDlgC::LINE_DELAY
                                                                                  : GBL::ConfigNmeaMsgSendDlgC::LINE_EMPTY));
        const bool zda = entry.m_aMessageCfg[c.place].getType() == QCF::NmeaOutConfigItemC::TYPE_ZDA;
        EXPECT_EQ(SettingsLine(GBL::ConfigNmeaMsgSendDlgC::LINE_OUTPUT)->GetCtrlState(),
                  zda ? GUI::BaseCtrlC::CS_Disabled : GUI::BaseCtrlC::CS_ReadWrite);
        Press({GUI::KEY_F1}); // the settings page
        Press({GUI::KEY_F1}); // the list
        Press({GUI::KEY_F1}); // the page
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(Stored().m_vecItems[0].m_aMessageCfg[c.place].rate, c.rate) << "read back as it was";
    }
}

// A rate the user picks goes back in milliseconds; CONT on the settings
// page and then leaving the list without CONT keeps the page's entry.
TEST_F(ConfNmeaOutputTest, APickedRateGoesBackOnlyThroughTheList)
{
    QCF::NmeaOutConfigItemC entry = Entry(true, 1, "GP");
    entry.m_aMessageCfg[0].use = true;
    Store({entry, Entry(false, 2, "GP")});
    Open(804);
    Press({GUI::KEY_F2});
    Select(1);
    Press({GUI::KEY_F3});
    GUI::ComboLineCtrlC* rate = SettingsLine(GBL::ConfigNmeaMsgSendDlgC::LINE_RATE);
    ASSERT_TRUE(rate->GetComboBoxCtrl()->SetSelectedId(-200));
    Press({GUI::KEY_F1});
    EXPECT_EQ(Cell(1, GBL::ConfigNmeaMessagesDlgC::NMEA_Rate), "   0.20");
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Page()->GetNmeaModel()->GetConfig().m_aMessageCfg[0].rate, 1000u) << "the list was left";
    Press({GUI::KEY_F2});
    Select(1);
    Press({GUI::KEY_F3});
    ASSERT_TRUE(SettingsLine(GBL::ConfigNmeaMsgSendDlgC::LINE_RATE)->GetComboBoxCtrl()->SetSelectedId(2));
    Press({GUI::KEY_F1});
    Press({GUI::KEY_F1});
    Press({GUI::KEY_F1});
    EXPECT_EQ(Stored().m_vecItems[0].m_aMessageCfg[0].rate, 2000u);
}

} // namespace GblConfNmeaOutputTests
