// A customised projection of kind 12 chosen on the parameter panel makes
// "Bessel" in the coordinate-system database when it is missing, with the
// semi-major axis and flattening exact, and chooses it; chosen again it
// makes nothing. The store killed before every file call leaves Bessel
// whole or absent, and there once the panel went on.
#include "DET_DetCrdSysApplication.h"
#include "DET_ParameterPanel.h"

#include "GblConfigScreenFixture.h"
#include "KillSweep.h"

#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbEllipsoidExtent.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbProjectionParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_CommonDbList.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace DetStandardEllipsoidTests {

// Drives the parameter panel over a small database in the fixture's folder and judges the outcome
// by what a reopened database holds. prepare() lays the database down, choose() opens the panel
// and picks a projection, and bessels() reads the result back. One test takes these steps
// directly; the other hands them to a kill sweep, whose run leaves a note of what the panel had
// selected. Order matters throughout: connections are closed before the folder is replaced, and
// the screens are destroyed before the database is read.
struct EllipsoidT {
    double a;
    double f;
};

class DetStandardEllipsoidTest : public GBL::TEST::ConfigScreenFixture {
protected:
    // Key of the note a swept run leaves: 1 when the panel had Bessel selected, 0 when not. It is
    // read with 0 as the default, so a run killed before it could write the note counts as not
    // chosen.
    static constexpr std::int32_t kChosen = 1;

    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        // Screens go first and the pending work runs, so that no panel outlives the connection its
        // lists read from.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ConfigScreenFixture::TearDown();
    }
    static std::filesystem::path work()
    {
        // The folder prepare() deletes whole, and the one the kill sweep is given.
        ABL::AppSystemInfoC* system = ABL::AppSystemInfoC::Instance();
        return system->GetDatabasePath(system->GetDefaultDevice(), 0);
    }
    // The coordinate-system database with two projections and no ellipsoid, closed.
    static void prepare()
    {
        // An open connection would go on referring to the files deleted next, so the jobs are
        // cleared first.
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        std::filesystem::remove_all(work());
        std::filesystem::create_directories(work());
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        ASSERT_NE(systems, nullptr);
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        // Kind 12 is what makes the panel want Bessel. "Plain" below is the counterpart that
        // leaves the ellipsoid free.
        const ODM::DbCustomizedPrjParamC custom(ODM::DbCustomizedPrjParamC::CustomizedPrjKindT{12});
        ODM::DbProjectionC country(u"Country", 0.0, 0, &custom);
        (void)ODM::DbProjectionC::CreateProjection(systems, &country);
        ODM::DbTransverseMercatorPrjParamC tm;
        tm.SetZoneWidth(0.1);
        ODM::DbProjectionC plain(u"Plain", 0.0, 0, &tm);
        (void)ODM::DbProjectionC::CreateProjection(systems, &plain);
        transaction.Commit();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    // The ellipsoids named "Bessel" the database holds, read afresh.
    static std::vector<EllipsoidT> bessels()
    {
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        std::vector<EllipsoidT> found;
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        EXPECT_NE(systems, nullptr);
        // A missing database also gives an empty list, but with a failure recorded, so it cannot
        // pass for an absent Bessel.
        if (systems == nullptr) {
            return found;
        }
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbEllipsoidExtentC extent(systems, true);
        ODM::DbEllipsoidIteratorC iterator;
        extent.SetupIterator(nullptr, iterator);
        for (ODM::DbEllipsoidRefC e; iterator.Next(e);) {
            // The loop does not stop at the first match: a Bessel made twice has to show as two
            // entries.
            if (StringC(e->GetName()) == StringC(u"Bessel")) {
                // The numbers are copied out because the connection is closed before the caller
                // looks at them.
                found.push_back({e->GetSemiMajorAxis(), e->GetFlattening()});
            }
        }
        transaction.Commit();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        return found;
    }
    // The parameter panel of a classic system, the projection chosen.
    static DET::ParameterPanelControllerC* choose(DET::DetCrdSysModelC* model, const char16_t* projection)
    {
        auto* panel = new DET::ParameterPanelControllerC(10030, model);
        OpenScreen(panel);
        ABL::CommonDbListLineC* line = panel->GetParameterDialog()->GetProjectionLine();
        // Null tells the caller that the projection is not in the list; both tests check for it.
        if (line == nullptr || !line->SelectName(StringC(projection))) {
            return nullptr;
        }
        line->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, 0); // the choice changed, as a key tells it
        GUI::PresentationLoopC::ProcessPending();
        return panel;
    }
    static DET::DetCrdSysModelC* classicModel()
    {
        auto* model = new DET::DetCrdSysModelC(nullptr);
        model->GetTrafoSet()->SetKind(ODM::DbTransformationSetC::KindT(1));
        return model;
    }
};

TEST_F(DetStandardEllipsoidTest, ACountryProjectionMakesBesselOnce)
{
    prepare();
    DET::DetCrdSysModelC* model = classicModel();
    DET::ParameterPanelControllerC* panel = choose(model, u"Country");
    ASSERT_NE(panel, nullptr);
    ABL::CommonDbListLineC* ellipsoid = panel->GetParameterDialog()->GetEllipsoidLine();
    EXPECT_EQ(ellipsoid->GetSelectedName(), StringC(u"Bessel"));
    EXPECT_EQ(ellipsoid->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled) << "the projection fixes it";
    // Another projection frees the line; the country projection again finds Bessel.
    ASSERT_TRUE(panel->GetParameterDialog()->GetProjectionLine()->SelectName(StringC(u"Plain")));
    // The line's state is checked straight after this call with no pending work processed between,
    // so the panel has to react within Notify itself.
    panel->GetParameterDialog()->GetProjectionLine()->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, 0);
    EXPECT_EQ(ellipsoid->GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite);
    ASSERT_TRUE(panel->GetParameterDialog()->GetProjectionLine()->SelectName(StringC(u"Country")));
    // This second choice must find the stored Bessel; if it made another, the count below would be
    // 2.
    panel->GetParameterDialog()->GetProjectionLine()->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, 0);
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    const std::vector<EllipsoidT> found = bessels();
    ASSERT_EQ(found.size(), 1u) << "made once";
    // Compared for equality, not nearness: a value rounded on its way into or out of the database
    // fails. The flattening is about 1/299.15.
    EXPECT_EQ(found[0].a, 6377397.155);
    EXPECT_EQ(found[0].f, 0.0033427731816160996);
}

TEST_F(DetStandardEllipsoidTest, AMakingKilledAnywhereLeavesBesselWholeOrAbsent)
{
    std::size_t absent = 0;
    // Accepts two states: no Bessel, provided the run had not noted it as chosen, or one with both
    // values exact. A Bessel without a note is fine, since the kill may fall between the commit
    // and the note.
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const std::vector<EllipsoidT> found = bessels();
        EXPECT_LE(found.size(), 1u);
        if (found.empty()) {
            ++absent;
            EXPECT_NE(run.last(kChosen, 0), 1) << "chosen on the screen, then lost";
        } else {
            EXPECT_EQ(found[0].a, 6377397.155);
            EXPECT_EQ(found[0].f, 0.0033427731816160996);
        }
        // HasFailure covers the whole test, so after one failed run this returns false for later
        // ones too.
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run counted =
        TestSupport::KillSweep(work())
            .before([] { prepare(); })
            .quickOnRequest(24)
            .sweep(
                [] {
                    DET::ParameterPanelControllerC* panel = choose(classicModel(), u"Country");
                    const bool chosen = panel != nullptr &&
                        panel->GetParameterDialog()->GetEllipsoidLine()->GetSelectedName() == StringC(u"Bessel");
                    // Noted before the screens and connections are taken down: a run killed during
                    // that shutdown still carries the 1, and the check then insists that Bessel is
                    // on disk.
                    TestSupport::KillSweep::note(kChosen, chosen ? 1 : 0);
                    GUI::AppMgntC::Instance()->DestroyAll();
                    GUI::PresentationLoopC::ProcessPending();
                    ABL::AppSystemInfoC::Instance()->ClearJobs();
                },
                check);
    EXPECT_EQ(counted.last(kChosen, 0), 1) << "the unkilled run chose Bessel";
    // Guards the sweep itself: if Bessel were present after each kill, none would have struck
    // before the store and the check would have proved little.
    EXPECT_GT(absent, 0u) << "some kills came before the commit";
    EXPECT_EQ(bessels().size(), 1u);
}

} // namespace DetStandardEllipsoidTests
