// The scope list on a road whose chainage runs twice through the same
// values (two station equations): a chainage in two scopes lists both, with
// the equation's chainage; ESC does not leave the list; F1 writes the chosen
// scope into the chainage and closes with 1; a chainage in no scope gives
// an empty list, where F1 leaves the chainage as it was.
#include "ScreenParent.h"
#include "StraightRoad.h"

#include "WYM_ProjectConfigModel.h"
#include "WYM_SelectScope.h"

#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace WymSelectScopeTests {

using namespace WYM;

using ParentC = WymTest::ScreenParentC;

class SelectScopeTest : public WymTest::StraightRoadFixture, protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        StraightRoadFixture::SetUp();
        ASSERT_TRUE(ModelManagerC::Instance()->AddModel(new ProjectConfigModelC(), MODEL_PROJECT_CONFIG));
        // At distance 80 the chainage goes on at 120; at chainage 150
        // (distance 110) it goes back to 140.
        Begin();
        AddEquation(m_ids[2], 1, 80, 120);
        AddEquation(m_ids[2], 2, 150, 140);
        Commit();
        ASSERT_TRUE(m_layer->InitialiseStationing());
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        GUI::DesktopC::Instance()->Reset();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GUI::PresentationLoopC::Unbind();
        GUI::DesktopC::Instance()->Reset();
        StraightRoadFixture::TearDown();
    }
    ParentC* Open(ChainageC* chainage)
    {
        auto* scopes = new SelectScopeControllerC();
        EXPECT_FALSE(scopes->SetLayer(nullptr));
        EXPECT_TRUE(scopes->SetLayer(m_layer));
        EXPECT_TRUE(scopes->SetChainage(chainage));
        auto* parent = new ParentC(scopes);
        auto* app = new GUI::SingleControllerAppC;
        EXPECT_TRUE(app->SetController(parent));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        return parent;
    }
    static std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (const std::string& line : ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().lines)) {
            if (!line.empty()) {
                rows.push_back(line);
            }
        }
        return rows;
    }
};

TEST_F(SelectScopeTest, AChainageInTwoScopesListsBothAndF1TakesTheChosenOne)
{
    ChainageC chainage(145.0);
    ParentC* parent = Open(&chainage);
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 3u) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    // Header, then scope 1 from 120 to 150 and scope 2 from 140 on.
    EXPECT_NE(rows[1].find("120"), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find("150"), std::string::npos) << rows[1];
    EXPECT_EQ(rows[1].find('1'), 0u) << rows[1];
    EXPECT_NE(rows[2].find("140"), std::string::npos) << rows[2];
    Press({GUI::KEY_ESC});
    EXPECT_TRUE(parent->closed.empty()) << "the list is left only by F1";
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    EXPECT_EQ((std::vector<std::pair<long, long>>{{1, 1}}), parent->closed);
    EXPECT_EQ(chainage.GetScopeId(), 2);
}

TEST_F(SelectScopeTest, AChainageInNoScopeListsNothingAndF1LeavesItsScope)
{
    ChainageC chainage(900.0, 7);
    ParentC* parent = Open(&chainage);
    ASSERT_LE(Rows().size(), 1u) << "the header alone";
    Press({GUI::KEY_F1});
    EXPECT_EQ((std::vector<std::pair<long, long>>{{1, 2}}), parent->closed);
    EXPECT_EQ(chainage.GetScopeId(), 7);
}

} // namespace WymSelectScopeTests
