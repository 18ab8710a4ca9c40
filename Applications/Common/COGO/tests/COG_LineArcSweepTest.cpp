// The line calculation's and the segmentation's stores killed before each
// of their file calls: the job reopens with the point and its run's record
// both or neither, and with all 999 points of a segmentation and its
// record or none of them; what a store acknowledged is never lost.
#include "COG_CogoApplication.h"
#include "COG_ElementRecords.h"
#include "COG_LineCalcs.h"
#include "COG_LineCalcsInput.h"
#include "COG_Segmentation.h"

#include "CogoJobFixture.h"
#include "KillSweep.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

namespace CogLineArcSweepTests {

using namespace CogTest;

using CrsT = SDI::CoordinateReferenceSystemC;
using D = COG::LineCalcsInputDialogC;

// Key under which the swept body notes whether the screen reported a store. The checks read it
// with default 0, so a run killed before the note counts as not acknowledged.
constexpr std::int32_t kStored = 1;
constexpr double N0 = 5318000.0, E0 = 537000.0;

// What the reopened job holds: the calculated points (class 35), how many
// of them have their run's record, and the records' point counts.
struct HeldT {
    std::size_t points = 0;
    // Counted per point, not per record: 999 points that share one run with a record add 999. Any
    // point without its record leaves this below points.
    std::size_t withRecord = 0;
    // Filled only from segmentation records. Equal counts collapse, so a whole segmentation leaves
    // the single value 999 and a base point leaves the set empty.
    std::set<long> recordCounts;
};

// Fixture for both sweeps: prepare() builds a fresh job, open() brings up the line screen on it,
// and reopened() closes everything and reads back what the job holds.
class CogoElementSweep : public CogoJobTest {
protected:
    // Builds the job with S, E and C. The offsets 0.6 and 0.8 make S to E exactly `length` long:
    // for 10 they are 6 and 8, and the root of 36 + 64 is 10.
    void prepare(double length)
    {
        // Screens left from an earlier run go first, before the job is made anew.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        // A fatal failure in here returns from prepare(), so no measurement is stored into a job
        // that was not made.
        ASSERT_NO_FATAL_FAILURE(makeSweepJob());
        const auto at = [](double n, double e, double h) {
            return SDI::PositionC(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1}),
                                  SDI::CoordinatePointC(n, e, h), SDI::CoordinateQualityC(), SDI::UndulationMementoC());
        };
        (void)ABL::TEST::storeMeasurement(m_job, u"S", at(N0, E0, 100), 1);
        (void)ABL::TEST::storeMeasurement(m_job, u"E", at(N0 + 0.6 * length, E0 + 0.8 * length, 110), 2);
        (void)ABL::TEST::storeMeasurement(m_job, u"C", at(N0 + 20, E0, 105), 3);
        // The job list is emptied and the pointer dropped with it; open() and reopened() each
        // activate the job again.
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
    }
    // The line screen from the program menu with task `task` on S to E.
    COG::LineCalcsControllerC* open(unsigned short task)
    {
        // Each early nullptr makes the swept body return without a note, which the final check on
        // the unkilled run then reports as not stored.
        if (!activateSweepJob()) {
            return nullptr;
        }
        ABL::InstallMenuKeys();
        openFromProgramMenu('4');
        auto* app = dynamic_cast<COG::CogoApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        auto* screen = app != nullptr ? dynamic_cast<COG::LineCalcsControllerC*>(
                                            app->GetController(COG::CogoApplicationC::SLOT_LINE))
                                      : nullptr;
        if (screen == nullptr) {
            return nullptr;
        }
        D* page = screen->GetInputPage()->GetDialog();
        // The task is set before the method, each by focusing its line and turning the choice with
        // the cursor key as a user would.
        for (const auto& [id, item] : {std::pair<long, long>{D::CCF_TASK, task}, {D::CCF_METHOD, 0}}) {
            GUI::ComboLineCtrlC* choice = page->GetLine(id);
            (void)page->SetFocusCtrl(choice);
            // Four turns at most, so a choice that never shows the wanted id ends the loop instead
            // of hanging the sweep.
            for (int turns = 0; turns < 4 && choice->GetComboBoxCtrl()->GetSelectedId() != item; ++turns) {
                Press({GUI::KEY_CURSOR_RIGHT});
            }
        }
        for (const auto& [id, point] : {std::pair<long, const char16_t*>{D::CCF_START, u"S"}, {D::CCF_END, u"E"},
                                        {D::CCF_OFFSET_POINT, u"C"}}) {
            ABL::DataManagementPointCtrlC* chooser = page->GetPointLine(id);
            chooser->RefreshList();
            (void)chooser->SelectedPoint(StringC(point), false); // the job's point
        }
        return screen;
    }
    void close()
    {
        // The screens are destroyed and their pending work is run before the jobs they work on are
        // cleared.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    HeldT reopened()
    {
        close();
        // EXPECT rather than ASSERT, since the function returns a value. A job that fails to open
        // is a recorded failure, so its empty counts cannot pass for "nothing stored".
        EXPECT_TRUE(activateSweepJob()) << "the job opens";
        HeldT held;
        if (m_job != nullptr) {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            ODM::DbTechnicalPointIteratorC iterator;
            ODM::DbTechnicalPointExtentC(m_job, true).Select(nullptr, nullptr, iterator, nullptr);
            for (ODM::DbTechnicalPointRefC point; iterator.Next(point);) {
                // Leaves out the measured S, E and C, so that points holds calculated results
                // alone.
                if (static_cast<long>(point->GetPosition().GetCoordinateClass()) != 35) {
                    continue;
                }
                ++held.points;
                const ODM::DbApplicationRefC run = point->GetCreatorApplication();
                // The point is already counted, so one without a creating run shows up as a
                // difference between points and withRecord.
                if (run.IsNull()) {
                    continue;
                }
                // The cast only satisfies the constructor; the record is just read here.
                COG::ElementRecordC record(const_cast<ODM::DbGenericResultC*>(run->PeekGenericResult()));
                // A segmentation's record is told by its point count, a base point's by the base
                // id K1 that the test types in.
                if (record.Has(COG::CogoSegmentationApplResults::c_szKEY_NUMBER_OF_POINTS_CREATED)) {
                    ++held.withRecord;
                    held.recordCounts.insert(static_cast<long>(
                        record.GetNumber(COG::CogoSegmentationApplResults::c_szKEY_NUMBER_OF_POINTS_CREATED)));
                } else if (record.GetText(COG::CogoLineCalcsApplResults::c_BASE.id) == StringC(u"K1")) {
                    ++held.withRecord;
                }
            }
            transaction.Commit();
        }
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
        return held;
    }
};

// STORE of a base point killed anywhere: the point and its record, or neither.
TEST_F(CogoElementSweep, ABasePointStoreKilledAnywhereLeavesPointAndRecordTogether)
{
    std::size_t absent = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const HeldT held = reopened();
        // Together with the limit of one point below, this admits only 0 and 0 or 1 and 1.
        EXPECT_EQ(held.points, held.withRecord) << "a point without its record";
        EXPECT_LE(held.points, 1u);
        if (held.points == 0) {
            ++absent;
            // Only the loss of a noted store is an error. A kill between the store and its note
            // leaves the point without a note, which is allowed.
            EXPECT_NE(run.last(kStored, 0), 1) << "acknowledged, then lost";
        }
        // False as soon as any expectation of this test has failed, including the one inside
        // reopened().
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run counted =
        TestSupport::KillSweep(work())
            .before([this] { prepare(10.0); })
            .budget(20)
            .sweep(
                [this] {
                    COG::LineCalcsControllerC* screen = open(COG::LineCalcsModelC::TASK_BASE_POINT);
                    if (screen == nullptr) {
                        return;
                    }
                    Press({GUI::KEY_F1});
                    Type("K1");
                    // Enter ends the entry of the id, and F1 then stores.
                    Press({GUI::KEY_ENTER, GUI::KEY_F1});
                    // Here the result page disappearing is the sign of a store; the segmentation
                    // below looks for the opposite, a result page appearing.
                    const bool stored = screen->GetController(COG::LineCalcsControllerC::RESULT_ID) == nullptr;
                    TestSupport::KillSweep::note(kStored, stored ? 1 : 0);
                    // Closing is part of the swept body, so file calls it makes can be killed too.
                    close();
                },
                check);
    EXPECT_EQ(counted.last(kStored, 0), 1) << "the unkilled run stored";
    const HeldT held = reopened();
    EXPECT_EQ(held.points, 1u);
    EXPECT_EQ(held.withRecord, 1u);
    // Without a kill ahead of the store, the "neither" half of the rule would pass untested.
    EXPECT_GT(absent, 0u) << "no kill came before the store";
}

// A segmentation of 999 m into 1000 segments killed anywhere: its 999
// points and its record, or nothing of it.
TEST_F(CogoElementSweep, ASegmentationKilledAnywhereIsWholeOrAbsent)
{
    std::size_t absent = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const HeldT held = reopened();
        if (held.points == 0) {
            ++absent;
            EXPECT_NE(run.last(kStored, 0), 1) << "acknowledged, then lost";
        } else {
            // A partial write, say 500 points, is not zero and so lands here and fails.
            EXPECT_EQ(held.points, 999u);
            EXPECT_EQ(held.withRecord, 999u);
            EXPECT_EQ(held.recordCounts, std::set<long>{999});
        }
        return !::testing::Test::HasFailure();
    };
    // 999 m in 1000 segments gives steps of 0.999 m and 1000 - 1 = 999 inner points, as S and E
    // already exist. That the length is also 999 does not matter to the count.
    const TestSupport::KillSweep::Run counted =
        TestSupport::KillSweep(work())
            .before([this] { prepare(999.0); })
            .budget(12)
            .sweep(
                [this] {
                    COG::LineCalcsControllerC* screen = open(COG::LineCalcsModelC::TASK_SEGMENTATION);
                    if (screen == nullptr) {
                        return;
                    }
                    Press({GUI::KEY_F1});
                    auto* define = dynamic_cast<COG::DefineSegmentationControllerC*>(
                        screen->GetController(COG::LineCalcsControllerC::SEGMENTATION_ID));
                    // The definition page must have opened on F1; if not, the body ends without a
                    // note.
                    if (define == nullptr) {
                        return;
                    }
                    COG::DefineSegmentationDialogC* dialog = define->GetDialog();
                    (void)dialog->SetFocusCtrl(dialog->GetLine(COG::DefineSegmentationDialogC::LINE_SEGMENTS));
                    Type("1000");
                    Press({GUI::KEY_ENTER});
                    (void)dialog->SetFocusCtrl(dialog->GetLine(COG::DefineSegmentationDialogC::LINE_FIRST_ID));
                    Type("S1");
                    Press({GUI::KEY_ENTER, GUI::KEY_F1});
                    const bool stored =
                        define->GetController(COG::DefineSegmentationControllerC::RESULT_ID) != nullptr;
                    TestSupport::KillSweep::note(kStored, stored ? 1 : 0);
                    close();
                },
                check);
    EXPECT_EQ(counted.last(kStored, 0), 1) << "the unkilled run stored";
    const HeldT held = reopened();
    EXPECT_EQ(held.points, 999u);
    EXPECT_GT(absent, 0u) << "no kill came before the store";
}

} // namespace CogLineArcSweepTests
