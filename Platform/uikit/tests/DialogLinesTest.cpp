// Standard dialogs and their lines: the screen as text, editing by input
// kind and control state, refused entries, scrolling.
#include "ScreenFixture.h"

#include "uikit/GUI_DrawCtrl.h"
#include "uikit/GUI_FrameBuffer.h"
#include "uikit/GUI_GuiHost.h"
#include "uikit/GUI_SubSystem.h"

#include "TestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ScreenTest;
using GUI::BaseCtrlC;
using GUI::ComboLineCtrlC;

// An application whose one controller shows one standard dialog that the
// test fills.
class OnePageApp : public GUI::ApplicationC {
public:
    // The fill function is only stored here. It runs later, in OnInitApplication, so control
    // pointers that a test captures by reference stay null until the app has been made active.
    explicit OnePageApp(std::function<void(GUI::StandardDialogC&)> fill) : m_fill(std::move(fill))
    {
        SetCaptionStr(u"Demo");
    }
    void OnInitApplication() override
    {
        // Built from the inside out: the page is filled before it joins the controller, and the
        // controller has its active dialog before it joins the application. Dialog and controller
        // both get id 1, the ids Page() looks up.
        auto* controller = new GUI::ControllerC();
        controller->SetTitleStr(u"Points");
        auto* page = new GUI::StandardDialogC();
        m_fill(*page);
        EXPECT_TRUE(controller->AddDialog(1, page, true));
        EXPECT_TRUE(controller->SetActiveDialog(1, false));
        EXPECT_TRUE(AddController(1, controller, false));
        EXPECT_TRUE(SetActiveController(1, false));
    }
    // The cast holds because dialog 1 of controller 1 is the StandardDialogC made in
    // OnInitApplication. Valid only after that has run.
    GUI::StandardDialogC* Page() { return static_cast<GUI::StandardDialogC*>(GetController(1)->GetDialog(1)); }

private:
    // Kept by value, but the lambdas given to it often capture test locals by reference, so those
    // locals must still exist when the app is initialised.
    std::function<void(GUI::StandardDialogC&)> m_fill;
};

// Makes a line with an id and a label but no value. The caller holds the raw pointer until a page
// accepts it; a line that is refused, removed or replaced is the caller's to delete.
ComboLineCtrlC* Line(ComboLineCtrlC::InputControlT kind, long id, const char16_t* label)
{
    auto* line = new ComboLineCtrlC(kind);
    line->SetId(id);
    line->GetTextCtrl()->SetTextStr(label);
    return line;
}

using DialogLines = HeadlessScreen;

// A text line placed by its five numbers: offset, size, cut to its width.
TEST_F(DialogLines, TextLinesArePlacedAndCutByTheirFiveNumbers)
{
    GUI::TextCtrlC* header = nullptr;
    GUI::TextCtrlC* boxed = nullptr;
    auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
        header = new GUI::TextCtrlC(0, 0, 0, -1, -1);
        header->SetTextStr(u"Header");
        EXPECT_TRUE(page.AddCtrlFix(header));
        // The width is five of the widest characters for the same 4 that is passed as the third
        // number, so "Truncated" keeps only "Trunc". The offset of 16 comes out as two leading
        // blanks in the screen text, and the height of 40 still gives one entry there.
        boxed = new GUI::TextCtrlC(16, 0, 4, 5 * GUI::TextCtrlC::GetMaxCharacterWidth(4), 40, u"Truncated");
        EXPECT_TRUE(page.AddCtrl(boxed));
        auto* id = Line(ComboLineCtrlC::IC_String, 10, u"Point Id");
        id->GetStringInputCtrl()->SetValueStr(u"P1");
        EXPECT_TRUE(page.AddCtrl(id));
    });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();

    EXPECT_EQ(header->GetHeight(), GUI::DialogC::GetDefaultCtrlHeight()) << "-1: one text row";
    EXPECT_EQ(boxed->GetHeight(), 40);
    // An ordinary line pads its label to ten characters before the colon: "Point Id" has eight, so
    // two blanks follow it.
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"Header", "  Trunc", "Point Id  : P1"}));
}

TEST_F(DialogLines, AStandardDialogIsShownAsText)
{
    auto* app = new OnePageApp([](GUI::StandardDialogC& page) {
        page.SetTitleStr(u"Point");
        auto* id = Line(ComboLineCtrlC::IC_String, 10, u"Point Id");
        id->GetStringInputCtrl()->SetValueStr(u"P1");
        EXPECT_TRUE(page.AddCtrl(id));
        auto* height = Line(ComboLineCtrlC::IC_Distance, 11, u"Height");
        height->GetValueInputCtrl()->SetValueStd(1.5);
        EXPECT_TRUE(page.AddCtrl(height));
        auto* mode = Line(ComboLineCtrlC::IC_ComboBox, 12, u"Mode");
        EXPECT_GE(mode->GetComboBoxCtrl()->AddItemTok(8041, 0, 1), 0);
        EXPECT_GE(mode->GetComboBoxCtrl()->AddItemTok(8042, 0, 2), 0);
        // Selection goes by the item's id, the last argument of AddItemTok, not by its position:
        // id 2 is the item added with token 8042, which the screen shows as "Moving".
        EXPECT_TRUE(mode->GetComboBoxCtrl()->SetSelectedId(2));
        EXPECT_TRUE(page.AddCtrl(mode));
        // Six key labels are shown at a time, F1 at index 0. The second key is defined on the
        // shifted level, so its label stays out of the first check and appears at index 5 only
        // after SHIFT is pressed.
        page.SetFunctionKey(GUI::FK_F1, FKDef(0, 6225));
        page.SetFunctionKey(GUI::FK_SHF6, FKDef(0, 6227));
    });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();

    const GUI::ScreenTextT screen = Screen();
    EXPECT_EQ(Utf8(screen.title), "Point");
    EXPECT_EQ(Utf8(screen.lines), (std::vector<std::string>{"Point Id  : P1", "Height    : 1.500 m", "Mode      : Moving"}));
    EXPECT_EQ(screen.keys, (std::array<std::u16string, 6>{u"CONT", u"", u"", u"", u"", u""}));
    Press({GUI::KEY_SHIFT});
    EXPECT_EQ(Screen().keys[5], u"QUIT");

    // The frame buffer shows the same screen: a dark title bar, the focused
    // value dark, the rest white.
    const GUI::FrameBufferC& frame = GUI::SubSystemC::GetFrameBuffer();
    EXPECT_EQ(frame.getPixel(0, 0), 0x000000u);
    EXPECT_EQ(frame.getPixel(300, 100), 0xFFFFFFu);
    // The first line has the focus without any key being pressed. One pixel below the body's top
    // is still in its row, while 15 pixels below must already be in the second row, so these
    // offsets depend on the row height.
    EXPECT_EQ(frame.getPixel(100, GUI::DesktopC::BODY_TOP + 1), 0x000000u) << "the focused value is inverted";
    EXPECT_EQ(frame.getPixel(100, GUI::DesktopC::BODY_TOP + 15), 0xFFFFFFu) << "the next value is not";
}

// The label column fitted to the widest label keeps every label whole; a
// line with its value below its label takes two rows, does not widen the
// column, and shows a long value whole, its focus mark on the value's row.
TEST_F(DialogLines, LabelsAndValuesStayWholeInAFittedColumnOrOnTwoRows)
{
    auto* app = new OnePageApp([](GUI::StandardDialogC& page) {
        auto* height = Line(ComboLineCtrlC::IC_Distance, 10, u"Antenna height");
        // The value is set as a plain number; unit and decimals are added for display, so 1.5
        // reads "1.500 m".
        height->GetValueInputCtrl()->SetValueStd(1.5);
        EXPECT_TRUE(page.AddCtrl(height));
        EXPECT_TRUE(page.AddCtrl(Line(ComboLineCtrlC::IC_String, 11, u"Id")));
        auto* name = Line(ComboLineCtrlC::IC_String, 12, u"Datum transformation of the job");
        name->GetStringInputCtrl()->SetValueStr(u"A datum name of thirty-two chars");
        // Marked as a two-row line before the fit below, so its label of 31 characters does not
        // count for the column width.
        name->SetValueBelowLabel(true);
        EXPECT_TRUE(page.AddCtrl(name));
        // Asked for last, when all labels are in the page. The widest label that counts is
        // "Antenna height" with 14 characters, so each colon stands after 15 places: "Id" is
        // followed by 13 blanks.
        page.FitColonToLabels();
    });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Utf8(Screen().lines), (std::vector<std::string>{"Antenna height : 1.500 m", "Id             :",
                                                             "Datum transformation of the job:",
                                                             "  A datum name of thirty-two chars"}));
    ASSERT_TRUE(app->Page()->Find(12, false) != nullptr);
    ASSERT_TRUE(static_cast<BaseCtrlC*>(app->Page()->Find(12, false))->SetFocus());
    // This is a reference to the live buffer, not a copy. The result of the Screen() call below is
    // dropped on purpose: the call is there so that the pixels read after it show the moved focus.
    const GUI::FrameBufferC& frame = GUI::SubSystemC::GetFrameBuffer();
    const int row = GUI::CanvasC::LineHeight();
    (void)Screen();
    // Rows count from 0: the two one-row lines take rows 0 and 1, so the third line has its label
    // in row 2 and its value in row 3. The added 1 steps just inside the row.
    EXPECT_EQ(frame.getPixel(300, GUI::DesktopC::BODY_TOP + 2 * row + 1), 0xFFFFFFu) << "the label's row is not marked";
    EXPECT_EQ(frame.getPixel(300, GUI::DesktopC::BODY_TOP + 3 * row + 1), 0x000000u) << "the value's row is";

    // Without a fit a label is cut at the toolkit's ten characters.
    auto* plain = new OnePageApp([](GUI::StandardDialogC& page) {
        EXPECT_TRUE(page.AddCtrl(Line(ComboLineCtrlC::IC_String, 10, u"Antenna height")));
    });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(plain));
    GUI::PresentationLoopC::ProcessPending();
    // "Antenna height" loses its last four characters, and since the line has no value, nothing
    // follows the colon.
    EXPECT_EQ(Utf8(Screen().lines), std::vector<std::string>{"Antenna he:"});
}

// One row of the kind x state table: what the edit keys do to a line.
struct KindCase {
    ComboLineCtrlC::InputControlT kind;
    // Gives the line its starting value, before the line joins the page.
    std::function<void(ComboLineCtrlC&)> set;
    // The one key pressed ahead of ENTER: a digit for typed kinds, a cursor key for the choice.
    uint16_t key;
    const char* before;
    // The text expected once the edit is confirmed, as the line formats it and without a unit. It
    // applies to a read-write line only; in the other states the text must stay as in before.
    const char* after;
};

TEST_F(DialogLines, InputKindsAgainstControlStates)
{
    // The first digit typed replaces the whole value instead of being added to it: "1.500" becomes
    // "7.000". Each kind then formats the entry its own way, so the same 7 ends as "7", "7.000" or
    // "7.0000". The choice steps from item 1 to item 2.
    const std::vector<KindCase> kinds = {
        {ComboLineCtrlC::IC_String, [](ComboLineCtrlC& l) { l.GetStringInputCtrl()->SetValueStr(u"A"); }, '7', "A", "7"},
        {ComboLineCtrlC::IC_Integer, [](ComboLineCtrlC& l) { l.GetValueInputCtrl()->SetValueStd(5); }, '7', "5", "7"},
        {ComboLineCtrlC::IC_Float, [](ComboLineCtrlC& l) { l.GetValueInputCtrl()->SetValueStd(1.5); }, '7', "1.500", "7.000"},
        {ComboLineCtrlC::IC_Distance, [](ComboLineCtrlC& l) { l.GetValueInputCtrl()->SetValueStd(2); }, '7', "2.000", "7.000"},
        {ComboLineCtrlC::IC_Angle, [](ComboLineCtrlC& l) { l.GetValueInputCtrl()->SetValueStd(0); }, '7', "0.0000", "7.0000"},
        {ComboLineCtrlC::IC_ComboBox,
         [](ComboLineCtrlC& l) {
             EXPECT_GE(l.GetComboBoxCtrl()->AddItemStr(u"one", 1), 0);
             EXPECT_GE(l.GetComboBoxCtrl()->AddItemStr(u"two", 2), 0);
             EXPECT_TRUE(l.GetComboBoxCtrl()->SetSelectedId(1));
         },
         GUI::KEY_CURSOR_RIGHT, "one", "two"},
    };
    // Each kind is run in each of these states, 6 times 4, so 24 pages are built in all.
    const BaseCtrlC::CtrlStateT states[] = {BaseCtrlC::CS_Disabled, BaseCtrlC::CS_FocusUnable, BaseCtrlC::CS_Selectable,
                                            BaseCtrlC::CS_ReadWrite};
    for (const KindCase& kind : kinds) {
        for (BaseCtrlC::CtrlStateT state : states) {
            SCOPED_TRACE(testing::Message() << "kind " << kind.kind << ", state " << state);
            ComboLineCtrlC* line = nullptr;
            auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
                line = Line(kind.kind, 20, u"Value");
                kind.set(*line);
                EXPECT_TRUE(line->SetCtrlState(state));
                EXPECT_TRUE(page.AddCtrl(line));
                // A second line that can take the focus. When the line under test cannot, the keys
                // have somewhere else to go, and its own log must stay empty.
                EXPECT_TRUE(page.AddCtrl(Line(ComboLineCtrlC::IC_String, 21, u"Other")));
            });
            EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
            EventLog events(line->GetSubject());
            Press({kind.key, GUI::KEY_ENTER});

            const bool editable = state == BaseCtrlC::CS_ReadWrite;
            // This comparison relies on the order of the state values: disabled and focus-unable
            // lie below selectable, read-write above it. A new state must be placed with that in
            // mind.
            const bool focusable = state >= BaseCtrlC::CS_Selectable;
            // A selectable line shows why the two flags are kept apart: it takes the focus and
            // confirms on ENTER (one event 6), but ignores the 7, so its text stays and no event 1
            // comes.
            EXPECT_EQ(Utf8(line->GetShownValue().View()), editable ? kind.after : kind.before);
            EXPECT_EQ(line->GetChangedByUser(), editable);
            EXPECT_EQ(events.Count(1), editable ? 1u : 0u) << "changed";
            EXPECT_EQ(events.Count(6), focusable ? 1u : 0u) << "confirmed";
            if (focusable) {
                EXPECT_EQ(events.events.back(), (EventLog::EventT{6, 20}));
            }
            EXPECT_EQ(Utf8(Screen().lines[0]).substr(0, 4), "Valu") << "shown in every state";
            // Each round makes its own application, so this one is torn down first. The line
            // pointer must not be used after this.
            GUI::AppMgntC::Instance()->DestroyAll();
        }
    }
}

TEST_F(DialogLines, RefusedEntriesKeepTheFocusAndTheValue)
{
    ComboLineCtrlC* count = nullptr;
    ComboLineCtrlC* name = nullptr;
    auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
        count = Line(ComboLineCtrlC::IC_Integer, 1, u"Count");
        // The limits are what make a typed 9 fail further down while 4 and 3 pass.
        count->GetValueInputCtrl()->SetRangeStd(0, 5);
        count->GetValueInputCtrl()->SetValueStd(2);
        EXPECT_TRUE(page.AddCtrl(count));
        name = Line(ComboLineCtrlC::IC_String, 2, u"Name");
        name->GetStringInputCtrl()->SetValueStr(u"X");
        // Without this an empty text would be a valid entry, and clearing the name below would not
        // be refused.
        name->SetEmptyAllowed(false);
        EXPECT_TRUE(page.AddCtrl(name));
    });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    EventLog events(count->GetSubject());

    // Typing 9 begins the edit; the range of 0 to 5 is checked only when ENTER tries to take the
    // entry. The stored 2 is untouched because the typed text is kept apart from the value until
    // it passes.
    Press({'9', GUI::KEY_ENTER});
    EXPECT_EQ(Utf8(Screen().message), "Invalid entry");
    EXPECT_TRUE(count->HasFocus());
    EXPECT_EQ(count->GetValueInputCtrl()->GetValueStd(), 2.0);
    EXPECT_EQ(events.events, (std::vector<EventLog::EventT>{{5, 1}})) << "edited, neither changed nor confirmed";
    // Leaving the line tries to take the entry just as ENTER does, so the 9 is refused again and
    // the cursor key moves nothing.
    Press({GUI::KEY_CURSOR_DOWN});
    EXPECT_TRUE(count->HasFocus()) << "a refused edit holds the focus";

    // CE deletes the pending 9, then 4 is typed and passes the range.
    Press({GUI::KEY_CE, '4', GUI::KEY_ENTER});
    EXPECT_EQ(count->GetValueInputCtrl()->GetValueStd(), 4.0);
    EXPECT_EQ(Utf8(Screen().message), "") << "the next key clears the message";
    EXPECT_TRUE(name->HasFocus()) << "ENTER moves on";

    // CE on a line not yet being edited starts an edit and clears it, so ENTER offers an empty
    // text. That is refused, and "X" remains the stored value.
    Press({GUI::KEY_CE, GUI::KEY_ENTER});
    EXPECT_EQ(Utf8(Screen().message), "Invalid entry");
    EXPECT_EQ(Utf8(name->GetStringInputCtrl()->GetValueStr().View()), "X");
    // The edit left open above is empty, so typing gives "AB"; CE then takes back one character
    // and "A" is accepted.
    Press({'A', 'B', GUI::KEY_CE, GUI::KEY_ENTER});
    EXPECT_EQ(Utf8(name->GetStringInputCtrl()->GetValueStr().View()), "A");

    // +/- turns the sign of what is typed; the range still holds.
    Press({GUI::KEY_CURSOR_UP, '3', GUI::KEY_PLUS_MINUS, GUI::KEY_ENTER});
    EXPECT_EQ(count->GetValueInputCtrl()->GetValueStd(), 4.0);
    Press({GUI::KEY_PLUS_MINUS, GUI::KEY_ENTER});
    EXPECT_EQ(count->GetValueInputCtrl()->GetValueStd(), 3.0);

    BaseCtrlC* failed = nullptr;
    // Setting the value from code is not held back by SetEmptyAllowed(false), so the page can hold
    // an empty name. ValidateInput finds it afterwards and hands back the offending line through
    // its reference argument; the count, at 3, passes.
    name->GetStringInputCtrl()->SetEmpty();
    EXPECT_EQ(app->Page()->ValidateInput(failed), GUI::InputValidationC::IV_Empty);
    EXPECT_EQ(failed, name);
}

// A soft key pressed while a value is being typed ends the edit first, as
// ENTER would: the key's handler sees the typed value; a refused text keeps
// the value, shows why and the key does not run. ESC still discards.
TEST_F(DialogLines, ASoftKeyTakesTheValueBeingTyped)
{
    // A local whose address is given to both soft keys, so it must live as long as those keys can
    // be pressed. It records the value the line holds at the moment a key runs.
    struct Handler : GUI::FunctionKeyI {
        void OnF1Pressed() override { seen.push_back(count->GetValueInputCtrl()->GetValueStd()); }
        // The sign is turned so that seen tells which of the two keys ran: 3.0 would come from F1,
        // -3.0 from the shifted F2.
        void OnSHF2Pressed() override { seen.push_back(-count->GetValueInputCtrl()->GetValueStd()); }
        // Set while the page is being filled; both handlers dereference it, so no key may be
        // pressed before that.
        ComboLineCtrlC* count = nullptr;
        std::vector<double> seen;
    } handler;
    auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
        handler.count = Line(ComboLineCtrlC::IC_Float, 1, u"Offset");
        handler.count->GetValueInputCtrl()->SetRangeStd(0, 5);
        handler.count->GetValueInputCtrl()->SetValueStd(2);
        EXPECT_TRUE(page.AddCtrl(handler.count));
        page.SetFunctionKey(GUI::FK_F1, FKDef(0, 6225, FKDef::FLAG_ENABLED, &handler));
        page.SetFunctionKey(GUI::FK_SHF2, FKDef(0, 6364, FKDef::FLAG_ENABLED, &handler));
    });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    EventLog events(handler.count->GetSubject());

    // The text is still open when F1 comes. The edit is ended first, storing 1.25, and only then
    // does the handler run; had the order been the other way round, it would have seen the old 2.
    Type("1.25");
    Press({GUI::KEY_F1});
    EXPECT_EQ(handler.seen, (std::vector<double>{1.25}));
    EXPECT_FALSE(handler.count->IsEditing());
    EXPECT_EQ(events.events, (std::vector<EventLog::EventT>{{5, 1}, {1, 1}})) << "changed, not confirmed by ENTER";

    // The soft key left the focus on the line, so typing starts a new edit at once.
    Type("3");
    Press({GUI::KEY_SHIFT, GUI::KEY_F2});
    EXPECT_EQ(handler.seen, (std::vector<double>{1.25, -3.0})) << "a shifted key ends the edit too";

    // 9 is above the limit of 5. The handler must not run at all: running with the old value would
    // have added another 3.0 to seen.
    Type("9");
    Press({GUI::KEY_F1});
    EXPECT_EQ(handler.seen, (std::vector<double>{1.25, -3.0})) << "a refused text stops the key";
    EXPECT_EQ(Utf8(Screen().message), "Invalid entry");
    EXPECT_EQ(handler.count->GetValueInputCtrl()->GetValueStd(), 3.0);
    EXPECT_TRUE(handler.count->IsEditing()) << "the text stays to be mended";

    // The refused 9 is still in the edit, so CE removes it before 4 is typed, and F1 now goes
    // through.
    Press({GUI::KEY_CE, '4', GUI::KEY_F1});
    EXPECT_EQ(handler.seen, (std::vector<double>{1.25, -3.0, 4.0}));
    Press({GUI::KEY_F3});
    EXPECT_EQ(handler.seen.size(), 3U) << "an undefined key does nothing";
}

// The key that starts an edit tells the line's observers that it is being
// edited (event 5), once per edit and before the change and the ENTER.
TEST_F(DialogLines, TheKeyThatStartsAnEditSaysTheLineIsBeingEdited)
{
    struct CaseT {
        const char* what;
        // Pressed one after another on a line that starts with the focus and the value 1.5.
        std::vector<uint16_t> keys;
        std::vector<EventLog::EventT> events;
    };
    using E = EventLog::EventT;
    // In the third case CE begins the edit, and the later CE only deletes the 4 inside it, so
    // event 5 still comes once. In the fourth, ENTER moves the focus to the other line, and cursor
    // up has to bring it back before the second edit can begin. ENTER alone gives event 6 and
    // nothing else.
    const CaseT cases[] = {
        {"typed", {'1', '2', GUI::KEY_ENTER}, {E{5, 30}, E{1, 30}, E{6, 30}}},
        {"sign turned", {GUI::KEY_PLUS_MINUS, GUI::KEY_ENTER}, {E{5, 30}, E{1, 30}, E{6, 30}}},
        {"cleared, then typed", {GUI::KEY_CE, '4', GUI::KEY_CE, '3', GUI::KEY_ENTER}, {E{5, 30}, E{1, 30}, E{6, 30}}},
        {"two edits", {'1', GUI::KEY_ENTER, GUI::KEY_CURSOR_UP, '2', GUI::KEY_ENTER},
         {E{5, 30}, E{1, 30}, E{6, 30}, E{5, 30}, E{1, 30}, E{6, 30}}},
        {"confirmed unedited", {GUI::KEY_ENTER}, {E{6, 30}}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ComboLineCtrlC* height = nullptr;
        auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
            height = Line(ComboLineCtrlC::IC_Float, 30, u"Height");
            height->GetValueInputCtrl()->SetValueStd(1.5);
            EXPECT_TRUE(page.AddCtrl(height));
            // Gives ENTER a line to move to, which the case with two edits depends on.
            EXPECT_TRUE(page.AddCtrl(Line(ComboLineCtrlC::IC_String, 31, u"Other")));
        });
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        EventLog events(height->GetSubject());
        for (const uint16_t key : c.keys) {
            Press({key});
        }
        EXPECT_EQ(events.events, c.events);
        GUI::AppMgntC::Instance()->DestroyAll();
    }
    // A line that is not edited says nothing of the kind.
    ComboLineCtrlC* shown = nullptr;
    auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
        shown = Line(ComboLineCtrlC::IC_Float, 32, u"Shown");
        // Selectable, so the line has the focus and receives the keys but cannot be edited. The
        // three keys pressed below are ones that each begin an edit on a read-write line.
        EXPECT_TRUE(shown->SetCtrlState(BaseCtrlC::CS_Selectable));
        EXPECT_TRUE(page.AddCtrl(shown));
    });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    EventLog events(shown->GetSubject());
    Press({'1', GUI::KEY_CE, GUI::KEY_PLUS_MINUS});
    EXPECT_EQ(events.Count(5), 0u);
    GUI::AppMgntC::Instance()->DestroyAll();
}

// CE on a choice takes nothing back and starts no edit: the chosen item
// stays when the focus moves on, and a step after it is what the line holds.
TEST_F(DialogLines, CeOnAChoiceKeepsTheChosenItem)
{
    struct CaseT {
        const char* what;
        std::vector<uint16_t> keys;
        // Id of the item expected at the end; each case starts from item 2.
        long chosen;
    };
    // The first two cases must end where they began. In the third, the step right goes from item 2
    // to item 3, and moving down must not undo it.
    const CaseT cases[] = {
        {"CE, then down", {GUI::KEY_CE, GUI::KEY_CURSOR_DOWN}, 2},
        {"CE twice, then down", {GUI::KEY_CE, GUI::KEY_CE, GUI::KEY_CURSOR_DOWN}, 2},
        {"CE, a step, then down", {GUI::KEY_CE, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN}, 3},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ComboLineCtrlC* mode = nullptr;
        auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
            mode = Line(ComboLineCtrlC::IC_ComboBox, 12, u"Mode");
            // Three items with the middle one selected, so that falling back to the first item or
            // stepping the wrong way would show. The label's digit is made by adding the id to
            // '0', which works for ids 0 to 9 only.
            for (long id : {1, 2, 3}) {
                EXPECT_GE(mode->GetComboBoxCtrl()->AddItemStr(u"item " + std::u16string(1, u'0' + id), id), 0);
            }
            EXPECT_TRUE(mode->GetComboBoxCtrl()->SetSelectedId(2));
            EXPECT_TRUE(page.AddCtrl(mode));
            // Cursor down needs a line below the choice to move to; without one the focus could
            // not leave it.
            EXPECT_TRUE(page.AddCtrl(Line(ComboLineCtrlC::IC_Float, 13, u"Height")));
        });
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        EventLog events(mode->GetSubject());
        for (const uint16_t key : c.keys) {
            Press({key});
        }
        EXPECT_EQ(mode->GetComboBoxCtrl()->GetSelectedId(), c.chosen);
        EXPECT_FALSE(mode->HasFocus()) << "the focus moved on";
        EXPECT_EQ(events.Count(ComboLineCtrlC::EV_EDIT_BEGUN), 0u) << "no edit";
        GUI::AppMgntC::Instance()->DestroyAll();
    }
}

// A line's entry whose observer replaces the next line, taken by the move
// to that line: the focus goes to the line present then, and a focus asked
// for the replaced line is refused.
class ReplacingObserver : public OBS::CommandC {
public:
    // The third argument is a reference to the test's own pointer, so the test sees the new line
    // as soon as OnEvent stores it. The observer keeps the address of this object, which therefore
    // has to stay where it was built.
    ReplacingObserver(GUI::StandardDialogC& page, ComboLineCtrlC* watched, ComboLineCtrlC*& next)
        : m_page(page), m_next(next), m_observer(&ReplacingObserver::OnEvent, this)
    {
        m_observer.Attach(watched->GetSubject());
    }

private:
    void OnEvent(unsigned short event, unsigned long)
    {
        // The first key typed into the watched line already sends an event, the one for an edit
        // begun. Replacing must wait for the change, which is sent when the move away takes the
        // entry.
        if (event != ComboLineCtrlC::EV_CHANGED) {
            return;
        }
        // Made while the old line still exists, so the two cannot have the same address. The
        // test's check that next differs from asked rests on this.
        ComboLineCtrlC* replacement = Line(ComboLineCtrlC::IC_String, 22, u"Replacement");
        ComboLineCtrlC* old = m_next;
        // The page lets go of the old line and leaves it to the caller, so it is deleted only
        // after the swap. All this happens inside the focus move, which therefore cannot rely on a
        // target line picked before the entry was taken.
        EXPECT_TRUE(m_page.ReplaceCtrl(old, replacement));
        delete old;
        m_next = replacement;
    }

    GUI::StandardDialogC& m_page;
    // A reference to the test's variable, not a copy: writing to it is how the replacement is
    // reported.
    ComboLineCtrlC*& m_next;
    OBS::ObserverC m_observer;
};

TEST_F(DialogLines, AFocusMoveGoesToTheLinesPresentOnceTheEntryIsTaken)
{
    // The move is tried in two ways. A cursor key asks for whichever line comes next, while
    // SetFocusCtrl names one particular line, so the same replacement ends differently for each.
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "cursor down" : "the focus set on the next line");
        ComboLineCtrlC* first = nullptr;
        ComboLineCtrlC* next = nullptr;
        // Created inside the fill function, because the page and both lines exist only from then
        // on.
        std::unique_ptr<ReplacingObserver> replacing;
        auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
            first = Line(ComboLineCtrlC::IC_String, 20, u"Name");
            next = Line(ComboLineCtrlC::IC_String, 21, u"Next");
            EXPECT_TRUE(page.AddCtrl(first));
            EXPECT_TRUE(page.AddCtrl(next));
            replacing = std::make_unique<ReplacingObserver>(page, first, next);
        });
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::StandardDialogC* page = app->Page();
        ASSERT_TRUE(first->HasFocus());
        // Leaves an edit open on the first line. Nothing is stored yet, so the observer has not
        // acted and next is still the original line.
        Press({'A'});
        // Remembers the original line. It is deleted during the move below, so afterwards only its
        // address is compared and it is never dereferenced.
        ComboLineCtrlC* const asked = next;
        if (byKey) {
            Press({GUI::KEY_CURSOR_DOWN});
            EXPECT_EQ(page->GetFocusCtrl(), next) << "on the replacement";
        } else {
            // The pointer is valid when the call begins, and its line is gone before the call
            // ends. The entry is taken all the same, but the focus stays on the first line.
            EXPECT_FALSE(page->SetFocusCtrl(asked)) << "the line asked for went";
            EXPECT_EQ(page->GetFocusCtrl(), first);
        }
        EXPECT_NE(next, asked) << "replaced";
        EXPECT_EQ(Utf8(first->GetStringInputCtrl()->GetValueStr().View()), "A") << "the entry was taken";
        // Ends the observer while the line it watches and the page it refers to still exist;
        // DestroyAll comes after it.
        replacing.reset();
        GUI::AppMgntC::Instance()->DestroyAll();
    }
}

// A password line never shows its text: one '*' per character while it is
// typed and after; the value is kept as typed.
TEST_F(DialogLines, APasswordLineShowsStarsWhileTypedAndAfter)
{
    ComboLineCtrlC* password = nullptr;
    auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
        password = Line(ComboLineCtrlC::IC_String, 1, u"Password");
        password->GetStringInputCtrl()->SetPasswordMode(true);
        password->GetStringInputCtrl()->SetCharsCountMax(4);
        EXPECT_TRUE(page.AddCtrl(password));
    });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));

    Press({'A', 'B', 'C'});
    EXPECT_TRUE(password->IsEditing());
    // The underscore marks the place of the next character. It appears only during an edit and is
    // gone after ENTER.
    EXPECT_EQ(Utf8(Screen().lines.at(0)), "Password  : ***_");
    Press({GUI::KEY_ENTER});
    EXPECT_EQ(Utf8(password->GetStringInputCtrl()->GetValueStr().View()), "ABC");
    EXPECT_EQ(Utf8(Screen().lines.at(0)), "Password  : ***");

    // Its length limit holds as on any text line.
    Press({'1', '2', '3', '4', '5', GUI::KEY_ENTER});
    EXPECT_EQ(Utf8(password->GetStringInputCtrl()->GetValueStr().View()), "ABC");
    EXPECT_EQ(Utf8(Screen().message), "Invalid entry");
    EXPECT_EQ(Utf8(Screen().lines.at(0)), "Password  : *****_") << "the refused text stays hidden";
}

// A choice that leaves its list to its owner answers ENTER with event 4
// instead of confirming; one that opens its list itself confirms.
TEST_F(DialogLines, EnterOnAChoiceThatDoesNotOpenItsListAsksTheOwner)
{
    for (const bool autoOpen : {false, true}) {
        SCOPED_TRACE(autoOpen ? "opens itself" : "owner opens");
        ComboLineCtrlC* choice = nullptr;
        auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
            choice = Line(ComboLineCtrlC::IC_ComboBox, 7, u"Station");
            EXPECT_EQ(choice->GetComboBoxCtrl()->AddItemStr(u"Base", 1), 0);
            choice->GetComboBoxCtrl()->SetAutoOpen(autoOpen);
            EXPECT_TRUE(page.AddCtrl(choice));
            EXPECT_TRUE(page.AddCtrl(Line(ComboLineCtrlC::IC_String, 8, u"Other")));
        });
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        // Two separate subjects: the choice reports to its own observers and the line to others,
        // so who answered ENTER can be told from which log fills.
        EventLog boxEvents(choice->GetComboBoxCtrl()->GetSubject());
        EventLog lineEvents(choice->GetSubject());

        Press({GUI::KEY_ENTER});
        const std::vector<EventLog::EventT> asked = {{GUI::ComboBoxCtrlC::EV_LIST_ASKED, 1}};
        // Exactly one side answers. With automatic opening the choice's log stays empty and the
        // line confirms; without it the choice asks for its list and the line sends no event 6.
        EXPECT_EQ(boxEvents.events, autoOpen ? std::vector<EventLog::EventT>{} : asked);
        EXPECT_EQ(lineEvents.Count(6), autoOpen ? 1u : 0u) << "confirmed";
        GUI::AppMgntC::Instance()->DestroyAll();
    }
}

// A fraction is kept as a ratio and shown, and typed, as a percentage.
TEST_F(DialogLines, AFractionIsShownAndTypedAsAPercentage)
{
    ComboLineCtrlC* share = nullptr;
    auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
        share = Line(ComboLineCtrlC::IC_Fraction, 1, u"Share");
        share->GetValueInputCtrl()->SetDecimalPlaces(1);
        // The range is given in the stored ratio, not in per cent: 1.0 is shown as 100.
        share->GetValueInputCtrl()->SetRangeStd(0.0, 1.0);
        share->GetValueInputCtrl()->SetValueStd(0.375);
        EXPECT_TRUE(page.AddCtrl(share));
    });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    EXPECT_EQ(Utf8(share->GetShownValue().View()), "37.5");
    EXPECT_EQ(Utf8(share->GetValueInputCtrl()->GetUnitStr().View()), "%");

    // 12.5 per cent is stored as 0.125. The comparison allows for rounding in the conversion.
    Press({'1', '2', '.', '5', GUI::KEY_ENTER});
    EXPECT_DOUBLE_EQ(share->GetValueInputCtrl()->GetValueStd(), 0.125);
    // 120 stands for the ratio 1.2, above the upper limit of 1.0.
    Press({GUI::KEY_CURSOR_UP, '1', '2', '0', GUI::KEY_ENTER});
    EXPECT_EQ(Utf8(Screen().message), "Invalid entry") << "above the whole";
}

// A line may carry its dialog's own id: only the dialog's lines hold ids a
// new line must not repeat. The dialog owns the line and frees it.
TEST_F(DialogLines, LineMayShareItsDialogsId)
{
    // The page stands alone, with no application or controller around it; managing its lines does
    // not need one.
    GUI::StandardDialogC page;
    page.SetId(7);
    auto* line = Line(ComboLineCtrlC::IC_String, 7, u"Line");
    ASSERT_TRUE(page.AddCtrl(line));
    EXPECT_TRUE(line->IsAdded());
    EXPECT_EQ(page.GetCtrlCount(), 1);
    auto* other = Line(ComboLineCtrlC::IC_String, 8, u"Other");
    ASSERT_TRUE(page.AddCtrlFix(other));
    auto* replacement = Line(ComboLineCtrlC::IC_String, 7, u"Replacement");
    EXPECT_FALSE(page.ReplaceCtrl(other, replacement)) << "line 7 is there already";
    ASSERT_TRUE(page.RemoveCtrl(line));
    delete line;
    ASSERT_TRUE(page.ReplaceCtrl(other, replacement)) << "only the dialog itself has id 7 now";
    EXPECT_TRUE(replacement->IsAdded());
    // The swap handed this line back, so the test frees it. The replacement now belongs to the
    // page and must not be deleted here.
    delete other;
}

TEST_F(DialogLines, ManagingLinesRefusesDuplicatesAndHandsLinesBack)
{
    GUI::StandardDialogC page;
    auto* first = Line(ComboLineCtrlC::IC_String, 7, u"First");
    auto* twin = Line(ComboLineCtrlC::IC_String, 7, u"Twin");
    EXPECT_TRUE(page.AddCtrl(first));
    // Adding the same line twice is refused, as is another line with its id and a null pointer.
    // None of these disturbs the line already there, and Find still returns it.
    EXPECT_FALSE(page.AddCtrl(first));
    EXPECT_FALSE(page.AddCtrl(twin)) << "the widget id is taken";
    EXPECT_FALSE(twin->IsAdded());
    EXPECT_FALSE(page.AddCtrl(nullptr));
    EXPECT_EQ(page.Find(7, true), first);
    // Here an equal id is no obstacle, because the line that holds it is the one leaving.
    EXPECT_TRUE(page.ReplaceCtrl(first, twin));
    EXPECT_FALSE(first->IsAdded());
    EXPECT_EQ(page.Find(7, true), twin);
    EXPECT_TRUE(page.RemoveCtrl(twin));
    EXPECT_FALSE(page.RemoveCtrl(twin));
    // Both lines are out of the page by now, one by the swap and one by removal, so both are the
    // test's to delete.
    delete first;
    delete twin;
    page.InsertEmptyLine(6);
    page.InsertEmptyLineHalf();
    // Empty lines count as controls, a half line as much as a full one.
    EXPECT_EQ(page.GetCtrlCount(), 2);
    page.DestroyAll(0);
    EXPECT_EQ(page.GetCtrlCount(), 0);
}

TEST_F(DialogLines, TheFocusedLineIsScrolledIntoView)
{
    auto* app = new OnePageApp([](GUI::StandardDialogC& page) {
        for (int i = 0; i < 30; ++i) {
            // Labels run on from 'A' by character code, so the last four of the 30 are signs
            // beyond 'Z'. Only lines A and U are checked.
            std::u16string label = u"Line " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            EXPECT_TRUE(page.AddCtrl(Line(ComboLineCtrlC::IC_String, 100 + i, label.c_str())));
        }
    });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    const std::size_t visible = Screen().lines.size();
    // The division drops any remainder: a row that would fit only in part is not shown.
    EXPECT_EQ(visible, static_cast<std::size_t>(GUI::DesktopC::BODY_HEIGHT / GUI::DialogC::GetDefaultCtrlHeight()));
    // Twenty steps from the first line reach index 20, 'A' + 20 = 'U'. The page scrolls no further
    // than it must, so that line ends up at the bottom.
    for (int i = 0; i < 20; ++i) {
        Press({GUI::KEY_CURSOR_DOWN});
    }
    const std::vector<std::string> lines = Utf8(Screen().lines);
    EXPECT_EQ(lines.back().substr(0, 6), "Line U") << "the focused (21st) line is the last shown";
    EXPECT_EQ(lines.size(), visible);
    // Going back up the same twenty steps has to scroll the other way until the first line is on
    // top again.
    for (int i = 0; i < 20; ++i) {
        Press({GUI::KEY_CURSOR_UP});
    }
    EXPECT_EQ(Utf8(Screen().lines).front().substr(0, 6), "Line A");
}

TEST_F(DialogLines, ScreenshotsAre320x240Bitmaps)
{
    auto* app = new OnePageApp([](GUI::StandardDialogC& page) { EXPECT_TRUE(page.AddCtrl(Line(ComboLineCtrlC::IC_String, 1, u"Name"))); });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    TestSupport::TempDir dir("uikit-shot");
    const std::string file = (dir.path() / "screen.bmp").string();
    ASSERT_EQ(GUI::GuiScreenShot(file.c_str()), 0);
    const std::vector<unsigned char> bytes = TestSupport::readBytes(file);
    // A bitmap of 24 bits per pixel: 54 bytes of headers, then 3 bytes per pixel. A row of 320 * 3
    // = 960 bytes is a multiple of four, so the format adds no padding and the size is 230454.
    ASSERT_EQ(bytes.size(), 54u + 320u * 240u * 3u);
    // Width and height are stored low byte first at offsets 18 and 22, and the two low bytes are
    // enough here: 320 is 0x40 followed by 0x01, 64 + 256.
    EXPECT_EQ(bytes[18] | bytes[19] << 8, 320);
    EXPECT_EQ(bytes[22] | bytes[23] << 8, 240);
}

// A choice that fills itself from its source each time it is about to be
// shown, counting the times.
class SelfFillingChoice : public GUI::ComboBoxCtrlC {
public:
    void OnPreShow() override
    {
        ++fills;
        // Emptied before refilling. Otherwise a second showing would find the items still there,
        // and the positions 0 and 1 expected below would be wrong.
        RemoveAllItems();
        EXPECT_EQ(AddItemStr(u"Alpha", 10), 0);
        EXPECT_EQ(AddItemStr(u"Beta", 20), 1);
        // Selecting by text finds only items already in the list, so this comes after both have
        // been added.
        EXPECT_TRUE(SetSelectedStr(u"Beta"));
    }
    int fills = 0;
};

// Builds a choice line and puts a self-filling choice in place of its input control. The pointer
// handed back through the reference is for watching only; the choice belongs to the line.
ComboLineCtrlC* SelfFillingLine(long id, SelfFillingChoice*& choice)
{
    ComboLineCtrlC* line = Line(ComboLineCtrlC::IC_ComboBox, id, u"Choice");
    choice = new SelfFillingChoice;
    EXPECT_TRUE(line->SetInputCtrl(choice));
    return line;
}

TEST_F(DialogLines, ChoicesFillThemselvesBeforeTheyAreShown)
{
    SelfFillingChoice* first = nullptr;
    auto* app = new OnePageApp([&](GUI::StandardDialogC& page) { EXPECT_TRUE(page.AddCtrl(SelfFillingLine(1, first))); });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fills, 1) << "filled once as the page is shown";
    EXPECT_EQ(Utf8(Screen().lines.at(0)), "Choice    : Beta");

    // A line added to the shown page is filled as it joins.
    SelfFillingChoice* second = nullptr;
    // The page is already on screen, so the new choice is filled within the call itself, without
    // waiting for pending work. The first choice is not filled again.
    EXPECT_TRUE(app->Page()->AddCtrl(SelfFillingLine(2, second)));
    EXPECT_EQ(second->fills, 1);
    EXPECT_EQ(first->fills, 1);

    // Choosing by text, refusing an unknown text, emptying.
    EXPECT_TRUE(second->SetSelectedStr(u"Alpha"));
    EXPECT_EQ(second->GetSelectedId(), 10);
    // An unknown text is refused and leaves the selection as it was.
    EXPECT_FALSE(second->SetSelectedStr(u"Gamma"));
    EXPECT_EQ(second->GetSelectedStr(), StringC(u"Alpha"));
    // Emptying the list drops the selection too: the id becomes -1 and the text empty.
    second->RemoveAllItems();
    EXPECT_EQ(second->GetItemCount(), 0);
    EXPECT_EQ(second->GetSelectedId(), -1);
    EXPECT_TRUE(second->GetSelectedStr().IsEmpty());
}

// Counts how often it is about to be shown.
template <class BaseT>
class PreShowCounter : public BaseT {
public:
    using BaseT::BaseT;
    void OnPreShow() override
    {
        ++shows;
        // Passed on to the base class, so the counted control still prepares itself as usual.
        BaseT::OnPreShow();
    }
    int shows = 0;
};

// Every control of a page hears that it is about to be shown, whether it
// takes the focus or not (the drawing below the lines), each time the page
// is shown; a control taken out of the page no longer does.
TEST_F(DialogLines, EveryControlIsToldBeforeThePageIsShown)
{
    PreShowCounter<ComboLineCtrlC>* line = nullptr;
    PreShowCounter<GUI::DrawCtrlC>* drawing = nullptr;
    auto* app = new OnePageApp([&](GUI::StandardDialogC& page) {
        line = new PreShowCounter<ComboLineCtrlC>(ComboLineCtrlC::IC_String);
        line->SetId(1);
        EXPECT_TRUE(page.AddCtrl(line));
        drawing = new PreShowCounter<GUI::DrawCtrlC>();
        // The drawing goes in by AddMap rather than AddCtrl, so it shows that controls outside the
        // list of lines are told as well.
        EXPECT_TRUE(page.AddMap(drawing));
    });
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(line->shows, 1);
    EXPECT_EQ(drawing->shows, 1);

    GUI::ControllerC* controller = app->GetController(1);
    // Shows page 1 a second time by switching to another dialog and back. That dialog is destroyed
    // each time, which frees id 2 for the next call.
    const auto showAgain = [&] {
        auto* other = new GUI::StandardDialogC();
        EXPECT_TRUE(controller->AddDialog(2, other, true));
        EXPECT_TRUE(controller->SetActiveDialog(2, true));
        EXPECT_TRUE(controller->SetActiveDialog(1, true));
        EXPECT_TRUE(controller->DestroyDialog(2));
        GUI::PresentationLoopC::ProcessPending();
    };
    showAgain();
    EXPECT_EQ(line->shows, 2);
    EXPECT_EQ(drawing->shows, 2);

    // Taking the drawing out hands it to the caller, so the unique_ptr frees it. It lives to the
    // end of the test, which keeps the counter readable through drawing after the page has let go
    // of it.
    const std::unique_ptr<GUI::DrawCtrlC> removed(app->Page()->RemoveMap());
    ASSERT_EQ(removed.get(), drawing);
    showAgain();
    EXPECT_EQ(line->shows, 3);
    EXPECT_EQ(drawing->shows, 2) << "no longer the page's";
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
}

TEST(ChoiceItems, InsertAndRemoveKeepTheSelectedItem)
{
    GUI::ComboBoxCtrlC box;
    ASSERT_EQ(box.AddItemStr(u"one", 1), 0);
    ASSERT_EQ(box.AddItemStr(u"three", 3), 1);
    ASSERT_TRUE(box.SetSelectedId(3));
    // Arguments are position first and id last. The new item goes between the others, so the
    // selected "three" moves from position 1 to 2 and has to stay selected.
    EXPECT_EQ(box.InsertItemTok(1, 8041, 0, 2), 1);
    EXPECT_EQ(box.GetSelectedId(), 3) << "the selection moved with its item";
    EXPECT_EQ(box.InsertItemTok(1, 8041, 0, 2), -1) << "id taken";
    // The box holds three items at this point, so position 4 leaves a gap.
    EXPECT_EQ(box.InsertItemTok(4, 8041, 0, 4), -1) << "past the end";
    EXPECT_TRUE(box.Step(-1));
    EXPECT_EQ(box.GetSelectedId(), 2) << "the inserted item sits between the others";
    EXPECT_EQ(box.GetSelectedTok(), 8041);

    // The argument is an item's id, not its position: position 1 is the selected item, which
    // stays. The second call with the same id finds nothing to remove.
    EXPECT_TRUE(box.RemoveItem(1));
    EXPECT_EQ(box.GetSelectedId(), 2) << "an item before the selection went";
    EXPECT_FALSE(box.RemoveItem(1));
    EXPECT_TRUE(box.RemoveItem(2));
    // IsEmpty speaks of the selection, not the list: item 3 is still in the box, but nothing takes
    // over from the removed choice.
    EXPECT_TRUE(box.IsEmpty()) << "the selected item went";
    EXPECT_EQ(box.GetItemCount(), 1);
    EXPECT_EQ(box.GetSelectedId(), -1);
}

// A sorted choice keeps its items in text order, case-insensitive, however
// they were added; the selected item stays selected when the order changes.
TEST(ChoiceItems, ASortedChoiceOrdersItsItemsByText)
{
    struct CaseT {
        int mode;
        std::vector<const char16_t*> shown;
    };
    // The first case keeps the order in which the items are added below; the other two are each
    // other's reverse.
    const CaseT cases[] = {
        {GUI::ComboBoxCtrlC::SM_None, {u"delta", u"Alpha", u"charlie", u"Bravo"}},
        {GUI::ComboBoxCtrlC::SM_Ascending, {u"Alpha", u"Bravo", u"charlie", u"delta"}},
        {GUI::ComboBoxCtrlC::SM_Descending, {u"delta", u"charlie", u"Bravo", u"Alpha"}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.mode);
        GUI::ComboBoxCtrlC box;
        box.SetSortMode(c.mode);
        ASSERT_EQ(box.AddItemStr(u"delta", 4), 0);
        // Only success is checked, because the position returned depends on the sort mode: "Alpha"
        // goes to 0 when ascending and to 1 otherwise.
        ASSERT_GE(box.AddItemStr(u"Alpha", 1), 0);
        ASSERT_TRUE(box.SetSelectedId(1));
        ASSERT_GE(box.AddItemStr(u"charlie", 3), 0);
        ASSERT_GE(box.AddItemStr(u"Bravo", 2), 0);
        // When descending, "Alpha" is selected at position 1 and is pushed to 3 by the two items
        // added after it, so a selection kept by position alone would now name another item.
        EXPECT_EQ(box.GetSelectedStr(), StringC(u"Alpha")) << "the selection moved with its item";
        std::vector<StringC> shown;
        for (int i = 0; i < box.GetItemCount(); ++i) {
            shown.push_back(box.GetItemStr(i));
        }
        // A position equal to the item count is one past the end and gives an empty text.
        EXPECT_TRUE(box.GetItemStr(box.GetItemCount()).IsEmpty());
        // The expected texts are turned into strings first; comparing the raw pointers would
        // compare addresses instead of text.
        EXPECT_EQ(shown, std::vector<StringC>(c.shown.begin(), c.shown.end()));
    }
}

// Sorting a filled box orders what it holds; the selection stays.
TEST(ChoiceItems, SortingAFilledBoxKeepsTheSelection)
{
    GUI::ComboBoxCtrlC box;
    ASSERT_EQ(box.AddItemStr(u"zulu", 1), 0);
    ASSERT_EQ(box.AddItemStr(u"echo", 2), 1);
    ASSERT_TRUE(box.SetSelectedId(1));
    // Sorting happens at once and moves the selected "zulu" from position 0 to 1.
    box.SetSortMode(GUI::ComboBoxCtrlC::SM_Ascending);
    EXPECT_EQ(box.GetSelectedId(), 1);
    EXPECT_EQ(box.AddItemStr(u"alpha", 3), 0) << "a new item goes to its place, not the end";
    // "alpha" at the front has moved "zulu" on to position 2, the last, so a step forward has to
    // go round to position 0.
    EXPECT_TRUE(box.Step(1));
    EXPECT_EQ(box.GetSelectedId(), 3) << "zulu is last: the next wraps to alpha";
}

} // namespace
