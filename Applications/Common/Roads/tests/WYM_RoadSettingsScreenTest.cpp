// The road settings screen (2001) and the project settings screen (2002),
// made by id through the framework's factories as the configuration menu
// makes them, driven by keys with the screen's text read after each key:
// the lines of each page on both sensor platforms, the orientation and
// stake-mode rule, the quality-check table, the corridor shown and stored,
// the events in order, F3 on the Info page's set-out type line opening the
// display mask editor, the editor's F4, F5 and F1; the project screen's
// positioning page; each settings store killed at every file call.
#include "WYM_ConfigContainer.h"
#include "WYM_EditMaskController.h"
#include "WYM_InfoPageConfig.h"
#include "WYM_ModelManager.h"
#include "WYM_ProjectConfigController.h"
#include "WYM_RoadConfig.h"
#include "WYM_RoadConfigController.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadMenus.h"
#include "WYM_SetoutMethod.h"

#include "GblConfigScreenFixture.h"
#include "ScreenParent.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ControllerFactory.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_TabbedDialog.h"

#include "KillSweep.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace WymRoadSettingsScreenTests {

using namespace WYM;

using ParentC = WymTest::ScreenParentC;

using EventsT = std::vector<std::pair<unsigned short, unsigned long>>;

// Records the events of a subject.
class EventsC : public OBS::CommandC {
public:
    // The list is declared before the observer, so it exists before the observer is built with
    // this and attached. Every event told afterwards lands in events in the order it came, and a
    // test can compare the whole list at once.
    explicit EventsC(OBS::SubjectC* subject) : m_observer(&EventsC::On, this) { m_observer.Attach(subject); }
    void On(unsigned short event, unsigned long param) { events.emplace_back(event, param); }
    EventsT events;

private:
    OBS::ObserverC m_observer;
};

// Expected texts are taken from the string table by token and turned into the same UTF-8 form that
// Shown answers, so the tests compare which text is shown without spelling out its wording.
std::string text(unsigned short token) { return ScreenTest::Utf8(StringC(10040, token).View()); }

class RoadSettingsScreenTest : public GBL::TEST::ConfigScreenFixture {
protected:
    // The instrument type is set before the roads plugin is torn down and set up again, so the
    // plugin comes up with the GNSS type in force. The base fixture has to be up before either
    // step.
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        ABL::AppSystemInfoC::Instance()->SetInstrumentType(ABL::AppSystemInfoC::INSTRUMENT_GNSS);
        TearDownRoadsPlugin();
        SetUpRoadsPlugin();
        ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);
    }
    // The active application and the instrument type live in process-wide singletons. Two tests
    // switch to INSTRUMENT_OTHER, so both values are put back here and the next test doesn't
    // inherit them.
    void TearDown() override
    {
        ConfigScreenFixture::TearDown();
        ConfigContainerC::Instance()->SetActiveApplId(0);
        ABL::AppSystemInfoC::Instance()->SetInstrumentType(ABL::AppSystemInfoC::INSTRUMENT_GNSS);
    }
    // Opens screen `id` as the configuration menu does: made by its factory.
    template <class Screen>
    Screen* Open(long id)
    {
        // A value-returning function can't use the ASSERT macros, so a failed cast is only
        // recorded here and null is returned. Callers that go on to use the screen check it
        // themselves. The parent is given the controller as the factory made it, not the cast
        // pointer.
        GUI::ControllerC* made = ABL::ControllerFactoryContainerC::Instance()->CreateController(id);
        auto* screen = dynamic_cast<Screen*>(made);
        EXPECT_NE(screen, nullptr) << id;
        m_parent = new ParentC(made);
        OpenScreen(m_parent);
        return screen;
    }
    // This is the registered model, the one the screen reads and stores through. A
    // RoadConfigModelC constructed on the spot, such as reread further down, is another object
    // that shows what the stored record holds.
    static RoadConfigModelC* Model() { return GetRegisteredModel<RoadConfigModelC>(MODEL_ROAD_CONFIG); }
    static GUI::TabbedDialogC* Tabs(GUI::ControllerC* screen, long id)
    {
        return dynamic_cast<GUI::TabbedDialogC*>(screen->GetDialog(id));
    }
    template <class Page>
    static Page* PageOf(GUI::ControllerC* screen, long tabsId, long pageId)
    {
        // GetDialogForId needs a variable for the tab index, which isn't used here. The answer is
        // null both when the tabs are missing and when the page is of another type.
        int index = 0;
        GUI::TabbedDialogC* tabs = Tabs(screen, tabsId);
        return tabs != nullptr ? dynamic_cast<Page*>(tabs->GetDialogForId(pageId, index)) : nullptr;
    }
    // The value of the line whose label starts with `label` ("" for an
    // empty value), or "(no line)".
    static std::string Shown(const std::string& label)
    {
        // The first line that starts with the label wins, so the label must be long enough to
        // single out its line. "Orientation " finds the orientation, which stands first, while
        // "Orientation p" finds only the line of the point.
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (line.compare(0, label.size(), label) == 0) {
                // The value starts two characters after the first colon: in "Limit A: 0.005 m" the
                // colon is at 7 and the value is taken from 9. When the colon ends the line, colon
                // + 2 lies past the end and substr would throw, so the empty text is answered
                // before that.
                const std::size_t colon = line.find(':');
                return colon == std::string::npos || colon + 2 > line.size() ? std::string() : line.substr(colon + 2);
            }
        }
        return "(no line)";
    }
    // Presses the key and answers the screen's text after it.
    std::string After(uint16_t key)
    {
        // The tests mostly call this inside SCOPED_TRACE, so a later failure in the same scope
        // prints the screen after each key. The key is pressed while the trace's argument is
        // evaluated: taking out such a trace line also takes out a key press.
        Press({key});
        return Screen().Dump();
    }
    // The texts a line shows as RIGHT steps it `count` times.
    std::vector<std::string> Steps(const std::string& label, int count)
    {
        // The text before the first key is included, so the answer has count + 1 entries: six
        // steps give seven texts. The line stays where the last step left it, and the caller's
        // next keys start from there.
        std::vector<std::string> shown{Shown(label)};
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
            shown.push_back(Shown(label));
        }
        return shown;
    }
    static bool Editable(GUI::ComboLineCtrlC* line)
    {
        // A missing line answers false just as a read-only one does, so a false result alone
        // doesn't tell the two apart. Where the absence itself matters, the test compares the
        // pointer with nullptr.
        return line != nullptr && line->GetCtrlState() == GUI::BaseCtrlC::CS_ReadWrite;
    }
    static void StoreRoadRecord(long orientation)
    {
        // The record is written from a local model, so the registered one keeps its values. The
        // flag and the two empty strings follow the settings in the same archive, and their order
        // is part of the record's layout.
        RoadConfigModelC written;
        written.SetOrientate(orientation, true);
        CPI::ConfigSetArchiveC archive(10040, 9, 2);
        written.WriteSettings(archive);
        archive << false << u"" << u"";
        ASSERT_TRUE(archive.Store());
    }

    // Points at the parent of the screen opened last; each Open replaces it. Its closed list holds
    // the ids and exit codes of the controllers that ended, which is how a test sees that a screen
    // was left.
    ParentC* m_parent = nullptr;
};

TEST_F(RoadSettingsScreenTest, TheGeneralPageOnPlatform1AndTheOrientationRule)
{
    auto* screen = Open<RoadConfigControllerC>(RoadConfigControllerC::CONTROLLER_ID);
    ASSERT_NE(screen, nullptr);
    auto* page = PageOf<GeneralPageDialogC>(screen, RoadConfigControllerC::TABS_ID, GeneralPageDialogC::PAGE_ID);
    ASSERT_NE(page, nullptr);
    const GUI::ScreenTextT shown = Screen();
    EXPECT_EQ(text(163), ScreenTest::Utf8(shown.title));
    // The six entries stand for F1 to F6, so index 2 is F3 and index 4 is F5. The Info page later
    // shows the reverse of this page: a text at index 2 and none at index 4.
    EXPECT_EQ((std::array<std::u16string, 6>{u"CONT", u"", u"", u"", u"DEFLT", u""}), shown.keys) << "no F3 here";
    EXPECT_EQ(text(183), Shown("Orientation ")) << "north, the default";
    EXPECT_EQ(text(193), Shown("Stake mode"));
    EXPECT_EQ(text(197), Shown("Guidance"));
    EXPECT_EQ("200.000 m", Shown("Offset range"));
    EXPECT_EQ(text(101), Shown("Slope method"));
    EXPECT_EQ(text(663), Shown("Slope expan"));
    EXPECT_EQ("(no line)", Shown("Angle update")) << "not on platform 1";
    EXPECT_FALSE(Editable(page->GetLine(GeneralPageDialogC::LINE_TO_POINT))) << "only with orientation 3";

    // The list in its order from north: 0, 1, 2, 3, 4, 7 and round again.
    EXPECT_EQ((std::vector<std::string>{text(183), text(184), text(185), text(186), text(188), text(191), text(183)}),
              Steps("Orientation ", 6));
    // The six steps above went once round the list and ended at north, so three more steps pass 1
    // and 2 and stop at 3. The checks that follow depend on that starting point.
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    EXPECT_EQ(text(186), Shown("Orientation "));
    EXPECT_TRUE(Editable(page->GetLine(GeneralPageDialogC::LINE_TO_POINT))) << "orientation 3: the point";
    // From orientation 3 the next two entries are 4 and 7, since 5 and 6 aren't in this platform's
    // list.
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    EXPECT_EQ(text(191), Shown("Orientation "));
    EXPECT_EQ(text(195), Shown("Stake mode")) << "orientation 7 forces stake mode 2";
    EXPECT_FALSE(Editable(page->GetLine(GeneralPageDialogC::LINE_STAKE_MODE)));
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT)); // north again
    // The stake mode was 0 before orientation 7 forced it to 2. Leaving 7 doesn't bring the 0 back
    // but sets 1, and the line can be edited again.
    EXPECT_EQ(text(194), Shown("Stake mode")) << "leaving 7: stake mode 1";
    EXPECT_TRUE(Editable(page->GetLine(GeneralPageDialogC::LINE_STAKE_MODE)));
    EXPECT_EQ(2, page->GetLine(GeneralPageDialogC::LINE_STAKE_MODE)->GetComboBoxCtrl()->GetItemCount())
        << "stake mode 2 is offered with orientation 7 only";
}

TEST_F(RoadSettingsScreenTest, TheGeneralPageOnPlatform0)
{
    // The type has to be set before the screen is opened, because the page takes its lines and its
    // orientation list from the platform in force when it is made.
    ABL::AppSystemInfoC::Instance()->SetInstrumentType(ABL::AppSystemInfoC::INSTRUMENT_OTHER);
    // The second argument picks the platform whose orientation is set. The two values differ, and
    // 2 isn't in this platform's list at all, so the 5 shown first in the steps below proves that
    // the right one was read.
    Model()->SetOrientate(5, false);
    Model()->SetOrientate(2, true);
    Model()->SetSlopeMethodChangeAllowed(false); // a slope set-out on screen
    auto* screen = Open<RoadConfigControllerC>(RoadConfigControllerC::CONTROLLER_ID);
    ASSERT_NE(screen, nullptr);
    auto* page = PageOf<GeneralPageDialogC>(screen, RoadConfigControllerC::TABS_ID, GeneralPageDialogC::PAGE_ID);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(nullptr, page->GetLine(GeneralPageDialogC::LINE_TO_POINT)) << "an empty line in its place";
    EXPECT_EQ("(no line)", Shown("Orientation p"));
    EXPECT_EQ(text(144), Shown("Angle update"));
    EXPECT_FALSE(Editable(page->GetLine(GeneralPageDialogC::LINE_SLOPE_METHOD))) << "while a slope set-out runs";
    const std::vector<std::string> lines = ScreenTest::Utf8(Screen().lines);
    ASSERT_FALSE(lines.empty());
    // With a start position of 0, rfind looks at the beginning of the line alone: it answers 0 if
    // the line starts with the text and npos otherwise.
    EXPECT_EQ(0u, lines.back().rfind("Angle update", 0)) << "the last line";
    // The orientation of the other platforms: 7, 0, 4, 5, 6 in that order.
    EXPECT_EQ((std::vector<std::string>{text(189), text(190), text(191), text(183), text(188), text(189)}),
              Steps("Orientation ", 5));
}

TEST_F(RoadSettingsScreenTest, TheCheckPageEnablesTheLimitsOfItsMode)
{
    auto* screen = Open<RoadConfigControllerC>(RoadConfigControllerC::CONTROLLER_ID);
    ASSERT_NE(screen, nullptr);
    auto* page = PageOf<CheckPageDialogC>(screen, RoadConfigControllerC::TABS_ID, CheckPageDialogC::PAGE_ID);
    ASSERT_NE(page, nullptr);
    // To the corridor line, which leaves RIGHT to the tabs.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    EXPECT_EQ(text(148), Shown("Quality check"));
    EXPECT_EQ("0.020 m", Shown("Chainage limit"));
    // The rows must stand in the order of the list, because the loop reaches each mode by one
    // RIGHT from the one before. Token 149, for example, opens the chainage, offset and height
    // limits and leaves the position limit closed.
    struct RowT {
        unsigned short token;
        bool chain, offset, position, height;
    } rows[] = {{148, false, false, false, false}, {149, true, true, false, true}, {150, true, true, false, false},
                {151, false, false, true, true},   {152, false, false, true, false}, {153, false, false, false, true}};
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.token);
        // The line may show only the beginning of a long text, so the expected text is cut to the
        // length shown. An empty line would then match anything, which is why the next check
        // demands that something is shown.
        EXPECT_EQ(text(row.token).substr(0, Shown("Quality check").size()), Shown("Quality check"));
        EXPECT_FALSE(Shown("Quality check").empty());
        EXPECT_EQ(row.chain, Editable(page->GetLine(CheckPageDialogC::LINE_CHAIN_LIMIT)));
        EXPECT_EQ(row.offset, Editable(page->GetLine(CheckPageDialogC::LINE_OFFSET_LIMIT)));
        EXPECT_EQ(row.position, Editable(page->GetLine(CheckPageDialogC::LINE_POS_LIMIT)));
        EXPECT_EQ(row.height, Editable(page->GetLine(CheckPageDialogC::LINE_HEIGHT_LIMIT)));
        // The sixth step, after the last row, wraps round to the first mode. That one disables all
        // four limits, so a single DOWN then leads from the quality check to the beep.
        SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    }
    EXPECT_TRUE(Editable(page->GetLine(CheckPageDialogC::LINE_DIST_TO_PT)));
    Press({GUI::KEY_CURSOR_DOWN}); // the beep, past the limits the mode 0 disables
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    EXPECT_EQ(text(161), Shown("Beep near"));
    EXPECT_FALSE(Editable(page->GetLine(CheckPageDialogC::LINE_DIST_TO_PT))) << "beep off: no distance";
}

TEST_F(RoadSettingsScreenTest, ACorridorOver9999IsShownEmptyAndEmptyIsStoredAs10000)
{
    Model()->SetOffsetRange(25000);
    Open<RoadConfigControllerC>(RoadConfigControllerC::CONTROLLER_ID);
    EXPECT_EQ("", Shown("Offset range"));
    // At north the point line can't be edited and is passed over, so three DOWNs lead over the
    // stake mode and the guidance to the corridor.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    Type("150");
    SCOPED_TRACE(After(GUI::KEY_ENTER));
    EXPECT_EQ("150.000 m", Shown("Offset range"));
    // ENTER takes the value and moves the focus on, so UP returns to the corridor before the next
    // number is typed.
    Press({GUI::KEY_CURSOR_UP});
    Type("12000");
    SCOPED_TRACE(After(GUI::KEY_ENTER));
    EXPECT_EQ("", Shown("Offset range")) << "over 9999 m: no limit, shown empty";
    SCOPED_TRACE(After(GUI::KEY_F1));
    EXPECT_EQ((std::vector<std::pair<long, long>>{{1, GUI::EC_KEY_CONT}}), m_parent->closed);
    // The 12000 typed isn't kept as a number: the line became empty, and storing an empty line
    // gives 10000. That value again lies over 9999, so it would be shown empty the next time as
    // well.
    EXPECT_DOUBLE_EQ(10000.0, Model()->GetOffsetRange());
    RoadConfigModelC reread;
    EXPECT_DOUBLE_EQ(10000.0, reread.GetOffsetRange()) << "stored";
}

TEST_F(RoadSettingsScreenTest, StoringTellsEachChangeInPageOrderWithItsValue)
{
    // The observer is attached before the screen opens, so an event told while opening or while a
    // key is handled would be caught too. The check just before F1 relies on this.
    EventsC events(Model()->GetSubject());
    auto* screen = Open<RoadConfigControllerC>(RoadConfigControllerC::CONTROLLER_ID);
    ASSERT_NE(screen, nullptr);
    // General, by keys: orientation 3 (three steps from north), then past
    // the point line now offered, stake mode 1 and guidance 2.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT});
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    EXPECT_EQ(text(186), Shown("Orientation "));
    // With orientation 3 the point line can be edited and takes a DOWN of its own, so the stake
    // mode is two lines away here, not one as it is from north.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    EXPECT_EQ(text(194), Shown("Stake mode"));
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT});
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    EXPECT_EQ(text(199), Shown("Guidance"));
    // The other pages' lines as their keys would leave them.
    auto* check = PageOf<CheckPageDialogC>(screen, RoadConfigControllerC::TABS_ID, CheckPageDialogC::PAGE_ID);
    ASSERT_NE(check, nullptr);
    // The choices on the other two pages are set on their lines directly, without showing those
    // tabs. F1 must store these pages as well, although General is the one on screen.
    ABL::SelectChoice(check->GetLine(CheckPageDialogC::LINE_BEEP), 1);
    auto* info = PageOf<InfoPageDialogC>(screen, RoadConfigControllerC::TABS_ID, InfoPageDialogC::PAGE_ID);
    ASSERT_NE(info, nullptr);
    ABL::SelectChoice(info->GetLine(InfoPageDialogC::LINE_EXAGGERATION), 4);
    ABL::SelectChoice(info->GetLine(InfoPageDialogC::LINE_POLE), 1);
    ABL::SelectChoice(info->GetLine(InfoPageDialogC::LINE_PLOT), 2);
    EXPECT_TRUE(events.events.empty()) << "nothing told before the store";
    SCOPED_TRACE(After(GUI::KEY_F1));
    // The list is compared as a whole, so a missing, extra or reordered event fails. The values
    // follow the choices made above: stake mode 1, guidance 2, beep 1, exaggeration 4, pole 1 and
    // plot 2.
    const EventsT expected = {{5011, 0}, {5013, 0}, {5012, 1}, {5015, 2}, {5018, 1}, {5017, 4}, {5021, 1}, {5022, 2}};
    EXPECT_EQ(expected, events.events);
    EXPECT_EQ(3, Model()->GetOrientate(true));
    EXPECT_EQ(0, Model()->GetOrientate(false)) << "the other platform's is its own";
    EXPECT_EQ(1, Model()->GetBeepNearPt());
}

TEST_F(RoadSettingsScreenTest, F3OnTheSetoutTypeLineOpensTheEditorOfThatType)
{
    ASSERT_TRUE(ConfigContainerC::Instance()->GetActiveConfig()->GetSetoutMethodContainer()->SetActiveSetoutMethod(503));
    auto* screen = Open<RoadConfigControllerC>(RoadConfigControllerC::CONTROLLER_ID);
    ASSERT_NE(screen, nullptr);
    auto* tabs = Tabs(screen, RoadConfigControllerC::TABS_ID);
    ASSERT_NE(tabs, nullptr);
    // Page indexes count from 0, so 2 is the Info page, after General and Check. The selection
    // doesn't come from a key, so the pending work is run before the screen is read.
    ASSERT_TRUE(tabs->SelectPage(2));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(text(591), Shown("Set-out type")) << "the active method's type";
    EXPECT_EQ(u"EDIT", Screen().keys[2]);
    EXPECT_EQ(u"", Screen().keys[4]) << "no defaults on the Info page";
    const FKDef* f3 = screen->GetFunctionKey(GUI::FK_F3);
    ASSERT_NE(f3, nullptr);
    EXPECT_TRUE(f3->IsEnabled()) << "the focus is on the set-out type";
    SCOPED_TRACE(After(GUI::KEY_CURSOR_DOWN));
    EXPECT_FALSE(screen->GetFunctionKey(GUI::FK_F3)->IsEnabled()) << "another line";
    // F3 is pressed although it's disabled on this line; no editor may appear as a child of the
    // screen.
    SCOPED_TRACE(After(GUI::KEY_F3));
    EXPECT_EQ(nullptr, screen->GetController(RoadConfigControllerC::EDIT_MASK_ID));
    SCOPED_TRACE(After(GUI::KEY_CURSOR_UP));
    EXPECT_TRUE(screen->GetFunctionKey(GUI::FK_F3)->IsEnabled());
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT)); // 502, the next type in the list
    EXPECT_EQ(text(592), Shown("Set-out type"));
    const std::string editor = After(GUI::KEY_F3);
    SCOPED_TRACE(editor);
    ASSERT_NE(nullptr, screen->GetController(RoadConfigControllerC::EDIT_MASK_ID));
    // Stepping the line changed only what the page shows. F3 must store the page before it makes
    // the editor, since the editor takes its type from there: 502 as just chosen, not the active
    // method's 503.
    EXPECT_EQ(502, Model()->GetSetoutType()) << "the Info page stored first";
    EXPECT_EQ(text(592), Shown("Name"));
    EXPECT_EQ(text(59), Shown("Line 1")) << "97, the slope's first default";
    auto* editorScreen = dynamic_cast<WYM_EditMaskControllerC*>(screen->GetController(RoadConfigControllerC::EDIT_MASK_ID));
    auto* dialog = dynamic_cast<EditMaskDialogC*>(editorScreen->GetDialog(EditMaskDialogC::DIALOG_ID));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetInfoPageConfig()->GetSetoutType(), 502);
    EXPECT_EQ(18, dialog->GetCtrlCount()) << "the name, a half line and the 16 lines";
    EXPECT_EQ((std::array<std::u16string, 6>{u"CONT", u"", u"", u"CLEAR", u"DEFLT", u""}), Screen().keys);
    SCOPED_TRACE(After(GUI::KEY_ESC));
    EXPECT_EQ(nullptr, screen->GetController(RoadConfigControllerC::EDIT_MASK_ID)) << "left without storing";
    EXPECT_EQ(text(592), Shown("Set-out type")) << "back on the Info page";
}

TEST_F(RoadSettingsScreenTest, TheEditorStoresEmptyLinesAndTheDefaults)
{
    InfoPageConfigC* infoPage = ConfigContainerC::Instance()
                                    ->GetActiveConfig()
                                    ->GetSetoutMethodContainer()
                                    ->GetSetoutMethodById(1)
                                    ->GetInfoPageConfig();
    // This observes the mask of method 1 in the active configuration, the object the editor stores
    // into. The same list is used for both stores below, so the second check expects two events.
    EventsC events(infoPage->GetSubject());
    // The type set on the model decides which mask F3 opens, so it's set before the screen is
    // made.
    Model()->SetSetoutType(1);
    auto* screen = Open<RoadConfigControllerC>(RoadConfigControllerC::CONTROLLER_ID);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Tabs(screen, RoadConfigControllerC::TABS_ID)->SelectPage(2));
    GUI::PresentationLoopC::ProcessPending();
    SCOPED_TRACE(After(GUI::KEY_F3));
    SCOPED_TRACE(After(GUI::KEY_F4));
    EXPECT_EQ(ScreenTest::Utf8(StringC(0, 6469).View()), Shown("Line 1"));
    SCOPED_TRACE(After(GUI::KEY_F1));
    EXPECT_EQ(nullptr, screen->GetController(RoadConfigControllerC::EDIT_MASK_ID));
    EXPECT_EQ((EventsT{{5016, 1}}), events.events);
    // The record is read directly, past the mask object, to see what the store wrote: sixteen ids,
    // with 0 for each cleared line. Each id starts at -1, so a read that delivers nothing can't
    // pass for a 0.
    CPI::ConfigSetArchiveC record(10040, 1);
    ASSERT_TRUE(record.Load());
    for (int i = 0; i < 16; ++i) {
        long id = -1;
        record >> id;
        EXPECT_EQ(0, id) << i;
    }

    SCOPED_TRACE(After(GUI::KEY_F3));
    EXPECT_EQ(ScreenTest::Utf8(StringC(0, 6469).View()), Shown("Line 8")) << "reopened: what was stored";
    SCOPED_TRACE(After(GUI::KEY_F5));
    SCOPED_TRACE(After(GUI::KEY_F1));
    // Seven lines have a content of their own and the other nine get 1. That isn't the 0 that F4
    // leaves, so defaults that failed to replace the cleared lines would show up here.
    const std::vector<long> defaults = {137, 39, 43, 130, 131, 44, 47, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<long> lines;
    for (unsigned short i = 0; i < 16; ++i) {
        long id = -1;
        EXPECT_TRUE(infoPage->GetInfoLineId(i, id));
        lines.push_back(id);
    }
    EXPECT_EQ(defaults, lines);
    EXPECT_EQ((EventsT{{5016, 1}, {5016, 1}}), events.events);
    SCOPED_TRACE(After(GUI::KEY_F3));
    EXPECT_EQ(text(206), Shown("Line 1")) << "137, the task";
}

TEST_F(RoadSettingsScreenTest, TheProjectScreenShowsPositioningOnPlatform0Only)
{
    auto* screen = Open<ProjectConfigControllerC>(ProjectConfigControllerC::CONTROLLER_ID);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(1, Tabs(screen, ProjectConfigControllerC::TABS_ID)->GetPageCount());
    EXPECT_EQ(text(91), Shown("Chainage format"));
    EXPECT_EQ(text(99), Shown("Grade format"));
    EXPECT_EQ(text(105), Shown("Grade sign"));
    // The first screen is left and destroyed before the type changes. The number of pages belongs
    // to the platform the screen was made on, so the second platform needs a newly made screen.
    Press({GUI::KEY_ESC});
    GUI::AppMgntC::Instance()->DestroyAll();

    ABL::AppSystemInfoC::Instance()->SetInstrumentType(ABL::AppSystemInfoC::INSTRUMENT_OTHER);
    screen = Open<ProjectConfigControllerC>(ProjectConfigControllerC::CONTROLLER_ID);
    ASSERT_NE(screen, nullptr);
    GUI::TabbedDialogC* tabs = Tabs(screen, ProjectConfigControllerC::TABS_ID);
    ASSERT_EQ(2, tabs->GetPageCount());
    ASSERT_TRUE(tabs->SelectPage(1));
    GUI::PresentationLoopC::ProcessPending();
    auto* posit = dynamic_cast<PositPageDialogC*>(tabs->GetDialogAtTabIndex(1));
    ASSERT_NE(posit, nullptr);
    EXPECT_EQ(text(112), Shown("Pos. mode"));
    EXPECT_EQ("0.005 m", Shown("Limit A"));
    EXPECT_EQ("0.002 m", Shown("Limit B"));
    const auto enabled = [posit] {
        std::vector<bool> states;
        for (long id = 2; id <= 7; ++id) {
            states.push_back(Editable(posit->GetLine(id)));
        }
        return states;
    };
    EXPECT_EQ(std::vector<bool>(6, false), enabled());
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    EXPECT_EQ(text(113), Shown("Pos. mode"));
    EXPECT_EQ(std::vector<bool>(6, false), enabled()) << "mode 2";
    SCOPED_TRACE(After(GUI::KEY_CURSOR_RIGHT));
    EXPECT_EQ(text(114), Shown("Pos. mode"));
    EXPECT_EQ(std::vector<bool>(6, true), enabled()) << "mode 3 enables the six lines";
    auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    // Attached only now, after the steps through the modes, so the list holds just what F1 tells.
    EventsC events(project->GetSubject());
    SCOPED_TRACE(After(GUI::KEY_F1));
    EXPECT_EQ((EventsT{{5024, 3}}), events.events);
    ProjectConfigModelC reread;
    EXPECT_EQ(3, reread.GetPositMode()) << "stored";
}

// The General page at the defaults and the display mask editor of the
// stake stringline, pixel by pixel against their stored images.
TEST_F(RoadSettingsScreenTest, TheGeneralPageAndTheEditorShowTheirStoredImages)
{
    Model()->SetSetoutType(1);
    auto* screen = Open<RoadConfigControllerC>(RoadConfigControllerC::CONTROLLER_ID);
    ASSERT_NE(screen, nullptr);
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/Roads/tests/data/road-settings-general.bmp.gz"),
        "roads-settings-general");
    ASSERT_TRUE(Tabs(screen, RoadConfigControllerC::TABS_ID)->SelectPage(2));
    // The page change has to be worked off first: F3 opens the editor only while the focus is on
    // the set-out type line of the Info page.
    GUI::PresentationLoopC::ProcessPending();
    SCOPED_TRACE(After(GUI::KEY_F3));
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/Roads/tests/data/road-settings-mask-editor.bmp.gz"),
        "roads-settings-mask-editor");
}

// From the main menu's F2: the configuration menu makes the road settings
// screen by id; leaving it with ESC (2) closes the configuration menu too,
// back to the main menu.
TEST_F(RoadSettingsScreenTest, LeavingTheRoadSettingsClosesTheConfigurationMenu)
{
    // The menu is made directly and not by a factory id, so Open isn't used and the parent is set
    // by hand.
    auto* menu = new MainMenuControllerC();
    m_parent = new ParentC(menu);
    OpenScreen(m_parent);
    SCOPED_TRACE(After(GUI::KEY_F2));
    const std::string settings = After(u'2');
    SCOPED_TRACE(settings);
    auto* config = dynamic_cast<ConfigMenuControllerC*>(menu->GetController(MainMenuControllerC::CONFIG_MENU_ID));
    ASSERT_NE(config, nullptr);
    ASSERT_NE(nullptr, dynamic_cast<RoadConfigControllerC*>(config->GetController(RoadConfigControllerC::CONTROLLER_ID)));
    EXPECT_EQ(text(163), ScreenTest::Utf8(Screen().title));
    SCOPED_TRACE(After(GUI::KEY_ESC));
    EXPECT_EQ(nullptr, menu->GetController(MainMenuControllerC::CONFIG_MENU_ID));
    EXPECT_EQ(text(440), ScreenTest::Utf8(Screen().title)) << "the main menu again";
    // ESC ended the road settings and the configuration menu, but the main menu stays open, so
    // nothing has reached its parent.
    EXPECT_TRUE(m_parent->closed.empty());
}

// Each settings store (road and project settings, an info mask) killed
// before each of its file calls leaves the old record or the new, and the
// new one once the store said so.
TEST_F(RoadSettingsScreenTest, ASettingsStoreKilledAnywhereLeavesTheOldRecordOrTheNew)
{
    constexpr std::int32_t kStored = 1;
    // For each store, restore puts a known old record in place, store writes the new one and
    // answers whether it succeeded, and stored reads the record back through a freshly made
    // object, so values still held in memory can't hide what is in the files.
    struct SweptT {
        const char* name;
        std::function<void()> restore;
        std::function<bool()> store;
        std::function<long()> stored; // 1 new, 0 old, -1 neither
    };
    const SweptT swept[] = {
        {"road settings",
         [] { StoreRoadRecord(2); },
         [] {
             RoadConfigControllerC screen;
             RoadConfigModelC* model = Model();
             model->SetOrientate(4, true);
             return screen.SetModel(model) && screen.StoreConfigData();
         },
         [] {
             // Neither 4 nor 2 is the default orientation 0, so a lost record that reads as
             // defaults counts as -1 and fails. The project settings work alike, with modes 4 and
             // 2 against a default of 1.
             const long orientation = RoadConfigModelC().GetOrientate(true);
             return orientation == 4 ? 1L : orientation == 2 ? 0L : -1L;
         }},
        {"project settings",
         [] {
             ProjectConfigModelC old;
             old.SetPositMode(2);
             CPI::ConfigSetArchiveC archive(10040, 8, 2);
             old.WriteSettings(archive);
             archive << false << u"" << u"";
             ASSERT_TRUE(archive.Store());
         },
         [] {
             ProjectConfigControllerC screen;
             auto* model = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
             if (model == nullptr) {
                 return false;
             }
             model->SetPositMode(4);
             return screen.StoreConfigData();
         },
         [] {
             const long mode = ProjectConfigModelC().GetPositMode();
             return mode == 4 ? 1L : mode == 2 ? 0L : -1L;
         }},
        {"info mask",
         [] {
             StakeStringlineInfoPageConfigC old;
             ASSERT_TRUE(old.SetInfoLineId(0, 137));
             ASSERT_TRUE(old.StoreInfoMask());
         },
         [] {
             StakeStringlineInfoPageConfigC config;
             return config.SetInfoLineId(0, 39) && config.StoreInfoMask();
         },
         [] {
             long id = 0;
             (void)StakeStringlineInfoPageConfigC().GetInfoLineId(0, id);
             return id == 39 ? 1L : id == 137 ? 0L : -1L;
         }},
    };
    for (const SweptT& s : swept) {
        SCOPED_TRACE(s.name);
        TestSupport::KillSweep sweep(BSS::HAL::PathMapC::getRamDiskPath());
        sweep.before(s.restore);
        long kills = 0;
        // Runs after each kill. Without an acknowledgement both records are accepted, since the
        // kill may fall after the new one is in place but before the store has returned. Once the
        // writer has noted success, only the new one will do.
        const auto check = [&](const TestSupport::KillSweep::Run& run) {
            SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
            ++kills;
            const long stored = s.stored();
            EXPECT_NE(-1, stored) << "the old record or the new, never none";
            if (run.last(kStored) != 0) {
                EXPECT_EQ(1, stored) << "acknowledged: the new one";
            }
            return true;
        };
        // The note is made only after the store has answered true, so it marks the moment from
        // which the caller may rely on the new record.
        const auto writer = [&] {
            if (s.store()) {
                TestSupport::KillSweep::note(kStored, 1);
            }
        };
        const TestSupport::KillSweep::Run counted = sweep.sweep(writer, check);
        // A sweep that saw no file call, or never ran the check, would prove nothing and still
        // pass, so both counts must be above zero.
        EXPECT_FALSE(counted.calls.empty());
        EXPECT_GT(kills, 0);
        // A run left alone stores the new record, read back here.
        s.restore();
        // The old record is confirmed before the uninterrupted run, so the new one read afterwards
        // can't be left over from the sweep.
        EXPECT_EQ(0, s.stored());
        const TestSupport::KillSweep::Run whole = sweep.run(0, writer);
        EXPECT_EQ(1, whole.last(kStored));
        EXPECT_EQ(1, s.stored());
    }
}

} // namespace WymRoadSettingsScreenTests
