// The framework's read-only pages (system information, device status) as a
// system fills them: the framework's first lines show what the system
// writes, the system's own lines follow, and nothing on them takes the
// focus.
#include "AblTestSystem.h"
#include "appframe/ABL_StatusDeviceDlg.h"
#include "appframe/ABL_SystemInfoPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A read-only line of the system's own after the framework's.
GUI::ComboLineCtrlC* newOwnLine(long id, const char16_t* label, const char16_t* value)
{
    // The caller gets a bare pointer and hands it straight to AddCtrl; nothing here deletes the
    // line.
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    line->SetId(id);
    line->GetTextCtrl()->SetTextStr(label);
    line->GetStringInputCtrl()->SetValueStr(value);
    // The page tests expect no focus control, so the line is marked as unable to take the focus.
    // EXPECT is used because a failing ASSERT returns without a value, which does not compile in a
    // function that returns a pointer.
    EXPECT_TRUE(line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable));
    return line;
}

// The screen as the survey application base builds it: three pages, the
// base lines filled, one line of its own on the instrument page.
class InfoScreenC : public GUI::ControllerC {
public:
    void OnInitController() override
    {
        auto* tabs = new ABL::SystemInfoTabbedDialogBaseC;
        auto* instrument = new ABL::InstrumentInfoDialogC;
        // The third base line gets no text here, so the page shows its label alone: the test
        // expects "Equip. no.:" with nothing after the colon.
        instrument->SetBaseLineText(ABL::InstrumentInfoDialogC::LINE_INSTRUMENT, u"GX1230");
        instrument->SetBaseLineText(ABL::InstrumentInfoDialogC::LINE_SERIAL_NO, u"4711");
        EXPECT_TRUE(instrument->AddCtrl(newOwnLine(6, u"Engine no.", u"ME-9")));
        auto* version = new ABL::VersionDialogC;
        version->SetBaseLineText(ABL::VersionDialogC::LINE_FIRMWARE, u"V 1.52");
        version->SetBaseLineText(ABL::VersionDialogC::LINE_BUILD, u"506.506");
        auto* application = new ABL::ApplVersionDialogC;
        application->SetBaseLineText(ABL::ApplVersionDialogC::LINE_VERSION, u"V 1.52");
        // This line gets its label from the system as well as its value; on the version page the
        // label "Firmware" is not written here and comes from the page itself.
        application->GetBaseLine(ABL::ApplVersionDialogC::LINE_SECOND)->GetTextCtrl()->SetTextStr(u"Firmware");
        application->SetBaseLineText(ABL::ApplVersionDialogC::LINE_SECOND, u"V 1.52");
        EXPECT_TRUE(tabs->AddPage(instrument, 7686));
        EXPECT_TRUE(tabs->AddPage(version, 7689));
        EXPECT_TRUE(tabs->AddPage(application, 7691));
        EXPECT_TRUE(AddDialog(1, tabs, true));
        EXPECT_TRUE(SetActiveDialog(1, false));
        // Same order as the AddPage calls: the test moves one tab to the right per step and
        // compares the shown page with the entry of the same index.
        pages = {instrument, version, application};
    }
    // Empty until OnInitController has run, so it may be indexed only after that. The pages are
    // borrowed here, not deleted.
    std::vector<ABL::ReadOnlyLinesPageC*> pages;
};

class SystemInfoPagesTest : public ABL::TEST::AblScreenTest {
protected:
    static bool Shows(const std::string& line)
    {
        // Whole lines are compared, so the padding before the colon counts as much as the text:
        // "Build: 506.506" would not be found.
        const std::vector<std::string> lines = ScreenTest::Utf8(Screen().lines);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(SystemInfoPagesTest, TheFrameworksLinesShowWhatTheSystemWritesAndTakeNoFocus)
{
    auto* screen = new InfoScreenC;
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(screen));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();

    struct PageT {
        std::vector<std::string> lines;
    };
    // Labels fill ten characters before the colon: "Firmware" has eight and gets two blanks,
    // "Build" has five and gets five, "Instrument" has ten and gets none.
    const PageT pages[] = {
        {{"Instrument: GX1230", "Serial no.: 4711", "Equip. no.:", "Engine no.: ME-9"}},
        {{"Firmware  : V 1.52", "Build     : 506.506"}},
        {{"Version   : V 1.52", "Firmware  : V 1.52"}},
    };
    for (std::size_t page = 0; page < std::size(pages); ++page) {
        SCOPED_TRACE(page);
        for (const std::string& line : pages[page].lines) {
            EXPECT_TRUE(Shows(line)) << line;
        }
        const GUI::BaseDialogC* shown = screen->GetActiveDialog()->GetShownPage();
        EXPECT_EQ(shown, screen->pages[page]);
        EXPECT_EQ(shown->GetFocusCtrl(), nullptr) << "read-only";
        // Having no focus at the start is not enough: a cursor key could still move it onto a
        // line, so the check is repeated after one.
        Press({GUI::KEY_CURSOR_DOWN});
        EXPECT_EQ(shown->GetFocusCtrl(), nullptr);
        Press({GUI::KEY_CURSOR_RIGHT}); // the next tab
    }
    for (unsigned none : {0u, 3u}) {
        EXPECT_EQ(screen->pages[1]->GetBaseLine(none), nullptr) << none;
    }
    EXPECT_EQ(screen->pages[0]->GetBaseLine(3)->GetId(), 3);
}

TEST_F(SystemInfoPagesTest, TheDeviceStatusPageShowsDeviceTypeAndPort)
{
    auto* page = new ABL::StatusDeviceDlgC;
    page->SetBaseLineText(ABL::StatusDeviceDlgC::LINE_DEVICE, u"Siemens MC45");
    page->SetBaseLineText(ABL::StatusDeviceDlgC::LINE_TYPE, u"GSM phone");
    page->SetBaseLineText(ABL::StatusDeviceDlgC::LINE_PORT, u"9"); // not a text line: nothing
    // The port has a setter of its own; the expected "2" instead of "9" shows that the text
    // written above had no effect.
    page->SetPortNumber(2);
    EXPECT_TRUE(page->AddCtrl(newOwnLine(10, u"Operator", u"NET-1")));
    auto* app = new GUI::SingleControllerAppC;
    auto* screen = new GUI::ControllerC;
    EXPECT_TRUE(screen->AddDialog(0, page, true));
    EXPECT_TRUE(screen->SetActiveDialog(0, false));
    ASSERT_TRUE(app->SetController(screen));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    for (const char* line : {"Device    : Siemens MC45", "Type      : GSM phone", "Port      : 2", "Operator  : NET-1"}) {
        EXPECT_TRUE(Shows(line)) << line;
    }
    EXPECT_EQ(page->GetFocusCtrl(), nullptr) << "read-only";
}

} // namespace
