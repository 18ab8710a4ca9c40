// A small application driven headless by a key script: a menu, a standard
// dialog with three lines and a question before quitting, a list of 500
// rows with search. The screen is read as text after every key and one
// screen is held against a stored image.
#include "GoldenScreen.h"
#include "ScreenFixture.h"

#include "uikit/GUI_GuiHost.h"
#include "uikit/GUI_KeyScript.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_TableDialog.h"

#include "TestSupport.h"

#include <fstream>

namespace {

using namespace ScreenTest;
using GUI::ComboLineCtrlC;

// Page with a text, a distance and a choice line. F1 closes it at once with what was entered,
// while SHIFT F6 has to pass the question in ConfirmClose.
class PointController : public GUI::ControllerC {
public:
    void OnInitController() override
    {
        auto* page = new GUI::StandardDialogC();
        page->SetTitleStr(u"Point");
        auto* name = new ComboLineCtrlC(ComboLineCtrlC::IC_String);
        name->SetId(1);
        name->GetTextCtrl()->SetTextTok(5540);
        EXPECT_TRUE(page->AddCtrl(name));
        auto* height = new ComboLineCtrlC(ComboLineCtrlC::IC_Distance);
        height->SetId(2);
        height->GetTextCtrl()->SetTextStr(u"Height");
        // The line adds the decimals and the unit itself: 1.0 stands on the screen as "1.000 m".
        height->GetValueInputCtrl()->SetValueStd(1.0);
        EXPECT_TRUE(page->AddCtrl(height));
        auto* mode = new ComboLineCtrlC(ComboLineCtrlC::IC_ComboBox);
        mode->SetId(3);
        mode->GetTextCtrl()->SetTextStr(u"Mode");
        // A result of 0 or more counts as added. The last argument is the item's id: 1 is Static,
        // selected below, and 2 is Moving, which the script reaches with cursor right.
        EXPECT_GE(mode->GetComboBoxCtrl()->AddItemTok(8041, 0, 1), 0);
        EXPECT_GE(mode->GetComboBoxCtrl()->AddItemTok(8042, 0, 2), 0);
        EXPECT_TRUE(mode->GetComboBoxCtrl()->SetSelectedId(1));
        EXPECT_TRUE(page->AddCtrl(mode));
        EXPECT_TRUE(AddDialog(1, page, true));
        EXPECT_TRUE(SetActiveDialog(1, true));
        SetFunctionKey(GUI::FK_F1, FKDef(0, 6225));
        SetFunctionKey(GUI::FK_SHF6, FKDef(0, 6227));
    }
    void OnF1Pressed() override { EXPECT_TRUE(Close(GUI::EC_KEY_CONT, false)); }
    bool ConfirmClose(bool ask) override
    {
        // A close that asks for no question, such as the one from F1, is allowed at once and no
        // box appears.
        if (!ask) {
            return true;
        }
        GUI::MessageDialogC box;
        box.SetMessageTitle(GUI::MessageDialogC::MT_Query, UTL::TextTableC::NO_TEXT);
        box.SetMessageStr(u"Quit without storing?");
        box.SetResultMask(GUI::MessageDialogC::MBR_YES | GUI::MessageDialogC::MBR_NO);
        // Execute returns only when the box has been answered, so this call is still running while
        // the script reads the question after F6 and then presses F2 for No. Any result but
        // MBR_YES keeps the page open with the values typed so far.
        return box.Execute() == GUI::MessageDialogC::MBR_YES;
    }
};

class ListController : public GUI::ControllerC, public OBS::CommandC {
public:
    ListController() : m_accepted(&ListController::OnList, this) {}
    void OnInitController() override
    {
        auto* table = new GUI::TableDialogC();
        table->SetTitleStr(u"Points");
        auto* list = new GUI::ListMultiColCtrlC();
        GUI::ListConfigColsC columns;
        // Widths are counted in widest characters, 10 for the name and 12 for the height, so the
        // columns follow the font.
        EXPECT_TRUE(columns.AddCol(GUI::TextCtrlC::GetMaxCharacterWidth(0) * 10, GUI::ListConfigColsC::AL_LEFT, 0));
        EXPECT_TRUE(columns.AddCol(GUI::TextCtrlC::GetMaxCharacterWidth(0) * 12, GUI::ListConfigColsC::AL_RIGHT, 1));
        list->AddColConfig(columns, true);
        list->AddColTok(5540, 0, 0);
        list->SetSearchMode(true);
        // Row id, name and height all come from i, so an expected line can be worked out: row 450
        // is P450 with 450 * 0.25 = 112.500.
        for (long i = 1; i <= 500; ++i) {
            StringC name, height;
            name.Format(u"P%03ld", i);
            height.Format(u"%.3f", static_cast<double>(i) * 0.25);
            EXPECT_TRUE(list->AddRow(i));
            EXPECT_TRUE(list->SetCellStr(i, 0, name));
            EXPECT_TRUE(list->SetCellStr(i, 1, height));
        }
        m_accepted.Attach(list->GetSubject());
        EXPECT_TRUE(table->AddTable(list));
        EXPECT_TRUE(AddDialog(1, table, true));
        EXPECT_TRUE(SetActiveDialog(1, true));
        SetFunctionKey(GUI::FK_F1, FKDef(0, 6225));
    }
    void OnF1Pressed() override { EXPECT_TRUE(Close(GUI::EC_KEY_CONT, false)); }
    void OnList(unsigned short event, unsigned long rowId)
    {
        // Event 2 is taken as the choice of a row and other events are ignored. Row 450 closes
        // with 1450; the offset keeps these codes apart from those of the keys, such as the 1 of
        // CONT.
        if (event == 2) {
            EXPECT_TRUE(Close(1000 + static_cast<long>(rowId), false));
        }
    }

private:
    OBS::ObserverC m_accepted;
};

class MenuController : public GUI::ControllerC, public OBS::CommandC {
public:
    MenuController() : m_chosen(&MenuController::OnChosen, this) {}
    void OnInitController() override
    {
        SetTitleStr(u"Main menu");
        auto* menu = new GUI::MenuDialogC();
        EXPECT_TRUE(menu->AddItemTok(4313, 0, 1));
        EXPECT_TRUE(menu->AddItemTok(5329, 0, 2));
        EXPECT_TRUE(menu->AddItemTok(5501, 0, 3));
        // A disabled item keeps its line, so the screens still list "3 Export job". OnChosen has
        // no branch for it.
        EXPECT_TRUE(menu->DisableMenuItem(3));
        m_chosen.Attach(menu->GetSubject());
        EXPECT_TRUE(AddDialog(1, menu, true));
        EXPECT_TRUE(SetActiveDialog(1, true));
        SetFunctionKey(GUI::FK_SHF6, FKDef(0, 6227));
    }
    void OnChosen(unsigned short, unsigned long item)
    {
        // Each choice builds a new controller. That works a second time because
        // OnActiveControllerClosed has emptied the slot by then.
        if (item == 1) {
            EXPECT_TRUE(AddController(2, new PointController(), true));
        } else if (item == 2) {
            EXPECT_TRUE(AddController(3, new ListController(), true));
        }
    }
    void OnActiveControllerClosed(long id, long code) override
    {
        // Destroying the child first frees its id for the next choice. The message then stands on
        // the menu that comes back until the next key: the script sees it after F1 and no longer
        // after cursor down.
        EXPECT_TRUE(DestroyController(id));
        StringC text;
        text.Format(u"Closed with %ld", code);
        GUI::DesktopC::Instance()->MessageShow(text);
    }

private:
    OBS::ObserverC m_chosen;
};

class DemoApp : public GUI::SingleControllerAppC {
public:
    DemoApp() { SetCaptionStr(u"Demo"); }
    void OnInitApplication() override { EXPECT_TRUE(SetController(new MenuController())); }
};

// The key script and what the screen shows after each key.
struct StepT {
    uint16_t key;
    const char* screen;
};

// The keys lead through the menu, the point page, the question and the list. Typing replaces a
// value: 2, the point and 5 turn 1.000 into 2.500 once ENTER accepts it. In the list the typed
// characters add up to the beginning of a name: P finds P001, P4 finds P400 and not P004, P45
// finds P450. Twelve rows fit, so P450 on the last line puts P439 on the first.
const StepT SCRIPT[] = {
    {'1',
     "title: Point\n"
     "Name      :\n"
     "Height    : 1.000 m\n"
     "Mode      : Static\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {'A',
     "title: Point\n"
     "Name      : A_\n"
     "Height    : 1.000 m\n"
     "Mode      : Static\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {'B',
     "title: Point\n"
     "Name      : AB_\n"
     "Height    : 1.000 m\n"
     "Mode      : Static\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {GUI::KEY_ENTER,
     "title: Point\n"
     "Name      : AB\n"
     "Height    : 1.000 m\n"
     "Mode      : Static\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {'2',
     "title: Point\n"
     "Name      : AB\n"
     "Height    : 2_ m\n"
     "Mode      : Static\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {'.',
     "title: Point\n"
     "Name      : AB\n"
     "Height    : 2._ m\n"
     "Mode      : Static\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {'5',
     "title: Point\n"
     "Name      : AB\n"
     "Height    : 2.5_ m\n"
     "Mode      : Static\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {GUI::KEY_ENTER,
     "title: Point\n"
     "Name      : AB\n"
     "Height    : 2.500 m\n"
     "Mode      : Static\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {GUI::KEY_CURSOR_RIGHT,
     "title: Point\n"
     "Name      : AB\n"
     "Height    : 2.500 m\n"
     "Mode      : Moving\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {GUI::KEY_SHIFT,
     "title: Point\n"
     "Name      : AB\n"
     "Height    : 2.500 m\n"
     "Mode      : Moving\n"
     "message: \n"
     "keys: |||||QUIT\n"},
    {GUI::KEY_F6,
     "title: Point\n"
     " Question\n"
     " Quit without storing?\n"
     "message: \n"
     "keys: Yes|No||||\n"},
    {GUI::KEY_F2,
     "title: Point\n"
     "Name      : AB\n"
     "Height    : 2.500 m\n"
     "Mode      : Moving\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {GUI::KEY_F1,
     "title: Main menu\n"
     "1 Receiver\n"
     "2 Hidden point\n"
     "3 Export job\n"
     "message: Closed with 1\n"
     "keys: |||||\n"},
    {GUI::KEY_CURSOR_DOWN,
     "title: Main menu\n"
     "1 Receiver\n"
     "2 Hidden point\n"
     "3 Export job\n"
     "message: \n"
     "keys: |||||\n"},
    {GUI::KEY_ENTER,
     "title: Points\n"
     "Name\n"
     "P001             0.250\n"
     "P002             0.500\n"
     "P003             0.750\n"
     "P004             1.000\n"
     "P005             1.250\n"
     "P006             1.500\n"
     "P007             1.750\n"
     "P008             2.000\n"
     "P009             2.250\n"
     "P010             2.500\n"
     "P011             2.750\n"
     "P012             3.000\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {GUI::KEY_CURSOR_RIGHT,
     "title: Points\n"
     "Name\n"
     "P002             0.500\n"
     "P003             0.750\n"
     "P004             1.000\n"
     "P005             1.250\n"
     "P006             1.500\n"
     "P007             1.750\n"
     "P008             2.000\n"
     "P009             2.250\n"
     "P010             2.500\n"
     "P011             2.750\n"
     "P012             3.000\n"
     "P013             3.250\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {'P',
     "title: Points\n"
     "Name\n"
     "P001             0.250\n"
     "P002             0.500\n"
     "P003             0.750\n"
     "P004             1.000\n"
     "P005             1.250\n"
     "P006             1.500\n"
     "P007             1.750\n"
     "P008             2.000\n"
     "P009             2.250\n"
     "P010             2.500\n"
     "P011             2.750\n"
     "P012             3.000\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {'4',
     "title: Points\n"
     "Name\n"
     "P389            97.250\n"
     "P390            97.500\n"
     "P391            97.750\n"
     "P392            98.000\n"
     "P393            98.250\n"
     "P394            98.500\n"
     "P395            98.750\n"
     "P396            99.000\n"
     "P397            99.250\n"
     "P398            99.500\n"
     "P399            99.750\n"
     "P400           100.000\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {'5',
     "title: Points\n"
     "Name\n"
     "P439           109.750\n"
     "P440           110.000\n"
     "P441           110.250\n"
     "P442           110.500\n"
     "P443           110.750\n"
     "P444           111.000\n"
     "P445           111.250\n"
     "P446           111.500\n"
     "P447           111.750\n"
     "P448           112.000\n"
     "P449           112.250\n"
     "P450           112.500\n"
     "message: \n"
     "keys: CONT|||||\n"},
    {GUI::KEY_ENTER,
     "title: Main menu\n"
     "1 Receiver\n"
     "2 Hidden point\n"
     "3 Export job\n"
     "message: Closed with 1450\n"
     "keys: |||||\n"},
};

using DemoApplication = HeadlessScreen;

TEST_F(DemoApplication, AKeyScriptDrivesTheScreensStepByStep)
{
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(new DemoApp()));
    EXPECT_EQ(Screen().Dump(), "title: Main menu\n1 Receiver\n2 Hidden point\n3 Export job\nmessage: \nkeys: |||||\n");

    // The script as the host records it.
    TestSupport::TempDir dir("uikit-demo");
    {
        // The inner block closes the stream before the script is loaded; text still in its buffer
        // would be missing from the file.
        std::ofstream macro(dir / "demo.mac");
        for (const StepT& step : SCRIPT) {
            // uint16_t is written as a number and not as a character, so the key '1' becomes "KEY
            // 49".
            macro << "KEY " << step.key << "\n";
        }
    }
    GUI::KeyScriptC script;
    std::string reason;
    ASSERT_TRUE(script.Load((dir / "demo.mac").c_str(), reason)) << reason;
    // Has to hold before the run, because the callback reads SCRIPT by the step it is given.
    ASSERT_EQ(script.GetKeys().size(), std::size(SCRIPT));

    std::vector<std::string> seen;
    std::vector<uint8_t> snapshot;
    const std::string shot = (dir / "list.bmp").string();
    ASSERT_TRUE(script.Run([&](std::size_t step, uint16_t key, const GUI::ScreenTextT& screen) {
        EXPECT_EQ(key, SCRIPT[step].key);
        seen.push_back(screen.Dump());
        // True at the last step but one, step 18 of 0 to 19. The list is on show with P450 found,
        // and the next key, ENTER, closes it.
        if (step + 1 == std::size(SCRIPT) - 1) {
            ASSERT_EQ(GUI::GuiScreenShot(shot.c_str()), 0);
        }
    }));
    ASSERT_EQ(seen.size(), std::size(SCRIPT));
    for (std::size_t step = 0; step < seen.size(); ++step) {
        // The screens are compared after the run and without stopping, so a change in the layout
        // reports each step that differs and not just the first.
        EXPECT_EQ(seen[step], SCRIPT[step].screen) << "after step " << step << " (key " << SCRIPT[step].key << ")";
    }

    // The list screen, pixel by pixel, against the stored image. On a
    // difference the screen is kept in the build folder for a look.
    ExpectShotLikeGolden(shot, TestSupport::sourcePath("Platform/uikit/tests/data/demo-list.bmp.gz"), "uikit-demo-list");
}

} // namespace
