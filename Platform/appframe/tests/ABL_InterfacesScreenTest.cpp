// The interfaces screen as a system fills it: rows chosen by id in the
// system's order, filled from its answers, refreshed when asked, and the
// system's keys following the selection.
#include "AblTestSystem.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_InterfacesController.h"
#include "appframe/ABL_InterfacesDialog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The texts the system answers for one interface, one for each cell of its row.
struct InterfaceRowT {
    std::u16string name, port, device;
};

// The system's variant: what it knows of each interface, and how often it
// was asked to set its keys.
class TestInterfacesC : public ABL::InterfacesControllerC {
public:
    // What the system answers, by interface id. Tests change entries after the rows exist and then
    // ask for a refresh; an id that is missing here gets no answer.
    std::map<short, InterfaceRowT> known;
    int keyUpdates = 0;
    // Lets a test take the keys away from outside, as a variant would do from within.
    void Unset() { UnsetFunctionKeys(); }

protected:
    // For an unknown id the three strings stay untouched and the answer is false. That does not
    // keep the row out of the table: it stands there with empty cells.
    bool GetInterfaceInfo(short id, StringC& name, StringC& port, StringC& device) override
    {
        const auto it = known.find(id);
        if (it == known.end()) {
            return false;
        }
        name = it->second.name;
        port = it->second.port;
        device = it->second.device;
        return true;
    }
    // Counts the call and passes it on, since it is the framework's version that sets the CONT and
    // QUIT keys the last test looks for.
    void UpdateFunctionKeys() override
    {
        ++keyUpdates;
        ABL::InterfacesControllerC::UpdateFunctionKeys();
    }
};

// Puts the test's controller into an application and makes that active. The fixture keeps a plain
// pointer to the controller to fill its table and read its state.
class InterfacesScreenTest : public ABL::TEST::AblScreenTest {
protected:
    void SetUp() override
    {
        ABL::TEST::AblScreenTest::SetUp();
        screen = new TestInterfacesC;
        // The answers are in place before the controller starts. Ids 7, 9 and 42 are left out on
        // purpose; the tests use them as unknown ones.
        screen->known = {{1, {u"Real-time", u"1", u"Satelline"}},
                         {2, {u"NMEA", u"2", u"RS232"}},
                         {3, {u"Remote", u"3", u"GSM phone"}}};
        auto* app = new GUI::SingleControllerAppC;
        ASSERT_TRUE(app->SetController(screen));
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
    }
    // The table's rows as the screen shows them, without the heading.
    static std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            // rfind with position 0 tests for the prefix, which drops the heading. Blank lines are
            // dropped too, so a row whose cells are all empty does not appear in the result.
            if (!line.empty() && line.rfind("Interface", 0) != 0) {
                rows.push_back(line);
            }
        }
        return rows;
    }

    TestInterfacesC* screen = nullptr;
};

TEST_F(InterfacesScreenTest, RowsFollowTheSystemsOrderAndAnswers)
{
    ASSERT_NE(screen->GetInterfacesDialog(), nullptr);
    EXPECT_EQ(screen->GetSelectedInterface(), -1) << "an empty table";
    // The table grows from 1 to 1, 3; then 2 goes in before 3; 7 should go before 42, which is not
    // there, and lands at the end: 1, 2, 3, 7.
    EXPECT_TRUE(screen->AddInterface(1));
    EXPECT_TRUE(screen->AddInterface(3));
    EXPECT_TRUE(screen->InsertInterface(3, 2));
    EXPECT_TRUE(screen->InsertInterface(42, 7)) << "before a row that is not there: at the end";
    EXPECT_FALSE(screen->AddInterface(2)) << "once only";
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Real-time   1     Satelline", "NMEA        2     RS232",
                                                 "Remote      3     GSM phone"}));
    const GUI::ListMultiColCtrlC& list = *screen->GetInterfacesDialog()->GetListCtrl();
    // Four rows against the three lines above: the row of interface 7 is in the table but has
    // nothing to show.
    EXPECT_EQ(list.GetRowCount(), 4);
    EXPECT_EQ(list.GetCellStr(7, ABL::InterfacesDialogC::COL_NAME), StringC()) << "no answer: empty cells";

    screen->known[2].device = u"Meteo";
    EXPECT_TRUE(screen->RefreshInterface(2));
    // Interface 9 has no row, so there is nothing to refresh.
    EXPECT_FALSE(screen->RefreshInterface(9));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_NE(Rows()[1].find("Meteo"), std::string::npos);
    screen->known[3].name = u"Remote 2";
    screen->RefreshAll();
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_NE(Rows()[2].find("Remote 2"), std::string::npos);
}

TEST_F(InterfacesScreenTest, TheSelectionStaysOnItsRowAndTheKeysFollowIt)
{
    ASSERT_TRUE(screen->AddInterface(1));
    ASSERT_TRUE(screen->AddInterface(2));
    ASSERT_TRUE(screen->AddInterface(3));
    GUI::PresentationLoopC::ProcessPending();
    const long first = screen->GetSelectedInterface();
    EXPECT_EQ(first, 1);
    // Filling the table may already have updated the keys, so the checks below count from here.
    const int before = screen->keyUpdates;
    Press({GUI::KEY_CURSOR_DOWN});
    EXPECT_EQ(screen->GetSelectedInterface(), 2);
    EXPECT_EQ(screen->keyUpdates, before + 1);

    // With 2 selected the table goes from 1, 2, 3 to 2, 3 and, with 1 put back before 2, to 1, 2,
    // 3 again. The row under the selection moves up and down, but the selection has to stay with
    // the id.
    EXPECT_TRUE(screen->RemoveInterface(1));
    EXPECT_EQ(screen->GetSelectedInterface(), 2) << "another row went";
    EXPECT_TRUE(screen->InsertInterface(2, 1));
    EXPECT_EQ(screen->GetSelectedInterface(), 2) << "a row came before it";
    EXPECT_TRUE(screen->RemoveInterface(2));
    EXPECT_EQ(screen->GetSelectedInterface(), 1) << "the selected row went: the first is selected";
    // One update for the cursor key and one for the removal of the selected row. The removal and
    // the insertion of row 1 added none, as the selected interface did not change.
    EXPECT_EQ(screen->keyUpdates, before + 2) << "and the keys follow";
    EXPECT_FALSE(screen->RemoveInterface(2));
}

// The framework's keys: F1 CONT closes the screen, SHIFT+F6 QUIT; a variant
// that unsets its keys takes them away too.
TEST_F(InterfacesScreenTest, TheFrameworksKeysAreContAndQuit)
{
    ASSERT_TRUE(screen->AddInterface(1));
    ASSERT_TRUE(screen->AddInterface(2));
    GUI::PresentationLoopC::ProcessPending();
    // Moving the selection makes the controller update its keys, so they are set when they are
    // read.
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_NE(screen->GetFunctionKey(GUI::FK_F1), nullptr);
    EXPECT_EQ(screen->GetFunctionKey(GUI::FK_F1)->usTok, ABL::TOK_CONT);
    EXPECT_EQ(screen->GetFunctionKey(GUI::FK_SHF6)->usTok, ABL::TOK_QUIT);
    screen->Unset();
    // The key entries can still be read after the unset; they are just no longer defined.
    EXPECT_FALSE(screen->GetFunctionKey(GUI::FK_F1)->IsDefined());
    EXPECT_FALSE(screen->GetFunctionKey(GUI::FK_SHF6)->IsDefined());
}

} // namespace
