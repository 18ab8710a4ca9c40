// The point chooser line over a real job: the points it offers for each
// filter, in their order, chosen by key and by the calls the screens make.
#include "appframe/ABL_DataManagementPointCtrl.h"

#include "AblPointScreenTest.h"
#include "uikit/GUI_Dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ABL::DataManagementPointCtrlC;
using ABL::DMSettingsC;
using ABL::TEST::localPosition;
using ABL::TEST::wgs84Position;

class DataManagementPointCtrlTest : public ABL::TEST::PointScreenTest {
protected:
    void storeJobPoints() { m_ids = storeListPoints(); }

    // Shows the line alone on a page.
    DataManagementPointCtrlC* show(DataManagementPointCtrlC* line)
    {
        auto* page = new GUI::StandardDialogC;
        EXPECT_TRUE(page->AddCtrl(line));
        OpenScreen(new ABL::TEST::PageScreenC(page));
        return line;
    }

    // The choices the line shows, stepped with cursor right from the first.
    static std::vector<std::string> stepThrough(DataManagementPointCtrlC* line)
    {
        line->MoveToEnd(false, false);
        GUI::PresentationLoopC::ProcessPending();
        std::vector<std::string> shown{ScreenTest::Utf8(Screen().lines.at(0))};
        for (StringC before = line->GetSelectedPointStr(true);; before = line->GetSelectedPointStr(true)) {
            Press({GUI::KEY_CURSOR_RIGHT});
            if (line->GetSelectedPointStr(true) == before) {
                return shown; // the last choice
            }
            shown.push_back(ScreenTest::Utf8(Screen().lines.at(0)));
        }
    }

    std::vector<unsigned long> m_ids;
};

TEST_F(DataManagementPointCtrlTest, TheLineOffersTheJobsPointsAsItsFilterSays)
{
    storeJobPoints();
    const struct {
        const char* what;
        std::function<void(DMSettingsC&)> set;
        std::vector<std::string> shown;
    } cases[] = {
        {"defaults: the empty choice, then every point in the job's order", [](DMSettingsC&) {},
         {"Point ID  :", "Point ID  : P1", "Point ID  : B7", "Point ID  : N", "Point ID  : A2", "Point ID  : P1"}},
        {"without points that have no coordinates, and without the empty choice",
         [](DMSettingsC& s) { s.GetPointFilterSetting().SetNoNonePoints(true); },
         {"Point ID  : P1", "Point ID  : B7", "Point ID  : A2", "Point ID  : P1"}},
        {"sorted by id",
         [](DMSettingsC& s) {
             s.GetPointFilterSetting().SetNoNonePoints(true);
             s.GetPointFilterSetting().SetSortOrder(ABL::DMPointFilterSettingC::SORT_BY_POINT_ID);
         },
         {"Point ID  : A2", "Point ID  : B7", "Point ID  : P1", "Point ID  : P1"}},
        {"the lists' default order 4 with point filter 7",
         [](DMSettingsC& s) {
             s.GetPointFilterSetting().SetNoNonePoints(true);
             s.GetPointFilterSetting().SetSortOrder(DMSettingsC::PointSortOrderT{4});
             s.GetPointFilterSetting().SetPointFilter(7);
         },
         {"Point ID  : P1", "Point ID  : B7", "Point ID  : A2", "Point ID  : P1"}},
        {"WGS84 points only",
         [](DMSettingsC& s) {
             s.GetPointFilterSetting().SetNoNonePoints(true);
             s.GetPointFilterSetting().SetCoordinateType(0);
         },
         {"Point ID  : B7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DMSettingsC settings;
        c.set(settings);
        DataManagementPointCtrlC* line = show(new DataManagementPointCtrlC(m_database, &settings));
        EXPECT_EQ(stepThrough(line), c.shown);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(DataManagementPointCtrlTest, TheScreensChooseAndReadPointsByIdAndExactly)
{
    storeJobPoints();
    DataManagementPointCtrlC* line = show(new DataManagementPointCtrlC(m_database, nullptr));
    ScreenTest::EventLog events(line->GetSubject());
    EXPECT_FALSE(line->IsPointValid()) << "the empty choice comes first";
    EXPECT_TRUE(line->GetSelectedPoint().IsNull());

    ASSERT_TRUE(line->SelectedPoint(u"P1", false));
    EXPECT_EQ(ScreenTest::Utf8(line->GetSelectedPointStr(false)), "P1");
    const StringC first = line->GetSelectedPointStr(true);
    const std::string digits = std::to_string(m_ids[4]);
    const StringC second(std::u16string(digits.begin(), digits.end()));
    EXPECT_NE(first, second) << "the exact text names one of the two points of P1";
    ASSERT_TRUE(line->SelectedPoint(second, true));
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    EXPECT_EQ(line->GetSelectedPoint()->GetUniqueId(), m_ids[4]);
    EXPECT_EQ(line->GetSelectedPoint()->GetPosition().GetCoords().GetOrd3(), 12.0);
    transaction.Commit();

    EXPECT_FALSE(line->SelectedPoint(u"ZZ", false)) << "no such id";
    EXPECT_FALSE(line->SelectedPoint(u"999999", true)) << "no such point";
    EXPECT_FALSE(line->SelectedPointRef(ODM::DbTechnicalPointRefC()));
    EXPECT_EQ(line->GetSelectedPointStr(true), second) << "a failed choice keeps the one before";
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(ScreenTest::Utf8(Screen().lines.at(0)), "Point ID  : P1");

    line->MoveToEnd(true, true);
    EXPECT_EQ(line->GetSelectedPointStr(true), second) << "the last point";
    line->MoveToEnd(false, false);
    EXPECT_FALSE(line->IsPointValid());
    EXPECT_EQ(events.events, (std::vector<ScreenTest::EventLog::EventT>{{1, 0}}))
        << "only MoveToEnd with notify tells, as a key choice does";
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(events.Count(1), 2u);
    EXPECT_EQ(line->GetSelectedPointStr(true), first);
    EXPECT_TRUE(line->SelectedPoint(u"", false)) << "an empty id is the empty choice";
    EXPECT_FALSE(line->IsPointValid());
}

TEST_F(DataManagementPointCtrlTest, RefreshListReadsTheJobAgainAndKeepsTheChoice)
{
    storeJobPoints();
    DMSettingsC settings;
    settings.GetPointFilterSetting().SetNoNonePoints(true);
    DataManagementPointCtrlC* line = show(new DataManagementPointCtrlC(m_database, &settings));
    ASSERT_TRUE(line->SelectedPoint(u"A2", false));
    const std::vector<unsigned long> added = store({{u"C9", localPosition(1.0, 2.0, 3.0)}});
    EXPECT_FALSE(line->SelectedPoint(u"C9", false)) << "read when first asked";
    line->RefreshList();
    EXPECT_EQ(ScreenTest::Utf8(line->GetSelectedPointStr(false)), "A2") << "the choice stays";
    EXPECT_TRUE(line->SelectedPoint(u"C9", false));

    line->SetCoordinateType(0);
    EXPECT_EQ(ScreenTest::Utf8(line->GetSelectedPointStr(false)), "B7") << "C9 is not listed: the first choice";
    EXPECT_FALSE(line->SelectedPoint(u"C9", false));
    line->SetCoordinateType(1);
    EXPECT_TRUE(line->SelectedPoint(u"C9", false));
    EXPECT_FALSE(line->SelectedPoint(u"B7", false));
}

TEST_F(DataManagementPointCtrlTest, WithoutAJobTheLineListsTheDataJob)
{
    storeJobPoints();
    {
        DataManagementPointCtrlC none;
        EXPECT_EQ(none.GetDatabase(), nullptr) << "no data job chosen";
        EXPECT_FALSE(none.SelectedPoint(u"P1", false));
        EXPECT_TRUE(none.GetSelectedPoint().IsNull());
        EXPECT_EQ(none.GetSelectedPointStr(true), StringC());
    }
    ABL::AppSystemInfoC::Instance()->SetDataJob(m_info, DEVICE);
    DataManagementPointCtrlC line;
    EXPECT_EQ(line.GetDatabase(), m_database) << "the one open job database";
    EXPECT_TRUE(line.SelectedPoint(u"A2", false));
}

} // namespace
