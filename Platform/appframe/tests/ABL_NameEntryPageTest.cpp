// The framework's name page driven by key scripts: the name handed on
// without spaces at either end, a refused name kept on the open page, the
// quit key handing nothing on, and a name too long for the line.
#include "AblTestSystem.h"
#include "appframe/ABL_NameEntryPage.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hosts the name page as its sub-controller and notes how it closed.
class NameEntryHostC : public GUI::ControllerC {
public:
    static constexpr long PAGE_SLOT = 7;

    explicit NameEntryHostC(ABL::NameEntryControllerC* page) : m_page(page) {}

    void OnInitController() override
    {
        auto* host = new GUI::StandardDialogC;
        (void)AddDialog(1, host);
        (void)SetActiveDialog(1, true);
        ASSERT_TRUE(AddController(PAGE_SLOT, m_page));
        ASSERT_TRUE(SetActiveController(PAGE_SLOT, true));
    }
    void OnActiveControllerClosed(long id, long code) override
    {
        closedWith = code;
        (void)DestroyController(id);
    }

    long closedWith = 0;

private:
    ABL::NameEntryControllerC* m_page;
};

class NameEntryPageTest : public ABL::TEST::AblScreenTest {
protected:
    static constexpr unsigned short TOK_TITLE = 4860; // "Copy"
    static constexpr unsigned short TOK_LABEL = 5540; // "Name"

    // Opens the page; the acceptor notes each name and refuses "TAKEN".
    NameEntryHostC* Open(long maxChars)
    {
        auto* page = new ABL::NameEntryControllerC(TOK_TITLE, TOK_LABEL, maxChars, [this](const StringC& name) {
            handed.push_back(ScreenTest::Utf8(name.View()));
            return name != StringC(u"TAKEN");
        });
        auto* host = new NameEntryHostC(page);
        OpenScreen(host);
        return host;
    }
    static std::string NameShown()
    {
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (line.rfind("Name", 0) == 0) {
                return line.substr(line.find(": ") + 2);
            }
        }
        return "(no line)";
    }

    std::vector<std::string> handed;
};

TEST_F(NameEntryPageTest, KeyScriptsHandTheNameOnOrKeepThePageOpen)
{
    struct CaseT {
        const char* what;
        const char* typed;
        std::vector<uint16_t> keys;
        std::vector<std::string> handed;
        long closedWith; // 0: still open
    };
    const CaseT cases[] = {
        {"CONT hands the name on and closes", "ROVER 2", {GUI::KEY_F1}, {"ROVER 2"}, GUI::EC_KEY_CONT},
        {"spaces at either end are dropped", "  BASE ", {GUI::KEY_F1}, {"BASE"}, GUI::EC_KEY_CONT},
        {"a refused name stays to be mended", "TAKEN", {GUI::KEY_F1}, {"TAKEN"}, 0},
        {"QUIT hands nothing on", "ROVER 3", {GUI::KEY_SHIFT, GUI::KEY_F6}, {}, GUI::EC_KEY_QUIT},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        handed.clear();
        NameEntryHostC* host = Open(16);
        EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Copy");
        EXPECT_EQ(ScreenTest::Utf8(Screen().keys[0]), "CONT");
        Type(c.typed);
        Press({GUI::KEY_ENTER});
        for (uint16_t key : c.keys) {
            Press({key});
        }
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(host->closedWith, c.closedWith);
        if (c.closedWith == 0) {
            EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Copy") << "the page stays open";
            EXPECT_EQ(NameShown(), c.typed);
        }
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(NameEntryPageTest, ANameLongerThanTheLineIsRefusedThereAndCONTEndsTheTyping)
{
    NameEntryHostC* host = Open(16);
    Type("ABCDEFGHIJKLMNOPQ");
    Press({GUI::KEY_F1}); // still typing: CONT takes the entry first
    EXPECT_TRUE(handed.empty()) << "17 characters: refused by the line";
    EXPECT_EQ(host->closedWith, 0);
    Press({GUI::KEY_CE, GUI::KEY_F1}); // the last character taken back

    EXPECT_EQ(handed, std::vector<std::string>{"ABCDEFGHIJKLMNOP"});
    EXPECT_EQ(host->closedWith, GUI::EC_KEY_CONT);
}

} // namespace
