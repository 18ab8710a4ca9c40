// Lists and menus: selection, acceptance, search, sorting, the empty
// option, and rows read from an iterator.
#include "ScreenFixture.h"

#include "uikit/GUI_ComboBoxDyn.h"
#include "uikit/GUI_TableDialog.h"

#include <array>
#include <memory>
#include <tuple>

namespace {

using namespace ScreenTest;

// An iterator over names kept in a vector, deletable.
class NamesIterator : public GUI::ListIteratorC {
public:
    // The names are shared, not copied: the test that made the vector sees the deletions, and a
    // clone reads the same names.
    explicit NamesIterator(std::shared_ptr<std::vector<StringC>> names) : m_names(std::move(names)) {}
    // Adding one to the position, not subtracting one from the size, keeps an empty vector from
    // wrapping round: 0 + 1 < 0 is false, so the position stays at 0.
    bool Advance() override { return m_at + 1 < m_names->size() ? (++m_at, true) : false; }
    bool StepBack() override { return m_at > 0 ? (--m_at, true) : false; }
    // The empty check matters because size() - 1 on no names would wrap to a huge index.
    void Reset(bool toEnd) override { m_at = toEnd && !m_names->empty() ? m_names->size() - 1 : 0; }
    bool IsAtBegin() const override { return m_at == 0; }
    // True on the last name, not past it, and also for an empty vector. With a single name
    // IsAtBegin and IsAtEnd hold together.
    bool IsAtEnd() const override { return m_at + 1 >= m_names->size(); }
    // Looks from the first name on, whatever the current position, and takes the first hit. A
    // partial search matches beginnings and tells upper from lower case. On a miss the position
    // stays where it was, which SourceChoice relies on.
    bool Search(const StringC& text, bool partial) override
    {
        for (std::size_t i = 0; i < m_names->size(); ++i) {
            const StringC& name = (*m_names)[i];
            if (partial ? name.View().starts_with(text.View()) : name == text) {
                m_at = i;
                return true;
            }
        }
        return false;
    }
    bool SearchUnique(const StringC& unique) override { return Search(unique, false); }
    // Returns a reference into the shared vector, so there must be at least one name, and the
    // reference does not outlive a deletion.
    const StringC& GetElementStr() const override { return (*m_names)[m_at]; }
    const StringC& GetUniqueStr() const override { return (*m_names)[m_at]; }
    // The count has to fit an unsigned short; 500 names do, while 65536 would come out as 0.
    unsigned short GetItemCount() const override { return static_cast<unsigned short>(m_names->size()); }
    // The copy has its own position but shares the names. A deletion through one iterator does not
    // correct the position of the other.
    ListIteratorC* Clone() const override { return new NamesIterator(*this); }
    bool IsDeletable() const override { return true; }
    // Needs a name to delete. The index stays, so the following name moves into its place.
    bool Delete() override
    {
        m_names->erase(m_names->begin() + static_cast<std::ptrdiff_t>(m_at));
        // Deleting the last name would leave the index one past the end, so it falls back to the
        // new last name, or to 0 when none are left.
        m_at = std::min(m_at, m_names->empty() ? 0 : m_names->size() - 1);
        return true;
    }
    std::size_t At() const { return m_at; }

private:
    std::shared_ptr<std::vector<StringC>> m_names;
    std::size_t m_at = 0;
};

// A dynamic list that shows the name and its length.
class NamesList : public GUI::ListDynCtrlC {
public:
    // The iterator already stands on the wanted row, so the row is built from its current name:
    // "odd1" gives the cells "odd1" and "4".
    bool GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row) override
    {
        StringC length;
        length.Format(u"%d", static_cast<int>(iterator->GetElementStr().GetLength()));
        row->SetCellStr(0, iterator->GetElementStr());
        return row->SetCellStr(1, length);
    }
};

class Lists : public HeadlessScreen {
protected:
    // Shows the list in a table dialog of a fresh application.
    void Show(GUI::ListMultiColCtrlC* list)
    {
        // The dialog is added and made active before the application is, so the list is on the
        // screen as soon as the application is shown.
        auto* table = new GUI::TableDialogC();
        ASSERT_TRUE(table->AddTable(list));
        auto* app = new GUI::ApplicationC();
        EXPECT_TRUE(app->AddDialog(1, table, true));
        EXPECT_TRUE(app->SetActiveDialog(1, false));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    }
};

TEST_F(Lists, ADynamicListOf500RowsScrollsSearchesAndDeletes)
{
    // The test keeps its own share of the names, so it can count them after the list has deleted
    // one.
    auto names = std::make_shared<std::vector<StringC>>();
    for (int i = 1; i <= 500; ++i) {
        StringC name;
        // Name i stands at index i - 1, so the first row is "odd1" and index 499 is "even500".
        name.Format(u"%s%d", i % 2 == 0 ? "even" : "odd", i);
        names->push_back(name);
    }
    auto* list = new NamesList();
    GUI::ListConfigColsC columns;
    EXPECT_TRUE(columns.AddCol(120, GUI::ListConfigColsC::AL_LEFT, 0));
    EXPECT_TRUE(columns.AddCol(40, GUI::ListConfigColsC::AL_RIGHT, 1));
    list->AddColConfig(columns);
    list->SetSearchMode(true);
    // The raw pointer is kept to read At() later. That check holds only if the list moves this
    // very object and not a clone.
    auto* iterator = new NamesIterator(names);
    list->SetIterator(iterator);
    Show(list);
    EventLog events(list->GetSubject());

    EXPECT_EQ(Utf8(Screen().lines[0]), "odd1               4");
    EXPECT_EQ(list->GetRowCount(), 500);
    // To come from row 0 to row 499 in 40 presses, a press must move more than 12 rows on average,
    // so this passes only if the key pages. Presses beyond the end must change nothing.
    for (int i = 0; i < 40; ++i) {
        Press({GUI::KEY_CURSOR_RIGHT});
    }
    EXPECT_EQ(list->GetSelectedId(), 499) << "paging stops at the last row";
    EXPECT_EQ(Utf8(Screen().lines.back()), "even500            7");
    EXPECT_EQ(iterator->At(), 499u) << "the iterator stands on the selection";

    Press({'E', 'V', 'E', 'N', '1', '2'}); // the iterator decides how names match
    EXPECT_EQ(Utf8(list->GetSearchStr().View()), "EVEN12");
    // One KEY_CE for each of the six typed characters, so no search text is left over before the
    // next selection.
    Press({GUI::KEY_CE, GUI::KEY_CE, GUI::KEY_CE, GUI::KEY_CE, GUI::KEY_CE, GUI::KEY_CE});
    EXPECT_TRUE(list->SetSelectedStr(u"even12", true));
    // The prefix "even12" also fits "even120" to "even128", but the search runs from the front and
    // meets the whole name first, at index 11.
    EXPECT_EQ(list->GetSelectedId(), 11);
    Press({GUI::KEY_ENTER});
    EXPECT_EQ(events.events.back(), (EventLog::EventT{2, 11}));

    EXPECT_TRUE(list->DeleteSelectedItem());
    EXPECT_EQ(names->size(), 499u);
    // With "even12" gone from index 11, "odd13" has moved up into its place. The selection keeps
    // its number but stands on another name, and event 1 is sent again with the same 11.
    EXPECT_EQ(Utf8(list->GetSelectedStr().View()), "odd13");
    EXPECT_EQ(events.events.back(), (EventLog::EventT{1, 11}));
}

TEST_F(Lists, RowsSortSearchAndOfferNone)
{
    auto* list = new GUI::ListMultiColCtrlC();
    // The ids are added in an order that is neither theirs nor that of the texts, so the unsorted
    // screen, sort mode 3 and sort mode 4 all show different orders.
    for (long id : {3, 1, 2}) {
        EXPECT_TRUE(list->AddRow(id));
    }
    // An id can be used once; the second row with id 2 is refused and the first stays.
    EXPECT_FALSE(list->AddRow(2));
    EXPECT_TRUE(list->SetCellStr(3, 0, u"charlie"));
    EXPECT_TRUE(list->SetCellStr(1, 0, u"Alpha"));
    EXPECT_TRUE(list->SetCellStr(2, 0, u"bravo"));
    Show(list);
    EventLog events(list->GetSubject());
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"charlie", "Alpha", "bravo"}));

    list->SetSortMode(3);
    // The new order is awaited by running the pending work before the screen is read.
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"Alpha", "bravo", "charlie"}));
    // Row 3, "charlie", was first and is now last. The selection goes by id, not by place.
    EXPECT_EQ(list->GetSelectedId(), 3) << "the selection follows its row";
    list->SetSortMode(4);
    list->SetNoneOption(true);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"charlie", "bravo", "Alpha"}))
        << "the empty row shows no text";
    // Three rows and the empty one: the count includes the empty row although the screen lines
    // above do not show it.
    EXPECT_EQ(list->GetRowCount(), 4);

    // "charlie" is the top row in this order, so the first press reaches the empty row and the
    // other two have nowhere to go. That is why exactly one selection event is expected.
    Press({GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_UP});
    EXPECT_EQ(list->GetSelectedId(), GUI::ListMultiColCtrlC::NONE_ID);
    EXPECT_EQ(events.events, (std::vector<EventLog::EventT>{{1, static_cast<unsigned long>(GUI::ListMultiColCtrlC::NONE_ID)}}));
    Press({GUI::KEY_ENTER});
    EXPECT_EQ(events.Count(2), 1u);
    // This list's own partial match ignores case, unlike NamesIterator: "BRA" finds "bravo".
    // Without the partial flag the whole text must match, so "bra" is refused.
    EXPECT_TRUE(list->SetSelectedStr(u"BRA", true));
    EXPECT_EQ(list->GetSelectedId(), 2);
    EXPECT_FALSE(list->SetSelectedStr(u"bra", false));
    EXPECT_TRUE(list->RemoveRow(2));
    // Asking for a cell of a removed row gives an empty string.
    EXPECT_EQ(list->GetCellStr(2, 0), StringC());
}

TEST_F(Lists, MenusChooseByNumberOrEnterAndSkipDisabledItems)
{
    auto* menu = new GUI::MenuDialogC();
    EXPECT_TRUE(menu->AddItemTok(4313, 0, 10));
    // The item without text is not shown but keeps its number, so the next items are numbered 3
    // and 4.
    EXPECT_TRUE(menu->AddItemTok(UTL::TextTableC::NO_TEXT, 0, 11));
    EXPECT_TRUE(menu->AddItemTok(5329, 0, 12));
    EXPECT_TRUE(menu->AddItemTok(5501, 0, 13));
    // The same item cannot be added twice.
    EXPECT_FALSE(menu->AddItemTok(5501, 0, 13));
    // A disabled item is still shown with its number, here "3 Hidden point", but it can be neither
    // reached nor chosen.
    EXPECT_TRUE(menu->DisableMenuItem(12));
    EventLog chosen(menu->GetSubject());
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, menu, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));

    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"1 Receiver", "3 Hidden point", "4 Export job"}));
    Press({GUI::KEY_CURSOR_DOWN});
    EXPECT_EQ(menu->GetSelected(), 13) << "the empty and the disabled item are skipped";
    // '3' is the disabled item and '2' the one without text, so neither sends an event. '1'
    // chooses item 10 at once, without ENTER; the cursor key and ENTER then choose 13.
    Press({'3', '2', '1', GUI::KEY_CURSOR_DOWN, GUI::KEY_ENTER});
    EXPECT_EQ(chosen.events, (std::vector<EventLog::EventT>{{7, 10}, {7, 13}}));
}

} // namespace

namespace {

using namespace ScreenTest;

// A list-backed choice over three names.
class NamesChoice : public GUI::ComboBoxDynCtrlC {
public:
    // Builds a new vector for each iterator, so a deletion through one would not touch the names
    // of another.
    GUI::ListIteratorC* CreateIterator() override
    {
        auto names = std::make_shared<std::vector<StringC>>(std::vector<StringC>{u"North", u"South", u"West"});
        return new NamesIterator(names);
    }
    // Starts on the middle name, so a step in either direction can be seen.
    void InitIterator() override { EXPECT_TRUE(GetIterator()->Search(u"South", false)); }
    void Activate() override { ++activations; }
    // Counts the calls of Activate, for the test to compare with its ENTER presses.
    int activations = 0;
};

// A list-backed choice reading a source that can change or go away.
class SourceChoice : public GUI::ComboBoxDynCtrlC {
public:
    explicit SourceChoice(std::vector<StringC> names) : source(std::make_shared<std::vector<StringC>>(std::move(names))) {}
    GUI::ListIteratorC* CreateIterator() override
    {
        // The iterator gets a copy of the source, so a later change shows only after a new
        // iterator has been made. Without a source there is no iterator.
        return source ? new NamesIterator(std::make_shared<std::vector<StringC>>(*source)) : nullptr;
    }
    void InitIterator() override { (void)GetIterator()->Search(u"South", false); } // a source without it leaves the iterator where it was
    std::shared_ptr<std::vector<StringC>> source;
};

TEST_F(Lists, ActivatingTheListBackedLinesReadsTheirChoicesAfresh)
{
    auto* side = new SourceChoice({u"North", u"South", u"West"});
    // Starts on "South", the last of its two names. It is added second but as a fixed line, and
    // the screen shows it first.
    auto* zone = new SourceChoice({u"North", u"South"});
    auto* page = new GUI::StandardDialogC();
    for (auto [box, label, fixed] : {std::tuple{side, u"Side", false}, std::tuple{zone, u"Zone", true}}) {
        auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBoxDyn);
        ASSERT_TRUE(line->SetInputCtrl(box));
        line->GetTextCtrl()->SetTextStr(label);
        ASSERT_TRUE(fixed ? page->AddCtrlFix(line) : page->AddCtrl(line));
    }
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, page, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    // The cursor moves down to the Side line, and the step to the right takes it from "South" to
    // "West".
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"Zone      : South", "Side      : West"}));

    *side->source = {u"East", u"West"};
    *zone->source = {u"Centre"};
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"Zone      : South", "Side      : West"}))
        << "the lists are read once until activated";
    // Neither new list has "South", so InitIterator finds nothing. "West" is still in Side's list
    // and is chosen again, although "East" comes first; Zone's "South" is gone, so it falls to
    // "Centre".
    EXPECT_TRUE(page->ActivateComboBoxDynCtrls());
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"Zone      : Centre", "Side      : West"}))
        << "a choice still there stays chosen; a gone one gives the list's first";
    Press({GUI::KEY_CURSOR_LEFT});
    EXPECT_EQ(Utf8(side->GetSelectedStr().View()), "East") << "steps through the new list";

    // Without a source CreateIterator returns null, so Zone shows no choice and the call reports
    // failure. Side is still read anew and keeps "East", which is second in its list, so it cannot
    // be a fall back to the first.
    zone->source.reset();
    *side->source = {u"North", u"East"};
    EXPECT_FALSE(page->ActivateComboBoxDynCtrls()) << "a box without a list";
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"Zone      :", "Side      : East"}))
        << "the other boxes are still read afresh";
}

TEST_F(Lists, AListBackedChoiceStepsThroughItsIteratorAndAsksForItsList)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBoxDyn);
    // A line of this kind starts without an input; the box has to be set before the line is used.
    EXPECT_EQ(line->GetInputCtrl(), nullptr);
    auto* choice = new NamesChoice();
    ASSERT_TRUE(line->SetInputCtrl(choice));
    line->GetTextCtrl()->SetTextStr(u"Side");
    EventLog events(choice->GetSubject());
    // The line has a subject of its own and passes the change of its box on, so both logs are
    // checked.
    EventLog lineEvents(line->GetSubject());
    auto* page = new GUI::StandardDialogC();
    EXPECT_TRUE(page->AddCtrl(line));
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, page, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));

    EXPECT_EQ(Utf8(Screen().lines), std::vector<std::string>{"Side      : South"});
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Utf8(choice->GetSelectedStr().View()), "West") << "stays at the end";
    // The first press moves from "South" to "West". The second finds the end of the list and sends
    // no event, neither from the box nor from the line.
    EXPECT_EQ(events.Count(1), 1u);
    EXPECT_EQ(lineEvents.Count(1), 1u);
    EXPECT_TRUE(line->GetChangedByUser());
    Press({GUI::KEY_ENTER});
    // NamesChoice has no ActivateSelectionI, so ENTER opens no list; it sends event 4 and calls
    // Activate once.
    EXPECT_EQ(events.events.back(), (EventLog::EventT{4, 1}));
    EXPECT_EQ(choice->activations, 1);
    EXPECT_EQ(lineEvents.Count(6), 0u);
    // "No" is the beginning of "North", which becomes the choice. "East" is not among the names,
    // so it is refused and "North" stays.
    EXPECT_TRUE(choice->SetSelectedStr(u"No", true));
    EXPECT_FALSE(choice->SetSelectedStr(u"East", false));
    EXPECT_EQ(Utf8(Screen().lines), std::vector<std::string>{"Side      : North"});
}

} // namespace

namespace {

using namespace ScreenTest;

// A list-backed choice that brings its own selection list.
class SideChoice : public NamesChoice, public GUI::ActivateSelectionI {
public:
    // Builds a new table on each call and remembers its list for ActivateSelection. The pointer is
    // good only as long as that table lives.
    GUI::TableDialogC* OpenList() override
    {
        auto* table = new GUI::TableDialogC();
        table->SetTitleStr(u"Sides");
        m_list = new GUI::ListMultiColCtrlC();
        long id = 0;
        for (const char16_t* name : {u"North", u"South", u"West"}) {
            EXPECT_TRUE(m_list->AddRow(id));
            EXPECT_TRUE(m_list->SetCellStr(id++, 0, name));
        }
        // The list opens on the current choice, so a step down from "South" lands on "West". The
        // choice must be one of the rows.
        EXPECT_TRUE(m_list->SetSelectedStr(GetSelectedStr(), false));
        EXPECT_TRUE(table->AddTable(m_list));
        return table;
    }
    // Reads the row from the open list, so it has to run before the table is destroyed.
    void ActivateSelection() override { EXPECT_TRUE(SetSelectedStr(m_list->GetSelectedStr(), false)); }

private:
    GUI::ListMultiColCtrlC* m_list = nullptr;
};

TEST_F(Lists, AListBackedChoiceRunsItsSelectionListAndTakesTheChosenRow)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBoxDyn);
    auto* choice = new SideChoice();
    EXPECT_TRUE(line->SetInputCtrl(choice));
    line->GetTextCtrl()->SetTextStr(u"Side");
    auto* page = new GUI::StandardDialogC();
    page->SetTitleStr(u"Line");
    EXPECT_TRUE(page->AddCtrl(line));
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, page, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));

    Press({GUI::KEY_ENTER});
    EXPECT_EQ(Utf8(Screen().title), "Sides");
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"North", "South", "West"}));
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_ENTER});
    EXPECT_EQ(Utf8(Screen().title), "Line");
    EXPECT_EQ(Utf8(Screen().lines), std::vector<std::string>{"Side      : West"});
    // Once a row is taken, the controller that hosted the list is gone from the application.
    EXPECT_EQ(app->GetController(GUI::ComboBoxDynCtrlC::SELECTION_ID), nullptr);

    Press({GUI::KEY_ENTER, GUI::KEY_ESC});
    EXPECT_EQ(Utf8(Screen().title), "Line") << "ESC leaves the list without a choice";
    EXPECT_EQ(Utf8(Screen().lines), std::vector<std::string>{"Side      : West"});
}

// A choice whose selection list counts its own end.
class CountedListChoice : public NamesChoice, public GUI::ActivateSelectionI {
public:
    class CountedTable : public GUI::TableDialogC {
    public:
        explicit CountedTable(int& ended) : m_ended(ended) {}
        // Counts destructions through a reference, so the counter must outlive the table. A count
        // of exactly 1 rules out both a table never freed and one freed twice.
        ~CountedTable() override { ++m_ended; }

    private:
        int& m_ended;
    };
    explicit CountedListChoice(int& ended) : m_ended(ended) {}
    GUI::TableDialogC* OpenList() override { return new CountedTable(m_ended); }
    void ActivateSelection() override {}

private:
    int& m_ended;
};

TEST_F(Lists, ASelectionListNeverShownEndsWithItsHost)
{
    int ended = 0;
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBoxDyn);
    auto* choice = new CountedListChoice(ended);
    EXPECT_TRUE(line->SetInputCtrl(choice));
    auto* page = new GUI::StandardDialogC();
    EXPECT_TRUE(page->AddCtrl(line));
    // An application that is not shown takes the list's host without
    // showing it; the list is shown only with the host.
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, page, true));
    // The page is not on the screen and gets no keys, so the list is asked for directly instead of
    // with ENTER.
    choice->AskForList(app);
    ASSERT_NE(app->GetController(GUI::ComboBoxDynCtrlC::SELECTION_ID), nullptr);
    EXPECT_EQ(0, ended);
    // The application takes the host down with it, and the host takes the list, although the list
    // was never shown.
    delete app;
    EXPECT_EQ(1, ended);
}

// A choice that hands out a list another screen holds already.
class HeldListChoice : public NamesChoice, public GUI::ActivateSelectionI {
public:
    // Keeps a bare pointer and does not own the list; the screen that holds it must outlive its
    // use here.
    explicit HeldListChoice(GUI::TableDialogC* held) : m_held(held) {}
    GUI::TableDialogC* OpenList() override { return m_held; }
    void ActivateSelection() override {}

private:
    GUI::TableDialogC* m_held;
};

// The host cannot take a list that another screen holds: the list stays
// that screen's and ends with it, once; the host shows nothing and ESC
// leaves it.
TEST_F(Lists, AListAnotherScreenHoldsStaysThatScreens)
{
    // Declared before the holder, so it is destroyed after it. Even when a failed ASSERT leaves
    // the test early, the table's destructor still has a counter to write to.
    int ended = 0;
    auto holder = std::make_unique<GUI::ControllerC>();
    auto* held = new CountedListChoice::CountedTable(ended);
    ASSERT_TRUE(holder->AddDialog(1, held, true));
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBoxDyn);
    EXPECT_TRUE(line->SetInputCtrl(new HeldListChoice(held)));
    line->GetTextCtrl()->SetTextStr(u"Side");
    auto* page = new GUI::StandardDialogC();
    page->SetTitleStr(u"Line");
    EXPECT_TRUE(page->AddCtrl(line));
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, page, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));

    Press({GUI::KEY_ENTER});
    // The host was offered the list, but its owner is still the holder.
    EXPECT_EQ(held->GetOwner(), holder.get());
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Utf8(Screen().title), "Line");
    EXPECT_EQ(app->GetController(GUI::ComboBoxDynCtrlC::SELECTION_ID), nullptr);
    EXPECT_EQ(ended, 0);
    // The application is torn down and the pending work run first, so a deletion of the list by
    // the host would show in the count before the holder goes.
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(ended, 0);
    holder.reset();
    EXPECT_EQ(ended, 1);
}

// A choice made on a screen of its own, whose F3 goes to `keys`.
class ScreenChoice : public NamesChoice, public GUI::ActivateSelectionI {
public:
    explicit ScreenChoice(KeyRecorder& keys) : m_keys(keys) {}
    // No table is offered; the choice is made on the screen from OpenChooser instead.
    GUI::TableDialogC* OpenList() override { return nullptr; }
    GUI::ControllerC* OpenChooser() override
    {
        auto* chooser = new GUI::ControllerC();
        auto* page = new GUI::StandardDialogC();
        page->SetTitleStr(u"Pick");
        EXPECT_TRUE(chooser->AddDialog(1, page, true));
        EXPECT_TRUE(chooser->SetActiveDialog(1, false));
        chooser->SetFunctionKey(GUI::FK_F3, FKDef(0, 6365, 1, &m_keys));
        return chooser;
    }
    void ActivateSelection() override {}

private:
    KeyRecorder& m_keys;
};

// Over the chooser the keys of the screen that shows the line, and of the
// application above it, neither show nor run; ESC gives them back.
TEST_F(Lists, AChooserScreenHoldsTheKeysOfTheScreensBelowIt)
{
    // Two recorders tell the screens apart: one takes F1 and F4 from below, the other F3 of the
    // chooser.
    KeyRecorder below, chooser;
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBoxDyn);
    EXPECT_TRUE(line->SetInputCtrl(new ScreenChoice(chooser)));
    line->GetTextCtrl()->SetTextStr(u"Side");
    auto* page = new GUI::StandardDialogC();
    page->SetTitleStr(u"Line");
    EXPECT_TRUE(page->AddCtrl(line));
    auto* screen = new GUI::ControllerC();
    ASSERT_TRUE(screen->AddDialog(1, page, true));
    ASSERT_TRUE(screen->SetActiveDialog(1, false));
    screen->SetFunctionKey(GUI::FK_F1, FKDef(0, 6497, 1, &below));
    auto* app = new GUI::ApplicationC();
    app->SetFunctionKey(GUI::FK_F4, FKDef(0, 6500, 1, &below));
    ASSERT_TRUE(app->AddController(1, screen, false));
    ASSERT_TRUE(app->SetActiveController(1, false));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    // The places stand for F1 to F6. F1 comes from the controller and F4 from the application, so
    // the bar merges the keys of both levels.
    const std::array<std::u16string, 6> screenKeys{u"STORE", u"", u"", u"DELETE", u"", u""};
    ASSERT_EQ(Screen().keys, screenKeys);

    Press({GUI::KEY_ENTER});
    ASSERT_EQ(Utf8(Screen().title), "Pick");
    EXPECT_EQ(Screen().keys, (std::array<std::u16string, 6>{u"", u"", u"EDIT", u"", u"", u""}));
    // F1 and F4 belong to the screens below and must reach nobody, while F3 reaches the chooser's
    // recorder.
    Press({GUI::KEY_F1, GUI::KEY_F3, GUI::KEY_F4});
    EXPECT_EQ(Utf8(Screen().title), "Pick");
    EXPECT_TRUE(below.keys.empty());
    EXPECT_EQ(chooser.keys, std::vector<std::string>{"F3"});

    Press({GUI::KEY_ESC});
    EXPECT_EQ(Utf8(Screen().title), "Line");
    EXPECT_EQ(app->GetController(GUI::ComboBoxDynCtrlC::SELECTION_ID), nullptr);
    EXPECT_EQ(Screen().keys, screenKeys);
    // The label being back is not enough; the key must also run its handler again.
    Press({GUI::KEY_F1});
    EXPECT_EQ(below.keys, std::vector<std::string>{"F1"});
}

} // namespace
