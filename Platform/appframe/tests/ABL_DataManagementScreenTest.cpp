// The point list screen over a real job, driven by key scripts: which points
// it lists in which order, and which point the model's list stands on when
// the screen has closed; and the screens of the point list and the point
// editor against their stored images.
#include "appframe/ABL_DataManagementController.h"

#include "AblPointScreenTest.h"
#include "appframe/ABL_DMPointEditController.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ABL::DataManagementControllerC;
using ABL::DMSettingsC;
using ABL::TEST::localPosition;
using ABL::TEST::wgs84Position;

// Runs the point list controller with posted keys and compares the text lines, the close code and
// the current point with tables of cases. Data goes from storeJobPoints into the job, from there
// through the controller's model into the list, and the tests read it back from the screen or,
// through current(), from the model. open() keeps a reference on the model, so the model outlives
// its screen. The next open() overwrites that pointer, so a loop gives the reference back and
// nulls it first; TearDown releases one that is left.
class DataManagementScreenTest : public ABL::TEST::PointScreenTest {
protected:
    // The ids stand in listing order: m_ids[0] is the first P1, [1] is B7, [3] is A2 and [4] is
    // the second P1.
    void storeJobPoints() { m_ids = storeListPoints(); }

    // Opens the screen in an application of its own; its model is kept for
    // a look after the screen closed, and its close code recorded.
    DataManagementControllerC* open(DataManagementControllerC* screen)
    {
        // The reference is taken before the application runs, because the controller may be gone
        // by the time a test looks at the model. An earlier m_model is not released here.
        m_model = screen->GetDataManagementModel();
        m_model->AddRef();
        auto* app = new GUI::SingleControllerAppC;
        // Attached before the application becomes active, so that a close during the first
        // processing is recorded too.
        m_closed.observer.Attach(app->GetOnApplicationClosedSubject());
        EXPECT_TRUE(app->SetController(screen));
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        return screen;
    }
    void TearDown() override
    {
        // Null when no screen was opened or when the test has already given the reference back.
        if (m_model != nullptr) {
            m_model->Release();
        }
        PointScreenTest::TearDown();
    }

    // The id and unique id of the model's current point.
    std::pair<std::u16string, unsigned long> current()
    {
        // The point is read inside a transaction, and its id is copied into a string of its own
        // before the commit. The list must stand on a point: on an empty list the reference is
        // null and cannot be followed.
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbTechnicalPointRefC point = m_model->GetPointListIterator()->GetCurrentPointRef();
        std::pair<std::u16string, unsigned long> found{point->GetAbstractPoint()->GetPointId(), point->GetUniqueId()};
        transaction.Commit();
        return found;
    }

    std::vector<unsigned long> m_ids;
    ABL::DataManagementModelC* m_model = nullptr;
    ScreenTest::EventLog m_closed;
};

TEST_F(DataManagementScreenTest, TheListShowsThePointsInTheOrderOfItsPointList)
{
    // Two of the five stored points share the id P1, so P1 is expected twice in each case.
    storeJobPoints();
    const struct {
        const char* what;
        // A function instead of a finished controller, so that a screen is built when its case
        // runs and not while the table is set up.
        std::function<DataManagementControllerC*(ODM::DbDatabaseC*)> make;
        // The expected lines begin with the " Points" line and the column heading; the points
        // follow from the third entry on.
        std::vector<std::string> lines;
    } cases[] = {
        {"the job's points in its order", [](ODM::DbDatabaseC* db) { return new DataManagementControllerC(db); },
         {" Points", "Point ID", "P1", "B7", "N", "A2", "P1"}},
        {"settings with page view 9 and without points that have no coordinates",
         [](ODM::DbDatabaseC* db) {
             auto* settings = new DMSettingsC;
             settings->SetPageView(9);
             // N is the point without coordinates, so this filter shortens the list from five
             // points to four and leaves the order of the others as it was.
             settings->GetPointFilterSetting().SetNoNonePoints(true);
             return new DataManagementControllerC(db, nullptr, settings, false);
         },
         {" Points", "Point ID", "P1", "B7", "A2", "P1"}},
        {"a point list sorted by id",
         [](ODM::DbDatabaseC* db) {
             ABL::DMPointFilterSettingC byId;
             byId.SetSortOrder(ABL::DMPointFilterSettingC::SORT_BY_POINT_ID);
             return new DataManagementControllerC(db, new ABL::PointListIteratorC(db, &byId, false), nullptr, false);
         },
         {" Points", "Point ID", "A2", "B7", "N", "P1", "P1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.make(m_database));
        EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Job points");
        EXPECT_EQ(ScreenTest::Utf8(Screen().lines), c.lines);
        EXPECT_EQ(ScreenTest::Utf8(Screen().keys[0]), "CONT");
        // The screen is destroyed and the pending work done before the model's last look is given
        // up, so the next case starts without an active application.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        m_model->Release();
        m_model = nullptr;
    }
}

TEST_F(DataManagementScreenTest, TheChosenPointIsThePointListsCurrentPoint)
{
    storeJobPoints();
    struct CaseT {
        const char* what;
        std::vector<uint16_t> keys;
        long closedWith;
        std::u16string id;
        unsigned long unique;
    };
    // Built after the points are stored, because the expected unique ids are read from m_ids here.
    // From the first P1, three steps down pass B7 and N and reach A2, which is m_ids[3]; a fourth
    // reaches the second P1, m_ids[4].
    const CaseT cases[] = {
        {"cursor down three times, CONT", {GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN,
                                           GUI::KEY_F1},
         GUI::EC_KEY_CONT, u"A2", m_ids[3]},
        {"the second P1 by ENTER", {GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN,
                                    GUI::KEY_CURSOR_DOWN, GUI::KEY_ENTER},
         GUI::EC_KEY_CONT, u"P1", m_ids[4]},
        {"B7 searched by typing, CONT", {'B', GUI::KEY_F1}, GUI::EC_KEY_CONT, u"B7", m_ids[1]},
        {"ESC: no choice, the list stays on its first point", {GUI::KEY_CURSOR_DOWN, GUI::KEY_ESC},
         GUI::EC_KEY_BACK, u"P1", m_ids[0]},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is shared by the cases; without clearing it the count of one event below would
        // fail from the second case on.
        m_closed.events.clear();
        open(new DataManagementControllerC(m_database));
        for (const uint16_t key : c.keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
        // Stops the test before events[0] is read from an empty log. The model reference is then
        // released by TearDown.
        ASSERT_EQ(m_closed.events.size(), 1u);
        EXPECT_EQ(m_closed.events[0].event, c.closedWith);
        // The id alone could not tell the two P1 points apart, so the unique id is compared as
        // well. After ESC the model still stands on m_ids[0], although the cursor had moved to B7.
        EXPECT_EQ(current(), std::make_pair(c.id, c.unique));
        m_model->Release();
        m_model = nullptr;
    }
}

TEST_F(DataManagementScreenTest, AnEmptyListChoosesNothing)
{
    // No points are stored in this test, so the list has nothing to stand on.
    open(new DataManagementControllerC(m_database));
    // Set before the key is pressed, so that the message is answered with its default and logged
    // instead of waiting for a user.
    ABL::MessageAnswersC::SetHeadless(true);
    Press({GUI::KEY_F1});
    EXPECT_NE(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the screen stays";
    EXPECT_EQ(system.LoggedTexts().back(), "Message 463: No point selected - answer 2 (default)");
    EXPECT_TRUE(m_model->GetPointListIterator()->GetCurrentPointRef().IsNull());
}

// The list and the editor of one of its points, pixel by pixel.
TEST_F(DataManagementScreenTest, TheListAndTheEditorShowTheStoredImages)
{
    storeJobPoints();
    open(new DataManagementControllerC(m_database));
    // Moves the selection to A2, so the stored image shows a selected row that is not the first.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Platform/appframe/tests/data/point-list-screen.bmp.gz"),
                                       "appframe-point-list-screen");
    // CONT closes the list and makes A2 the current point of the model kept by open(), from which
    // the editor below gets its point.
    Press({GUI::KEY_F1});

    auto* model = new ABL::DMPointEditModelC;
    model->SetDatabase(m_database);
    model->SetTechnicalPointRef(m_model->GetPointListIterator()->GetCurrentPointRef());
    OpenScreen(new ABL::DMPointEditControllerC(model));
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Platform/appframe/tests/data/point-edit-screen.bmp.gz"),
                                       "appframe-point-edit-screen");
}

} // namespace
