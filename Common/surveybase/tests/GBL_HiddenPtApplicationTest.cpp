// The hidden-point application run from its command on the running
// firmware, beside the survey screen that proposes the point id: the
// measurement screen takes the auxiliary point from the job and the
// measured bearing and distance, F1 computes, and F1 on the results stores
// the point in the measurement job, read back through a connection of its
// own. Without an activated sensor the command refuses; without a
// receiver position the sun's azimuth is refused; without a measurement job
// the store is refused with the reason.
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_HPntChooseAzimuth.h"
#include "GBL_HPntDeviceDeviation.h"
#include "GBL_HPntDeviceTarget.h"
#include "GBL_HPntExtAngleOffset.h"
#include "GBL_HPntMapPage.h"
#include "GBL_HPntMeasurement.h"
#include "GBL_HPntResult.h"
#include "GBL_HPntTabbedResult.h"
#include "GBL_HPntSlopeDistance.h"
#include "GBL_HiddenPtApplication.h"
#include "GBL_SurveyModel.h"
#include "GblHiddenPointRun.h"
#include "GblInitMenuKeys.h"
#include "GblMeasuringFirmwareFixture.h"
#include "GblScreenValues.h"
#include "GblSurveyScreen.h"
#include "GblTraceLog.h"
#include "StatusScreenProbe.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_TransformationSet.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_ValueLine.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/tests/AblCodeList.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/tests/ScreenFixture.h"
#include "uikit/GUI_Symbol.h"
#include "uikit/tests/GoldenScreen.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using GBL::HiddenPtApplicationC;
using GBL::HPntMeasurementDlgC;

// The model, the positions and the value lines take radians. 48.1 degrees times this factor is
// about 0.8395, and dividing a coordinate by it gives degrees again for the comparisons.
constexpr double kHpaDeg = std::numbers::pi / 180.0;

// Gives each test a job named HIDDEN with the point A, a survey screen that proposes the id for
// the hidden point, and an active projection. A test calls prepare, sets the sensor flag it needs
// and then calls run; the order matters because the command looks at the flag when it is executed.
class GblHiddenPtApplicationTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    // Undoes what prepare and the test set globally. The applications are destroyed and their
    // pending work is run before the coordinate system and the jobs go, so no screen is left that
    // could still ask for either of them. The sensor flag and the coordinate system are shared by
    // all tests of the process, hence the reset.
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::SystemStateC::Instance()->SetSensorActivated(m_sensorWas);
        CVT::ActiveCoordSysC().Uninitialize();
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::MeasuringFirmwareTest::TearDown();
    }

    // The job with A, the survey screen proposing `id` in the survey
    // application, and the UTM zone as the active system.
    void prepare(const char16_t* id)
    {
        // The name matters: the tests that read points back open the job again under the same
        // name, HIDDEN, after letting the jobs go.
        GBL::TEST::activateSurveyJob("HIDDEN");
        ODM::DbDatabaseC* job = ABL::TEST::JobFixture::system().GetMeasJobDatabase(false);
        // An ASSERT leaves just this function, not the test that called it. That is why the
        // callers wrap prepare in ASSERT_NO_FATAL_FAILURE; without it they would go on with a job
        // that is not there.
        ASSERT_NE(job, nullptr);
        (void)ABL::TEST::storeMeasurement(job, u"A", ABL::TEST::measuredAt(48.1 * kHpaDeg, 11.5 * kHpaDeg, 520.0), 1.0);
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::surveyApplicationProposing(id));
        // The central meridian is 9 degrees and A lies at 11.5, so grid north at A differs from
        // true north by about 2.5 times sin 48.1, roughly 1.86 degrees. A computation that mixed
        // up the two norths would miss the expected coordinates.
        CVT::ActiveCoordSysC().SetActiveCoordinateSystem(GBL::TEST::transverseMercatorSystem(9 * kHpaDeg)); // UTM zone 32
        // Taken before the test sets the flag to what it needs, so that TearDown can restore the
        // earlier state.
        m_sensorWas = ABL::SystemStateC::Instance()->IsSensorActivated();
    }
    // Runs command 10060 as the menu does, its tester first; the
    // application it made, or null.
    static HiddenPtApplicationC* run()
    {
        (void)ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(10060); // a refusal leaves no application
        // Screens may be put up by work that is still queued, so the queue is run before the
        // application is looked up.
        GUI::PresentationLoopC::ProcessPending();
        // The cast gives null when no application of this type is registered as well as when it is
        // of another class. The tests take null as a refusal of the command.
        return dynamic_cast<HiddenPtApplicationC*>(
            GUI::AppMgntC::Instance()->GetApplication(HiddenPtApplicationC::APPLICATION_TYPE));
    }

    bool m_sensorWas = false;
};

// The whole way once: the method and the inputs on the measurement screen, F1 to compute, the
// result in the model, F1 to store, and the point read from the job opened again. The other tests
// vary single steps of this path.
TEST_F(GblHiddenPtApplicationTest, ComputesAndStoresAPointByBearingAndDistance)
{
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP1"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HPntMeasurementCtrlC* measurement = app->GetMeasurement();
    ASSERT_NE(measurement, nullptr);
    HPntMeasurementDlgC& dialog = *measurement->GetMeasurementDialog();
    // The method comes first because it decides which lines the screen has. The point, bearing and
    // distance lines are fetched after it, so the pointers belong to the lines now shown.
    ABL::SelectChoice(dialog.GetLine(HPntMeasurementDlgC::LINE_METHOD), GBL::HPM_BearingDistance);
    auto* point = static_cast<ABL::DataManagementPointCtrlC*>(dialog.GetLine(HPntMeasurementDlgC::LINE_POINT_A));
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(point->SelectedPoint(u"A", false));
    // A true bearing in radians, about 40.1 degrees. Less the convergence of 1.86 degrees at A it
    // is a grid bearing of about 38.2 degrees.
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_A), 0.7);
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A), 35.0);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_NE(app->GetResults(), nullptr) << "the computation opened the results";
    // The point of "TransverseMercatorProj -l 9 -k 0.9996" (see the
    // computation's test): A + 35 m along 0.7 rad less the convergence.
    const SDI::PositionC& p = app->GetHiddenPtModel()->GetHiddenPoint();
    // A check by hand: 35 cos 0.7 is 26.8 m north, or 0.00024 degrees of latitude, and 35 sin 0.7
    // is 22.5 m east, or 0.00030 degrees of longitude at 48.1 degrees. The tolerance of 1e-8
    // degrees is about a millimetre on the ground.
    EXPECT_NEAR(p.GetCoords().GetOrd1() / kHpaDeg, 48.100240742836505, 1e-8);
    EXPECT_NEAR(p.GetCoords().GetOrd2() / kHpaDeg, 11.50030272337464, 1e-8);

    GBL::TEST::pressKeys({GUI::KEY_F1});
    // The application is looked up again by its type. The pointer from before the key press must
    // not be used here, because the application it names has been closed.
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetApplication(HiddenPtApplicationC::APPLICATION_TYPE), nullptr)
        << "stored: the application closed";
    // The firmware's own connection goes first, so the point below comes from what was written to
    // the job and not from objects still held in memory.
    ABL::TEST::JobFixture::system().ClearJobs();
    GBL::TEST::FreshJobC job("HIDDEN");
    const std::vector<ODM::DbTechnicalPointRefC> points = ABL::TEST::pointsOf(job.database(), u"HP1", 32);
    ASSERT_EQ(points.size(), 1u);
    const ODM::DbApplicationRefC application = points.front()->GetCreatorApplication();
    ASSERT_FALSE(application.IsNull());
    EXPECT_EQ(std::u16string(application->GetApplId()), u"HiddenPoint");
    // The application type is 10061 plus the number of the method, and bearing and distance has
    // the number 0. Another method chosen above would need another value here.
    EXPECT_EQ(application->GetApplType(), 10061u);
    const SDI::PositionC stored = points.front()->GetPosition();
    // The same latitude as in the model before the store, to the same tolerance: the position must
    // not be changed or rounded on its way into the job.
    EXPECT_NEAR(stored.GetCoords().GetOrd1() / kHpaDeg, 48.100240742836505, 1e-8);
    EXPECT_EQ(stored.GetCoordinateClass(), SDI::PositionC::CoordinateClassEnumT{35});
    EXPECT_EQ(stored.GetCoordinateSubClass(), SDI::PositionC::CoordinateSubClassEnumT{6});
}

// The results' code page reached by keys: cursor right from the result
// page, the code TREE chosen, its height entered outside its limits is
// refused on F1 (the code page shown again with the focus on the value,
// nothing stored); mended, F1 stores the hidden point with its code and
// values.
TEST_F(GblHiddenPtApplicationTest, TheResultsCodePageGivesTheStoredPointItsCode)
{
    // The code list is put into the job before the application is started, so the codes are there
    // when the results open their code page.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP13"));
    (void)ABL::TEST::makeCodeList(ABL::TEST::JobFixture::system().GetMeasJobDatabase(false));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    ABL::MessageAnswersC::SetHeadless(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    HPntMeasurementDlgC& dialog = *app->GetMeasurement()->GetMeasurementDialog();
    ABL::SelectChoice(dialog.GetLine(HPntMeasurementDlgC::LINE_METHOD), GBL::HPM_BearingDistance);
    auto* point = static_cast<ABL::DataManagementPointCtrlC*>(dialog.GetLine(HPntMeasurementDlgC::LINE_POINT_A));
    ASSERT_TRUE(point->SelectedPoint(u"A", false));
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_A), 0.7);
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A), 35.0);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_NE(app->GetResults(), nullptr);

    // The same key does two things here. The first cursor right turns from the result page to the
    // code page; after a cursor down to the code line the second one steps to a code, and the last
    // cursor down goes to that code's first value.
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
    const std::string shown = GUI::DesktopC::Instance()->GetScreenText().Dump();
    // Checked before typing, because the digits go to whatever has the focus. With another code
    // chosen, the 45 would land in a different value and the refusal below would mean nothing.
    ASSERT_NE(shown.find("TREE"), std::string::npos) << shown;
    ScreenTest::Keys::Type("45");
    // ENTER ends the edit and cursor left turns back to the result page, so F1 is pressed with the
    // code page hidden. The check of the active page then shows that the refusal itself brought
    // the code page back.
    GBL::TEST::pressKeys({GUI::KEY_ENTER, GUI::KEY_CURSOR_LEFT, GUI::KEY_F1});
    ASSERT_NE(app->GetResults(), nullptr) << "refused: the results stay";
    // Pages count from 0: the result page is 0 and the code page 1.
    EXPECT_EQ(app->GetResults()->GetActivePage(), 1) << "the code page shown again";
    ScreenTest::Keys::Type("12"); // the focus on the refused value
    // No line is chosen by hand between the refusal and this input. If the focus were not on the
    // height, the 12 would go elsewhere and the stored values below would differ.
    GBL::TEST::pressKeys({GUI::KEY_ENTER, GUI::KEY_F1});
    ABL::MessageAnswersC::SetHeadless(false);
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetApplication(HiddenPtApplicationC::APPLICATION_TYPE), nullptr)
        << "stored: the application closed";

    ABL::TEST::JobFixture::system().ClearJobs();
    GBL::TEST::FreshJobC job("HIDDEN");
    EXPECT_EQ(ABL::TEST::pointsOf(job.database(), u"HP13", 32).size(), 1u);
    // The point alone is not enough: it could be stored without its code. One code entry is
    // expected, so the refused first try must not have left a second one.
    const auto codes = ABL::TEST::codesOf(job.database(), u"HP13", 32);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].codeId, u"TREE");
    // Height is the typed 12, written with six decimals. Species and Count were not entered here,
    // so their values come from the code list and must be stored along with the typed one.
    EXPECT_EQ(codes[0].values, (std::vector<std::string>{"Height=12.000000", "Species=ASH", "Count=1"}));
}

// The job goes between the computation and the store: the store is refused
// with the job's reason, the results stay open for another try and no point
// of the id reaches the job.
TEST_F(GblHiddenPtApplicationTest, WithoutAMeasurementJobTheStoreShowsWhyAndWritesNothing)
{
    // Everything up to the results is done with a job in place, so the computation succeeds and
    // the store is the one step that meets the missing job.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP8"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    HPntMeasurementDlgC& dialog = *app->GetMeasurement()->GetMeasurementDialog();
    ABL::SelectChoice(dialog.GetLine(HPntMeasurementDlgC::LINE_METHOD), GBL::HPM_BearingDistance);
    auto* point = static_cast<ABL::DataManagementPointCtrlC*>(dialog.GetLine(HPntMeasurementDlgC::LINE_POINT_A));
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(point->SelectedPoint(u"A", false));
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_A), 0.7);
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A), 35.0);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_NE(app->GetResults(), nullptr) << "the computation opened the results";

    ABL::TEST::JobFixture::system().ClearJobs(); // no measurement job chosen any more
    GBL::TEST::pressKeys({GUI::KEY_F1});
    // The results must survive the refusal, since they hold the computed point. If the application
    // had closed, as it does after a successful store, the user would have to enter everything
    // again.
    EXPECT_NE(app->GetResults(), nullptr) << "refused: the results stay open";
    // Only the start of the logged line is compared, so text that follows the reason does not
    // matter.
    EXPECT_TRUE(loggedStarting("Message 9997: no job chosen"));
    // The job itself was let go, not deleted, so it can be opened again under its name and
    // searched for the id that was refused.
    GBL::TEST::FreshJobC job("HIDDEN");
    EXPECT_TRUE(ABL::TEST::pointsOf(job.database(), u"HP8", 32).empty());
}

TEST_F(GblHiddenPtApplicationTest, WithoutAnActivatedSensorTheCommandRefuses)
{
    // The preparation is the same as for the tests in which the command succeeds. The sensor flag
    // is the one difference, so a null from run can be put down to it.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP2"));
    ABL::SystemStateC::Instance()->SetSensorActivated(false);
    EXPECT_EQ(run(), nullptr);
}

// The azimuth of the sun depends on the place of the observer. This fixture supplies no receiver
// position, so the call has nothing to compute from and must leave the set as it is.
TEST_F(GblHiddenPtApplicationTest, WithoutAReceiverPositionTheSunAzimuthIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP3"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    // The value is put into the line and not into the model. That the model holds 1.25 at the end
    // shows that the typed bearing was taken over and then not replaced by the refused call.
    ABL::ShowValue(measurement.GetMeasurementDialog()->GetLine(HPntMeasurementDlgC::LINE_BEARING_A), 1.25);
    EXPECT_FALSE(measurement.TakeSunAzimuth(0));
    EXPECT_DOUBLE_EQ(app->GetHiddenPtModel()->GetSet(0).bearing, 1.25) << "the typed bearing stays";
}

} // namespace

namespace {

// Takes a value into a line as the user's edit does: shown, then told.
void hpaEnter(GUI::ComboLineCtrlC* line, double value)
{
    // Needed on pages that derive lines from other lines. Showing the value does not stand for an
    // edit, so the change is told separately with the id of the line, and the pending work is run
    // so that the derived lines are up to date when the caller reads them.
    ABL::ShowValue(line, value);
    line->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, static_cast<unsigned long>(line->GetId()));
    GUI::PresentationLoopC::ProcessPending();
}

// Both rounds work on the same model and the same screen. The first has a height difference inside
// the limits of its line and the second one beyond them; in both, page, set and measurement screen
// must agree on the reduced values.
TEST_F(GblHiddenPtApplicationTest, TheSlopeDistancePageReducesIntoTheSetAndWidensTheHeightLine)
{
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP4"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    // The measurement screen has a height difference line only when heights are computed. The
    // setting therefore has to be in place before the lines are rebuilt.
    model.GetConfigModel()->SetComputeHeights(true);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    HPntMeasurementDlgC& dialog = *measurement.GetMeasurementDialog();
    // The order matters: rebuilding makes the lines for the method and the settings, and filling
    // then puts the model's values into them. Done the other way round, the values would go into
    // lines that are about to be replaced.
    dialog.RebuildLines();
    dialog.FillFromModel();

    struct CaseT {
        double slope, elevation, horizontal, height;
    };
    // pi/6 at 10 m: 10 cos 30 deg and 10 sin 30 deg; then a height
    // difference of 150 m, beyond the line's 100 m.
    for (const CaseT& c : {CaseT{10.0, std::numbers::pi / 6, 8.660, 5.000}, CaseT{300.0, std::numbers::pi / 6, 259.808, 150.0}}) {
        // Second round: 300 cos 30 degrees is 259.808 and 300 sin 30 degrees is 150.
        SCOPED_TRACE(c.slope);
        // The function keys depend on the line with the focus. F5 on the distance of A opens the
        // slope page in the slot for A, which is where it is looked up below.
        dialog.FocusLine(HPntMeasurementDlgC::LINE_DISTANCE_A);
        GBL::TEST::pressKeys({GUI::KEY_F5});
        auto* page = dynamic_cast<GBL::SlopeDistanceCtrlC*>(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_SLOPE_A));
        // Null means that F5 opened nothing in the slot or something that is not a slope page.
        ASSERT_NE(page, nullptr);
        GBL::SlopeDistanceDlgC& slope = *page->GetSlopeDialog();
        hpaEnter(slope.GetLine(GBL::SlopeDistanceDlgC::LINE_SLOPE), c.slope);
        hpaEnter(slope.GetLine(GBL::SlopeDistanceDlgC::LINE_ELEVATION), c.elevation);
        // The grade is tan 30 degrees, 0.577, in both rounds, because it does not depend on the
        // distance. It is compared with the formula and so takes a tight tolerance; the other two
        // are compared with literals rounded to a millimetre and get half of that, for example
        // 259.8076 against 259.808.
        EXPECT_NEAR(ABL::ValueOf(slope.GetLine(GBL::SlopeDistanceDlgC::LINE_GRADE)), std::tan(c.elevation), 1e-12);
        EXPECT_NEAR(ABL::ValueOf(slope.GetLine(GBL::SlopeDistanceDlgC::LINE_HORIZONTAL)), c.horizontal, 5e-4);
        EXPECT_NEAR(ABL::ValueOf(slope.GetLine(GBL::SlopeDistanceDlgC::LINE_HEIGHT_DIFF)), c.height, 5e-4);
        GBL::TEST::pressKeys({GUI::KEY_F1});
        // An empty slot means the page is gone. From here on neither `page` nor `slope` may be
        // used; the results are read from the model and the measurement screen.
        EXPECT_EQ(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_SLOPE_A), nullptr) << "the page closed";
        const GBL::HiddenPtSetT& set = model.GetSet(0);
        EXPECT_EQ(set.distanceKind, 1);
        EXPECT_NEAR(set.horizDistance, c.horizontal, 5e-4);
        EXPECT_NEAR(set.heightDiff, c.height, 5e-4);
        // The flag tells a height difference that was determined from one that is merely zero, so
        // it has to be set together with the value.
        EXPECT_TRUE(set.heightDiffValid);
        // The set keeps the slope distance and the angle as entered, next to the values derived
        // from them.
        EXPECT_DOUBLE_EQ(set.slopeDistance, c.slope);
        EXPECT_DOUBLE_EQ(set.elevationAngle, c.elevation);
        GUI::ComboLineCtrlC* height = dialog.GetLine(HPntMeasurementDlgC::LINE_HEIGHT_DIFF_A);
        ASSERT_NE(height, nullptr);
        // The second round is the critical one: 150 m does not fit the usual limit of 100 m, and
        // without wider limits the line would stay empty although the model has a value.
        EXPECT_FALSE(height->IsEmpty()) << "the height difference is shown, widened when beyond the range";
        EXPECT_NEAR(ABL::ValueOf(height), c.height, 5e-4);
        // Distance and height difference now come from the slope page, so the cursor must not
        // reach them. An edit of one alone would no longer agree with the stored slope distance
        // and angle.
        EXPECT_EQ(height->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
        EXPECT_EQ(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A)->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
        // The next round types into the lines again.
        dialog.RebuildLines();
        // Rebuilding gives lines that can take the focus again. Without it, focusing the distance
        // line at the start of the next round would fail and F5 would not offer the slope page.
        dialog.FillFromModel();
    }
}

} // namespace

namespace {

// N lies 100 m grid north of A in the UTM zone ("TransverseMercatorProj -r
// -l 9 -k 0.9996" of A's grid point moved north); A's convergence is
// 1.8613103670 degrees.
TEST_F(GblHiddenPtApplicationTest, TheBearingPointPageTakesTheBearingTowardsAJobPointOrReversed)
{
    // Runs the page twice on one model, first reversed and then direct, so the second round has to
    // replace the bearing, kind and direction that the first one left behind.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP5"));
    ODM::DbDatabaseC* job = ABL::TEST::JobFixture::system().GetMeasJobDatabase(false);
    (void)ABL::TEST::storeMeasurement(job, u"N", ABL::TEST::measuredAt(48.1008988454436 * kHpaDeg,
                                                                       11.500043608749083 * kHpaDeg, 520.0), 2.0);
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    HPntMeasurementDlgC& dialog = *measurement.GetMeasurementDialog();
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    // About 0.0325 rad. From A to N the grid bearing is 0, and the true bearing is the grid
    // bearing plus the convergence, so the result equals the convergence itself.
    const double gammaA = 1.8613103669942919 * kHpaDeg;

    struct CaseT {
        long direction;
        double bearing;
        long kind;
    };
    // Direction 1 turns the bearing round: pi + 0.0325 is about 3.1741. The kind in the set
    // differs too, 3 for the reversed and 1 for the direct bearing.
    for (const CaseT& c : {CaseT{1, std::numbers::pi + gammaA, 3}, CaseT{0, gammaA, 1}}) {
        SCOPED_TRACE(c.direction);
        // The round before left the bearing line unable to take the focus. New lines are needed
        // before it can be focused and F4 pressed on it.
        dialog.RebuildLines();
        dialog.FillFromModel();
        auto* pointA = static_cast<ABL::DataManagementPointCtrlC*>(dialog.GetLine(HPntMeasurementDlgC::LINE_POINT_A));
        // A has to be chosen before the page opens, as the bearing runs from A to the point picked
        // there. The rebuilt line is given its point again in each round.
        ASSERT_TRUE(pointA->SelectedPoint(u"A", false));
        dialog.FocusLine(HPntMeasurementDlgC::LINE_BEARING_A);
        GBL::TEST::pressKeys({GUI::KEY_F4});
        auto* page = dynamic_cast<GBL::ChooseAzimuthCtrlC*>(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_BEARING_1));
        ASSERT_NE(page, nullptr);
        GBL::ChooseAzimuthDlgC& azimuth = *page->GetAzimuthDialog();
        ASSERT_TRUE(azimuth.GetPointLine()->SelectedPoint(u"N", false));
        ABL::SelectChoice(azimuth.GetDirectionLine(), c.direction);
        GUI::PresentationLoopC::ProcessPending();
        const std::string texts = GBL::TEST::shownTexts();
        // Looks at what is really on the screen, so a label without text is noticed even when all
        // the values are right.
        EXPECT_FALSE(GBL::TEST::showsMissingText(texts)) << texts;
        GBL::TEST::pressKeys({GUI::KEY_F1});
        EXPECT_EQ(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_BEARING_1), nullptr)
            << "the page closed; refused with " << azimuth.GetMessage();
        // The tolerance of 1e-7 rad corresponds to 0.01 mm over the 100 m between A and N.
        EXPECT_NEAR(model.GetSet(0).bearing, c.bearing, 1e-7);
        EXPECT_EQ(model.GetSet(0).bearingKind, c.kind);
        EXPECT_EQ(model.GetSet(0).bearingDirection, c.direction);
        // The id of the target is kept with the bearing, in a place of its own. It does not touch
        // the auxiliary point A.
        EXPECT_EQ(model.GetPointId(GBL::HiddenPtModelC::PT_Bearing1), StringC(u"N"));
        EXPECT_EQ(dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_A)->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
    }

    // Without a point chosen the page refuses with 463 and stays.
    dialog.RebuildLines();
    dialog.FocusLine(HPntMeasurementDlgC::LINE_BEARING_A);
    GBL::TEST::pressKeys({GUI::KEY_F4});
    auto* page = dynamic_cast<GBL::ChooseAzimuthCtrlC*>(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_BEARING_1));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->GetAzimuthDialog()->GetPointLine()->SelectedPoint(u"", false));
    // The dialog is asked to store directly. It returns false and leaves the reason as a message
    // number, which is what a caller has to look at before it closes the page.
    EXPECT_FALSE(page->GetAzimuthDialog()->Store());
    EXPECT_EQ(page->GetAzimuthDialog()->GetMessage(), GBL::ChooseAzimuthDlgC::MSG_POINT_MISSING);
}

} // namespace

namespace {

// Next point starts over on the configured method and heights and keeps the
// points and measurements; back keeps the method chosen on the screen.
TEST_F(GblHiddenPtApplicationTest, NextPointKeepsTheMeasurementsAndBackKeepsTheMethod)
{
    // Going back and going on both return to the measurement screen but reset different things.
    // Configured and current values are made different on purpose, so that each check can tell
    // where a value came from.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP6"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    // Noted before the rounds choose another method. The rounds change the method in the model and
    // not in its configuration, so this is what the next point has to come back to.
    const GBL::HiddenPtMethodT configured = model.GetConfigModel()->GetMethod();
    // The configured height is 1.5 while each computation works with 2.5. After back the set must
    // still say 2.5, after next point 1.5.
    model.GetConfigModel()->SetInstrumentHeight(1.5);

    // The dialog is fetched anew in each call, because the measurement screen may have been
    // replaced by the results and opened again since the last one. The ASSERTs leave just this
    // lambda, so the calls are wrapped in ASSERT_NO_FATAL_FAILURE.
    const auto computeWith = [&](GBL::HiddenPtMethodT method) {
        HPntMeasurementDlgC& dialog = *app->GetMeasurement()->GetMeasurementDialog();
        model.SetMethod(method);
        dialog.RebuildLines();
        dialog.FillFromModel();
        auto* point = static_cast<ABL::DataManagementPointCtrlC*>(dialog.GetLine(HPntMeasurementDlgC::LINE_POINT_A));
        ASSERT_TRUE(point->SelectedPoint(u"A", false));
        ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_A), 0.7);
        ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A), 35.0);
        // Written straight into the model after the lines are filled. It stands for a bearing that
        // did not come from typing, so that the reset to 0 afterwards can be seen.
        model.GetSet(0).bearingKind = 1;
        model.GetSet(0).instrumentHeight = 2.5;
        GBL::TEST::pressKeys({GUI::KEY_F1});
        ASSERT_NE(app->GetResults(), nullptr);
    };
    ASSERT_NO_FATAL_FAILURE(computeWith(GBL::HPM_BackwardBearingDistance));
    GBL::TEST::pressKeys({GUI::KEY_SHIFT, GUI::KEY_F6}); // back
    ASSERT_NE(app->GetMeasurement(), nullptr);
    EXPECT_EQ(model.GetMethod(), GBL::HPM_BackwardBearingDistance) << "back keeps the screen's method";
    // Where the bearing came from is forgotten even when going back, so the line can be typed into
    // again.
    EXPECT_EQ(model.GetSet(0).bearingKind, 0);
    EXPECT_DOUBLE_EQ(model.GetSet(0).instrumentHeight, 2.5) << "back keeps the heights";

    // Back returned to the measurement, so the results have to be computed again before F5 can
    // store them and go on.
    ASSERT_NO_FATAL_FAILURE(computeWith(GBL::HPM_BackwardBearingDistance));
    GBL::TEST::pressKeys({GUI::KEY_F5}); // store and next point
    ASSERT_NE(app->GetMeasurement(), nullptr) << "the next point's measurement screen";
    // Two groups of values from here: method, instrument height and bearing kind start over, while
    // the auxiliary point and the distance are carried along for the next point.
    EXPECT_EQ(model.GetMethod(), configured);
    EXPECT_DOUBLE_EQ(model.GetSet(0).instrumentHeight, 1.5) << "the configured height again";
    EXPECT_EQ(model.GetPointId(GBL::HiddenPtModelC::PT_AuxA), StringC(u"A")) << "the auxiliary point stays";
    EXPECT_DOUBLE_EQ(model.GetSet(0).horizDistance, 35.0) << "the distance stays";
    EXPECT_EQ(model.GetSet(0).bearingKind, 0);

    // The angle offset of this point stays for the next one only while the
    // settings take it for every computation.
    const struct {
        long kind;
        double next;
        const char16_t* id; // a new point each time: nothing averaged
    } offsets[] = {{1, 0.25, u"HP61"}, {2, 0.0, u"HP62"}, {0, 0.0, u"HP63"}};
    for (const auto& c : offsets) {
        // Kind 1 carries the 0.25 over to the next point; kinds 2 and 0 drop it to 0. The setting
        // is made before the key press because F5 decides by it what the next point starts with.
        model.GetConfigModel()->SetAngleOffsetKind(c.kind);
        ASSERT_NE(model.GetSurveyModel(), nullptr);
        model.GetSurveyModel()->SetPointId(c.id, true);
        ASSERT_NO_FATAL_FAILURE(computeWith(GBL::HPM_BearingDistance));
        // Set after the results are open, so it has no part in the computed point. What is looked
        // at is whether the value outlives the step to the next point.
        model.SetAngleOffset(0.25);
        GBL::TEST::pressKeys({GUI::KEY_F5});
        ASSERT_NE(app->GetMeasurement(), nullptr);
        EXPECT_DOUBLE_EQ(model.GetAngleOffset(), c.next) << "angle offset kind " << c.kind;
    }
}

} // namespace

namespace {

// Which heights are asked for depends on two things: the method decides whether there is a second
// set B, and the height offset kind decides whether a target height is needed next to the
// instrument height.
TEST_F(GblHiddenPtApplicationTest, TheHeightsPageShowsTheLinesOfTheMethodAndKind)
{
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP7"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    GBL::HiddenPtConfigModelC& config = *model.GetConfigModel();
    // F3 offers the heights page only while a device is used and heights are computed, so both are
    // switched on for all the cases.
    config.SetUseDevice(true);
    config.SetComputeHeights(true);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    HPntMeasurementDlgC& dialog = *measurement.GetMeasurementDialog();

    struct CaseT {
        GBL::HiddenPtMethodT method;
        long kind;
        bool targetA, instrumentB, targetB;
    };
    // The instrument height of A is expected in each row and therefore has no column. Kind 2 adds
    // the target heights and double bearing adds point B, so the last row is the one with all the
    // lines.
    const CaseT cases[] = {
        {GBL::HPM_BearingDistance, 1, false, false, false},
        {GBL::HPM_BearingDistance, 2, true, false, false},
        {GBL::HPM_DoubleBearing, 1, false, true, false},
        {GBL::HPM_DoubleBearing, 2, true, true, true},
    };
    for (const CaseT& c : cases) {
        // Method and kind as one number for the trace: bearing and distance with kind 2 reads as
        // 2.
        SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.kind);
        config.SetHeightOffsetKind(c.kind);
        model.SetMethod(c.method);
        dialog.RebuildLines();
        dialog.FillFromModel();
        // The keys follow the focus.
        dialog.FocusLine(HPntMeasurementDlgC::LINE_POINT_A);
        // Moved to another line and then back, so the focus really changes whichever line had it
        // before. Focusing the line that already has it might leave the keys of the former
        // settings.
        dialog.FocusLine(HPntMeasurementDlgC::LINE_METHOD);
        GBL::TEST::pressKeys({GUI::KEY_F3});
        auto* page = dynamic_cast<GBL::HPntDvceTrgCtrlC*>(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_HEIGHTS));
        ASSERT_NE(page, nullptr);
        GBL::HPntDvceTrgDlgC& heights = *page->GetHeightsDialog();
        ASSERT_NE(heights.GetLine(GBL::HPntDvceTrgDlgC::LINE_INSTRUMENT_A), nullptr);
        // A line that is not asked for does not exist at all, so its pointer is null and not
        // merely hidden or disabled.
        EXPECT_EQ(heights.GetLine(GBL::HPntDvceTrgDlgC::LINE_TARGET_A) != nullptr, c.targetA);
        EXPECT_EQ(heights.GetLine(GBL::HPntDvceTrgDlgC::LINE_INSTRUMENT_B) != nullptr, c.instrumentB);
        EXPECT_EQ(heights.GetLine(GBL::HPntDvceTrgDlgC::LINE_TARGET_B) != nullptr, c.targetB);
        // 2.7 for kind 1 and 3.7 for kind 2. The kinds alternate, so each round enters another
        // value than the one before and a height left over from it would be noticed.
        ABL::ShowValue(heights.GetLine(GBL::HPntDvceTrgDlgC::LINE_INSTRUMENT_A), 1.7 + c.kind);
        GBL::TEST::pressKeys({GUI::KEY_F1});
        EXPECT_EQ(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_HEIGHTS), nullptr) << "the page closed";
        EXPECT_DOUBLE_EQ(model.GetSet(0).instrumentHeight, 1.7 + c.kind);
    }
}

} // namespace

namespace {

// SHIFT F2 edits the stored settings; the screen takes their method over.
// Left by ESC they give the screen back as it was.
TEST_F(GblHiddenPtApplicationTest, TheSettingsChangedFromTheScreenRuleItAfterwards)
{
    // Changes the method through the settings page alone. Unlike in the other tests the lines are
    // not rebuilt by hand afterwards; the screen has to do that itself when the settings close.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP8"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheSettingsOpenOverTheScreen(
        "Hidden point settings", "Method    : Bearing and distance", "CONT|OFFST|||Device||"));
    const GBL::HiddenPtMethodT before = app->GetHiddenPtModel()->GetConfigModel()->GetMethod();
    // The key sequence below moves one method on from where the settings stand, so the start has
    // to be known: one step from bearing and distance leads to double bearing.
    ASSERT_EQ(before, GBL::HPM_BearingDistance) << "a new set's method";
    GBL::TEST::pressKeys({GUI::KEY_SHIFT, GUI::KEY_F2});
    ASSERT_NE(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_CONFIG), nullptr);
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1}); // the next method, CONT
    EXPECT_EQ(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_CONFIG), nullptr) << "the settings closed";
    // The method is read from the model of the running computation and not from its configuration,
    // so the check shows that the changed setting was handed on.
    EXPECT_EQ(app->GetHiddenPtModel()->GetMethod(), GBL::HPM_DoubleBearing);
    // Double bearing needs two auxiliary points. The line for B is therefore a sign that the
    // screen was built again for the new method.
    EXPECT_NE(measurement.GetMeasurementDialog()->GetLine(HPntMeasurementDlgC::LINE_POINT_B), nullptr)
        << "the lines of the configured method";
}

} // namespace

namespace {

// The shown screen as text. The tests add it to their failure messages, so that a failed check
// tells which page was open at that moment.
std::string hpaScreen()
{
    return GUI::DesktopC::Instance()->GetScreenText().Dump();
}

// F2 opens the angle offset of the device, F5 there the device deviation:
// the azimuth from A to N (100 m grid north of A, so A's convergence) is
// taken back as the angle offset and F1 keeps it in the model and the
// stored settings.
TEST_F(GblHiddenPtApplicationTest, TheDeviationBetweenTwoJobPointsBecomesTheAngleOffset)
{
    // Two pages are opened one above the other: the angle offset page belongs to the measurement
    // and the deviation page to the angle offset page. The value travels back the same way, from
    // the deviation into the angle line and with the next F1 into the model and the settings.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP9"));
    ODM::DbDatabaseC* job = ABL::TEST::JobFixture::system().GetMeasJobDatabase(false);
    (void)ABL::TEST::storeMeasurement(job, u"N", ABL::TEST::measuredAt(48.1008988454436 * kHpaDeg,
                                                                       11.500043608749083 * kHpaDeg, 520.0), 2.0);
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    GBL::HiddenPtConfigModelC& config = *model.GetConfigModel();
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    // N is grid north of A, so the azimuth to it is just the convergence, about 0.0325 rad. It is
    // far enough from the 0.5 set below that the two cannot be confused.
    const double gammaA = 1.8613103669942919 * kHpaDeg;

    // F2 is offered only with a device that sends no azimuth, an angle
    // offset switched on and a method that takes bearings.
    struct OfferT {
        bool useDevice;
        long deviceKind, angleKind;
        GBL::HiddenPtMethodT method;
        bool offered;
    };
    // Rows two to four each change one condition of the first row and must lose the key. The last
    // two differ in the method alone: double distance takes no bearing, double bearing does.
    const OfferT offers[] = {
        {true, 0, 1, GBL::HPM_BearingDistance, true},      {false, 0, 1, GBL::HPM_BearingDistance, false},
        {true, 1, 1, GBL::HPM_BearingDistance, false},     {true, 0, 0, GBL::HPM_BearingDistance, false},
        {true, 0, 2, GBL::HPM_DoubleDistance, false},      {true, 0, 2, GBL::HPM_DoubleBearing, true},
    };
    for (const OfferT& o : offers) {
        SCOPED_TRACE(o.deviceKind * 100 + o.angleKind * 10 + o.method);
        config.SetUseDevice(o.useDevice);
        config.SetDeviceKind(o.deviceKind);
        config.SetAngleOffsetKind(o.angleKind);
        model.SetMethod(o.method);
        measurement.GetMeasurementDialog()->RebuildLines();
        measurement.GetMeasurementDialog()->FillFromModel();
        // One line down and up again leaves the focus where it was but makes the screen work out
        // its keys anew.
        GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_UP}); // the keys follow the focus
        // The keys count from 0, so index 1 is F2.
        EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().keys[1] == u"ANGLE", o.offered) << hpaScreen();
    }
    // The loop ended with the settings of its last row, so they are set again here. Angle offset
    // kind 1 is the one the page shows as "Entered", with a line that can be edited.
    config.SetUseDevice(true);
    config.SetDeviceKind(0);
    config.SetAngleOffsetKind(1);
    model.SetMethod(GBL::HPM_BearingDistance);
    // Set in the model alone, so the 0.5 on the page shows that it starts from the model and not
    // from the stored settings.
    model.SetAngleOffset(0.5);
    measurement.GetMeasurementDialog()->RebuildLines();
    measurement.GetMeasurementDialog()->FillFromModel();
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_UP, GUI::KEY_F2});
    auto* offsetPage = dynamic_cast<GBL::HPntExtAngleOffsetCtrlC*>(
        measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_ANGLE_OFFSET));
    // Two things can make this null: F2 was not offered under these settings, or the slot holds
    // another kind of page. The screen in the message tells which.
    ASSERT_NE(offsetPage, nullptr) << hpaScreen();
    GBL::HPntExtAngleOffsetDlgC& offset = *offsetPage->GetAngleOffsetDialog();
    EXPECT_EQ(GBL::TEST::ShownLabels(), (std::vector<std::string>{"Angle offset", "Offset"})) << hpaScreen();
    EXPECT_EQ(GBL::TEST::ValueOf("Angle offset"), "Entered");
    EXPECT_DOUBLE_EQ(ABL::ValueOf(offset.GetAngleLine()), 0.5) << "the model's angle offset";
    EXPECT_EQ(offset.GetAngleLine()->GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite);

    GBL::TEST::pressKeys({GUI::KEY_F5});
    auto* deviationPage = dynamic_cast<GBL::DeviceDeviationCtrlC*>(
        offsetPage->GetController(GBL::HPntExtAngleOffsetCtrlC::CTRL_DEVIATION));
    ASSERT_NE(deviationPage, nullptr) << hpaScreen();
    GBL::DeviceDeviationDlgC& deviation = *deviationPage->GetDeviationDialog();
    EXPECT_EQ(GBL::TEST::ShownLabels(), (std::vector<std::string>{"Point A", "Point B", "Azimuth"})) << hpaScreen();
    // Only A chosen: no azimuth, and F1 asks for B.
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    // Cursor right stepped the first line from no point to A. With B still open, F1 has to refuse,
    // and the azimuth line stays empty instead of showing a zero that could pass for a direction.
    EXPECT_EQ(GBL::TEST::ValueOf("Point A"), "A") << hpaScreen();
    EXPECT_TRUE(deviation.GetAzimuthLine()->IsEmpty());
    EXPECT_EQ(deviation.GetMessage(), GBL::DeviceDeviationDlgC::MSG_POINT_MISSING);
    ASSERT_NE(offsetPage->GetController(GBL::HPntExtAngleOffsetCtrlC::CTRL_DEVIATION), nullptr) << "refused: it stays";
    // B := N by the keys of its line.
    (void)deviation.SetFocusCtrl(deviation.GetPointLine(GBL::DeviceDeviationDlgC::LINE_POINT_B));
    // Choosing B completes the pair, and the azimuth must appear without a further key. The
    // tolerance below is 1e-7 rad.
    ASSERT_TRUE(GBL::TEST::StepTo("Point B", "N")) << hpaScreen();
    EXPECT_FALSE(deviation.GetAzimuthLine()->IsEmpty()) << hpaScreen();
    EXPECT_NEAR(ABL::ValueOf(deviation.GetAzimuthLine()), gammaA, 1e-7);
    // A := N as well: no direction, no azimuth.
    (void)deviation.SetFocusCtrl(deviation.GetPointLine(GBL::DeviceDeviationDlgC::LINE_POINT_A));
    // With N on both lines the distance is zero and there is no direction. The earlier azimuth has
    // to go from the line, and F1 refuses with a message different from the one for a missing
    // point.
    ASSERT_TRUE(GBL::TEST::StepTo("Point A", "N")) << hpaScreen();
    EXPECT_TRUE(deviation.GetAzimuthLine()->IsEmpty());
    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_EQ(deviation.GetMessage(), GBL::DeviceDeviationDlgC::MSG_NO_AZIMUTH);
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_LEFT});
    // Cursor left steps back from N to A. It is checked because the accepted azimuth depends on
    // it: the pair has to be A to N again.
    ASSERT_EQ(GBL::TEST::ValueOf("Point A"), "A") << hpaScreen();
    EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().keys[1], u"") << "the measurement's keys do not show through";
    GBL::TEST::pressKeys({GUI::KEY_F1});
    // The deviation page is gone at this point but the angle offset page below it is still open,
    // so `offset` can be read while `deviation` belongs to a page that has closed.
    EXPECT_EQ(offsetPage->GetController(GBL::HPntExtAngleOffsetCtrlC::CTRL_DEVIATION), nullptr)
        << "the deviation page closed; refused with " << deviation.GetMessage();
    // The 0.5 shown before has been replaced. The model is not looked at yet, since the value is
    // taken over only with the F1 on this page.
    EXPECT_NEAR(ABL::ValueOf(offset.GetAngleLine()), gammaA, 1e-7) << "the angle line took the deviation";
    EXPECT_EQ(GBL::TEST::ValueOf("Angle offset"), "Entered") << "the kind chosen stays";

    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_EQ(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_ANGLE_OFFSET), nullptr) << "the page closed";
    EXPECT_NEAR(model.GetAngleOffset(), gammaA, 1e-7);
    // A new configuration object is loaded from the stored settings. Reading `config` instead
    // would not tell whether the value was stored or just changed in memory.
    GBL::HiddenPtConfigModelC stored;
    ASSERT_TRUE(stored.LoadConfigData());
    EXPECT_EQ(stored.GetAngleOffsetKind(), 1);
    EXPECT_NEAR(stored.GetAngleOffset(), gammaA, 1e-7);
}

// Only the survey screens of the two point lines measure a point on the
// deviation page: a controller closed in another slot selects nothing, goes,
// and the trace log says why.
TEST_F(GblHiddenPtApplicationTest, AControllerClosedInAnotherSlotOfTheDeviationPageMeasuresNothing)
{
    // The settings below serve to reach the deviation page by F2 and F5. What is checked is how
    // that page deals with the end of a controller it did not open itself.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP9"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    GBL::HiddenPtConfigModelC& config = *model.GetConfigModel();
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    config.SetUseDevice(true);
    config.SetDeviceKind(0);
    config.SetAngleOffsetKind(1);
    model.SetMethod(GBL::HPM_BearingDistance);
    measurement.GetMeasurementDialog()->RebuildLines();
    measurement.GetMeasurementDialog()->FillFromModel();
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_UP, GUI::KEY_F2});
    auto* offsetPage = dynamic_cast<GBL::HPntExtAngleOffsetCtrlC*>(
        measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_ANGLE_OFFSET));
    ASSERT_NE(offsetPage, nullptr) << hpaScreen();
    GBL::TEST::pressKeys({GUI::KEY_F5});
    auto* page = dynamic_cast<GBL::DeviceDeviationCtrlC*>(
        offsetPage->GetController(GBL::HPntExtAngleOffsetCtrlC::CTRL_DEVIATION));
    ASSERT_NE(page, nullptr) << hpaScreen();
    // Noted beforehand, as the check at the end is that this choice has not changed, whatever it
    // is.
    const std::string pointB = GBL::TEST::ValueOf("Point B");

    // Has to exist before the controller is closed, because the line it looks for is written
    // during the closing.
    const GblTest::TraceLogC log;
    // A slot that belongs to neither of the two point lines. The number also appears in the
    // expected log text, so both have to be changed together.
    constexpr long otherSlot = 3;
    // The test neither keeps nor deletes the new controller. After the closing it looks the slot
    // up again and does not use an older pointer.
    ASSERT_TRUE(page->AddController(otherSlot, new GUI::ControllerC));
    ASSERT_TRUE(page->SetActiveController(otherSlot));
    // Closed with 1 and not with 2, which stands for back. A controller that ended with back would
    // select nothing in any slot, so it would not show that the slot decides.
    ASSERT_TRUE(page->GetController(otherSlot)->Close(1, false));
    // The page deals with the closed controller in pending work. Before this call the slot could
    // still be filled.
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(page->GetController(otherSlot), nullptr) << "the closed controller went";
    EXPECT_TRUE(log.mentions("closed controller 3 measures no point line")) << ::testing::PrintToString(log.texts());
    EXPECT_EQ(GBL::TEST::ValueOf("Point B"), pointB) << hpaScreen();
}

// Switched to "None" on the page, the angle line is disabled and no angle
// offset reaches the computation, whatever the line still shows.
TEST_F(GblHiddenPtApplicationTest, AnAngleOffsetSwitchedOffLeavesTheModelWithoutOffset)
{
    // Starts from an offset that is switched on and not zero, so that both the kind and the value
    // have to change for the checks at the end to hold.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP10"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    GBL::HiddenPtConfigModelC& config = *model.GetConfigModel();
    config.SetUseDevice(true);
    config.SetAngleOffsetKind(2);
    // Any value other than 0 would do. It shows that the 0 found later was written by the page and
    // was not there from the start.
    model.SetAngleOffset(0.3);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    measurement.GetMeasurementDialog()->RebuildLines();
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_UP, GUI::KEY_F2});
    auto* page = dynamic_cast<GBL::HPntExtAngleOffsetCtrlC*>(
        measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_ANGLE_OFFSET));
    ASSERT_NE(page, nullptr) << hpaScreen();
    EXPECT_EQ(GBL::TEST::ValueOf("Angle offset"), "From device");
    // Steps through the choices with the keys as a user would, so the page is told of the change
    // and disables its angle line.
    ASSERT_TRUE(GBL::TEST::StepTo("Angle offset", "None")) << hpaScreen();
    EXPECT_EQ(page->GetAngleOffsetDialog()->GetAngleLine()->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_EQ(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_ANGLE_OFFSET), nullptr);
    // "None" counts as an offset of zero for the computation. The line is just disabled and may
    // still show an angle, so the page must go by the kind and not by the line.
    EXPECT_DOUBLE_EQ(model.GetAngleOffset(), 0.0);
    GBL::HiddenPtConfigModelC stored;
    ASSERT_TRUE(stored.LoadConfigData());
    // Kind 0 is "None" on the page, 1 is "Entered" and 2 is "From device".
    EXPECT_EQ(stored.GetAngleOffsetKind(), 0);
}

// An angle offset the set does not take is said on the message line; the
// page stays with what was entered, and the configuration the measurement
// screen reads and the model keep what they held.
TEST_F(GblHiddenPtApplicationTest, ARefusedAngleOffsetIsShownAndKeepsTheOldOne)
{
    // The counterpart of the accepted change: the same steps on the page, but the settings cannot
    // be stored when F1 is pressed.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP11"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    GBL::HiddenPtConfigModelC& config = *model.GetConfigModel();
    config.SetUseDevice(true);
    config.SetAngleOffsetKind(2);
    // Configuration and model get the same known angle, so a change in either of them can be seen
    // after the refusal.
    config.SetAngleOffset(0.3);
    model.SetAngleOffset(0.3);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    measurement.GetMeasurementDialog()->RebuildLines();
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_UP, GUI::KEY_F2});
    ASSERT_NE(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_ANGLE_OFFSET), nullptr) << hpaScreen();
    ASSERT_TRUE(GBL::TEST::StepTo("Angle offset", "None")) << hpaScreen();

    // A proxy without sets: nothing can be stored into it.
    config.SetConfigSetProxy(CCF::ConfigSetProxyPtrT(new CCF::CommonConfigSetProxyC(nullptr, nullptr, false)));
    // The settings lose their sets only now, with the page open and "None" chosen. The failure
    // therefore happens while F1 stores and not while the page is opened.
    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_NE(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_ANGLE_OFFSET), nullptr) << "the page stays";
    // The shown message is compared with the text of its message number, so the check does not
    // depend on the wording.
    EXPECT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().message),
              ScreenTest::Utf8(StringC(0, ABL::MSG_NOT_STORED).Text()));
    // Page and configuration differ on purpose from here on: the page keeps "None" for another
    // try, while the configuration still has kind 2 and 0.3 rad. The next computation goes on with
    // what was last stored.
    EXPECT_EQ(GBL::TEST::ValueOf("Angle offset"), "None");
    EXPECT_EQ(config.GetAngleOffsetKind(), 2);
    EXPECT_DOUBLE_EQ(config.GetAngleOffset(), 0.3);
    EXPECT_DOUBLE_EQ(model.GetAngleOffset(), 0.3);
}

} // namespace

namespace {

// A rover taking SBAS corrections (real-time input) on the active set, or
// no real-time mode.
void hpaRealTimeInput(bool on)
{
    // A receiver that takes such corrections.
    BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
    // Called with true and later with false. The satellite settings are the same in both calls;
    // the real-time mode alone makes the difference. The ASSERTs leave just this function, hence
    // the wrapped calls.
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    ASSERT_NE(hardware, nullptr);
    ASSERT_NE(configurator, nullptr);
    // The sensor type must be written before the properties are connected, as they read it from
    // there. In the other order they would describe the former receiver type.
    ASSERT_EQ(hardware->getNvRamController()->setSensorType(0), CPI::RC_OK);
    configurator->getSensorTypeProperties()->connect(hardware->getNvRamController()); // reads it from there
    // Makes sure that the simulated receiver accepts corrections at all. Otherwise a missing plot
    // page could be due to the receiver and not to the mode.
    ASSERT_TRUE(configurator->getSensorTypeProperties()->isDGPSInEnabled());
    QCF::SatSettingsConfigC satellites;
    // The present settings are read first and just the SBAS values changed, so that activating
    // them does not overwrite the rest with defaults.
    ASSERT_EQ(satellites.get(), CPI::RC_OK);
    satellites.setSbasOn(true);
    satellites.setSbasSelection(4);
    ASSERT_EQ(satellites.activate(false), CPI::RC_OK);
    GBL::ConfigRealTimeModeModelC mode;
    // Loaded before it is changed for the same reason: the real-time values not set here stay as
    // they are.
    ASSERT_TRUE(mode.LoadConfigData());
    mode.SetRealTimeMode(on ? GBL::ConfigRealTimeModeModelC::RTM_Rover : GBL::ConfigRealTimeModeModelC::RTM_None);
    mode.SetRealTimeData(GBL::ConfigRealTimeModeModelC::RTD_WaasEgnosMsat);
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    // Fills both the input and the output configuration, but the input alone is activated, since
    // the plot page depends on real-time input.
    mode.GetConfigData(in, out);
    ASSERT_EQ(in.activate(false), CPI::RC_OK);
}

// The results have a plot page only with real-time input: the job's map
// with the auxiliary point in a layer of its own, the hidden point with its
// id and the line from A to it.
TEST_F(GblHiddenPtApplicationTest, WithRealTimeInputTheResultsPlotTheConstruction)
{
    // Computes the same point twice, first without and then with real-time input, so the number of
    // pages can be compared within one application.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP11"));
    // C is put into the job near A without being used by the computation. It belongs to the map
    // but must not appear in the layer of the auxiliary points.
    ODM::DbDatabaseC* job = ABL::TEST::JobFixture::system().GetMeasJobDatabase(false);
    (void)ABL::TEST::storeMeasurement(job, u"C", ABL::TEST::measuredAt(48.1003 * kHpaDeg, 11.4995 * kHpaDeg, 520.0), 2.0);
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    const auto compute = [&] {
        HPntMeasurementDlgC& dialog = *app->GetMeasurement()->GetMeasurementDialog();
        ABL::SelectChoice(dialog.GetLine(HPntMeasurementDlgC::LINE_METHOD), GBL::HPM_BearingDistance);
        auto* point = static_cast<ABL::DataManagementPointCtrlC*>(dialog.GetLine(HPntMeasurementDlgC::LINE_POINT_A));
        ASSERT_TRUE(point->SelectedPoint(u"A", false));
        ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_A), 0.7);
        ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A), 35.0);
        GBL::TEST::pressKeys({GUI::KEY_F1});
        ASSERT_NE(app->GetResults(), nullptr);
    };
    // The mode is set before the computation because the results choose their pages when they
    // open. Changing it with the results already open would not test that choice.
    ASSERT_NO_FATAL_FAILURE(hpaRealTimeInput(false));
    ASSERT_NO_FATAL_FAILURE(compute());
    EXPECT_EQ(app->GetResults()->GetPlotPage(), nullptr);
    EXPECT_EQ(app->GetResults()->GetPageCount(), 2) << "the result and the code page";
    // Back leads to the measurement screen that `compute` expects. It is called once more after
    // the mode has changed.
    GBL::TEST::pressKeys({GUI::KEY_SHIFT, GUI::KEY_F6}); // back to the measurement

    ASSERT_NO_FATAL_FAILURE(hpaRealTimeInput(true));
    ASSERT_NO_FATAL_FAILURE(compute());
    GBL::HPntTabbedResultCtrlC& results = *app->GetResults();
    ASSERT_NE(results.GetPlotPage(), nullptr);
    ASSERT_EQ(results.GetPageCount(), 3);
    // Pages count from 0, so with three pages the plot is number 2. Without real-time input that
    // number does not exist.
    ASSERT_TRUE(results.SelectPage(2)); // after the result and the code page
    GUI::PresentationLoopC::ProcessPending();
    GBL::HPntMapPageControllerC& plot = *results.GetPlotPage();
    ASSERT_TRUE(plot.GetAuxiliaryLayer());
    // The ids are copied out of the layer so that the whole list can be compared at once. A second
    // entry, such as C, would fail the check just as a missing A would.
    std::vector<std::u16string> auxiliary;
    for (const ABL::SurveyPointLayerC::ShownPointT& shown : plot.GetAuxiliaryLayer()->GetShownPoints()) {
        auxiliary.emplace_back(shown.pointId.View());
    }
    EXPECT_EQ(auxiliary, std::vector<std::u16string>{u"A"}) << "only the auxiliary point";
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> sketch = plot.GetMapDialog()->GetGraphicsLayer();
    // The elements have a fixed order, and the label is taken by its index just below. A further
    // element in front of it would make the cast to a text symbol fail.
    ASSERT_EQ(sketch->GetElementCount(), 3) << "the point, its id and the line from A";
    const auto* label = dynamic_cast<const GUI::TextSymbolC*>(sketch->GetElement(1)->GetSymbol().Get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), StringC(u"HP11"));
    // The view is fitted before the picture is compared, so the scale and the centre follow from
    // the sketch and not from an earlier view of the map.
    GBL::TEST::pressKeys({GUI::KEY_SHIFT, GUI::KEY_F4}); // fit to the sketch
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Common/surveybase/tests/data/hidden-point-plot.bmp.gz"),
                                       "hidden-point-plot");
    // The mode was activated outside the job and the application, and TearDown does not take it
    // back. Switched off here, it does not give later tests a plot page.
    ASSERT_NO_FATAL_FAILURE(hpaRealTimeInput(false));
}

} // namespace

namespace {

// F4 on the chainage and offset method takes the receiver's position on
// the line A-B; without a receiver position it is refused and the typed
// values stay.
TEST_F(GblHiddenPtApplicationTest, ChainageAndOffsetOfThePositionAreRefusedWithoutAPosition)
{
    // Checks two things about F4: that it is offered for this method and not for another, and that
    // without a receiver position it changes nothing.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP12"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    HPntMeasurementDlgC& dialog = *app->GetMeasurement()->GetMeasurementDialog();
    model.SetMethod(GBL::HPM_BearingDistance);
    dialog.RebuildLines();
    dialog.FillFromModel();
    // Makes the screen work out its keys for the method just set. Without a change of focus the
    // keys of the former method could still be shown.
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_UP});
    // Index 3 is F4, as the keys count from 0. Its label is empty while the method is bearing and
    // distance.
    EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().keys[3], u"") << "only for chainage and offset";

    model.SetMethod(GBL::HPM_ChainageOffset);
    dialog.RebuildLines();
    dialog.FillFromModel();
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_CHAINAGE), 12.5);
    dialog.FocusLine(HPntMeasurementDlgC::LINE_CHAINAGE);
    // No key is pressed; the call just lets the screen catch up with the focus before its keys are
    // read.
    GBL::TEST::pressKeys({});
    EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().keys[3], u"CH/OF") << hpaScreen();
    GBL::TEST::pressKeys({GUI::KEY_F4});
    EXPECT_TRUE(loggedStarting("Message 1651"));
    // The 12.5 was typed into the line and not set in the model. Finding it there shows that the
    // input was taken over before the position was asked for and that the refusal did not replace
    // it.
    EXPECT_DOUBLE_EQ(model.GetChainage(), 12.5) << "the typed chainage stays";
}

} // namespace

namespace {

// Settings stored while the screens are open (elsewhere, as another page
// of the set would) take them over: the measurement takes the configured
// heights; the heights page, even edited, shows the configured heights in
// the lines the new height offset kind asks for.
TEST_F(GblHiddenPtApplicationTest, SettingsStoredWhileTheScreensAreOpenTakeThemOver)
{
    // Changes the settings twice from outside: once with the measurement screen in front and once
    // with the heights page above it, which has an unsaved edit at that moment.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP13"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();

    // A configuration object separate from the one the application uses. Its changes can reach the
    // open screens only by way of the stored settings.
    GBL::HiddenPtConfigModelC settings;
    ASSERT_TRUE(settings.LoadConfigData());
    settings.SetComputeHeights(true);
    settings.SetHeightOffsetKind(2);
    settings.SetInstrumentHeight(1.1);
    settings.SetTargetHeight(0.3);
    // The store is what makes the change known, and the pending work run after it brings it to the
    // screens. Before that the application still has its former heights.
    ASSERT_TRUE(settings.StoreConfigData());
    GUI::PresentationLoopC::ProcessPending();
    // Both sets take the heights, although the method shown may use just the first. A later change
    // to a method with two points then finds them in place.
    for (long set : {0L, 1L}) {
        EXPECT_DOUBLE_EQ(model.GetSet(set).instrumentHeight, 1.1) << set;
        EXPECT_DOUBLE_EQ(model.GetSet(set).targetHeight, 0.3) << set;
    }
    EXPECT_TRUE(model.GetConfigModel()->IsComputeHeights());

    model.GetConfigModel()->SetUseDevice(true); // the heights page is offered with a device
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_UP, GUI::KEY_F3});
    auto* page = dynamic_cast<GBL::HPntDvceTrgCtrlC*>(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_HEIGHTS));
    ASSERT_NE(page, nullptr) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    GBL::HPntDvceTrgDlgC& heights = *page->GetHeightsDialog();
    ASSERT_NE(heights.GetLine(GBL::HPntDvceTrgDlgC::LINE_TARGET_A), nullptr);
    // An edit that has not been confirmed with F1. It stands on the page when the settings change
    // and must lose against them.
    ABL::ShowValue(heights.GetLine(GBL::HPntDvceTrgDlgC::LINE_INSTRUMENT_A), 5.0);

    // Kind 1 asks for the instrument height alone, so the page has to remove a line as well as
    // show another value.
    settings.SetHeightOffsetKind(1);
    settings.SetInstrumentHeight(1.25);
    ASSERT_TRUE(settings.StoreConfigData());
    GUI::PresentationLoopC::ProcessPending();
    // The lines are fetched again by their id, because the page may have built them anew for the
    // other kind. A pointer from before the store must not be used.
    ASSERT_NE(heights.GetLine(GBL::HPntDvceTrgDlgC::LINE_INSTRUMENT_A), nullptr);
    EXPECT_DOUBLE_EQ(ABL::ValueOf(heights.GetLine(GBL::HPntDvceTrgDlgC::LINE_INSTRUMENT_A)), 1.25)
        << "the configured height over the edited one";
    EXPECT_EQ(heights.GetLine(GBL::HPntDvceTrgDlgC::LINE_TARGET_A), nullptr) << "kind 1: no target height";
    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_EQ(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_HEIGHTS), nullptr);
    // F1 takes over what the page shows. The set has the configured 1.25 and not the 5.0, so the
    // dropped edit was not kept anywhere in between.
    EXPECT_DOUBLE_EQ(model.GetSet(0).instrumentHeight, 1.25);
}

// SHIFT F5 on the results switches the survey screen's ids between the
// running and the individual one, and back.
TEST_F(GblHiddenPtApplicationTest, ShiftF5OnTheResultsTogglesThePointIdMode)
{
    // A computed point is needed first, as the key belongs to the results. The mode itself is kept
    // by the survey model, so the key, the survey model and the shown id all have to agree after
    // each press.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP14"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    HPntMeasurementDlgC& dialog = *app->GetMeasurement()->GetMeasurementDialog();
    ABL::SelectChoice(dialog.GetLine(HPntMeasurementDlgC::LINE_METHOD), GBL::HPM_BearingDistance);
    ASSERT_TRUE(dialog.GetPointLine(HPntMeasurementDlgC::LINE_POINT_A)->SelectedPoint(u"A", false));
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_A), 0.7);
    ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_DISTANCE_A), 35.0);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_NE(app->GetResults(), nullptr);
    GBL::SurveyModelC* survey = app->GetHiddenPtModel()->GetSurveyModel();
    ASSERT_NE(survey, nullptr);
    GBL::HPntResultDlgC& result = *app->GetResults()->GetResultPage()->GetResultDialog();

    // A lambda and not a stored value, because the id in the line changes with each press of the
    // key.
    const auto shownId = [&] {
        return result.GetLine(GBL::HPntResultDlgC::LINE_POINT_ID)->GetStringInputCtrl()->GetValueStr();
    };
    GBL::HPntResultCtrlC& page = *app->GetResults()->GetResultPage();
    // The key has two labels, one for mode 1 and one for any other mode. The label is chosen from
    // the mode that is active now, not from the one the key leads to.
    const auto label = [](long mode) {
        return mode == 1 ? GBL::HPntResultCtrlC::TOK_ID_MODE_1 : GBL::HPntResultCtrlC::TOK_ID_MODE_OTHER;
    };
    const long first = survey->GetPointIdMode();
    // The first round goes to the other mode and the second one back: starting from 0 the modes
    // are 1 and 0, starting from 1 they are 0 and 1. The survey screen is thus left as it was
    // found.
    for (const long mode : {first == 1 ? 0L : 1L, first}) {
        SCOPED_TRACE(mode);
        ASSERT_NE(page.GetFunctionKey(GUI::FK_SHF5), nullptr);
        // Looked up in each round and compared before the key is pressed, so the label must have
        // followed the change made in the round before.
        EXPECT_EQ(page.GetFunctionKey(GUI::FK_SHF5)->usTok, label(survey->GetPointIdMode()));
        GBL::TEST::pressKeys({GUI::KEY_SHIFT, GUI::KEY_F5});
        EXPECT_EQ(survey->GetPointIdMode(), mode);
        EXPECT_EQ(shownId(), survey->GetPointId()) << "the line shows the mode's id";
    }
    // The loop checks the label before each press and so not after the last one. This covers the
    // way back.
    EXPECT_EQ(page.GetFunctionKey(GUI::FK_SHF5)->usTok, label(first));
}

} // namespace

namespace {

// F5 on a point line of the measurement, the device deviation and the
// bearing-point page opens the survey screen to measure that point: it
// ends the occupation by itself, starts none unattended, never switches
// off, and proposes the sub-screens' next id. Left with "back" (2) it
// stored nothing: the line keeps its choice.
TEST_F(GblHiddenPtApplicationTest, F5OnAPointLineMeasuresThePointWithTheSurveyScreen)
{
    // Goes through five point lines on three pages with one set of checks. The pages keep their
    // survey screens in different slots, so each call names the page and the slot it expects.
    ASSERT_NO_FATAL_FAILURE(prepare(u"HP15"));
    ABL::SystemStateC::Instance()->SetSensorActivated(true);
    HiddenPtApplicationC* app = run();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    HPntMeasurementDlgC& dialog = *measurement.GetMeasurementDialog();
    // Double bearing has a point line for A and for B, so both slots of the measurement screen can
    // be tried.
    model.SetMethod(GBL::HPM_DoubleBearing);
    dialog.RebuildLines();
    dialog.FillFromModel();
    // The label is taken from its text number, so the comparison holds for whatever text is
    // loaded.
    const std::string measure = ScreenTest::Utf8(StringC(0, GBL::HPntMeasurementCtrlC::TOK_MEASURE_POINT).Text());
    // Index 4 is F5. Read anew on each call because the label changes with the focus.
    const auto f5 = [] { return ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().keys[4]); };

    // F5 is offered on the point line only and measures into `slot` of
    // `page`; the screen left with 2 leaves the line's choice.
    const auto measures = [&](GUI::ControllerC& page, GUI::StandardDialogC& shown, GUI::BaseCtrlC* other,
                              ABL::DataManagementPointCtrlC* line, long slot) {
        // `other` is a line of the same page that is no point line. The focus goes there first, so
        // the label seen later on the point line has really come with the focus and was not left
        // over.
        ASSERT_NE(line, nullptr);
        (void)shown.SetFocusCtrl(other);
        GBL::TEST::pressKeys({});
        EXPECT_NE(f5(), measure) << hpaScreen();
        (void)shown.SetFocusCtrl(line);
        GBL::TEST::pressKeys({});
        EXPECT_EQ(f5(), measure) << hpaScreen();
        ASSERT_TRUE(line->SelectedPoint(u"A", false));
        // Kept for the comparison at the end. With A selected the line has a choice that could be
        // lost, which would not show on an empty line.
        const StringC chosen = line->GetSelectedPointStr(true);
        StringC proposed;
        unsigned char cursor = 0;
        // Asked directly before F5, so the id can be compared with what the survey screen
        // proposes. When no id is handed out there is nothing to compare, and that check is left
        // out.
        const bool handedOut = GBL::GetNextPointId(proposed, cursor);

        GBL::TEST::pressKeys({GUI::KEY_F5});
        auto* survey = dynamic_cast<GBL::SurveyControllerC*>(page.GetController(slot));
        ASSERT_NE(survey, nullptr) << hpaScreen();
        const unsigned long modifier = survey->GetSurveyModel()->GetSurveyModifier();
        // The flags are tested as bits: ending the survey must be set, while switching off,
        // automatic start and timed start must all be clear. Other bits are not looked at.
        EXPECT_NE(modifier & ABL::SurveyModelC::SM_EndSurvey, 0u);
        EXPECT_EQ(modifier & (ABL::SurveyModelC::SM_EndSurveyAndOff | ABL::SurveyModelC::SM_AutoStart |
                              ABL::SurveyModelC::SM_TimedStart),
                  0u);
        if (handedOut) {
            EXPECT_EQ(survey->GetSurveyModel()->GetPointId(), proposed);
        }
        // The screen is left without a measurement. The slot is emptied in the pending work that
        // follows, so it is looked at after that.
        ASSERT_TRUE(survey->Close(2, false));
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(page.GetController(slot), nullptr) << "the survey screen went";
        EXPECT_EQ(line->GetSelectedPointStr(true), chosen) << "back: the line keeps its choice";
    };
    {
        SCOPED_TRACE("the measurement's points");
        ASSERT_NO_FATAL_FAILURE(measures(measurement, dialog, dialog.GetLine(HPntMeasurementDlgC::LINE_METHOD),
                                         dialog.GetPointLine(HPntMeasurementDlgC::LINE_POINT_A),
                                         GBL::HPntMeasurementCtrlC::CTRL_SURVEY_A));
        // For B the focus comes from the bearing line of B, and the survey screen has to open in
        // the slot of B. A page that mixed up the two lines would leave that slot empty.
        ASSERT_NO_FATAL_FAILURE(measures(measurement, dialog, dialog.GetLine(HPntMeasurementDlgC::LINE_BEARING_B),
                                         dialog.GetPointLine(HPntMeasurementDlgC::LINE_POINT_B),
                                         GBL::HPntMeasurementCtrlC::CTRL_SURVEY_B));
    }
    {
        SCOPED_TRACE("the bearing point");
        dialog.FocusLine(HPntMeasurementDlgC::LINE_BEARING_A);
        GBL::TEST::pressKeys({GUI::KEY_F4});
        auto* page = dynamic_cast<GBL::ChooseAzimuthCtrlC*>(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_BEARING_1));
        ASSERT_NE(page, nullptr);
        GBL::ChooseAzimuthDlgC& azimuth = *page->GetAzimuthDialog();
        ASSERT_NO_FATAL_FAILURE(measures(*page, azimuth, azimuth.GetDirectionLine(), azimuth.GetPointLine(),
                                         GBL::ChooseAzimuthCtrlC::CTRL_SURVEY));
        // The bearing page is left with back as well. It has to be gone before the last part,
        // which presses its keys on the measurement screen.
        ASSERT_TRUE(page->Close(2, false));
        GUI::PresentationLoopC::ProcessPending();
    }
    {
        SCOPED_TRACE("the device deviation");
        // A device that sends no azimuth of its own: F2 opens the angle
        // offset, F5 there the deviation.
        model.GetConfigModel()->SetUseDevice(true);
        // With kind 0 the angle offset is switched off and F2 would not be offered, so the
        // deviation page could not be reached.
        model.GetConfigModel()->SetAngleOffsetKind(1);
        // Takes the focus away from the bearing line, which still had it from the part before, so
        // the keys are worked out for the settings just made.
        dialog.FocusLine(HPntMeasurementDlgC::LINE_METHOD);
        GBL::TEST::pressKeys({GUI::KEY_F2});
        auto* offset = dynamic_cast<GBL::HPntExtAngleOffsetCtrlC*>(
            measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_ANGLE_OFFSET));
        ASSERT_NE(offset, nullptr) << hpaScreen();
        GBL::TEST::pressKeys({GUI::KEY_F5});
        auto* page = dynamic_cast<GBL::DeviceDeviationCtrlC*>(offset->GetController(GBL::HPntExtAngleOffsetCtrlC::CTRL_DEVIATION));
        ASSERT_NE(page, nullptr) << hpaScreen();
        GBL::DeviceDeviationDlgC& deviation = *page->GetDeviationDialog();
        // Both lines use the azimuth line as the one without F5. Each has its own slot, and the
        // first survey screen is closed before the second one is opened.
        for (const long line : {GBL::DeviceDeviationDlgC::LINE_POINT_A, GBL::DeviceDeviationDlgC::LINE_POINT_B}) {
            ASSERT_NO_FATAL_FAILURE(measures(*page, deviation, deviation.GetAzimuthLine(), deviation.GetPointLine(line),
                                             line == GBL::DeviceDeviationDlgC::LINE_POINT_A
                                                 ? GBL::DeviceDeviationCtrlC::CTRL_SURVEY_A
                                                 : GBL::DeviceDeviationCtrlC::CTRL_SURVEY_B));
        }
    }
}

} // namespace
