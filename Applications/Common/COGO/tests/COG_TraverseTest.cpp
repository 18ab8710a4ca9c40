// The traverse: its arithmetic against numpy on a plane grid and, for the
// distance on the ellipsoid, against GeographicLib's geodesic between
// PROJ's positions; the screen reached from the program menu on a real job
// in UTM zone 32, continued legs and side shots stored with their records,
// read back from the reopened job; a store killed before each of its file
// calls or failing in one leaves the point whole or absent.
#include "COG_CogoApplication.h"
#include "COG_ConfigModel.h"
#include "COG_Inverse.h"
#include "COG_InverseInput.h"
#include "COG_ModifyValue.h"
#include "COG_Traverse.h"
#include "COG_TraverseInput.h"
#include "COG_TraverseMapView.h"
#include "COG_TraverseRecords.h"
#include "COG_TraverseResult.h"

#include "GBL_Measurement.h"

#include "CogoJobFixture.h"
#include "GblInitMenuKeys.h"
#include "KillSweep.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_DataExchange.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/GUI_Timer.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <map>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace CogTraverseTests {

using namespace CogTest;
using ScreenTest::Utf8;

constexpr double PI = std::numbers::pi;
constexpr double MM = 1e-3;

SDI::PositionC gridAt(double n, double e)
{
    using CrsT = SDI::CoordinateReferenceSystemC;
    return SDI::PositionC(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{0}),
                          SDI::CoordinatePointC(n, e, 0), SDI::CoordinateQualityC(), SDI::UndulationMementoC());
}

struct LegT {
    double direction, distance, offset;
    bool useOffsets;
};

// numpy's points of the legs from (n, e) (traverse_expected.py).
std::vector<std::pair<double, double>> numpyTraverse(double n, double e, const std::vector<LegT>& legs)
{
    TestSupport::TempDir dir("cog-numpy");
    const std::filesystem::path input = dir.path() / "legs.txt";
    {
        std::ofstream file(input);
        file.precision(17);
        for (const LegT& leg : legs) {
            file << n << ' ' << e << ' ' << leg.direction << ' ' << leg.distance << ' ' << leg.offset << ' '
                 << (leg.useOffsets ? 1 : 0) << '\n';
        }
    }
    const std::optional<std::string> out =
        peer({"/usr/bin/python3",
              TestSupport::sourcePath("Applications/Common/COGO/tests/traverse_expected.py").string(), input.string()});
    std::istringstream in(out.value_or(""));
    std::vector<std::pair<double, double>> points;
    for (double pn = 0, pe = 0; in >> pn >> pe;) {
        points.emplace_back(pn, pe);
    }
    EXPECT_EQ(points.size(), legs.size()) << "python3 with numpy (python3-numpy) is needed: " << out.value_or("");
    return points;
}

// Every quadrant, with and without offsets, a zero distance with an offset
// either side and without one: as numpy has them, of class 35, sub-class 7
// and source 30.
TEST(CogoTraverseArithmetic, GridPointsAsNumpyHasThem)
{
    std::vector<LegT> legs;
    for (double direction : {0.0, 0.4, PI / 2, 2.1, PI, 3.9, 3 * PI / 2, 5.8}) {
        for (double offset : {0.0, 7.25, -4.5}) {
            for (bool use : {true, false}) {
                legs.push_back({direction, 123.456, offset, use});
                legs.push_back({direction, 0.0, offset, use});
            }
        }
    }
    const double n0 = 5318000.125, e0 = 537000.5;
    const std::vector<std::pair<double, double>> expected = numpyTraverse(n0, e0, legs);
    ASSERT_EQ(expected.size(), legs.size());
    for (std::size_t i = 0; i < legs.size(); ++i) {
        const LegT& leg = legs[i];
        SCOPED_TRACE(::testing::Message() << "direction " << leg.direction << " distance " << leg.distance
                                          << " offset " << leg.offset << " offsets " << leg.useOffsets);
        SDI::PositionC out;
        ASSERT_EQ(COG::TraverseControllerC::Compute(out, gridAt(n0, e0), leg.direction, leg.distance, leg.offset, 0,
                                                    leg.useOffsets),
                  COG::TVE_OK);
        EXPECT_NEAR(out.GetCoords().GetOrd1(), expected[i].first, 1e-6);
        EXPECT_NEAR(out.GetCoords().GetOrd2(), expected[i].second, 1e-6);
        EXPECT_EQ(static_cast<long>(out.GetCoordinateClass()), 35);
        EXPECT_EQ(static_cast<long>(out.GetCoordinateSubClass()), 7);
        EXPECT_EQ(static_cast<long>(out.GetCoordinateSourcePos()), 30);
    }
    // A From point of a height only computes nothing: code 4, message 5508 on the From line.
    using CrsT = SDI::CoordinateReferenceSystemC;
    const SDI::PositionC heightOnly(CrsT(CrsT::CoordSystemKindT{4}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1}),
                                    SDI::CoordinatePointC(0, 0, 12.0), SDI::CoordinateQualityC(),
                                    SDI::UndulationMementoC());
    SDI::PositionC kept = gridAt(1, 2);
    const COG::TVE_TrvValidationErrors code =
        COG::TraverseControllerC::Compute(kept, heightOnly, 1.0, 10.0, 0.0, 0, true);
    EXPECT_EQ(code, COG::TVE_FROM_HEIGHT_ONLY);
    EXPECT_EQ(COG::TraverseControllerC::MessageOf(code), 5508u);
    EXPECT_EQ(COG::TraverseControllerC::FocusOf(code), COG::TraverseInputDialogC::CCF_FROM);
    EXPECT_EQ(kept.GetCoords().GetOrd1(), 1.0) << "the previous point is kept";
}

// The direction kept in the record, the quadrant and the leg's direction in
// the angle method.
TEST(CogoTraverseArithmetic, DirectionsAndQuadrants)
{
    EXPECT_EQ(COG::TraverseResultControllerC::StoredDirection(2 * PI - 1e-11), 0.0);
    EXPECT_EQ(COG::TraverseResultControllerC::StoredDirection(2 * PI - 1e-9), 2 * PI - 1e-9);
    const std::pair<double, const char16_t*> quadrants[] = {
        {0.0, u"NE"}, {PI / 2 - 1e-12, u"NE"}, {PI / 2, u"SE"}, {PI, u"SW"}, {3 * PI / 2, u"NW"}, {-0.1, u"NW"}};
    for (const auto& [direction, quadrant] : quadrants) {
        EXPECT_EQ(COG::TraverseResultControllerC::DetermineQuadrant(direction), StringC(quadrant)) << direction;
    }
    COG::TraverseModelC model;
    model.m_method = COG::TraverseModelC::METHOD_ANGLE;
    model.m_azimuth = 6.0;
    model.m_horizAngle = 1.0;
    EXPECT_NEAR(model.Direction(), 7.0 - 2 * PI, 1e-12);
    model.m_method = COG::TraverseModelC::METHOD_AZIMUTH;
    EXPECT_EQ(model.Direction(), 6.0);
}

// What a reader of the job finds of a stored traverse point.
struct StoredT {
    StringC id, from, quadrant, record;
    std::set<std::string> keys;
    double direction = 0, distance = 0, offset = 0, created = 0, n = 0, e = 0;
    long coordinateClass = 0, subClass = 0, source = 0;
    unsigned long recordType = 0, qualityStatus = 0;
    float q11 = 0, q22 = 0, q33 = 0;
    bool creatorIsRecord = false;
    StringC task;
};

class CogoTraverseTest : public CogoJobTest {
protected:
    void SetUp() override
    {
        CogoJobTest::SetUp();
        ABL::InstallMenuKeys();
        GUI::ConfigC::SetFormatAngleHoriz(1); // decimal degrees
    }
    void TearDown() override
    {
        GUI::ConfigC::SetFormatAngleHoriz(0);
        CogoJobTest::TearDown();
    }
    static COG::CogoApplicationC* Cogo()
    {
        return dynamic_cast<COG::CogoApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    }
    // PROG, the COGO line, then the traverse item.
    COG::TraverseControllerC* OpenTraverse()
    {
        openFromProgramMenu('2');
        COG::CogoApplicationC* app = Cogo();
        auto* traverse = app != nullptr ? dynamic_cast<COG::TraverseControllerC*>(
                                              app->GetController(COG::CogoApplicationC::SLOT_TRAVERSE))
                                        : nullptr;
        EXPECT_NE(traverse, nullptr) << Screen().Dump();
        return traverse;
    }
    static COG::TraverseInputDialogC* Page(COG::TraverseControllerC* traverse)
    {
        return traverse->GetInputPage()->GetDialog();
    }
    // Types a value into a line of the page.
    static void Enter(COG::TraverseControllerC* traverse, long line, const char* text)
    {
        ASSERT_TRUE(Page(traverse)->SetFocusCtrl(Page(traverse)->GetLine(line))) << line;
        const bool negative = text[0] == '-';
        Type(negative ? text + 1 : text);
        if (negative) {
            Press({GUI::KEY_PLUS_MINUS}); // the sign of what was typed
        }
        Press({GUI::KEY_ENTER});
    }
    // On the result screen: the id typed, then STORE.
    static void StoreAs(const char* id)
    {
        Type(id);
        Press({GUI::KEY_ENTER, GUI::KEY_F1});
    }
    std::vector<StoredT> Records()
    {
        std::vector<StoredT> found;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        for (const ODM::DbPointResultRefC& result : ABL::TEST::pointResultsOf(m_job)) {
            if (std::string(result->GetRoleName()) != "PointCalculated") {
                continue;
            }
            COG::DbCogoTraversePointResultAccessorC r(
                const_cast<ODM::DbGenericResultC*>(result->PeekGenericPointResData()));
            StoredT s;
            char key[64] = {};
            ODM::DbVariantC value;
            for (bool more = r.GetFirstVariant(key, value); more; more = r.GetNextVariant(key, value)) {
                s.keys.insert(key);
            }
            s.direction = r.GetDirection();
            s.distance = r.GetHorizDist();
            s.offset = r.GetOffset();
            s.created = r.GetCreationTime();
            s.quadrant = r.GetQuadrant();
            if (!r.GetPointFrom().IsNull()) {
                s.from = StringC(r.GetPointFrom()->GetAbstractPoint()->GetPointId());
            }
            const ODM::DbTechnicalPointRefC point = result->GetTechnicalPoint();
            s.id = StringC(point->GetAbstractPoint()->GetPointId());
            const SDI::PositionC& position = point->GetPosition();
            s.n = position.GetCoords().GetOrd1();
            s.e = position.GetCoords().GetOrd2();
            s.coordinateClass = static_cast<long>(position.GetCoordinateClass());
            s.subClass = static_cast<long>(position.GetCoordinateSubClass());
            s.source = static_cast<long>(position.GetCoordinateSourcePos());
            s.qualityStatus = position.GetQuality().GetStatus();
            s.q11 = position.GetQuality().GetQMatrix().GetElem11();
            s.q22 = position.GetQuality().GetQMatrix().GetElem22();
            s.q33 = position.GetQuality().GetQMatrix().GetElem33();
            const ODM::DbApplicationRefC run = result->GetApplication();
            if (!run.IsNull()) {
                s.record = StringC(run->GetApplId());
                s.recordType = run->GetApplType();
                s.creatorIsRecord = !point->GetCreatorApplication().IsNull() &&
                                    point->GetCreatorApplication()->GetUniqueId() == run->GetUniqueId();
                COG::DbCogoTraverseApplSettingsAccessorC settings(
                    const_cast<ODM::DbGenericResultC*>(run->PeekGenericResult()));
                s.task = settings.GetTask();
            }
            found.push_back(s);
        }
        transaction.Commit();
        return found;
    }
    void Reopen()
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ODM::DbDatabaseInfoC info;
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        ABL::JobHelperC jobs;
        ASSERT_TRUE(jobs.GetFirstDatabaseInfo(device, 0, info));
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(info, device));
        m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        ASSERT_NE(m_job, nullptr);
    }
    static std::pair<double, double> Grid(const PlaceT& place) { return projGrid(place); }
};

const PlaceT A{u"A", 48.0, 9.5, 500.0};
const PlaceT B{u"B", 48.01, 9.51, 520.0};

// Azimuth method from the program menu: three continued legs and two side
// shots; each From point is the last continued point, each record holds
// the leg; the points are of class 35 with the settings' quality and the
// run's record as creator; after reopening the job every key reads back.
TEST_F(CogoTraverseTest, ContinuedLegsAndSideShotsAreStoredWithTheirRecords)
{
    Store(A);
    Store(B);
    COG::TraverseControllerC* traverse = OpenTraverse();
    ASSERT_NE(traverse, nullptr);
    EXPECT_EQ(Utf8(Screen().title), "Traverse") << Screen().Dump();
    COG::TraverseModelC* model = traverse->GetTraverseModel();
    EXPECT_EQ(model->m_method, COG::TraverseModelC::METHOD_AZIMUTH);
    EXPECT_EQ(model->m_activeControl, COG::TraverseInputDialogC::CCF_FROM);
    EXPECT_EQ(Page(traverse)->GetFocusedId(), COG::TraverseInputDialogC::CCF_FROM) << "the focus starts on From";
    choose(Page(traverse)->GetFromPointDataManagementCtrl(), u"A");

    struct StepT {
        const char* key;       // F1 continue, F3 side shot
        const char* azimuth;   // degrees
        const char* distance;  // metres
        const char* offset;
        const char* id;
        const char16_t* from;
    };
    const StepT steps[] = {
        {"F1", "30", "100", "0", "T1", u"A"},   {"F3", "120", "25.5", "2", "S1", u"T1"},
        {"F3", "200", "10", "-1.5", "S2", u"T1"}, {"F1", "95", "80.25", "0", "T2", u"T1"},
        {"F1", "300", "60", "3", "T3", u"T2"},
    };
    std::vector<LegT> legs;
    std::vector<std::pair<double, double>> starts;
    std::pair<double, double> at = Grid(A);
    for (const StepT& step : steps) {
        SCOPED_TRACE(step.id);
        Enter(traverse, COG::TraverseInputDialogC::CCF_AZIMUTH, step.azimuth);
        Enter(traverse, COG::TraverseInputDialogC::CCF_HORIZ_DIST, step.distance);
        Enter(traverse, COG::TraverseInputDialogC::CCF_OFFSET, step.offset);
        Press({std::string(step.key) == "F1" ? GUI::KEY_F1 : GUI::KEY_F3});
        ASSERT_EQ(Utf8(Screen().title), "New point") << Screen().Dump();
        StoreAs(step.id);
        ASSERT_EQ(Utf8(Screen().title), "Traverse") << Screen().Dump();
        legs.push_back({std::stod(step.azimuth) * DEG, std::stod(step.distance), std::stod(step.offset), true});
        starts.push_back(at);
        const SDI::PositionC& stored = model->m_calculatedPosition;
        if (std::string(step.key) == "F1") {
            at = {stored.GetCoords().GetOrd1(), stored.GetCoords().GetOrd2()};
            EXPECT_EQ(Utf8(model->m_fromId), step.id) << "the continued point is the next From point";
        } else {
            EXPECT_EQ(model->m_fromId, StringC(step.from)) << "a side shot keeps the From point";
        }
    }
    ASSERT_EQ(model->m_legs.size(), 5u);
    EXPECT_EQ(model->m_legs[1].m_storeMode, 2);
    EXPECT_EQ(model->m_legs[2].m_storeMode, 2);
    EXPECT_EQ(model->m_legs[2].m_fromId, StringC(u"T1"));
    EXPECT_EQ(model->m_legs[3].m_storeMode, 1);

    Reopen();
    std::vector<StoredT> records = Records();
    ASSERT_EQ(records.size(), 5u);
    std::map<std::string, StoredT> byId;
    for (const StoredT& r : records) {
        byId[Utf8(r.id)] = r;
    }
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const StepT& step = steps[i];
        SCOPED_TRACE(step.id);
        ASSERT_EQ(byId.count(step.id), 1u);
        const StoredT& r = byId[step.id];
        // Each leg from its own start, on numpy's plane (the grid kind).
        const std::vector<std::pair<double, double>> x = numpyTraverse(starts[i].first, starts[i].second, {legs[i]});
        ASSERT_EQ(x.size(), 1u);
        EXPECT_NEAR(r.n, x[0].first, MM);
        EXPECT_NEAR(r.e, x[0].second, MM);
        EXPECT_EQ(r.from, StringC(step.from));
        EXPECT_NEAR(r.direction, legs[i].direction, 1e-9);
        EXPECT_NEAR(r.distance, legs[i].distance, 1e-9);
        EXPECT_NEAR(r.offset, legs[i].offset, 1e-9);
        EXPECT_EQ(r.keys, (std::set<std::string>{"_PointFrom", "_CreationTime", "_Direction", "_HorizDist", "_Offset",
                                                 "_Quadrant"}));
        EXPECT_GT(r.created, 0.0);
        EXPECT_EQ(r.coordinateClass, 35);
        EXPECT_EQ(r.subClass, 7);
        EXPECT_EQ(r.source, 30);
        EXPECT_EQ(r.q11, static_cast<float>(0.5 * 0.3 * 0.3));
        EXPECT_EQ(r.q22, static_cast<float>(0.5 * 0.3 * 0.3));
        EXPECT_EQ(r.record, StringC(u"COGO"));
        EXPECT_EQ(r.recordType, 10022u);
        EXPECT_TRUE(r.creatorIsRecord);
        EXPECT_EQ(r.task, StringC(u"Traverse"));
    }
    EXPECT_EQ(byId["T1"].quadrant, StringC(u"NE"));
    EXPECT_EQ(byId["S1"].quadrant, StringC(u"SE"));
    EXPECT_EQ(byId["S2"].quadrant, StringC(u"SW"));
    EXPECT_EQ(byId["T3"].quadrant, StringC(u"NW"));
}

// The angle method: the To and angle lines come between From and the
// azimuth; the backsight is the grid bearing A->B; the leg goes in the
// backsight plus the angle, and that is its record's direction; F1 keeps
// the To point and turns from the new From point. The method is kept in
// the set's record (10022, 0), version 1, one 16-bit value.
TEST_F(CogoTraverseTest, TheAngleMethodTurnsFromTheBacksight)
{
    Store(A);
    Store(B);
    COG::TraverseControllerC* traverse = OpenTraverse();
    ASSERT_NE(traverse, nullptr);
    COG::TraverseModelC* model = traverse->GetTraverseModel();
    COG::TraverseInputDialogC* page = Page(traverse);
    EXPECT_EQ(Shown("Backsight"), "(no line)") << "the azimuth method has no To line";
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(COG::TraverseInputDialogC::CCF_METHOD)));
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(page->GetMethodFromDialog(), COG::TraverseModelC::METHOD_ANGLE) << Screen().Dump();
    EXPECT_NE(Shown("Backsight"), "(no line)") << Screen().Dump();
    EXPECT_NE(Shown("Horizontal angle"), "(no line)");
    {
        CPI::ConfigSetArchiveC archive(10022, 0);
        ASSERT_TRUE(archive.Load());
        unsigned long version = 0;
        ASSERT_TRUE(archive.GetVersionNumber(&version));
        EXPECT_EQ(version, 1u);
        unsigned short method = 9;
        archive >> method;
        EXPECT_EQ(method, 1);
        std::vector<unsigned char> image;
        archive.appendRecordTo(image);
        ASSERT_GT(image.size(), 20u);
        // The data between the header and the checksum: one 16-bit value.
        EXPECT_EQ(std::vector<unsigned char>(image.begin() + 18, image.end() - 2),
                  (std::vector<unsigned char>{0x07, 0x01, 0x00}));
    }
    choose(page->GetFromPointDataManagementCtrl(), u"A");
    choose(page->GetToPointDataManagementCtrl(), u"B");
    const auto [na, ea] = Grid(A);
    const auto [nb, eb] = Grid(B);
    const double backsight = std::fmod(std::atan2(eb - ea, nb - na) + 2 * PI, 2 * PI);
    EXPECT_NEAR(model->m_azimuth, backsight, 1e-9);
    EXPECT_TRUE(model->m_directionKnown);
    Enter(traverse, COG::TraverseInputDialogC::CCF_HORIZ_ANGLE, "90");
    Enter(traverse, COG::TraverseInputDialogC::CCF_HORIZ_DIST, "50");
    Enter(traverse, COG::TraverseInputDialogC::CCF_OFFSET, "0");
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.4f", (backsight + PI / 2) / DEG);
    EXPECT_NE(Shown("Azimuth").find(shown), std::string::npos) << Shown("Azimuth") << " " << shown;
    Press({GUI::KEY_F1});
    ASSERT_EQ(Utf8(Screen().title), "New point") << Screen().Dump();
    StoreAs("P1");
    EXPECT_EQ(model->m_fromId, StringC(u"P1"));
    EXPECT_EQ(model->m_toId, StringC(u"B")) << "the To point stays";
    ASSERT_EQ(model->m_legs.size(), 1u);
    EXPECT_NEAR(model->m_legs[0].m_direction, backsight + PI / 2, 1e-9) << "the leg's own direction";
    const std::vector<std::pair<double, double>> x = numpyTraverse(na, ea, {{backsight + PI / 2, 50.0, 0.0, true}});
    ASSERT_EQ(x.size(), 1u);
    std::vector<StoredT> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].n, x[0].first, MM);
    EXPECT_NEAR(records[0].e, x[0].second, MM);
    EXPECT_NEAR(records[0].direction, backsight + PI / 2, 1e-9);
    // The backsight from the new From point P1 to B.
    const double p1b = std::fmod(std::atan2(eb - x[0].second, nb - x[0].first) + 2 * PI, 2 * PI);
    EXPECT_NEAR(model->m_azimuth, p1b, 1e-9);
}

// F5 on the From line of the angle method measures a new From point (the
// survey screen 114 as child 5005, bit 0x1 with the settings' survey
// option); the focus then moves to To. F5 is offered on the point lines only.
TEST_F(CogoTraverseTest, F5MeasuresANewPointForTheFocusedPointLine)
{
    Store(A);
    Store(B);
    COG::TraverseControllerC* traverse = OpenTraverse();
    ASSERT_NE(traverse, nullptr);
    COG::TraverseInputControllerC* input = traverse->GetInputPage();
    COG::TraverseInputDialogC* page = Page(traverse);
    COG::TraverseModelC* model = page->GetTraverseModel();
    page->GetConfigModel()->m_bSurveyModifierBit0 = true;
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(COG::TraverseInputDialogC::CCF_METHOD)));
    Press({GUI::KEY_CURSOR_RIGHT}); // the angle method
    ASSERT_EQ(page->GetMethodFromDialog(), COG::TraverseModelC::METHOD_ANGLE);
    EXPECT_FALSE(input->GetFunctionKey(GUI::FK_F5)->IsEnabled()) << "on the method line";
    ASSERT_TRUE(page->SetFocusCtrl(page->GetFromPointDataManagementCtrl()));
    EXPECT_TRUE(input->GetFunctionKey(GUI::FK_F5)->IsEnabled());
    EXPECT_EQ(Utf8(Screen().keys[4]), "MEAS");

    Press({GUI::KEY_F5});
    const ABL::SurveyModelC* survey = CogTest::measuringModel(*input);
    ASSERT_NE(survey, nullptr) << Screen().Dump();
    EXPECT_EQ(survey->GetSurveyModifier() & 0x1Ful, ABL::SurveyModelC::SM_EndSurvey | 0x1ul);
    const PlaceT C{u"C", 48.005, 9.505, 510.0};
    Store(C);
    CogTest::measured(*input, u"C");
    EXPECT_EQ(model->m_fromId, StringC(u"C"));
    EXPECT_EQ(Utf8(page->GetFromPointDataManagementCtrl()->GetSelectedPointStr(false)), "C");
    EXPECT_EQ(page->GetFocusedId(), COG::TraverseInputDialogC::CCF_TO) << "the angle method's next line";

    Press({GUI::KEY_F5, GUI::KEY_ESC}); // back without a point
    EXPECT_EQ(CogTest::measuringModel(*input), nullptr);
    EXPECT_EQ(model->m_fromId, StringC(u"C"));
}

// The map: a continued leg (arrow), a side shot with an offset (patterned,
// along its direction then across), the angle method's backsight (arrow)
// and its current leg with an offset, and the new point with its label;
// picks set the From or the To point and recompute. The result screen's
// map (plot mode) shows the traverse's known points only.
TEST_F(CogoTraverseTest, TheMapDrawsTheLegsAndTakesPicks)
{
    Store(A);
    Store(B);
    COG::TraverseControllerC* traverse = OpenTraverse();
    ASSERT_NE(traverse, nullptr);
    COG::TraverseModelC* model = traverse->GetTraverseModel();
    COG::TraverseInputDialogC* page = Page(traverse);
    choose(page->GetFromPointDataManagementCtrl(), u"A");
    const struct {
        uint16_t key;
        const char *azimuth, *distance, *offset, *id;
    } steps[] = {{GUI::KEY_F1, "30", "100", "0", "T1"}, {GUI::KEY_F3, "120", "45", "8", "S1"}};
    for (const auto& step : steps) {
        Enter(traverse, COG::TraverseInputDialogC::CCF_AZIMUTH, step.azimuth);
        Enter(traverse, COG::TraverseInputDialogC::CCF_HORIZ_DIST, step.distance);
        Enter(traverse, COG::TraverseInputDialogC::CCF_OFFSET, step.offset);
        Press({step.key});
        StoreAs(step.id);
    }
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(COG::TraverseInputDialogC::CCF_METHOD)));
    Press({GUI::KEY_CURSOR_RIGHT}); // the angle method: backsight from T1 to A
    choose(page->GetToPointDataManagementCtrl(), u"A");
    Enter(traverse, COG::TraverseInputDialogC::CCF_HORIZ_ANGLE, "240");
    Enter(traverse, COG::TraverseInputDialogC::CCF_HORIZ_DIST, "60");
    Enter(traverse, COG::TraverseInputDialogC::CCF_OFFSET, "-10");
    ASSERT_TRUE(page->SetFocusCtrl(page->GetFromPointDataManagementCtrl()));

    ASSERT_TRUE(traverse->SelectPage(COG::TraverseControllerC::TAB_MAP));
    GUI::PresentationLoopC::ProcessPending();
    COG::TraverseMapViewControllerC* map = traverse->GetMapPage();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Utf8(Screen().message), "Choose the from point") << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().keys[2]), "SIDE");
    // T1 continued (1), S1 along and across (2), the backsight T1-A and the
    // current leg along and across (3).
    EXPECT_EQ(map->GetDrawnLines().size(), 6u);
    Press({GUI::KEY_SHIFT, GUI::KEY_F4}); // fits the drawing
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/COGO/tests/data/traverse-map.bmp.gz"), "traverse-map");

    // A pick on the To line's turn sets the backsight and recomputes.
    map->SetActiveControl(COG::TraverseInputDialogC::CCF_TO);
    map->UpdateMessageLine();
    EXPECT_EQ(Utf8(Screen().message), "Choose the to point");
    const SDI::PositionC before = model->m_calculatedPosition;
    ABL::SelectionC* selection = map->GetSurveyPointLayer()->GetSelection();
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        selection->RemoveAll();
        (void)selection->Add(ABL::TEST::pointsOf(m_job, u"B", 32).at(0));
        transaction.Commit();
    }
    map->OnMapEvent(COG::COGOMapViewControllerC::EVENT_PICK, 0);
    EXPECT_EQ(model->m_toId, StringC(u"B"));
    EXPECT_NE(model->m_calculatedPosition.GetCoords().GetOrd1(), before.GetCoords().GetOrd1()) << "recomputed";
    selection->RemoveAll();
    map->OnMapEvent(COG::COGOMapViewControllerC::EVENT_PICK, 0); // nothing picked: ignored
    EXPECT_EQ(model->m_toId, StringC(u"B"));

    // The result screen's map: the known points A, T1 and B only.
    ASSERT_TRUE(traverse->SelectPage(COG::TraverseControllerC::TAB_INPUT));
    Press({GUI::KEY_F1});
    auto* result = dynamic_cast<COG::TraverseResultControllerC*>(
        traverse->GetController(COG::TraverseControllerC::RESULT_CONTINUE_ID));
    ASSERT_NE(result, nullptr) << Screen().Dump();
    auto* plot = dynamic_cast<COG::TraverseMapViewControllerC*>(result->GetMapPage());
    ASSERT_NE(plot, nullptr);
    ASSERT_TRUE(result->SelectPage(result->GetPageCount() - 1));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(plot->IsInPlotMode());
    EXPECT_EQ(plot->GetShownIds().size(), 5u) << "A (leg 1), T1 (leg 2), T1 and B of the current leg, the end";
    EXPECT_EQ(Utf8(Screen().keys[2]), "") << "no side shot on the result screen";
    EXPECT_EQ(plot->GetDrawnLines().size(), 6u);
}

// F2 on the azimuth line: the inverse's bearing comes back into it, and
// settings changed on the inverse (ground distances) lay the page out
// again; SHIFT+F4 on the distance line: the value editor, preset with the
// distance and its kind, hands its output back.
TEST_F(CogoTraverseTest, TheInverseAndTheValueEditorHandBackToTheFocusedLine)
{
    Store(A);
    Store(B);
    COG::TraverseControllerC* traverse = OpenTraverse();
    ASSERT_NE(traverse, nullptr);
    COG::TraverseInputControllerC* input = traverse->GetInputPage();
    COG::TraverseInputDialogC* page = Page(traverse);
    COG::TraverseModelC* model = traverse->GetTraverseModel();
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(COG::TraverseInputDialogC::CCF_AZIMUTH)));
    Press({GUI::KEY_F2});
    auto* inverse = dynamic_cast<COG::InverseControllerC*>(input->GetController(COG::TraverseInputControllerC::INVERSE_ID));
    ASSERT_NE(inverse, nullptr) << Screen().Dump();
    choose(inverse->GetInputPage()->GetDialog()->GetFromPointDataManagementCtrl(), u"A");
    choose(inverse->GetInputPage()->GetDialog()->GetToPointDataManagementCtrl(), u"B");
    COG::ConfigModelC* settings = inverse->GetInverseModel()->GetConfigModel();
    settings->m_usDistanceKind = 2; // as the inverse's settings screen stores them
    settings->Modified(true);
    Press({GUI::KEY_F1}); // stores and closes: called by the traverse
    EXPECT_EQ(input->GetController(COG::TraverseInputControllerC::INVERSE_ID), nullptr) << Screen().Dump();
    const auto [na, ea] = Grid(A);
    const auto [nb, eb] = Grid(B);
    EXPECT_NEAR(model->m_azimuth, std::atan2(eb - ea, nb - na), 1e-9) << "A to B lies north-east";
    EXPECT_FALSE(settings->IsModified());
    EXPECT_EQ(model->GetConfigModel()->m_usDistanceKind, 2);
    EXPECT_EQ(Utf8(page->GetLine(COG::TraverseInputDialogC::CCF_HORIZ_DIST)->GetTextCtrl()->GetTextStr()),
              "Ground distance")
        << "laid out for the new settings";

    Enter(traverse, COG::TraverseInputDialogC::CCF_HORIZ_DIST, "12.5");
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(COG::TraverseInputDialogC::CCF_HORIZ_DIST)));
    Press({GUI::KEY_SHIFT, GUI::KEY_F4});
    GUI::ControllerC* editor = input->GetController(COG::TraverseInputControllerC::MODIFY_VALUE_ID);
    const auto* value = editor != nullptr ? dynamic_cast<const COG::ModifyValueModelC*>(editor->GetModel()) : nullptr;
    ASSERT_NE(value, nullptr) << Screen().Dump();
    EXPECT_EQ(value->m_sValueKind, COG::ModifyValueModelC::VK_HORIZ_DISTANCE);
    EXPECT_EQ(value->m_sDistanceKind, 2);
    EXPECT_EQ(value->m_dInputValue, 12.5);
    model->m_horizDist = 0; // what the editor hands back replaces it
    Press({GUI::KEY_F1});
    EXPECT_EQ(model->m_horizDist, 12.5);
    EXPECT_EQ(page->GetFocusedId(), COG::TraverseInputDialogC::CCF_OFFSET) << "then the offset";
}

// A job of one point proposes it as From and To; a job without points
// refuses the calculation with 5510 on the From line and opens nothing.
TEST_F(CogoTraverseTest, TheProposedPointsAndAMissingFromPoint)
{
    Store(A);
    COG::TraverseControllerC* traverse = OpenTraverse();
    ASSERT_NE(traverse, nullptr);
    EXPECT_EQ(traverse->GetTraverseModel()->m_fromId, StringC(u"A"));
    EXPECT_EQ(traverse->GetTraverseModel()->m_toId, StringC(u"A")) << "one point is proposed for both";
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
    const ODM::DbDatabaseInfoC empty = ABL::TEST::JobFixture::createJob("empty", device, u"Empty");
    ABL::AppSystemInfoC::Instance()->ClearJobs();
    ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(empty, device));
    m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
    traverse = OpenTraverse();
    ASSERT_NE(traverse, nullptr);
    const std::size_t before = m_system.LoggedTexts().size();
    Press({GUI::KEY_F1});
    EXPECT_EQ(traverse->GetController(COG::TraverseControllerC::RESULT_CONTINUE_ID), nullptr);
    const std::vector<std::string> messages = m_system.LoggedTexts();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_NE(messages.back().find("No point selected"), std::string::npos) << messages.back();
    EXPECT_EQ(Page(traverse)->GetFocusedId(), COG::TraverseInputDialogC::CCF_FROM);
}

// The distance on the ellipsoid (settings' kind 1): the point is as far
// from the From point along GeographicLib's geodesic as entered.
TEST_F(CogoTraverseTest, TheEllipsoidDistanceIsTheGeodesic)
{
    const auto [n, e] = Grid(A);
    SDI::PositionC from = gridAt(n, e);
    for (double direction : {0.3, 2.5, 4.4}) {
        SDI::PositionC out;
        ASSERT_EQ(COG::TraverseControllerC::Compute(out, from, direction, 1500.0, 0.0, 1, true), COG::TVE_OK);
        static const std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(
            proj_create(PJ_DEFAULT_CTX, "+proj=utm +zone=32 +ellps=WGS84"), proj_destroy);
        PJ_COORD grid{};
        grid.enu.e = out.GetCoords().GetOrd2();
        grid.enu.n = out.GetCoords().GetOrd1();
        const PJ_COORD geo = proj_trans(pj.get(), PJ_INV, grid);
        std::ostringstream line;
        line.precision(15);
        line << A.latDeg << ' ' << A.lonDeg << ' ' << geo.lp.phi / DEG << ' ' << geo.lp.lam / DEG;
        const std::optional<std::string> answer =
            peer({"/usr/bin/GeodSolve", "-i", "-p", "9", "--input-string", line.str()});
        std::istringstream in(answer.value_or(""));
        double azi1 = 0, azi2 = 0, s12 = std::nan("");
        in >> azi1 >> azi2 >> s12;
        EXPECT_NEAR(s12, 1500.0, MM) << direction;
    }
}

// A leg stored under the id of a measured point (class 35) of the job, the
// framework's question answered yes: the two points of the id are
// averaged (the job's mode 0). Within the job's limits the screen closes
// (the message line then tells the store); 5 m off, it says so and opens the averaging page, and
// closes with 1 once the page closes. Either way the leg is kept.
TEST_F(CogoTraverseTest, AStoreUnderAMeasuredIdIsAveraged)
{
    Store(A);
    const PlaceT near{u"N1", 48.0009, 9.5, 500.0};
    Store(near);
    const auto [na, ea] = Grid(A);
    const auto [nn, en] = Grid(near);
    struct CaseT {
        double beyond; // metres past N1
        bool panel;
    };
    for (const CaseT c : {CaseT{0.01, false}, CaseT{5.0, true}}) {
        SCOPED_TRACE(c.beyond);
        COG::TraverseControllerC* traverse = OpenTraverse();
        ASSERT_NE(traverse, nullptr);
        choose(Page(traverse)->GetFromPointDataManagementCtrl(), u"A");
        char azimuth[32];
        std::snprintf(azimuth, sizeof azimuth, "%.6f", std::fmod(std::atan2(en - ea, nn - na) / DEG + 360, 360));
        char distance[32];
        std::snprintf(distance, sizeof distance, "%.3f", std::hypot(en - ea, nn - na) + c.beyond);
        Enter(traverse, COG::TraverseInputDialogC::CCF_AZIMUTH, azimuth);
        Enter(traverse, COG::TraverseInputDialogC::CCF_HORIZ_DIST, distance);
        Enter(traverse, COG::TraverseInputDialogC::CCF_OFFSET, "0");
        Press({GUI::KEY_F1});
        auto* result = dynamic_cast<COG::TraverseResultControllerC*>(
            traverse->GetController(COG::TraverseControllerC::RESULT_CONTINUE_ID));
        ASSERT_NE(result, nullptr) << Screen().Dump();
        ABL::MessageAnswersC::Push(4); // yes: store another point of the id
        StoreAs("N1");
        if (c.panel) {
            ASSERT_EQ(traverse->GetController(COG::TraverseControllerC::RESULT_CONTINUE_ID), result)
                << "the screen stays while the averaging page is open\n" << Screen().Dump();
            ASSERT_NE(result->GetController(COG::CalcResultControllerC::AVERAGING_PANEL_ID), nullptr);
            const std::string beyond = Utf8(StringC(0, GBL::MeasurementC::TOK_AVERAGE_OUT_OF_LIMIT).c_str());
            EXPECT_EQ(beyond.rfind(Utf8(Screen().message), 0), 0u) << Screen().Dump();
            // The editor is a screen of its own: the result screen's keys
            // (F5, the stake-out) neither show nor run under it.
            EXPECT_EQ(GBL::TEST::KeyBar(false), "STORE||||||");
            const std::size_t told = m_system.LoggedTexts().size();
            Press({GUI::KEY_F5});
            EXPECT_EQ(result->GetActiveControllerID(), COG::CalcResultControllerC::AVERAGING_PANEL_ID);
            EXPECT_EQ(result->GetController(COG::CalcResultControllerC::STAKEOUT_ID), nullptr) << "F5 started nothing";
            EXPECT_EQ(m_system.LoggedTexts().size(), told) << "nor told anything";
            Press({GUI::KEY_ESC});
        }
        EXPECT_EQ(traverse->GetController(COG::TraverseControllerC::RESULT_CONTINUE_ID), nullptr) << Screen().Dump();
        EXPECT_EQ(traverse->GetTraverseModel()->m_legs.size(), 1u);
        EXPECT_EQ(traverse->GetTraverseModel()->m_fromId, StringC(u"N1"));
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// Averaging mode 1 of the job (exactly two positions): a second point of a
// measured id within the limits is averaged ("2 positions averaged"), a
// third is not ("3 points: exactly 2 needed"); a second one beyond the
// limits opens the averaging page with message 6001.
TEST_F(CogoTraverseTest, AveragingModeOneTakesExactlyTwoPoints)
{
    Store(A);
    const PlaceT near{u"N1", 48.0009, 9.5, 500.0};
    Store(near);
    Store(PlaceT{u"N2", 48.0012, 9.5, 500.0});
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        m_job->GetJobObject()->SetAveragingMode(ODM::DbJobC::AveragingModeEnumT(1));
        transaction.Commit();
    }
    const auto [na, ea] = Grid(A);
    struct CaseT {
        const char* id;
        PlaceT at;
        double beyond; // metres past the point
        const char* message;
        bool panel;
        bool held; // a message with the number of points stays a second
    };
    const CaseT cases[] = {
        {"N1", near, 0.01, "2 positions averaged", false, true},
        {"N1", near, 0.02, "3 points: exactly 2 needed", false, true},
        {"N2", PlaceT{u"N2", 48.0012, 9.5, 500.0}, 5.0, "The two measured positions differ by more than the limit", true,
         false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.message);
        const auto [np, ep] = Grid(c.at);
        COG::TraverseControllerC* traverse = OpenTraverse();
        ASSERT_NE(traverse, nullptr);
        choose(Page(traverse)->GetFromPointDataManagementCtrl(), u"A");
        char azimuth[32];
        std::snprintf(azimuth, sizeof azimuth, "%.6f", std::fmod(std::atan2(ep - ea, np - na) / DEG + 360, 360));
        char distance[32];
        std::snprintf(distance, sizeof distance, "%.3f", std::hypot(ep - ea, np - na) + c.beyond);
        Enter(traverse, COG::TraverseInputDialogC::CCF_AZIMUTH, azimuth);
        Enter(traverse, COG::TraverseInputDialogC::CCF_HORIZ_DIST, distance);
        Enter(traverse, COG::TraverseInputDialogC::CCF_OFFSET, "0");
        Press({GUI::KEY_F1});
        auto* result = dynamic_cast<COG::TraverseResultControllerC*>(
            traverse->GetController(COG::TraverseControllerC::RESULT_CONTINUE_ID));
        ASSERT_NE(result, nullptr) << Screen().Dump();
        ABL::MessageAnswersC::Push(4); // yes: store another point of the id
        const long before = GUI::PresentationLoopC::GetTicks();
        StoreAs(c.id);
        EXPECT_EQ(GUI::PresentationLoopC::GetTicks() - before >= 1000 / GUI::TimerC::lMS_PER_TICK, c.held);
        const std::string shown = Utf8(Screen().message); // the message line holds 40 characters
        EXPECT_TRUE(!shown.empty() && std::string(c.message).rfind(shown, 0) == 0) << Screen().Dump();
        const bool open = traverse->GetController(COG::TraverseControllerC::RESULT_CONTINUE_ID) == result;
        EXPECT_EQ(open && result->GetController(COG::CalcResultControllerC::AVERAGING_PANEL_ID) != nullptr, c.panel)
            << "the averaging page keeps the result screen open";
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The result screen of a traverse from A, 40 m at 60 degrees, with the id
// H1 typed and nothing stored yet: where stake-out starts from.
class CogoTraverseStakeOutTest : public CogoTraverseTest {
protected:
    void OpenResult(COG::TraverseControllerC*& traverse, COG::TraverseResultControllerC*& result)
    {
        Store(A);
        traverse = OpenTraverse();
        ASSERT_NE(traverse, nullptr);
        choose(Page(traverse)->GetFromPointDataManagementCtrl(), u"A");
        Enter(traverse, COG::TraverseInputDialogC::CCF_AZIMUTH, "60");
        Enter(traverse, COG::TraverseInputDialogC::CCF_HORIZ_DIST, "40");
        Press({GUI::KEY_F1});
        result = dynamic_cast<COG::TraverseResultControllerC*>(
            traverse->GetController(COG::TraverseControllerC::RESULT_CONTINUE_ID));
        ASSERT_NE(result, nullptr) << Screen().Dump();
        Type("H1");
        Press({GUI::KEY_ENTER});
    }
};

// The result screen shows its own keys alone: the application's SHIFT F2
// (the settings) is not offered on it and does nothing there.
TEST_F(CogoTraverseStakeOutTest, TheResultScreenShowsOnlyItsOwnKeys)
{
    COG::TraverseControllerC* traverse = nullptr;
    COG::TraverseResultControllerC* result = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenResult(traverse, result));
    ASSERT_NE(Cogo()->GetFunctionKey(GUI::FK_SHF2)->GetLabel(), StringC()) << "the application's settings key";
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
        *traverse, COG::TraverseControllerC::RESULT_CONTINUE_ID, "STORE||||STAKE||", "||||||", {GUI::KEY_F8}));
    EXPECT_EQ(Cogo()->GetController(COG::CogoApplicationC::SLOT_CONFIG), nullptr) << "no settings opened";
}

// F5 on the result screen before the store: without the stake-out plug-in
// message 470 and nothing else; with it opened as the program opens it,
// its screen (1001) becomes the result screen's child with exactly the 17 hand-over keys of
// the shown point ("StkPosE" its easting, "HideFK2" for the receiver). A
// screen of its own: the result screen's keys (STAKE on F5) are neither
// offered nor run on it; its own SHIFT F2 (AVRG) stands where the
// settings key would: pressed, it keeps the stake-out and opens no
// settings. Closed with 2
// the result screen shows its own keys again and F5 opens a new stake-out;
// closed with 3 it closes the result screen with 3.
TEST_F(CogoTraverseStakeOutTest, TheShownPointIsHandedToStakeOut)
{
    COG::TraverseControllerC* traverse = nullptr;
    COG::TraverseResultControllerC* result = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenResult(traverse, result));
    const SDI::PositionC shown = traverse->GetTraverseModel()->m_calculatedPosition;

    const std::size_t before = m_system.LoggedTexts().size();
    Press({GUI::KEY_F5});
    const std::vector<std::string> messages = m_system.LoggedTexts();
    ASSERT_EQ(messages.size(), before + 1) << "message 470\n" << Screen().Dump();
    EXPECT_EQ(result->GetController(COG::CalcResultControllerC::STAKEOUT_ID), nullptr);
    EXPECT_EQ(traverse->GetController(COG::TraverseControllerC::RESULT_CONTINUE_ID), result) << "nothing else changed";

    void* stakeapp = dlopen(TestSupport::builtModule("stakeapp").c_str(), RTLD_NOW);
    ASSERT_NE(stakeapp, nullptr) << dlerror();
    Press({GUI::KEY_F5});
    GUI::ControllerC* stake = result->GetController(COG::CalcResultControllerC::STAKEOUT_ID);
    ASSERT_NE(stake, nullptr) << Screen().Dump();
    auto* keys = dynamic_cast<ABL::DataExchangeC*>(stake->GetModel());
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(stakeoutKeysPresent(*keys), 17u);
    bool flag = false;
    double number = 0;
    StringC text;
    ASSERT_TRUE(keys->GetValue("StkPosE", number));
    EXPECT_NEAR(number, shown.GetCoords().GetOrd2(), MM);
    ASSERT_TRUE(keys->GetValue("StkPosN", number));
    EXPECT_NEAR(number, shown.GetCoords().GetOrd1(), MM);
    ASSERT_TRUE(keys->GetString("ManPtID", text));
    EXPECT_EQ(text, StringC(u"H1"));
    EXPECT_TRUE(keys->GetValue("HideFK2", flag) && flag) << "the receiver's instrument type";
    EXPECT_FALSE(keys->GetValue("HideSHFK3", flag));
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
        *result, COG::CalcResultControllerC::STAKEOUT_ID, "OCUPY||TURN||||", "|AVRG||| ||", {GUI::KEY_F5, SHIFT_F2}));
    EXPECT_EQ(Cogo()->GetController(COG::CogoApplicationC::SLOT_CONFIG), nullptr) << "no settings opened";
    ASSERT_TRUE(stake->Close(GUI::EC_KEY_BACK, false));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(result->GetController(COG::CalcResultControllerC::STAKEOUT_ID), nullptr) << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(false), "STORE||||STAKE||") << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(true), "||||||") << Screen().Dump();
    Press({GUI::KEY_F5});
    stake = result->GetController(COG::CalcResultControllerC::STAKEOUT_ID);
    ASSERT_NE(stake, nullptr) << Screen().Dump();
    (void)stake->Close(GUI::EC_KEY_QUIT, false);
    GUI::PresentationLoopC::ProcessPending();
    // 3 closes the result screen, and with it the traverse (which the menu then drops).
    COG::CogoApplicationC* menu = Cogo();
    EXPECT_TRUE(menu == nullptr || menu->GetController(COG::CogoApplicationC::SLOT_TRAVERSE) == nullptr)
        << Screen().Dump();
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(dlclose(stakeapp), 0);
}

// F5 on the result screen once the measurement job is gone: "the job cannot
// be opened" and no stake-out screen, even with the plug-in there.
TEST_F(CogoTraverseStakeOutTest, StakeOutWithoutTheJobIsRefused)
{
    COG::TraverseControllerC* traverse = nullptr;
    COG::TraverseResultControllerC* result = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenResult(traverse, result));

    void* stakeapp = dlopen(TestSupport::builtModule("stakeapp").c_str(), RTLD_NOW);
    ASSERT_NE(stakeapp, nullptr) << dlerror();
    ABL::AppSystemInfoC::Instance()->ClearJobs();
    const std::size_t before = m_system.LoggedTexts().size();
    Press({GUI::KEY_F5});
    const std::vector<std::string> messages = m_system.LoggedTexts();
    ASSERT_EQ(messages.size(), before + 1) << Screen().Dump();
    EXPECT_NE(messages.back().find("the job cannot be opened"), std::string::npos) << messages.back();
    EXPECT_EQ(result->GetController(COG::CalcResultControllerC::STAKEOUT_ID), nullptr);
    EXPECT_EQ(traverse->GetController(COG::TraverseControllerC::RESULT_CONTINUE_ID), result) << "nothing else changed";
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(dlclose(stakeapp), 0);
}

// STORE killed before each file call of its transaction: the job reopens
// with the point, its quality, creator and record whole, or with none of
// them; whole once the store returned. One failed write among working ones:
// nothing is stored and the screen stays; the retry stores the point once.
class CogoTraverseSweep : public CogoTraverseTest {
protected:
    static constexpr std::int32_t kStored = 1;
    static constexpr std::int32_t kLegs = 2;
    // A new job with the From point, closed.
    void prepare() { prepareSweepJob({A}); }
    // The writer: the traverse from the menu, a leg, the result screen
    // with the id K1, then STORE; and again when the screen stayed.
    void store(bool retry)
    {
        if (!activateSweepJob()) {
            return;
        }
        COG::TraverseControllerC* screen = OpenTraverse();
        if (screen == nullptr) {
            return;
        }
        choose(Page(screen)->GetFromPointDataManagementCtrl(), u"A");
        Enter(screen, COG::TraverseInputDialogC::CCF_AZIMUTH, "45");
        Enter(screen, COG::TraverseInputDialogC::CCF_HORIZ_DIST, "20");
        Press({GUI::KEY_F1});
        StoreAs("K1");
        const bool first = screen->GetTraverseModel()->m_legs.size() == 1;
        TestSupport::KillSweep::note(kStored, first ? 1 : 0);
        if (retry && !first) {
            Press({GUI::KEY_F1}); // the screen stayed with the id
        }
        TestSupport::KillSweep::note(kLegs, static_cast<std::int64_t>(screen->GetTraverseModel()->m_legs.size()));
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    // The points of id K1, and the traverse records.
    std::pair<std::size_t, std::vector<StoredT>> reopened()
    {
        std::pair<std::size_t, std::vector<StoredT>> held;
        readSweepJob([this, &held] { held = {pointsWithId(u"K1"), Records()}; });
        return held;
    }
    static bool whole(const StoredT& r)
    {
        return r.keys.size() == 6 && r.from == StringC(u"A") && r.id == StringC(u"K1") && r.recordType == 10022 &&
               r.creatorIsRecord && r.qualityStatus != 0 && r.coordinateClass == 35;
    }
};

TEST_F(CogoTraverseSweep, AStoreKilledAnywhereLeavesThePointWholeOrAbsent)
{
    std::size_t absent = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const auto [points, records] = reopened();
        EXPECT_EQ(points, records.size()) << "a point without its record, or a record without its point";
        if (records.empty()) {
            ++absent;
            EXPECT_NE(run.last(kStored, 0), 1) << "acknowledged, then lost";
        } else {
            EXPECT_EQ(records.size(), 1u);
            EXPECT_TRUE(whole(records[0]));
        }
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run counted = TestSupport::KillSweep(work())
                                                    .before([this] { prepare(); })
                                                    .budget(24)
                                                    .sweep([this] { store(false); }, check);
    EXPECT_EQ(counted.last(kStored, 0), 1) << "the unkilled run stored";
    const auto [points, records] = reopened();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(points, 1u);
    EXPECT_TRUE(whole(records[0]));
    EXPECT_GT(absent, 0u) << "no kill came before the store";
}

TEST_F(CogoTraverseSweep, AFailedWriteStoresNothingAndTheRetryStoresOnce)
{
    const auto writer = [this] { store(true); };
    TestSupport::KillSweep counting(work());
    counting.before([this] { prepare(); });
    const long calls = static_cast<long>(counting.run(0, writer).calls.size());
    ASSERT_GT(calls, 10);
    // The store makes the last calls of the run: one of them fails.
    std::size_t retried = 0;
    for (long call = calls - calls / 4; call <= calls; call += std::max(1L, calls / 40)) {
        SCOPED_TRACE("call " + std::to_string(call) + " of " + std::to_string(calls) + " failed");
        const TestSupport::KillSweep::Run run =
            TestSupport::KillSweep(work()).before([this] { prepare(); }).failCall(call, EIO).run(0, writer);
        const auto [points, records] = reopened();
        EXPECT_EQ(points, records.size()) << "a point without its record, or a record without its point";
        EXPECT_EQ(records.size(), static_cast<std::size_t>(run.last(kLegs, 0))) << "what was kept is what is there";
        EXPECT_LE(records.size(), 1u) << "stored once";
        if (!records.empty()) {
            EXPECT_TRUE(whole(records[0]));
        }
        if (run.last(kStored, 1) == 0 && run.last(kLegs, 0) == 1) {
            ++retried;
        }
    }
    EXPECT_GT(retried, 0u) << "no failed call refused a first store that the retry made";
}

} // namespace CogTraverseTests
