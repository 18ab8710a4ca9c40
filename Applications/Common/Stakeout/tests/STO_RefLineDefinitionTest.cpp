// Reference lines and arcs of a real job: the definition records read back
// their defaults and values, the input check refuses what makes no object
// with its message and line, and the objects built agree with numpy and are
// in the job after it was reopened.
#include "STO_RefLineAccessors.h"
#include "STO_RefLineDefinition.h"

#include "StoRefLineJob.h"

#include "IndependentTools.h"
#include "TestSupport.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbVariant.h"
#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Polyline2D.h"
#include "GMP_SpatialReference.h"
#include "uikit/GUI_EditCtrl.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace {

using STO::ManageReferenceArcsAccessorC;
using STO::ManageReferenceLinesAccessorC;
using STO::RefInputLineT;
using STO::RefLineDefinitionC;
using STO::RefLineInputT;
using StoRefLine::gridAt;

// Sets up one job with a fixed set of points and gives the tests short ways to describe an input,
// build it and take the result apart. A test makes a RefLineInputT with line() or arc(), changes
// the fields it cares about, then passes it to RefLineDefinitionC::Check for the verdict or to
// buildAndStore() for a stored feature. Check and Build are separate steps here: buildAndStore()
// does not run the check first, so a test that needs the verdict asks for it itself. Points are
// named by the ids added in SetUp, and a null id stands for a point that was not chosen.
class RefLineDefinitionTest : public StoRefLine::JobFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the points and the feature below are added to the
        // job it prepares.
        StoRefLine::JobFixture::SetUp();
        // A (south) and B (north) 30 m apart; D east of their middle on the
        // circle of radius 15 through both; L on the chord; C 3 cm from A.
        addPoint(u"A", gridAt(5000.0, 2000.0, 100.0));
        addPoint(u"B", gridAt(5030.0, 2000.0, 103.0));
        addPoint(u"D", gridAt(5015.0, 2015.0, 101.0));
        addPoint(u"L", gridAt(5015.0, 2000.0, 101.0));
        addPoint(u"C", gridAt(5000.03, 2000.0, 100.0));
        // H has a height but no plane position, so a line from it passes the tests for missing
        // points and is refused for its coordinates instead.
        addPoint(u"H", StoRefLine::heightOnly(99.0));
        // Neither a reference line (type 4) nor a reference arc (type 5), so a clash with this
        // name shows that the name check covers features of other types as well.
        addFeature(u"TAKEN", 1);
    }

    // Fills only the kind, method, name and the two points; azimuth, distance, grade, height
    // difference and radius keep the initial values of RefLineInputT until a test sets them. All
    // inputs start with the name R1, so a test that stores several must rename them.
    RefLineInputT line(int method, const char16_t* start, const char16_t* end)
    {
        RefLineInputT input;
        input.kind = STO::MK_LINES;
        input.method = method;
        input.name = StringC(u"R1");
        input.start = pick(start);
        input.end = pick(end);
        return input;
    }
    // Takes name, start and end from line() and then overwrites kind and method, so the 0 passed
    // as the method never reaches the caller. The sign of the radius gives the turning side:
    // positive turns right and negative left, seen from start to end. Three-point arcs pass 0.0,
    // as their radius follows from the points.
    RefLineInputT arc(int method, const char16_t* start, const char16_t* second, const char16_t* end, double radius)
    {
        RefLineInputT input = line(0, start, end);
        input.kind = STO::MK_ARCS;
        input.method = method;
        input.second = pick(second);
        input.radius = radius;
        return input;
    }
    // A null id gives a null reference, the same as a point field the user left empty; that is how
    // the cases for missing points are made.
    ODM::DbTechnicalPointRefC pick(const char16_t* id) { return id == nullptr ? ODM::DbTechnicalPointRefC() : point(id); }

    // Builds the input into a fresh feature and stores it in the job.
    bool buildAndStore(const RefLineInputT& input)
    {
        // The feature is filled in memory first and the transaction opens only after the build
        // succeeded, so a refused input leaves nothing in the job. The focus line of a refusal is
        // dropped here; a test that needs it calls Build directly.
        ODM::DbFeatureC working;
        (void)working.GetGenericResult("");
        RefInputLineT focus = STO::RIL_NONE;
        if (!RefLineDefinitionC::Build(input, working, focus)) {
            return false;
        }
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        (void)ODM::DbFeatureC::CreateFeature(m_database, &working);
        transaction.Commit();
        return true;
    }

    // Gives the single segment of a feature's polyline, or a null pointer when the geometry is
    // absent, is no Polyline2DC or has another number of segments. Callers must test the result
    // before using it. The inner check is an EXPECT because ASSERT can't be used in a function
    // that returns a value.
    GMP::RefCountPtrC<GMP::SegmentC> segmentOf(const ODM::DbFeatureC& feature)
    {
        auto* polyline = dynamic_cast<GMP::Polyline2DC*>(feature.GetGeometry().Get());
        GMP::RefCountPtrC<GMP::SegmentC> segment;
        if (polyline != nullptr && polyline->GetSegmentCount() == 1) {
            EXPECT_EQ(GMP::S_OK, polyline->GetSegment(0, segment));
        }
        return segment;
    }
};

TEST_F(RefLineDefinitionTest, RecordsReadTheirDefaultsAndValues)
{
    ODM::DbGenericResultC* lineBlock = nullptr;
    ODM::DbFeatureC lineFeature;
    lineBlock = lineFeature.GetGenericResult("");
    ManageReferenceLinesAccessorC lines;
    // The accessor works on the feature's own block through a plain pointer, so the feature has to
    // outlive it.
    lines.Attach(lineBlock);
    // A block that holds none of the keys (written by something else).
    EXPECT_EQ(lines.GetMethod(), ManageReferenceLinesAccessorC::RLM_NONE);
    EXPECT_TRUE(lines.GetStartPt().IsNull());
    EXPECT_EQ(lines.GetAzimuth(), 0.0);
    lines.InitDefaults();
    EXPECT_EQ(std::string(lines.GetAccessorName()), "ReferenceLines");
    EXPECT_EQ(lines.GetMethod(), ManageReferenceLinesAccessorC::RLM_NONE);
    EXPECT_TRUE(lines.GetStartPt().IsNull());
    EXPECT_TRUE(lines.GetEndPt().IsNull());
    for (double value : {lines.GetAzimuth(), lines.GetHDistGrid(), lines.GetGrade(), lines.GetDHeight()}) {
        EXPECT_EQ(value, 0.0);
    }
    ODM::DbVariantC elevation;
    // Read by its key through GetVariant, which also proves that InitDefaults wrote the key; a
    // getter alone would not tell a stored 0 from an absent one, as the azimuth read before
    // InitDefaults shows.
    ASSERT_TRUE(lines.GetVariant(ManageReferenceLinesAccessorC::KEY_ELEV_ANGLE, elevation));
    EXPECT_EQ(elevation.GetDoubleVal(), 0.0);
    lines.SetMethod(ManageReferenceLinesAccessorC::RLM_HEIGHT_DIFF);
    lines.SetDHeight(-2.5);
    lines.SetStartPt(point(u"A"));
    EXPECT_EQ(lines.GetMethod(), ManageReferenceLinesAccessorC::RLM_HEIGHT_DIFF);
    EXPECT_EQ(lines.GetDHeight(), -2.5);
    {
        // The reference is followed to its point inside a transaction; the plain values above are
        // read without one.
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        EXPECT_EQ(lines.GetStartPt()->GetUniqueId(), point(u"A")->GetUniqueId());
        transaction.Commit();
    }

    ODM::DbFeatureC arcFeature;
    ManageReferenceArcsAccessorC arcs;
    arcs.Attach(arcFeature.GetGenericResult(""));
    arcs.InitDefaults();
    EXPECT_EQ(std::string(arcs.GetAccessorName()), "ReferenceArcs");
    EXPECT_EQ(arcs.GetMethod(), ManageReferenceArcsAccessorC::RAM_NONE);
    EXPECT_TRUE(arcs.GetSecondPt().IsNull());
    ODM::DbVariantC absent;
    EXPECT_FALSE(arcs.GetVariant(ManageReferenceArcsAccessorC::KEY_SECOND_X, absent)) << "the defaults hold the method only";
    // The key is absent, as the line before shows, yet the getter answers with a zero coordinate
    // instead of failing.
    EXPECT_EQ(arcs.GetCoordsOfSecondPt().GetOrd2(), 0.0);
    // Three different values with exact binary forms, so EXPECT_EQ can compare them without a
    // tolerance and swapped ordinates would show.
    arcs.SetCoordsOfSecondPt(SDI::CoordinatePointC(5015.125, 2015.5, -0.25));
    arcs.SetCrsOfSecondPt(StoRefLine::CrsT(StoRefLine::CrsT::CoordSystemKindT{3}, StoRefLine::CrsT::GeodeticDatumKindT{1},
                                           StoRefLine::CrsT::HeightKindT{2}));
    const SDI::CoordinatePointC coords = arcs.GetCoordsOfSecondPt();
    EXPECT_EQ(coords.GetOrd1(), 5015.125);
    EXPECT_EQ(coords.GetOrd2(), 2015.5);
    EXPECT_EQ(coords.GetOrd3(), -0.25);
    const StoRefLine::CrsT crs = arcs.GetCrsOfSecondPt();
    EXPECT_EQ(int(crs.GetSystemKind()), 3);
    EXPECT_EQ(int(crs.GetDatumKind()), 1);
    EXPECT_EQ(int(crs.GetHeightKind()), 2);

    // A key of another type is the job database's error, not a default.
    arcFeature.GetGenericResult("")->FW_setVariantIntern(ManageReferenceArcsAccessorC::KEY_METHOD,
                                                         ODM::DbVariantC(ODM::VariantC::VT_Double, 1.0, ODM::VariantC::PQ_None));
    // A try block instead of EXPECT_THROW, because the kind of the error is checked too. The
    // failure line is reached only if GetMethod returns normally.
    try {
        (void)arcs.GetMethod();
        ADD_FAILURE() << "a double read as the method";
    } catch (const ODM::DbErrorC& error) {
        EXPECT_EQ(error.GetKind(), 20021);
    }
}

// Every refusal of the input check, in the check's order, with its message
// and the line that gets the focus. The arc through three points on one
// straight line passes the check and is refused by the build (5404).
TEST_F(RefLineDefinitionTest, TheInputCheckRefusesWithItsMessageAndLine)
{
    using LinesC = ManageReferenceLinesAccessorC;
    using ArcsC = ManageReferenceArcsAccessorC;
    // Made with the same formatting as the edit controls instead of a fixed text, so the
    // comparison does not depend on how a distance is written out.
    const StringC fiveCm = GUI::EditDistanceCtrlC::Value2String(0.05, true, 0);
    // Half of the 30 m chord from A to B, the smallest radius that can join the two points.
    const StringC fifteen = GUI::EditDistanceCtrlC::Value2String(15.0, true, 0);
    // One input with the verdict expected for it. In the cases below result 0 means accepted, 1
    // that a name or point is missing, and 2 that what was entered can't be used. An empty
    // argument means that the message text is not searched for a value.
    struct CaseT {
        const char* what;
        RefLineInputT input;
        long result;
        RefInputLineT focus;
        const char* message; // "Message <n>: ..." or null for none
        StringC argument;
    };
    // The points of this input and the next are valid, so the refusal can only come from the name.
    RefLineInputT unnamed = line(LinesC::RLM_TWO_POINTS, u"A", u"B");
    unnamed.name = StringC();
    RefLineInputT taken = line(LinesC::RLM_TWO_POINTS, u"A", u"B");
    taken.name = StringC(u"TAKEN");
    RefLineInputT steep = line(LinesC::RLM_GRADE, u"A", nullptr);
    // The radius cases mark the limit from both sides: 14.9 and -14.9 are refused because the size
    // counts and not the sign, while exactly 15.0 is accepted. The height-only point is the one
    // refusal here that names no line for the focus.
    const CaseT cases[] = {
        {"no name", unnamed, 1, STO::RIL_NAME, "Message 66:", StringC()},
        {"a name of another feature of any type", taken, 2, STO::RIL_NAME, "Message 65:", StringC()},
        {"line without end point", line(LinesC::RLM_TWO_POINTS, u"A", nullptr), 1, STO::RIL_START, "Message 463:",
         StringC()},
        {"arc without second point", arc(ArcsC::RAM_THREE_POINTS, u"A", nullptr, u"B", 0.0), 1, STO::RIL_START,
         "Message 463:", StringC()},
        {"line from a point to itself", line(LinesC::RLM_TWO_POINTS, u"A", u"A"), 2, STO::RIL_START,
         "Message 5402:", StringC()},
        {"arc through a point twice", arc(ArcsC::RAM_THREE_POINTS, u"A", u"B", u"A", 0.0), 2, STO::RIL_START,
         "Message 5402:", StringC()},
        {"line between points 3 cm apart", line(LinesC::RLM_TWO_POINTS, u"A", u"C"), 2, STO::RIL_START,
         "Message 5411:", fiveCm},
        {"arc with its end 3 cm from its start", arc(ArcsC::RAM_THREE_POINTS, u"A", u"D", u"C", 0.0), 2,
         STO::RIL_START, "Message 5411:", fiveCm},
        {"line from a point with a height only", line(LinesC::RLM_GRADE, u"H", nullptr), 2, STO::RIL_NONE,
         "Message 465:", StringC()},
        {"radius 14.9 on a 30 m chord", arc(ArcsC::RAM_RADIUS, u"A", nullptr, u"B", 14.9), 2, STO::RIL_RADIUS,
         "Message 5407:", fifteen},
        {"radius -14.9 on a 30 m chord", arc(ArcsC::RAM_RADIUS, u"A", nullptr, u"B", -14.9), 2, STO::RIL_RADIUS,
         "Message 5407:", fifteen},
        {"radius 15 on a 30 m chord", arc(ArcsC::RAM_RADIUS, u"A", nullptr, u"B", 15.0), 0, STO::RIL_NONE, nullptr,
         StringC()},
        {"three points on one line", arc(ArcsC::RAM_THREE_POINTS, u"A", u"L", u"B", 0.0), 0, STO::RIL_NONE, nullptr,
         StringC()},
        {"line by two points", line(LinesC::RLM_TWO_POINTS, u"A", u"B"), 0, STO::RIL_NONE, nullptr, StringC()},
        {"line by grade", steep, 0, STO::RIL_NONE, nullptr, StringC()},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so messages of earlier cases are not counted.
        const std::size_t mark = logMark();
        const RefLineDefinitionC::VerdictT verdict = RefLineDefinitionC::Check(c.input, m_database);
        EXPECT_EQ(verdict.result, c.result);
        EXPECT_EQ(verdict.focus, c.focus);
        const std::vector<std::string> shown = messagesSince(mark);
        if (c.message == nullptr) {
            // shown.front() is evaluated only when the expectation fails, and then the list has an
            // element.
            EXPECT_TRUE(shown.empty()) << shown.front();
            continue;
        }
        // Has to be an ASSERT, since the lines below read shown[0].
        ASSERT_EQ(shown.size(), 1u);
        // rfind from position 0 tests for a prefix. The colon in the expected text keeps a number
        // such as 66 from matching a longer one that begins with the same digits.
        EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << shown[0];
        if (!c.argument.IsEmpty()) {
            EXPECT_NE(shown[0].find(UTL::NarrowToUtf8(c.argument)), std::string::npos) << shown[0];
        }
    }

    // The arc that passes the check on a straight line is refused when built,
    // with the focus on its second point.
    const std::size_t mark = logMark();
    ODM::DbFeatureC working;
    RefInputLineT focus = STO::RIL_NONE;
    // A, L and B all have easting 2000, with northings 5000, 5015 and 5030, so no circle passes
    // through them.
    EXPECT_FALSE(RefLineDefinitionC::Build(arc(ArcsC::RAM_THREE_POINTS, u"A", u"L", u"B", 0.0), working, focus));
    EXPECT_EQ(focus, STO::RIL_SECOND);
    const std::vector<std::string> shown = messagesSince(mark);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Message 5404:", 0), 0u) << shown[0];
}

// A stored object keeps its own name; another object's name is refused.
TEST_F(RefLineDefinitionTest, AStoredObjectMayKeepItsOwnName)
{
    ASSERT_TRUE(buildAndStore(line(ManageReferenceLinesAccessorC::RLM_TWO_POINTS, u"A", u"B")));
    // Only the name and the stored reference are set. With a stored object the check looks at the
    // name alone, so the empty points are accepted.
    RefLineInputT rename;
    rename.name = StringC(u"R1");
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        rename.stored = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(StringC(u"R1"), m_database, false);
        transaction.Commit();
    }
    // Without this reference the next check would be that of a new object, for which R1 is already
    // taken.
    ASSERT_FALSE(rename.stored.IsNull());
    EXPECT_EQ(RefLineDefinitionC::Check(rename, m_database).result, 0);
    rename.name = StringC(u"TAKEN");
    EXPECT_EQ(RefLineDefinitionC::Check(rename, m_database).result, 2);
    rename.name = StringC(u"R2");
    EXPECT_EQ(RefLineDefinitionC::Check(rename, m_database).result, 0) << "no points are checked for a rename";
}

// Every method built, stored and read back from the reopened job. Expected
// values from numpy 1.24.2 (/usr/bin/python3), x = easting, y = northing:
// line by grade from A (2000, 5000, 100), azimuth np.radians(30), 50 m,
// zenith np.radians(88): end (2000+50*np.sin(az), 5000+50*np.cos(az),
// 100+50*np.tan(np.pi/2-z)) = (2025.0, 5043.301270189222, 101.7460384745874);
// by height difference 5 m: end height 105.0; the circle through A, D
// (2015, 5015), B (2000, 5030): np.linalg.solve(2*(P[1:]-P[0]),
// (P[1:]**2).sum(1)-(P[0]**2).sum()) = (2000, 5015), radius 15.0; radius
// +-25 from A to B: centre m +- np.sqrt(25**2-15**2)*right = (2020, 5015)
// and (1980, 5015).
TEST_F(RefLineDefinitionTest, EveryMethodBuildsTheObjectNumpyGives)
{
    using LinesC = ManageReferenceLinesAccessorC;
    using ArcsC = ManageReferenceArcsAccessorC;
    RefLineInputT byGrade = line(LinesC::RLM_GRADE, u"A", nullptr);
    byGrade.name = StringC(u"GRADE");
    // 30 degrees in radians, clockwise from north: over 50 m the easting grows by 50*sin(30°) = 25
    // and the northing by 50*cos(30°) = 43.301.
    byGrade.azimuth = 0.5235987755982988;
    byGrade.hDistGrid = 50.0;
    // Despite the field's name this is a zenith angle in radians, here 88 degrees. The line rises
    // by 2 degrees, 50*tan(2°) = 1.746 m, which takes the height from 100 to 101.746.
    byGrade.grade = 1.53588974175501;
    // The copy keeps the 88 degree grade on purpose of the comparison: the expected end height of
    // 105.0 shows that this method uses dHeight and ignores the grade.
    RefLineInputT byHeight = byGrade;
    byHeight.name = StringC(u"HEIGHT");
    byHeight.method = LinesC::RLM_HEIGHT_DIFF;
    byHeight.dHeight = 5.0;
    RefLineInputT twoPoints = line(LinesC::RLM_TWO_POINTS, u"A", u"B");
    twoPoints.name = StringC(u"TWO");
    RefLineInputT three = arc(ArcsC::RAM_THREE_POINTS, u"A", u"D", u"B", 0.0);
    three.name = StringC(u"THREE");
    RefLineInputT right = arc(ArcsC::RAM_RADIUS, u"A", nullptr, u"B", 25.0);
    right.name = StringC(u"RIGHT");
    RefLineInputT left = arc(ArcsC::RAM_RADIUS, u"A", nullptr, u"B", -25.0);
    left.name = StringC(u"LEFT");
    for (const RefLineInputT* input : {&byGrade, &byHeight, &twoPoints, &three, &right, &left}) {
        ASSERT_TRUE(buildAndStore(*input)) << UTL::NarrowToUtf8(input->name);
    }
    // From here on the values come from the stored job and not from the objects that were just
    // built.
    reopen();

    // Geometry has X = easting and Y = northing, the reverse of gridAt, which takes the northing
    // first. Type 4 is a line and 5 an arc. The zeros in the line rows are not compared, and toZ
    // is compared for lines only.
    struct CaseT {
        const char16_t* name;
        unsigned char type;
        double fromX, fromY, toX, toY, toZ;
        double centreX, centreY, radius; // arcs: negative turning left
    };
    // THREE runs north from A to B by way of D in the east, which is counterclockwise, so its
    // radius is -15. RIGHT has its centre east of the chord, on the right of the way north, at
    // sqrt(25² - 15²) = 20 m from the middle: 2000 + 20 = 2020. LEFT mirrors it to 1980.
    const CaseT cases[] = {
        {u"GRADE", 4, 2000, 5000, 2025.0, 5043.301270189222, 101.7460384745874, 0, 0, 0},
        {u"HEIGHT", 4, 2000, 5000, 2025.0, 5043.301270189222, 105.0, 0, 0, 0},
        {u"TWO", 4, 2000, 5000, 2000, 5030, 103.0, 0, 0, 0},
        {u"THREE", 5, 2000, 5000, 2000, 5030, 103.0, 2000, 5015, -15.0},
        {u"RIGHT", 5, 2000, 5000, 2000, 5030, 103.0, 2020, 5015, 25.0},
        {u"LEFT", 5, 2000, 5000, 2000, 5030, 103.0, 1980, 5015, -25.0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(UTL::NarrowToUtf8(c.name));
        const std::unique_ptr<ODM::DbFeatureC> feature = featureNamed(c.name);
        ASSERT_TRUE(feature);
        EXPECT_EQ(feature->GetFeatureType(), c.type);
        EXPECT_EQ(feature->GetGeometryType(), GMP::GeometryBaseC::ePolyline2D);
        EXPECT_GT(feature->GetCreationTime(), 0.0);
        EXPECT_EQ(feature->GetCreationTime(), feature->GetModificationTime());
        const GMP::RefCountPtrC<GMP::SegmentC> segment = segmentOf(*feature);
        ASSERT_TRUE(segment);
        EXPECT_NEAR(segment->GetFromPoint()->GetX(), c.fromX, 1e-9);
        EXPECT_NEAR(segment->GetFromPoint()->GetY(), c.fromY, 1e-9);
        EXPECT_NEAR(segment->GetToPoint()->GetX(), c.toX, 1e-9);
        EXPECT_NEAR(segment->GetToPoint()->GetY(), c.toY, 1e-9);
        // Lines end here; the radius and centre below exist for arcs only.
        if (c.type == 4) {
            ASSERT_NE(dynamic_cast<const GMP::LineC*>(segment.Get()), nullptr);
            EXPECT_NEAR(segment->GetToPoint()->GetZ(), c.toZ, 1e-9);
            continue;
        }
        const auto* circular = dynamic_cast<const GMP::CircularArcC*>(segment.Get());
        ASSERT_NE(circular, nullptr);
        EXPECT_NEAR(circular->GetRadius(), c.radius, 1e-9);
        EXPECT_NEAR(circular->GetCenterPoint()->GetX(), c.centreX, 1e-9);
        EXPECT_NEAR(circular->GetCenterPoint()->GetY(), c.centreY, 1e-9);
    }

    // The records: each method's keys, nothing of the others.
    ABL::TransactionManagerC transaction;
    // Stays open until all three records are read, because the start and second points are
    // followed to their objects on the way.
    transaction.Begin(false, true);
    const std::unique_ptr<ODM::DbFeatureC> grade = featureNamed(u"GRADE");
    LinesC lines;
    // Attach wants a block it may write to, while the stored feature hands out a const one. Only
    // getters are called on it here, and the feature must live as long as the accessor.
    lines.Attach(const_cast<ODM::DbGenericResultC*>(grade->PeekGenericResult()));
    EXPECT_EQ(lines.GetMethod(), LinesC::RLM_GRADE);
    EXPECT_EQ(lines.GetStartPt()->GetUniqueId(), uniqueIdOf(u"A"));
    EXPECT_TRUE(lines.GetEndPt().IsNull());
    // Compared exactly: the angle has to come back from the job with the same bits it was stored
    // with.
    EXPECT_EQ(lines.GetAzimuth(), byGrade.azimuth);
    EXPECT_EQ(lines.GetHDistGrid(), 50.0);
    EXPECT_EQ(lines.GetGrade(), byGrade.grade);
    ODM::DbVariantC absent;
    EXPECT_FALSE(lines.GetVariant(LinesC::KEY_DHEIGHT, absent));

    const std::unique_ptr<ODM::DbFeatureC> threePoints = featureNamed(u"THREE");
    ArcsC arcs;
    arcs.Attach(const_cast<ODM::DbGenericResultC*>(threePoints->PeekGenericResult()));
    EXPECT_EQ(arcs.GetMethod(), ArcsC::RAM_THREE_POINTS);
    EXPECT_EQ(arcs.GetSecondPt()->GetUniqueId(), uniqueIdOf(u"D"));
    // The record keeps the coordinates in the point's own order, northing first, unlike the X and
    // Y of the segments above.
    EXPECT_EQ(arcs.GetCoordsOfSecondPt().GetOrd1(), 5015.0);
    EXPECT_EQ(arcs.GetCoordsOfSecondPt().GetOrd2(), 2015.0);
    EXPECT_EQ(int(arcs.GetCrsOfSecondPt().GetSystemKind()), 3);

    const std::unique_ptr<ODM::DbFeatureC> byRadius = featureNamed(u"RIGHT");
    ArcsC radiusArc;
    radiusArc.Attach(const_cast<ODM::DbGenericResultC*>(byRadius->PeekGenericResult()));
    EXPECT_EQ(radiusArc.GetMethod(), ArcsC::RAM_RADIUS);
    EXPECT_FALSE(radiusArc.GetVariant(ArcsC::KEY_SECOND, absent)) << "a radius arc keeps its method only";
    transaction.Commit();
}

} // namespace

namespace {

// Points with WGS84 coordinates only (no local system is active): a line by
// azimuth and distance is built in a plane laid at its first point and
// stored geographic. Its length and its azimuth at the start are held
// against GeographicLib's inverse problem run on its two ends (GeodSolve
// -i), and its start comes back from the plane to the millimetre.
TEST_F(RefLineDefinitionTest, GeographicPointsGiveAGeographicLine)
{
    // Latitude 0.8 and longitude 0.12 in radians, height 400 m. The segment below returns them as
    // Y and X.
    addPoint(u"W", ABL::TEST::measuredAt(0.8, 0.12, 400.0));
    RefLineInputT east = line(ManageReferenceLinesAccessorC::RLM_HEIGHT_DIFF, u"W", nullptr);
    east.name = StringC(u"EAST");
    east.azimuth = std::numbers::pi / 2;
    east.hDistGrid = 100.0;
    east.dHeight = 2.0;
    ASSERT_EQ(RefLineDefinitionC::Check(east, m_database).result, 0);
    ASSERT_TRUE(buildAndStore(east));
    const std::unique_ptr<ODM::DbFeatureC> feature = featureNamed(u"EAST");
    ASSERT_TRUE(feature);
    const GMP::RefCountPtrC<GMP::SegmentC> segment = segmentOf(*feature);
    ASSERT_TRUE(segment);
    ASSERT_TRUE(segment->GetSpatialReference());
    EXPECT_EQ(segment->GetSpatialReference()->GetType(), GMP::SpatialReferenceC::eGeographic);
    // Both point pointers belong to the segment, which has to stay alive while they are used.
    const GMP::Point3DC* from = segment->GetFromPoint();
    const GMP::Point3DC* to = segment->GetToPoint();
    // The start goes through the plane and back: within a millimetre of the point.
    EXPECT_NEAR(from->GetX(), 0.12, 1e-3 / (6378137.0 * std::cos(0.8)));
    // One millimetre as an angle: 1e-3 / 6378137 is about 1.6e-10 rad in latitude. In longitude
    // the circle is smaller by cos(0.8), so the same millimetre is about 2.3e-10 rad.
    EXPECT_NEAR(from->GetY(), 0.8, 1e-3 / 6378137.0);
    std::string geodesic;
    const double degree = std::numbers::pi / 180.0;
    char ends[160];
    // GeodSolve reads latitude before longitude, in degrees, hence Y before X. Twelve decimals of
    // a degree are about a ten-thousandth of a millimetre on the ground, far below the tolerances.
    std::snprintf(ends, sizeof ends, "%.12f %.12f %.12f %.12f\n", from->GetY() / degree, from->GetX() / degree,
                  to->GetY() / degree, to->GetX() / degree);
    TestSupport::TempDir dir("sto-refline-geod");
    const std::filesystem::path input = dir / "ends.txt";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the tool reads it.
    std::ofstream(input) << ends;
    // Skipping leaves the test at this point: the checks on the spatial reference and the start
    // have run, those on length, azimuth and end height have not.
    if (!GblTest::onPath("GeodSolve")) {
        GTEST_SKIP() << "GeodSolve is not installed";
    }
    ASSERT_TRUE(GblTest::runTool({"GeodSolve", "-i", "-p", "9"}, input, geodesic));
    double azimuth1 = 0.0, azimuth2 = 0.0, length = 0.0;
    // The inverse solution prints the azimuth at the first point, the azimuth at the second and
    // the distance in metres, in this order. All three must be read before they are compared.
    ASSERT_EQ(std::sscanf(geodesic.c_str(), "%lf %lf %lf", &azimuth1, &azimuth2, &length), 3) << geodesic;
    EXPECT_NEAR(length, 100.0, 1e-3) << geodesic;
    // 1e-4 degrees is about 0.2 mm sideways over the 100 m of the line, so this is as strict as
    // the length check.
    EXPECT_NEAR(azimuth1, 90.0, 1e-4) << "grid north is true north at the plane's centre: " << geodesic;
    // The start height of 400 plus the height difference of 2.
    EXPECT_NEAR(to->GetZ(), 402.0, 1e-6);
}

} // namespace
