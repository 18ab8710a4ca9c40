// A measured point stored with its code: a code list made through the job
// database (a group, a point code with attributes of three types, one with
// a range and a default, and a line code), the survey model's code chosen
// and its attributes entered as text, the point stored through the
// framework's results and read back after the job was reopened. Refused
// codes and values store nothing and say why; a store killed at any file
// call leaves the point with all its code records, or nothing of it. The
// open lines and areas take the points stored next, with their geometry:
// vertices held against PROJ, lengths and areas against shapely.
#include "appframe/ABL_MeasResults.h"

#include "AblCodeList.h"
#include "AblLineStore.h"
#include "AblSurveyJobFixture.h"
#include "AblUtm32.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureIterator.h"
#include "Api/ODM_DbFreeCodeExtent.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_LinesAreasManager.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_QuickCodeHandler.h"
#include "obs/OBS_Subject.h"
#include "appframe/ABL_SurveyModel.h"
#include "CVT_ActiveCoordSys.h"
#include "GMP_Area2D.h"
#include "GMP_Polyline2D.h"
#include "GMP_Segment.h"
#include "GMP_SpatialReference.h"

#include "KillSweep.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {


constexpr double c_codedLatitude = 0.8;
constexpr double c_codedLongitude = 0.12;
constexpr unsigned long c_codedClass = 32;

class CodedResultsC : public ABL::MeasResultsC {
public:
    ABL::SurveyModelC* GetSurveyModel() override { return model; }
    ABL::SurveyModelC* model = nullptr;
};

class CodedPointStoreTest : public ABL::TEST::SurveyJobFixture {
protected:
    void SetUp() override
    {
        ABL::LinesAreasManagerC::CloseAll();
        SurveyJobFixture::SetUp();
        m_codes = ABL::TEST::makeCodeList(m_database);
        m_application = makeApplication(m_database);
        m_results.model = &m_model;
        activate();
    }
    void TearDown() override
    {
        ABL::LinesAreasManagerC::CloseAll(); // no later test's points join them
        CVT::ActiveCoordSysC().Uninitialize();
        SurveyJobFixture::TearDown();
    }
    // The job measured into again, with the application of the test's run.
    void activate()
    {
        ASSERT_TRUE(system().ActivateMeasJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD));
        m_results.SetApplication(
            ODM::DbApplicationExtentC(system().GetMeasJobDatabase(false), false).CreateRefForUniqueId(m_application));
    }
    static unsigned long makeApplication(ODM::DbDatabaseC* database)
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbApplicationC source(u"ApplSurvey", ODM::DbApplicationC::ApplDomainKindT{3}, 10001);
        const ODM::DbApplicationC* made = ODM::DbApplicationC::CreateApplication(database, &source);
        transaction.Checkpoint();
        const unsigned long uniqueId = made->GetUniqueId();
        transaction.Commit();
        return uniqueId;
    }

    // The kill sweeps' note of the stores acknowledged so far.
    static constexpr std::int32_t kStored = 1;
    // Stores the model's measurement; acknowledged, it is the run's
    // `stores`-th store.
    void storeNoting(std::int32_t stores)
    {
        if (m_results.Store()) {
            TestSupport::KillSweep::note(kStored, stores);
        }
    }
    // The kill sweeps' work directory on the card, the fixture's job
    // released first.
    std::filesystem::path releaseForKillSweep()
    {
        system().ClearJobs();
        system().ReleaseJob(m_database);
        m_database = nullptr;
        return system().GetDatabasePath(ABL::AppSystemInfoC::DEVICE_CF_CARD, 0);
    }
    // A fresh job "KILL" in `work` with the code list and the application
    // of the run, released.
    void makeKillJob(const std::filesystem::path& work)
    {
        system().ClearJobs();
        std::filesystem::remove_all(work);
        m_info = createJob("KILL", ABL::AppSystemInfoC::DEVICE_CF_CARD);
        reopen();
        m_codes = ABL::TEST::makeCodeList(m_database);
        m_application = makeApplication(m_database);
        system().ReleaseJob(m_database);
        m_database = nullptr;
    }

    // The model measured `id` with code `code` and the attribute texts.
    void measureCoded(const char16_t* id, unsigned long code, std::vector<const char16_t*> texts)
    {
        m_model.SetPointId(id, true);
        m_model.SetPosition(ABL::TEST::measuredAt(c_codedLatitude, c_codedLongitude, 410.0));
        ODM::DbDatabaseC* job = system().GetMeasJobDatabase(false);
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        m_model.SetPointCodeValue(ODM::DbCodeDescriptorExtentC(job, false).CreateRefForUniqueId(code));
        for (unsigned i = 0; i < texts.size(); ++i) {
            m_model.GetCodes().SetAttributeText(i, texts[i]);
        }
        transaction.Commit();
    }

    // The model measured `id` at a place (degrees) without a code.
    void measureAt(const char16_t* id, double latitudeDeg, double longitudeDeg)
    {
        constexpr double deg = std::numbers::pi / 180.0;
        m_model.SetPointId(id, true);
        m_model.SetPosition(ABL::TEST::measuredAt(latitudeDeg * deg, longitudeDeg * deg, 410.0));
    }

    ABL::SurveyModelC m_model;
    CodedResultsC m_results;
    ABL::TEST::CodeListT m_codes;
    unsigned long m_application = 0;
};

// The unique id of the measured point `id`; 0 when there is none.
unsigned long pointIdOf(ODM::DbDatabaseC* database, const char16_t* id)
{
    const auto points = ABL::TEST::pointsOf(database, id, c_codedClass);
    return points.empty() ? 0 : points.front()->GetUniqueId();
}

// The vertices of a line or an area, from segment to segment (an area's
// last segment closes it: its end is the first vertex again).
std::vector<GMP::Point3DC> verticesOf(const GMP::SegmentCollectionC& segments)
{
    std::vector<GMP::Point3DC> vertices;
    for (uint32_t i = 0; i < segments.GetSegmentCount(); ++i) {
        GMP::RefCountPtrC<GMP::SegmentC> segment;
        EXPECT_EQ(segments.GetSegment(i, segment), GMP::S_OK);
        if (!segment) {
            break;
        }
        if (i == 0) {
            vertices.push_back(*segment->GetFromPoint());
        }
        vertices.push_back(*segment->GetToPoint());
    }
    return vertices;
}

// What shapely measures of a line and of an area through `vertices`
// (easting, northing): the line's length, the area and its perimeter.
struct ShapelyT {
    double length = 0.0;
    double area = 0.0;
    double perimeter = 0.0;
};

ShapelyT shapelyOf(const std::vector<std::array<double, 2>>& vertices)
{
    TestSupport::TempDir dir("coded-shapes");
    const std::filesystem::path input = dir.path() / "shapes.txt";
    {
        std::ofstream file(input);
        file.precision(17);
        for (const char* kind : {"line", "area"}) {
            file << kind;
            for (const auto& [x, y] : vertices) {
                file << ' ' << x << ' ' << y;
            }
            file << '\n';
        }
    }
    const std::filesystem::path output = dir.path() / "out.txt";
    TestSupport::ChildProcess peer("/usr/bin/python3",
                                   {TestSupport::sourcePath("Platform/appframe/tests/feature_expected.py").string(),
                                    input.string()},
                                   TestSupport::environmentWith({}), output);
    const std::optional<int> status = peer.wait(10 * 60 * 1000); // a bound for a hung peer only
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "python3 with shapely (python3-shapely) is needed: " << TestSupport::readText(output);
    std::istringstream in(TestSupport::readText(output));
    ShapelyT measured;
    std::string word;
    in >> word >> measured.length >> word >> measured.area >> measured.perimeter;
    return measured;
}

} // namespace

TEST_F(CodedPointStoreTest, ThePointIsStoredWithItsCodeAndTheAttributeValuesEntered)
{
    measureCoded(u"T1", m_codes.tree, {u"12.5", u"OAK", u"3"});
    ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();
    // A value left empty takes the default where one is asked for; the code
    // stays chosen for the next point.
    measureCoded(u"T2", m_codes.tree, {u"", u"ELM", u"7"});
    ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();
    EXPECT_EQ(std::u16string(m_model.GetCodes().GetCodeId().c_str()), u"TREE");
    // T3 measured twice with its code: the point holds the code once, with
    // the values given last; a number left empty keeps the one held.
    measureCoded(u"T3", m_codes.tree, {u"2", u"ELM", u"1"});
    ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();
    measureCoded(u"T3", m_codes.tree, {u"20", u"OAK", u""});
    ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();

    system().ClearJobs();
    reopen();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const auto first = ABL::TEST::codesOf(m_database, u"T1", c_codedClass);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].codeId, u"TREE");
    EXPECT_EQ(first[0].ownerType, 1) << "owned by the abstract point";
    EXPECT_EQ(first[0].values, (std::vector<std::string>{"Height=12.500000", "Species=OAK", "Count=3"}));
    const auto second = ABL::TEST::codesOf(m_database, u"T2", c_codedClass);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].values, (std::vector<std::string>{"Height=5.000000", "Species=ELM", "Count=7"}));
    const auto twice = ABL::TEST::codesOf(m_database, u"T3", c_codedClass);
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].values, (std::vector<std::string>{"Height=20.000000", "Species=OAK", "Count=1"}));
    transaction.Commit();
}

TEST_F(CodedPointStoreTest, ACodeOrValueThatDoesNotFitThePointStoresNothingAndSaysWhy)
{
    const struct {
        const char* what;
        bool line;
        std::vector<const char16_t*> texts;
        const char* message;
    } cases[] = {
        {"a height above its range", false, {u"45", u"OAK", u"3"}, "Height: 45 is outside 1 to 30"},
        {"a height below its range", false, {u"0.5", u"OAK", u"3"}, "Height: 0.5 is outside 1 to 30"},
        {"a count that is no number", false, {u"12", u"OAK", u"three"}, "Count: three is not a value of this attribute"},
        {"a count beyond its type", false, {u"12", u"OAK", u"70000"}, "Count: 70000 is not a value of this attribute"},
        {"a line code", true, {}, "FENCE is not a point code"},
    };
    ABL::MessageAnswersC::SetHeadless(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        measureCoded(u"R1", c.line ? m_codes.fence : m_codes.tree, c.texts);
        EXPECT_FALSE(m_results.Store());
        bool told = false;
        for (const std::string& text : m_system.LoggedTexts()) {
            told = told || text.find(c.message) != std::string::npos;
        }
        EXPECT_TRUE(told) << m_system.LoggedTexts().back();
    }
    ABL::MessageAnswersC::SetHeadless(false);

    system().ClearJobs();
    reopen();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    EXPECT_TRUE(ABL::TEST::pointsOf(m_database, u"R1", c_codedClass).empty());
    EXPECT_EQ(ABL::TEST::codeRecordsOf(m_database), 0u) << "no code record without its point";
    transaction.Commit();
}

TEST_F(CodedPointStoreTest, ACodedStoreKilledAnywhereLeavesThePointWithAllItsCodeRecordsOrNothing)
{
    const std::filesystem::path work = releaseForKillSweep();
    std::size_t leftBefore = 0;
    std::size_t leftAfter = 0;
    const auto prepare = [&] {
        makeKillJob(work);
    };
    const auto writer = [&] {
        activate();
        measureCoded(u"T1", m_codes.tree, {u"12.5", u"OAK", u"3"});
        storeNoting(1);
        system().ClearJobs();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) -> bool {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        reopen();
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            const auto points = ABL::TEST::pointsOf(m_database, u"T1", c_codedClass);
            const auto codes = ABL::TEST::codesOf(m_database, u"T1", c_codedClass);
            if (points.empty()) {
                EXPECT_EQ(ABL::TEST::codeRecordsOf(m_database), 0u) << "code records without their point";
                ++leftBefore;
            } else {
                EXPECT_EQ(codes.size(), 1u);
                EXPECT_TRUE(!codes.empty() && codes[0].values.size() == 3u) << "the point without all its attribute values";
                EXPECT_EQ(ABL::TEST::codeRecordsOf(m_database), 4u);
                ++leftAfter;
            }
            if (run.last(kStored, 0) != 0) {
                EXPECT_EQ(points.size(), 1u) << "Store answered true";
            }
            transaction.Commit();
        }
        system().ReleaseJob(m_database);
        m_database = nullptr;
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(work).before(prepare).budget(24).sweep(writer, check);
    EXPECT_NE(whole.last(kStored, 0), 0) << "the unkilled run stored the point";
    EXPECT_GT(leftBefore, 0u);
    EXPECT_GT(leftAfter, 0u);
    reopen();
}

// A point id measured again with the code it holds: killed at any file
// call, the job keeps the point's one code instance with all its values as
// they were, or the second point with all the new values.
TEST_F(CodedPointStoreTest, ACodeUpdatedByASecondStoreKilledAnywhereIsAllOldOrAllNew)
{
    const std::filesystem::path work = releaseForKillSweep();
    const std::vector<std::string> oldValues{"Height=12.500000", "Species=OAK", "Count=3"};
    const std::vector<std::string> newValues{"Height=20.000000", "Species=ELM", "Count=4"};
    std::size_t leftOld = 0;
    std::size_t leftNew = 0;
    const auto prepare = [&] {
        makeKillJob(work);
        activate();
        measureCoded(u"T1", m_codes.tree, {u"12.5", u"OAK", u"3"});
        ASSERT_TRUE(m_results.Store());
        system().ClearJobs();
    };
    const auto writer = [&] {
        activate();
        measureCoded(u"T1", m_codes.tree, {u"20", u"ELM", u"4"});
        storeNoting(1);
        system().ClearJobs();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) -> bool {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        reopen();
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            const auto points = ABL::TEST::pointsOf(m_database, u"T1", c_codedClass);
            const auto codes = ABL::TEST::codesOf(m_database, u"T1", c_codedClass);
            EXPECT_EQ(ABL::TEST::codeRecordsOf(m_database), 4u) << "one code instance with its three values";
            if (codes.size() == 1u && points.size() == 1u) {
                EXPECT_EQ(codes[0].values, oldValues) << "the first point's values";
                ++leftOld;
            } else if (codes.size() == 1u && points.size() == 2u) {
                EXPECT_EQ(codes[0].values, newValues) << "the second point's values";
                ++leftNew;
            } else {
                ADD_FAILURE() << points.size() << " points, " << codes.size() << " codes";
            }
            if (run.last(kStored, 0) != 0) {
                EXPECT_EQ(points.size(), 2u) << "Store answered true";
            }
            transaction.Commit();
        }
        system().ReleaseJob(m_database);
        m_database = nullptr;
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(work).before(prepare).budget(24).sweep(writer, check);
    EXPECT_NE(whole.last(kStored, 0), 0) << "the unkilled run stored the point";
    EXPECT_GT(leftOld, 0u);
    EXPECT_GT(leftNew, 0u);
    reopen();
}

// Line coding: a line and an area opened for the line code FENCE (as
// commands 39 and 40 open them, which the survey screen's tests run); the
// two points stored next join both, in the order stored, and read back
// after the job was reopened. A line code the job does not know opens
// nothing and says why.
TEST_F(CodedPointStoreTest, ALineCodeThenTwoPointsMakesALineFeatureHoldingBothInOrder)
{
    ASSERT_TRUE(ABL::LinesAreasManagerC::OpenLine(u"FENCE"));
    ASSERT_TRUE(ABL::LinesAreasManagerC::OpenArea(u"FENCE")) << m_system.LoggedTexts().back();
    measureCoded(u"F1", m_codes.tree, {});
    ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();
    measureCoded(u"F2", m_codes.tree, {});
    ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();

    ABL::MessageAnswersC::SetHeadless(true);
    EXPECT_FALSE(ABL::LinesAreasManagerC::OpenLine(u"WALL"));
    EXPECT_NE(m_system.LoggedTexts().back().find("WALL: no code of this id in the job"), std::string::npos)
        << m_system.LoggedTexts().back();
    ABL::MessageAnswersC::SetHeadless(false);
    EXPECT_EQ(ABL::LinesAreasManagerC::GetOpenLines().size(), 1u) << "the line open before stays open";

    system().ClearJobs();
    reopen();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const std::vector<unsigned long> stored{pointIdOf(m_database, u"F1"), pointIdOf(m_database, u"F2")};
    ODM::DbFeatureIteratorC features;
    ODM::DbFeatureExtentC(m_database, false).SetupIterator(nullptr, features);
    std::vector<unsigned> types;
    for (ODM::DbFeatureRefC feature; features.Next(feature);) {
        SCOPED_TRACE("feature type " + std::to_string(feature->GetFeatureType()));
        types.push_back(feature->GetFeatureType());
        EXPECT_EQ(std::u16string(feature->GetFeatureId()), types.size() == 1 ? u"FENCE1" : u"FENCE2");
        std::vector<unsigned long> held;
        for (const ODM::DbTechnicalPointRefC& point : ABL::LinesAreasManagerC::GetPoints(feature)) {
            held.push_back(point->GetUniqueId());
        }
        EXPECT_EQ(held, stored);
        ODM::DbCodeInstanceIteratorC instances;
        feature->GetCodeInstanceSet()->SetupIterator(nullptr, instances);
        ODM::DbCodeInstanceRefC instance;
        ASSERT_TRUE(instances.Next(instance));
        EXPECT_EQ(std::u16string(instance->GetDescriptor()->GetCodeId()), u"FENCE");
        EXPECT_EQ(static_cast<long>(instance->GetOwnerType()), 3);
    }
    EXPECT_EQ(types, (std::vector<unsigned>{ABL::LinesAreasManagerC::FEATURE_LINE, ABL::LinesAreasManagerC::FEATURE_AREA}));
    transaction.Commit();
}

// Lines and areas on the map: a line and an area of FENCE, then five points
// stored, the fourth at the place of the third. Each store writes the
// geometry with the point: the line has one from its second place on, the
// area from its third. Read back after the job was reopened, the line runs
// through the four places in order and the area's ring through them back
// to the first, in the grid of the active system (UTM 32), each vertex
// where PROJ puts its point, their length and area as shapely has them.
TEST_F(CodedPointStoreTest, ALineAndAnAreaRunThroughTheirPointsInTheActiveGrid)
{
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(ABL::TEST::Utm32OnWgs84());
    ASSERT_TRUE(ABL::LinesAreasManagerC::OpenLine(u"FENCE"));
    ASSERT_TRUE(ABL::LinesAreasManagerC::OpenArea(u"FENCE"));
    const struct {
        const char16_t* id;
        double latitude;
        double longitude;
        bool line;
        bool area;
    } stores[] = {
        {u"G1", 48.0, 9.0, false, false},        {u"G2", 48.0004, 9.0001, true, false},
        {u"G3", 48.0006, 9.0007, true, true},    {u"G4", 48.0006, 9.0007, true, true},
        {u"G5", 47.9998, 9.0005, true, true},
    };
    for (const auto& store : stores) {
        SCOPED_TRACE("store " + std::to_string(&store - stores));
        measureAt(store.id, store.latitude, store.longitude);
        ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        EXPECT_EQ(bool(ABL::LinesAreasManagerC::GetOpenLines().at(0)->GetGeometry()), store.line);
        EXPECT_EQ(bool(ABL::LinesAreasManagerC::GetOpenAreas().at(0)->GetGeometry()), store.area);
        transaction.Commit();
    }

    system().ClearJobs();
    reopen();
    const std::unique_ptr<PJ, PJ* (*)(PJ*)> utm(proj_create(PJ_DEFAULT_CTX, "+proj=utm +zone=32 +ellps=WGS84"),
                                                 proj_destroy);
    ASSERT_NE(utm, nullptr);
    std::vector<std::array<double, 2>> expected;
    for (const std::size_t i : {0, 1, 2, 4}) {
        constexpr double deg = std::numbers::pi / 180.0;
        const PJ_COORD c =
            proj_trans(utm.get(), PJ_FWD, proj_coord(stores[i].longitude * deg, stores[i].latitude * deg, 0, 0));
        expected.push_back({c.enu.e, c.enu.n});
    }
    const ShapelyT shapely = shapelyOf(expected);
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    for (const char16_t* id : {u"FENCE1", u"FENCE2"}) {
        const bool isArea = std::u16string(id) == u"FENCE2";
        SCOPED_TRACE(isArea ? "area" : "line");
        const ODM::DbFeatureRefC feature = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(id, m_database, false);
        ASSERT_FALSE(feature.IsNull());
        EXPECT_EQ(ABL::LinesAreasManagerC::GetPoints(feature).size(), std::size(stores)) << "every point joins";
        const GMP::RefCountPtrC<GMP::GeometryBaseC> geometry = feature->GetGeometry();
        ASSERT_TRUE(geometry);
        EXPECT_EQ(feature->GetGeometryType(), isArea ? GMP::GeometryBaseC::eArea2D : GMP::GeometryBaseC::ePolyline2D);
        EXPECT_EQ(geometry->GetGeometryType(), feature->GetGeometryType());
        const auto* curve = dynamic_cast<const GMP::PolycurveC*>(geometry.Get());
        ASSERT_NE(curve, nullptr);
        ASSERT_TRUE(curve->GetSpatialReference());
        EXPECT_NE(curve->GetSpatialReference()->GetType(), GMP::SpatialReferenceC::eGeographic) << "the grid";
        const std::vector<GMP::Point3DC> vertices = verticesOf(*curve);
        ASSERT_EQ(vertices.size(), expected.size() + (isArea ? 1 : 0));
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            SCOPED_TRACE("vertex " + std::to_string(i));
            const auto& [east, north] = expected[i % expected.size()];
            EXPECT_NEAR(vertices[i].GetX(), east, 1e-3);
            EXPECT_NEAR(vertices[i].GetY(), north, 1e-3);
        }
        if (isArea) {
            const auto* area = dynamic_cast<const GMP::Area2DC*>(curve);
            ASSERT_NE(area, nullptr);
            EXPECT_NEAR(area->GetArea(), shapely.area, 1e-3);
            EXPECT_NEAR(area->GetLength(), shapely.perimeter, 1e-4);
        } else {
            EXPECT_NEAR(curve->GetLength(), shapely.length, 1e-4);
        }
    }
    transaction.Commit();
}

// Without a grid that places the points, a line lies in the map's
// geographic frame: WGS84 longitude and latitude of its points.
TEST_F(CodedPointStoreTest, WithoutAGridALineLiesInGeographicCoordinates)
{
    ASSERT_TRUE(ABL::LinesAreasManagerC::OpenLine(u"FENCE"));
    measureAt(u"W1", 48.0, 9.0);
    ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();
    measureAt(u"W2", 48.001, 9.002);
    ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();

    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const GMP::RefCountPtrC<GMP::GeometryBaseC> geometry = ABL::LinesAreasManagerC::GetOpenLines().at(0)->GetGeometry();
    const auto* line = dynamic_cast<const GMP::Polyline2DC*>(geometry.Get());
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->GetSpatialReference());
    EXPECT_EQ(line->GetSpatialReference()->GetType(), GMP::SpatialReferenceC::eGeographic);
    const std::vector<GMP::Point3DC> vertices = verticesOf(*line);
    constexpr double deg = std::numbers::pi / 180.0;
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(vertices[0].GetX(), 9.0 * deg);
    EXPECT_DOUBLE_EQ(vertices[0].GetY(), 48.0 * deg);
    EXPECT_DOUBLE_EQ(vertices[1].GetX(), 9.002 * deg);
    EXPECT_DOUBLE_EQ(vertices[1].GetY(), 48.001 * deg);
    transaction.Commit();
}

// A line opened and two points stored into it, killed at any file call:
// whatever is left is whole. A stored point is one of the line's points,
// in order, and the line's geometry is that of the points it holds (none
// for one point, one segment for two); an acknowledged store is there.
TEST_F(CodedPointStoreTest, APointStoredIntoALineKilledAnywhereLeavesPointAndGeometryWholeOrAbsent)
{
    const std::filesystem::path work = releaseForKillSweep();
    std::size_t withGeometry = 0;
    std::size_t withoutSecond = 0;
    const auto prepare = [&] {
        makeKillJob(work);
    };
    const auto writer = [&] {
        activate();
        if (!ABL::LinesAreasManagerC::OpenLine(u"FENCE")) {
            return;
        }
        measureAt(u"L1", 48.0, 9.0);
        storeNoting(1);
        measureAt(u"L2", 48.0003, 9.0004);
        storeNoting(2);
        system().ClearJobs();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) -> bool {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        reopen();
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            std::vector<unsigned long> stored;
            for (const char16_t* id : {u"L1", u"L2"}) {
                if (const unsigned long point = pointIdOf(m_database, id); point != 0) {
                    stored.push_back(point);
                }
            }
            EXPECT_GE(stored.size(), static_cast<std::size_t>(run.last(kStored, 0))) << "an acknowledged store";
            switch (ABL::TEST::checkLineHolds(m_database, u"FENCE1", stored)) {
            case ABL::TEST::LineHeldT::OnePoint: ++withoutSecond; break;
            case ABL::TEST::LineHeldT::Segment: ++withGeometry; break;
            default: break;
            }
            transaction.Commit();
        }
        system().ReleaseJob(m_database);
        m_database = nullptr;
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(work).before(prepare).budget(24).sweep(writer, check);
    EXPECT_EQ(whole.last(kStored, 0), 2) << "the unkilled run stored both points";
    EXPECT_GT(withoutSecond, 0u);
    EXPECT_GT(withGeometry, 0u);
    reopen();
}

// A point a screen writes itself joins the open lines and areas through the
// results' calls, in the screen's transaction: none open answers 1, a point
// taken answers 2, and an aborted transaction leaves the line as it was.
TEST_F(CodedPointStoreTest, APointAddedToTheOpenLinesAndAreasJoinsThemInTheCallersTransaction)
{
    measureCoded(u"S1", m_codes.tree, {});
    ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();
    const ODM::DbTechnicalPointRefC point = m_results.GetTechPointRef();
    const auto add = [&](bool commit) {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        const long lines = ABL::MeasResultsC::AddPointToOpenLines(point);
        const long areas = ABL::MeasResultsC::AddPointToOpenAreas(point);
        if (commit) {
            transaction.Commit();
        }
        return std::pair{lines, areas};
    };
    const auto held = [&] {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        std::vector<std::size_t> counts;
        for (const auto& open : {ABL::LinesAreasManagerC::GetOpenLines(), ABL::LinesAreasManagerC::GetOpenAreas()}) {
            for (const ODM::DbFeatureRefC& feature : open) {
                counts.push_back(ABL::LinesAreasManagerC::GetPoints(feature).size());
            }
        }
        transaction.Commit();
        return counts;
    };
    using ABL::LinesAreasManagerC;
    EXPECT_EQ(add(true), std::pair(long{LinesAreasManagerC::ADD_SKIPPED}, long{LinesAreasManagerC::ADD_SKIPPED}))
        << "none open";

    ASSERT_TRUE(LinesAreasManagerC::OpenLine(u"FENCE"));
    ASSERT_TRUE(LinesAreasManagerC::OpenArea(u"FENCE"));
    EXPECT_EQ(add(false), std::pair(long{LinesAreasManagerC::ADD_ADDED}, long{LinesAreasManagerC::ADD_ADDED}));
    EXPECT_EQ(held(), (std::vector<std::size_t>{0, 0})) << "aborted with the caller's transaction";
    EXPECT_EQ(add(true), std::pair(long{LinesAreasManagerC::ADD_ADDED}, long{LinesAreasManagerC::ADD_ADDED}));
    EXPECT_EQ(held(), (std::vector<std::size_t>{1, 1}));
}

// A store joined to a screen's transaction joins the open line in it: an
// aborted transaction leaves neither the point nor its place in the line,
// a committed one writes both, the line's geometry with them.
TEST_F(CodedPointStoreTest, AJoinedStorePutsThePointInTheLineWithTheCallersCommit)
{
    ASSERT_TRUE(ABL::LinesAreasManagerC::OpenLine(u"FENCE"));
    const auto held = [&] {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbFeatureRefC line = ABL::LinesAreasManagerC::GetOpenLines().at(0);
        std::vector<unsigned long> ids;
        for (const ODM::DbTechnicalPointRefC& point : ABL::LinesAreasManagerC::GetPoints(line)) {
            ids.push_back(point->GetUniqueId());
        }
        const bool geometry = bool(line->GetGeometry());
        transaction.Commit();
        return std::pair{ids, geometry};
    };
    const struct {
        const char16_t* id;
        double latitude;
        bool commit;
    } stores[] = {{u"J1", 48.0, true}, {u"J2", 48.0005, false}, {u"J3", 48.001, true}};
    std::vector<unsigned long> expected;
    for (const auto& store : stores) {
        SCOPED_TRACE(store.commit ? "committed" : "aborted");
        measureAt(store.id, store.latitude, 9.0);
        {
            ABL::TransactionManagerC outer;
            outer.Begin(true, false);
            ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();
            if (store.commit) {
                outer.Commit();
            }
        }
        {
            ABL::TransactionManagerC read;
            read.Begin(false, true);
            const unsigned long stored = pointIdOf(m_database, store.id);
            read.Commit();
            EXPECT_EQ(stored != 0, store.commit);
            if (stored != 0) {
                expected.push_back(stored);
            }
        }
        EXPECT_EQ(held(), std::pair(expected, expected.size() >= 2));
    }
}

// Open lines and areas belong to the measurement job they were opened in:
// choosing another closes them, and they stay closed when the first is
// chosen again; choosing the job the system has already closes nothing.
TEST_F(CodedPointStoreTest, AnotherMeasurementJobClosesTheOpenLinesAndAreas)
{
    using ABL::LinesAreasManagerC;
    ASSERT_TRUE(LinesAreasManagerC::OpenLine(u"FENCE"));
    ASSERT_TRUE(LinesAreasManagerC::OpenArea(u"FENCE"));
    activate();
    EXPECT_EQ(LinesAreasManagerC::GetOpenLines().size(), 1u) << "the same job chosen again";
    EXPECT_EQ(LinesAreasManagerC::GetOpenAreas().size(), 1u);

    const ODM::DbDatabaseInfoC other = createJob("OTHER", ABL::AppSystemInfoC::DEVICE_CF_CARD);
    ASSERT_TRUE(system().ActivateMeasJob(other, ABL::AppSystemInfoC::DEVICE_CF_CARD));
    EXPECT_TRUE(LinesAreasManagerC::GetOpenLines().empty());
    activate();
    EXPECT_TRUE(LinesAreasManagerC::GetOpenLines().empty()) << "closed for good";
    EXPECT_TRUE(LinesAreasManagerC::GetOpenAreas().empty());
    measureCoded(u"C1", m_codes.tree, {});
    ASSERT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const ODM::DbFeatureRefC line =
        ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(u"FENCE1", system().GetMeasJobDatabase(false), false);
    ASSERT_FALSE(line.IsNull());
    EXPECT_TRUE(LinesAreasManagerC::GetPoints(line).empty()) << "a closed line takes no point";
    transaction.Commit();
}

// A free code killed at any file call of its store: the free code with its
// code and all its values, or nothing of it.
TEST_F(CodedPointStoreTest, AFreeCodeKilledAnywhereIsWholeOrAbsent)
{
    const std::filesystem::path work = releaseForKillSweep();
    std::size_t leftBefore = 0;
    std::size_t leftAfter = 0;
    const auto prepare = [&] {
        makeKillJob(work);
    };
    const auto writer = [&] {
        activate();
        measureCoded(u"F1", m_codes.tree, {u"12.5", u"OAK", u"3"});
        ODM::DbDatabaseC* job = system().GetMeasJobDatabase(false);
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(true, false);
            if (m_model.GetCodes().StoreFreeCode(job, m_results.GetApplication(), 1.5)) {
                transaction.Commit();
                TestSupport::KillSweep::note(kStored, 1);
            }
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, false);
        }
        system().ClearJobs();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) -> bool {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        reopen();
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            const unsigned long free = ODM::DbFreeCodeExtentC(m_database, false).Count(nullptr, nullptr, nullptr);
            const unsigned long records = ABL::TEST::codeRecordsOf(m_database);
            if (free == 0) {
                EXPECT_EQ(records, 0u) << "code records without their free code";
                ++leftBefore;
            } else {
                EXPECT_EQ(free, 1u);
                EXPECT_EQ(records, 4u) << "the free code without all its values";
                ++leftAfter;
            }
            if (run.last(kStored, 0) != 0) {
                EXPECT_EQ(free, 1u) << "the commit returned";
            }
            transaction.Commit();
        }
        system().ReleaseJob(m_database);
        m_database = nullptr;
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(work).before(prepare).budget(24).sweep(writer, check);
    EXPECT_NE(whole.last(kStored, 0), 0) << "the unkilled run stored the free code";
    EXPECT_GT(leftBefore, 0u);
    EXPECT_GT(leftAfter, 0u);
    reopen();
}

// Quick coding follows the measurement's switch: a digit of the job's table
// is taken while the screen is ready for a point, passed on while one is
// measured, and taken again once the screen is ready.
TEST_F(CodedPointStoreTest, QuickCodesAreOffWhileAPointIsMeasured)
{
    ABL::QuickCodeHandlerC handler(&m_model);
    handler.InitQuickCoding();
    OBS::SubjectC* measurement = ABL::QuickCodeHandlerC::GetQuickCodeStoreSubject();
    const auto press = [&](char16_t key) {
        bool taken = false;
        const bool passedOn = handler.TakeKey(nullptr, key, true, taken);
        EXPECT_NE(passedOn, taken);
        return taken;
    };
    EXPECT_TRUE(handler.IsQuickCodeEnabled());
    measurement->Notify(ABL::QuickCodeHandlerC::EV_MEASURING_POINT, 0);
    EXPECT_FALSE(handler.IsQuickCodeEnabled());
    EXPECT_FALSE(press(u'1')) << "measuring";
    EXPECT_TRUE(m_model.GetQuickCodeDescriptorRef().IsNull());
    measurement->Notify(ABL::QuickCodeHandlerC::EV_READY_FOR_POINT, 0);
    EXPECT_TRUE(press(u'1')) << "ready";
    EXPECT_FALSE(m_model.GetQuickCodeDescriptorRef().IsNull());
    EXPECT_FALSE(press(u'7')) << "a digit the table does not hold";
}
