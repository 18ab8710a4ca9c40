// Tabbed dialogs and tabbed controllers: the tab row, changing tabs by key
// with a veto, page keys and validation, the extended line's add-on.
#include "ScreenFixture.h"

#include "uikit/GUI_TabbedDialog.h"
#include "uikit/GUI_TableDialog.h"

namespace {

using namespace ScreenTest;
using GUI::ComboLineCtrlC;

GUI::StandardDialogC* Page(long id, const char16_t* label, const char16_t* value)
{
    auto* page = new GUI::StandardDialogC();
    page->SetId(id);
    auto* line = new ComboLineCtrlC(ComboLineCtrlC::IC_String);
    line->SetId(id * 10);
    line->GetTextCtrl()->SetTextStr(label);
    line->GetStringInputCtrl()->SetValueStr(value);
    // A failure is only noted here, since a function that returns a value cannot use the ASSERT
    // macros.
    EXPECT_TRUE(page->AddCtrl(line));
    return page;
}

// Refuses the third tab, index 2, and keeps two lists of (new, old) index pairs: what was asked
// and what really changed.
class VetoTabs : public GUI::TabbedDialogC {
public:
    bool OnPreSelectTab(unsigned char newIndex, unsigned char oldIndex) override
    {
        // Noted before the answer is given, so refused changes are in the list as well.
        asked.push_back({newIndex, oldIndex});
        return newIndex != 2;
    }
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override { changes.push_back({newIndex, oldIndex}); }
    std::vector<std::pair<int, int>> asked, changes;
};

using Tabbed = HeadlessScreen;

TEST_F(Tabbed, TabsChangeByKeyUnlessRefusedAndPagesBringTheirKeys)
{
    auto* tabs = new VetoTabs();
    ASSERT_TRUE(tabs->AddPage(Page(1, u"Name", u"A"), 6364));
    ASSERT_TRUE(tabs->AddPage(Page(2, u"Code", u"B"), 6365));
    ASSERT_TRUE(tabs->AddPage(Page(3, u"Note", u"C"), 6500));
    GUI::StandardDialogC* twin = Page(2, u"Twin", u"D");
    // The twin has a label of its own but shares id 2 with the second page, so the id alone causes
    // the refusal. A refused page remains the caller's, hence the delete.
    EXPECT_FALSE(tabs->AddPage(twin, 6497)) << "the page id is taken";
    delete twin;
    // One key belongs to the second page and one to the tabbed dialog. The dialog's F1 stays
    // whichever page is shown, while F2 may appear only together with its page.
    tabs->GetDialogAtTabIndex(1)->SetFunctionKey(GUI::FK_F2, FKDef(0, 6497));
    tabs->SetFunctionKey(GUI::FK_F1, FKDef(0, 6225));
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, tabs, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));

    // The tab row is the first line and the active page's lines follow it. The second key is still
    // empty because the first page defines none.
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{" NEW EDIT DELETE", "Name      : A"}));
    EXPECT_EQ(Screen().keys[1], u"");
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(tabs->GetActivePage(), 1);
    EXPECT_EQ(Utf8(Screen().lines[1]), "Code      : B");
    EXPECT_EQ(Screen().keys[0], u"CONT");
    EXPECT_EQ(Screen().keys[1], u"STORE") << "the page's own keys join the bar";
    // Index 2 is the tab VetoTabs refuses, so the page and its keys stay as they are.
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(tabs->GetActivePage(), 1) << "refused";
    Press({GUI::KEY_CURSOR_LEFT});
    // Three key presses give three questions, the refused {2, 1} among them; the list of changes
    // lacks that pair. Showing the first page at the start neither asks nor reports.
    EXPECT_EQ(tabs->asked, (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {0, 1}}));
    EXPECT_EQ(tabs->changes, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
    tabs->asked.clear();

    int index = -1;
    // The page's position comes back through the second argument: page id 3 is the third tab,
    // index 2.
    EXPECT_EQ(tabs->GetDialogForId(3, index), tabs->GetDialogAtTabIndex(2));
    EXPECT_EQ(index, 2);
    auto* name = static_cast<ComboLineCtrlC*>(tabs->Find(10, true));
    ASSERT_NE(name, nullptr);
    name->SetEmptyAllowed(false);
    name->GetStringInputCtrl()->SetEmpty();
    // Moves away from the page with the empty line first, so that the return to page 0 below can
    // only come from the validation.
    ASSERT_TRUE(tabs->SelectPage(1));
    GUI::BaseCtrlC* failed = nullptr;
    EXPECT_EQ(tabs->ValidateInput(failed), GUI::InputValidationC::IV_Empty);
    EXPECT_EQ(failed, name);
    EXPECT_EQ(tabs->GetActivePage(), 0) << "the failing page is shown";

    // The remaining pages move up by one, and the former second page becomes index 0 and is shown.
    // The line in name went with its page and must not be used from here on.
    EXPECT_TRUE(tabs->DestroyPage(0));
    EXPECT_EQ(tabs->GetPageCount(), 2);
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{" EDIT DELETE", "Code      : B"}));

    // A page that closes ends the tabbed dialog, and with it the application.
    EXPECT_TRUE(tabs->GetDialogAtTabIndex(0)->Close(GUI::EC_KEY_CONT));
    // Closing the page has taken the dialog and the application along, so only the application
    // manager is asked, not tabs or app.
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
}

// A page whose lines all take the cursor keys: SHIFT with a cursor key
// still changes the tab.
TEST_F(Tabbed, ShiftWithACursorKeyChangesTheTabWhateverThePageTakes)
{
    auto* tabs = new GUI::TabbedDialogC();
    auto* choices = new GUI::StandardDialogC();
    choices->SetId(1);
    // A combo box takes the cursor keys to step through its choices, so on this page a bare cursor
    // key never reaches the tab row.
    auto* mode = new ComboLineCtrlC(ComboLineCtrlC::IC_ComboBox);
    mode->SetId(10);
    mode->GetTextCtrl()->SetTextStr(u"Mode");
    // A negative result would mean the item was not added. Two items are needed, as with a single
    // one cursor right would have nothing to step to.
    EXPECT_GE(mode->GetComboBoxCtrl()->AddItemTok(8041, 0, 1), 0);
    EXPECT_GE(mode->GetComboBoxCtrl()->AddItemTok(8042, 0, 2), 0);
    ASSERT_TRUE(choices->AddCtrl(mode));
    ASSERT_TRUE(tabs->AddPage(choices, 6364));
    ASSERT_TRUE(tabs->AddPage(Page(2, u"Code", u"B"), 6365));
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, tabs, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    // The line is kept as text and compared after the key press, so the test does not depend on
    // the wording of the choices.
    const std::string first = Utf8(Screen().lines[1]);

    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(tabs->GetActivePage(), 0) << "the choice took the key";
    EXPECT_NE(Utf8(Screen().lines[1]), first);
    // SHIFT is a key press of its own that changes the meaning of the next one; it has to be sent
    // again before each cursor key.
    Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(tabs->GetActivePage(), 1);
    // There is no wrap-around: at the last tab the key changes nothing.
    Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(tabs->GetActivePage(), 1) << "the last tab";
    Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ(tabs->GetActivePage(), 0);
}

// Before a tabbed screen stores, its pages are checked in order: the first
// that refuses is shown with the refused line in focus.
TEST_F(Tabbed, ValidatingThePagesShowsTheFirstRefusalWithItsLineInFocus)
{
    auto* tabs = new GUI::TabbedDialogC();
    ASSERT_TRUE(tabs->AddPage(Page(1, u"Name", u"A"), 6364));
    GUI::StandardDialogC* second = Page(2, u"Code", u"B");
    auto* note = new ComboLineCtrlC(ComboLineCtrlC::IC_String);
    note->SetId(21);
    note->GetTextCtrl()->SetTextStr(u"Note");
    note->SetEmptyAllowed(false);
    ASSERT_TRUE(second->AddCtrl(note));
    ASSERT_TRUE(tabs->AddPage(second, 6365));
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, tabs, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    // Starts from the page that is in order, so that a change to page 1 is the work of
    // ValidatePages.
    ASSERT_TRUE(tabs->SelectPage(0));

    EXPECT_FALSE(tabs->ValidatePages());
    EXPECT_EQ(tabs->GetActivePage(), 1) << "the refusing page is shown";
    EXPECT_EQ(second->GetFocusCtrl(), note) << "with the refused line in focus";

    // With the line filled nothing is refused, and the check must leave the shown page as it was,
    // even though it looked at the other one.
    note->GetStringInputCtrl()->SetValueStr(u"kept");
    ASSERT_TRUE(tabs->SelectPage(0));
    EXPECT_TRUE(tabs->ValidatePages());
    EXPECT_EQ(tabs->GetActivePage(), 0) << "nothing refused: the page stays";
}

// A refusing page the tab veto keeps hidden still gets the refused line in
// focus; the shown page keeps its own.
TEST_F(Tabbed, ARefusingPageThatCannotBeShownTakesTheFocusOnItsOwnLine)
{
    auto* tabs = new VetoTabs(); // refuses the third tab
    ASSERT_TRUE(tabs->AddPage(Page(1, u"Name", u"A"), 6364));
    ASSERT_TRUE(tabs->AddPage(Page(2, u"Code", u"B"), 6365));
    GUI::StandardDialogC* third = Page(3, u"Note", u"C");
    auto* remark = new ComboLineCtrlC(ComboLineCtrlC::IC_String);
    remark->SetId(31);
    remark->GetTextCtrl()->SetTextStr(u"Remark");
    // The refused line is on the third page, index 2, which VetoTabs never lets through.
    // Validation therefore finds a page it cannot show.
    remark->SetEmptyAllowed(false);
    ASSERT_TRUE(third->AddCtrl(remark));
    ASSERT_TRUE(tabs->AddPage(third, 6500));
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, tabs, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    ASSERT_TRUE(tabs->SelectPage(0));
    // Remembered before the check, so that a focus moved on the shown page by mistake is noticed
    // afterwards.
    GUI::BaseCtrlC* shownFocus = tabs->GetDialogAtTabIndex(0)->GetFocusCtrl();

    EXPECT_FALSE(tabs->ValidatePages());
    EXPECT_EQ(tabs->GetActivePage(), 0) << "the veto keeps the first page shown";
    // The focus is set on the page that refuses, shown or not; putting it on the visible page
    // would leave the user on a line that has no error.
    EXPECT_EQ(third->GetFocusCtrl(), remark) << "the refused line waits in focus on its page";
    EXPECT_EQ(tabs->GetDialogAtTabIndex(0)->GetFocusCtrl(), shownFocus) << "the shown page's focus is its own";
}

// Find looks at a widget's own children only, or with the flag through
// every level: tabbed dialog -> page -> line -> input, and a page's list.
TEST_F(Tabbed, FindLooksAtOwnChildrenOrThroughEveryLevel)
{
    // This dialog is never given to an application, as the search works on the widget tree alone
    // and needs no screen.
    GUI::TabbedDialogC tabs;
    tabs.SetId(100);
    GUI::StandardDialogC* page = Page(1, u"Name", u"A");
    ASSERT_TRUE(tabs.AddPage(page, 6364));
    auto* line = static_cast<ComboLineCtrlC*>(page->Find(10, false));
    ASSERT_NE(line, nullptr);
    // The line creates its input itself, so the test gives it an id to be found by. The ids 100,
    // 1, 10 and 11 then mark the four levels from the dialog down to the input.
    GUI::EditCtrlC* input = line->GetInputCtrl();
    input->SetId(11);
    auto* table = new GUI::TableDialogC();
    table->SetId(2);
    auto* list = new GUI::ListMultiColCtrlC();
    list->SetId(21);
    EXPECT_TRUE(table->AddTable(list));
    ASSERT_TRUE(tabs.AddPage(table, 6365));

    struct CaseT {
        GUI::WidgetC* from;
        long id;
        bool recursive;
        GUI::WidgetC* found;
    };
    const CaseT cases[] = {
        {&tabs, 100, false, &tabs},  {&tabs, 1, false, page},   {&tabs, 2, false, table},
        {&tabs, 10, false, nullptr}, {&tabs, 10, true, line},   {&tabs, 11, false, nullptr},
        {&tabs, 11, true, input},    {&tabs, 21, false, nullptr}, {&tabs, 21, true, list},
        {page, 10, false, line},     {page, 11, false, nullptr}, {page, 11, true, input},
        {line, 11, false, input},    {table, 21, false, list},  {&tabs, 99, true, nullptr},
    };
    for (const CaseT& c : cases) {
        EXPECT_EQ(c.from->Find(c.id, c.recursive), c.found)
            << "from " << c.from->GetId() << " id " << c.id << (c.recursive ? " recursive" : "");
    }
}

// A controller whose screen is a single page with one line, the label telling the screens apart.
// Several controllers write to one journal under their own names, so it shows the order of events
// across tabs.
class PageController : public GUI::ControllerC {
public:
    // The label pointer and the journal reference are stored as they are, so both must outlive the
    // controller; the tests pass literals for the label. The name is moved into the controller.
    PageController(const char16_t* label, std::vector<std::string>& journal, std::string name)
        : m_label(label), m_journal(journal), m_name(std::move(name))
    {
    }
    void OnInitController() override
    {
        // Each controller uses dialog id 1 for its page, so these ids need to be unique only
        // within one controller.
        EXPECT_TRUE(AddDialog(1, Page(1, m_label, u"x"), true));
        EXPECT_TRUE(SetActiveDialog(1, true));
    }
    void OnTabActivated() override { m_journal.push_back(m_name + " tab on"); }
    void OnTabDeactivated() override { m_journal.push_back(m_name + " tab off"); }

private:
    const char16_t* m_label;
    std::vector<std::string>& m_journal;
    std::string m_name;
};

TEST_F(Tabbed, TabbedControllersShowTheirPagesAsTabs)
{
    std::vector<std::string> journal;
    auto* tabbed = new GUI::TabbedControllerC();
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddController(1, tabbed, false));
    EXPECT_TRUE(app->SetActiveController(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    // The pages are added while the application is already active, so the tabbed controller has to
    // bring up the first page by itself and extend the tab row with each further one.
    ASSERT_TRUE(tabbed->AddPage(new PageController(u"First", journal, "a"), 6364));
    ASSERT_TRUE(tabbed->AddPage(new PageController(u"Second", journal, "b"), 6365));
    EXPECT_TRUE(tabbed->GetPage(0)->CanRun(GUI::ControllerC::WR_TabbedDialog));
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{" NEW EDIT", "First     : x"}));

    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(tabbed->GetActivePage(), 1);
    EXPECT_TRUE(tabbed->IsPageActive(tabbed->GetPage(1)));
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{" NEW EDIT", "Second    : x"}));
    // The first page is switched on without any key press. On a change the old page is told before
    // the new one.
    EXPECT_EQ(journal, (std::vector<std::string>{"a tab on", "a tab off", "b tab on"}));

    // Removes the page that is being shown, so the one before it has to take its place and the tab
    // row loses its entry.
    EXPECT_TRUE(tabbed->RemovePage(1));
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{" NEW", "First     : x"}));
}

// A screen opened over a page, its keys held off, is a screen of its own:
// no tab row of the page's above it, and neither the cursor keys it leaves
// nor SHIFT with them change the tab beneath it; a tabbed screen shows and
// changes its own tabs. ESC gives back the page under its tab row.
TEST_F(Tabbed, AScreenOpenedOverAPageShowsAndChangesOnlyItsOwnTabs)
{
    struct CaseT {
        const char* what;
        bool tabbed;
        std::vector<std::string> shown;  // the screen over the page
        std::vector<std::string> stepped; // that screen after cursor right and SHIFT right
    };
    // The plain screen has no tabs, so neither key press may alter it. The tabbed one moves from
    // Over to Beside with the first press; the second finds it on its last tab and changes
    // nothing.
    const CaseT cases[] = {
        {"a plain screen", false, {"Over      : x"}, {"Over      : x"}},
        {"a tabbed screen", true, {" Static Moving", "Over      : x"}, {" Static Moving", "Beside    : x"}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> journal;
        auto* tabbed = new GUI::TabbedControllerC();
        auto* app = new GUI::ApplicationC();
        EXPECT_TRUE(app->AddController(1, tabbed, false));
        EXPECT_TRUE(app->SetActiveController(1, false));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        // Kept by pointer because the further screens are opened as children of this page, not of
        // the tabbed controller.
        auto* first = new PageController(u"First", journal, "a");
        ASSERT_TRUE(tabbed->AddPage(first, 6364));
        ASSERT_TRUE(tabbed->AddPage(new PageController(u"Second", journal, "b"), 6365));
        GUI::ControllerC* over = new PageController(u"Over", journal, "over");
        if (c.tabbed) {
            auto* own = new GUI::TabbedControllerC();
            // In the tabbed case a second tabbed controller stands between the page and the
            // screen, so two tab rows exist at once and only the inner one may show.
            ASSERT_TRUE(first->AddController(1, own, false));
            ASSERT_TRUE(own->AddPage(over, 8041));
            ASSERT_TRUE(own->AddPage(new PageController(u"Beside", journal, "beside"), 8042));
        } else {
            ASSERT_TRUE(first->AddController(1, over, false));
        }
        // Hidden holds off the keys of the page beneath while the new screen is open, which is the
        // condition for the keys tried below.
        ASSERT_TRUE(first->SetActiveController(1, true, GUI::ParentKeysT::Hidden));
        EXPECT_EQ(Utf8(Screen().lines), c.shown);

        Press({GUI::KEY_CURSOR_RIGHT});
        Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
        EXPECT_EQ(tabbed->GetActivePage(), 0) << "the page's tab stays";
        EXPECT_EQ(Utf8(Screen().lines), c.stepped);

        Press({GUI::KEY_ESC});
        EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{" NEW EDIT", "First     : x"}));
        // With the upper screen closed, the same keys must reach the page's own tabs again.
        Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
        EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{" NEW EDIT", "Second    : x"}));
        // Each pass leaves no application behind. This happens inside the loop, while the journal
        // its controllers refer to still exists, and the pending work is done before the next pass
        // builds its own.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// A screen opened over the tabs themselves (a child of the tabbed controller
// that is no page, as the settings of a tabbed calculation) shows without
// the tab row; ESC closes it alone and the page it covered comes back under
// its tabs, the tabbed controller still open.
TEST_F(Tabbed, AScreenOpenedOverTheTabsGivesBackThePageItCovered)
{
    std::vector<std::string> journal;
    auto* tabbed = new GUI::TabbedControllerC();
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddController(1, tabbed, false));
    EXPECT_TRUE(app->SetActiveController(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    ASSERT_TRUE(tabbed->AddPage(new PageController(u"First", journal, "a"), 6364));
    ASSERT_TRUE(tabbed->AddPage(new PageController(u"Second", journal, "b"), 6365));
    // Goes to the second tab first, so that coming back to index 1 is told apart from simply
    // falling back to the first page.
    Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
    ASSERT_EQ(Utf8(Screen().lines), (std::vector<std::string>{" NEW EDIT", "Second    : x"}));
    // Added as an ordinary child and not through AddPage, so it gets no tab; that is what sets it
    // apart from the pages.
    ASSERT_TRUE(tabbed->AddController(100, new PageController(u"Over", journal, "over"), false));
    ASSERT_TRUE(tabbed->SetActiveController(100, true, GUI::ParentKeysT::Hidden));
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"Over      : x"}));
    Press({GUI::KEY_ESC});
    // ESC must stop at the top screen: application and tabbed controller remain, and only the
    // child with id 100 is removed.
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), app);
    EXPECT_EQ(app->GetActiveController(), tabbed) << "the tabbed controller stays open";
    EXPECT_EQ(tabbed->GetController(100), nullptr) << "the screen over the tabs is gone";
    EXPECT_EQ(tabbed->GetActivePage(), 1);
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{" NEW EDIT", "Second    : x"}));
}

// A tabbed controller without pages, its screen a dialog of its own (as a
// settings screen's tabbed dialog), draws no tab row: the dialog stands
// where it stands under a plain controller.
TEST_F(Tabbed, ATabbedControllerWithoutPagesDrawsNoTabRow)
{
    // Shows the given controller's dialog in an application of its own and returns the y of its
    // label, or -1 if the label was not drawn. The controller is gone when the function returns.
    const auto lineTop = [](GUI::ControllerC* screen) {
        auto* app = new GUI::ApplicationC();
        EXPECT_TRUE(screen->AddDialog(1, Page(1, u"Own", u"x"), true));
        EXPECT_TRUE(screen->SetActiveDialog(1, false));
        EXPECT_TRUE(app->AddController(1, screen, false));
        EXPECT_TRUE(app->SetActiveController(1, false));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"Own       : x"}));
        int top = -1;
        // The screen's text lines do not tell at what height they were drawn, so the position is
        // taken from the canvas's text spans.
        for (const GUI::CanvasC::TextSpanT& span : GUI::DesktopC::Instance()->GetCanvas().Spans()) {
            if (span.text.starts_with(u"Own")) {
                top = span.y;
            }
        }
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        return top;
    };
    const int plain = lineTop(new GUI::ControllerC());
    // Also rules out -1, so that the comparison after it cannot pass because both labels were
    // missing.
    EXPECT_GE(plain, GUI::DesktopC::BODY_TOP);
    EXPECT_EQ(lineTop(new GUI::TabbedControllerC()), plain);
}

TEST_F(Tabbed, TheExtendedLineShowsItsSecondAddOnBehindTheUnit)
{
    auto* page = new GUI::StandardDialogC();
    auto* line = new GUI::ExtendedComboLineCtrlC(ComboLineCtrlC::IC_Distance);
    line->GetTextCtrl()->SetTextStr(u"Offset");
    // The value is set as a plain number; unit and three decimals are added by the line, which
    // makes 1.250 m out of 1.25.
    line->GetValueInputCtrl()->SetValueStd(1.25);
    line->SetSecondAddOn(u"Right");
    EXPECT_TRUE(page->AddCtrl(line));
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, page, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    // The add-on is set as Right but appears as R, after the unit.
    EXPECT_EQ(Utf8(Screen().lines), std::vector<std::string>{"Offset    : 1.250 m R"});
}

} // namespace
