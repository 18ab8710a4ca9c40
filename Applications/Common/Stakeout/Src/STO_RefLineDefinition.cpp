/*
 * Checks the user's definition of a reference line or arc and turns it into a job feature. Check
 * tests the name, then the points and the radius, shows a message for the first problem and
 * answers which input it concerns. Build sets the name and, for a new object, reads the job
 * points, constructs a line or arc segment, writes the definition record into the feature's block
 * and puts the segment into a polyline. GeographicPlaneC carries geographic points into a
 * projected plane and a segment back. Build does not repeat the checks, so Check has to pass
 * first.
 */
#include "STO_RefLineDefinition.h"

#include "STO_DbErrorReport.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_CircularArc.h"
#include "GMP_Envelope.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline2D.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"
#include "MAT_Survey.h"
#include "SDI_Position.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_EditTime.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace STO {

namespace {

using LinesC = ManageReferenceLinesAccessorC;
using ArcsC = ManageReferenceArcsAccessorC;
using ReferenceT = GMP::RefCountPtrC<GMP::SpatialReferenceC>;

constexpr unsigned long REF_LINE_DEFINITION_TEXT_APP = 10005;
constexpr unsigned short TOK_NAME_LABEL = 194;
constexpr unsigned long MSG_NO_POINT = 463;
constexpr unsigned long MSG_NOT_BUILT = 465;
constexpr unsigned long MSG_SAME_POINT = 5402;
constexpr unsigned long MSG_COLLINEAR = 5404;
constexpr unsigned long MSG_RADIUS_SHORT = 5407;
constexpr unsigned long MSG_POINTS_CLOSE = 5411;
// Two places closer than this (metres) are one place; heights within
// SAME_HEIGHT agree.
constexpr double SAME_PLACE = 0.05;
constexpr double SAME_HEIGHT = 0.0001;
constexpr long DATUM_LOCAL = 1;
constexpr long DATUM_GEOGRAPHIC = 0;

// CHECK_REFUSED answers a name or point that is missing, CHECK_FAILED one that is given but cannot
// be used, such as a name already taken or a radius too short.
enum CheckResultT : long { CHECK_VALID = 0, CHECK_REFUSED = 1, CHECK_FAILED = 2 };

void showFramework(unsigned long number, const StringC& text)
{
    (void)ABL::ShowMessage(ABL::MsgDefC(number, 0, text)); // acknowledged only
}

// An application message of the stake-out (acknowledged only).
void showApplication(unsigned long token, unsigned long button1, unsigned long button2)
{
    (void)ABL::ShowMessage(ABL::MsgDefC(0, token, REF_LINE_DEFINITION_TEXT_APP, button1, button2, 2));
}

void showApplication(unsigned long token, unsigned long button1, unsigned long button2, const StringC& argument)
{
    (void)ABL::ShowMessage(ABL::MsgDefC(0, token, REF_LINE_DEFINITION_TEXT_APP, button1, button2, 2, argument));
}

bool isArc(const RefLineInputT& input)
{
    return input.kind == MK_ARCS;
}

// The points the method needs, in the order they are checked.
std::vector<ODM::DbTechnicalPointRefC> pointsOfMethod(const RefLineInputT& input)
{
    // An empty list stands for a method without points, such as method 0. CheckPoints then has
    // nothing to test, and Build answers false when it reaches that method for a new object.
    if (isArc(input)) {
        switch (input.method) {
        case ArcsC::RAM_THREE_POINTS: return {input.second, input.start, input.end};
        case ArcsC::RAM_RADIUS: return {input.start, input.end};
        default: return {};
        }
    }
    switch (input.method) {
    case LinesC::RLM_TWO_POINTS: return {input.end, input.start};
    case LinesC::RLM_GRADE:
    case LinesC::RLM_HEIGHT_DIFF: return {input.start};
    default: return {};
    }
}

// Whether two of the points the method names are one job point; a point
// that cannot be read counts as no match.
bool samePointTwice(const RefLineInputT& input)
{
    const auto same = [](const ODM::DbTechnicalPointRefC& a, const ODM::DbTechnicalPointRefC& b) {
        return a->GetUniqueId() == b->GetUniqueId();
    };
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        bool twice = false;
        if (isArc(input) && input.method == ArcsC::RAM_THREE_POINTS) {
            twice = same(input.start, input.second) || same(input.start, input.end) || same(input.second, input.end);
        } else if ((isArc(input) && input.method == ArcsC::RAM_RADIUS) ||
                   (!isArc(input) && input.method == LinesC::RLM_TWO_POINTS)) {
            twice = same(input.start, input.end);
        }
        transaction.Commit();
        return twice;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // the positions are compared next
        return false;
    }
}

SDI::PositionC positionOf(const ODM::DbTechnicalPointRefC& point)
{
    SDI::PositionC position;
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        position = point->GetPosition();
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // an empty position: no plane position
    }
    return position;
}

long samePosition(const SDI::PositionC& a, const SDI::PositionC& b)
{
    return MAT::SamePosition(a, b, 1, 0, SAME_PLACE, SAME_HEIGHT);
}

// 14 when two of the method's places are one place, 15 when all differ, 16
// for a start without a plane position.
long placesOfMethod(const RefLineInputT& input)
{
    const SDI::PositionC start = positionOf(input.start);
    if (isArc(input) && input.method == ArcsC::RAM_THREE_POINTS) {
        const SDI::PositionC second = positionOf(input.second);
        const SDI::PositionC end = positionOf(input.end);
        // The pairs are compared in turn until one does not come back as different. With start and
        // second 10 m apart, and second and end 0.03 m apart at one height, the third comparison
        // gives 14. A pair that cannot be compared also ends the search, and its code is returned.
        long code = samePosition(start, second);
        if (code == MAT::RC_DIFFERENT_POSITION) {
            code = samePosition(start, end);
        }
        if (code == MAT::RC_DIFFERENT_POSITION) {
            code = samePosition(second, end);
        }
        return code;
    }
    if ((isArc(input) && input.method == ArcsC::RAM_RADIUS) ||
        (!isArc(input) && input.method == LinesC::RLM_TWO_POINTS)) {
        return samePosition(start, positionOf(input.end));
    }
    return start.GetNumOfDimensions() < 2 ? 16 : MAT::RC_DIFFERENT_POSITION;
}

// The horizontal distance from start to end; 0 when it cannot be had.
double chordOf(const RefLineInputT& input)
{
    const SDI::PositionC start = positionOf(input.start);
    const SDI::PositionC end = positionOf(input.end);
    double bearing = 0.0, zenith = 0.0, slope = 0.0, chord = 0.0, height = 0.0;
    long code = MAT::Inverse(bearing, zenith, slope, chord, height, start, end, MAT::DIST_GRID, 0.0, 0.0, 0);
    // Falls back to the ellipsoid distance only when the grid distance is not computable; other
    // codes go straight to the test below.
    if (code == MAT::RC_NOT_COMPUTABLE) {
        code = MAT::Inverse(bearing, zenith, slope, chord, height, start, end, MAT::DIST_ELLIPSOID, 0.0, 0.0, 1);
    }
    // The 0 for other codes lets any radius pass the test in CheckPoints, which leaves the arc
    // construction to judge it.
    return code == MAT::RC_PLANE || code == MAT::RC_PLANE_AND_HEIGHT ? chord : 0.0;
}

// The current name of the object being renamed; empty for a new one.
StringC storedName(const RefLineInputT& input)
{
    if (input.stored.IsNull()) {
        return StringC();
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        StringC name(input.stored->GetFeatureId());
        transaction.Commit();
        return name;
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // taken as no name of its own
        return StringC();
    }
}

// The job points as Point3DCs, all in the local grid or all in the
// geographic frame; false when neither holds them all.
bool placesOf(const std::vector<ODM::DbTechnicalPointRefC>& points, std::vector<GMP::Point3DC>& places, bool& geographic)
{
    // Local is tried first, geographic only when some point cannot be had in local. If one of
    // three points fails, all three are read again as geographic, so the places never mix frames.
    for (const long datum : {DATUM_LOCAL, DATUM_GEOGRAPHIC}) {
        places.assign(points.size(), GMP::Point3DC());
        bool all = true;
        for (std::size_t i = 0; all && i < points.size(); ++i) {
            all = ABL::DBCommonFunctionsC::GetPoint3dFromTechPointRef(points[i], places[i], datum,
                                                                       datum == DATUM_GEOGRAPHIC);
        }
        if (all) {
            geographic = datum == DATUM_GEOGRAPHIC;
            return true;
        }
    }
    return false;
}

// The line of the input into `line`, its record into the feature's block.
bool buildLine(const RefLineInputT& input, ODM::DbFeatureC& feature, GMP::LineC& line)
{
    LinesC record;
    // The record works on the feature's own block, so the Set calls below change the feature at
    // once, even if the construction then fails.
    record.Attach(feature.GetGenericResult(""));
    record.SetMethod(LinesC::RefLineMethodT(input.method));
    std::vector<GMP::Point3DC> places;
    bool geographic = false;
    int32_t result = GMP::E_FAIL;
    if (input.method == LinesC::RLM_TWO_POINTS) {
        record.SetStartPt(input.start);
        record.SetEndPt(input.end);
        if (!placesOf({input.start, input.end}, places, geographic)) {
            return false;
        }
        const ReferenceT startReference = places[0].GetSpatialReference();
        const ReferenceT endReference = places[1].GetSpatialReference();
        // The line gets one spatial reference, so ends of different height kinds are made to agree
        // before Create. Start 1 with end 2 gives 2 to the start; start 2 with end 1 gives 2 to
        // the end; without a 2 at the end, the end takes the start's kind.
        if (startReference && endReference && startReference->GetHeightKind() != endReference->GetHeightKind()) {
            // One height kind for both ends: orthometric when the end has it.
            if (endReference->GetHeightKind() == 2) {
                (void)startReference->SetHeightKind(endReference->GetHeightKind()); // kind 2 is valid here
            } else {
                (void)endReference->SetHeightKind(startReference->GetHeightKind()); // the start's is valid
            }
        }
        (void)line.SetSpatialReference(startReference); // Create checks it
        result = line.Create(places[0], places[1]);
    } else if (input.method == LinesC::RLM_GRADE || input.method == LinesC::RLM_HEIGHT_DIFF) {
        record.SetStartPt(input.start);
        record.SetAzimuth(input.azimuth);
        record.SetHDistGrid(input.hDistGrid);
        double elevation = 0.0;
        if (input.method == LinesC::RLM_GRADE) {
            record.SetGrade(input.grade);
            // The record keeps the grade as an angle from the zenith, while Create takes the
            // elevation above the horizontal.
            elevation = MAT::SwitchMathSurveyAngle(record.GetGrade());
        } else {
            record.SetDHeight(input.dHeight);
            // The height difference becomes a slope angle: 1 m over 100 m gives atan(0.01), about
            // 0.01 radians. A negative difference gives a falling line.
            elevation = std::atan(record.GetDHeight() / record.GetHDistGrid());
        }
        if (!placesOf({input.start}, places, geographic)) {
            return false;
        }
        const double direction = MAT::SwitchMathSurveyAngle(record.GetAzimuth());
        const double distance = record.GetHDistGrid();
        // ConstructInPlane hands the points to the lambda as `at`. The construction has to use
        // those and not `places`, which may be geographic while the distance is in metres.
        result = ConstructInPlane(line, places, geographic, [&](const std::vector<GMP::Point3DC>& at) {
            return line.Create(at[0], direction, distance, elevation);
        });
    } else {
        return false;
    }
    if (GMP::Failed(result)) {
        showFramework(MSG_NOT_BUILT, StringC());
        return false;
    }
    return true;
}

// The second point's position as it is now, kept beside its reference.
void keepSecondPosition(const RefLineInputT& input, ArcsC& record)
{
    if (input.second.IsNull()) {
        return;
    }
    // The separate transaction and catch keep a failed read from ending the arc: the reference to
    // the second point is already recorded and stands without the copy.
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        const SDI::PositionC position = input.second->GetPosition();
        record.SetCrsOfSecondPt(position.GetCRS());
        record.SetCoordsOfSecondPt(position.GetCoords());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // the copy is informative only
    }
}

bool buildArc(const RefLineInputT& input, ODM::DbFeatureC& feature, GMP::CircularArcC& arc, RefInputLineT& focus)
{
    ArcsC record;
    record.Attach(feature.GetGenericResult(""));
    record.SetMethod(ArcsC::RefArcMethodT(input.method));
    std::vector<GMP::Point3DC> places;
    bool geographic = false;
    int32_t result = GMP::E_FAIL;
    if (input.method == ArcsC::RAM_THREE_POINTS) {
        if (!placesOf({input.start, input.second, input.end}, places, geographic)) {
            return false;
        }
        result = ConstructInPlane(arc, places, geographic, [&](const std::vector<GMP::Point3DC>& at) {
            return arc.Create(at[0], at[1], at[2]);
        });
        // The finished segment gives back its ends but not the point it was drawn through, so that
        // point is recorded here, once the arc could be built.
        if (GMP::Succeeded(result)) {
            record.SetSecondPt(input.second);
            keepSecondPosition(input, record);
        }
    } else if (input.method == ArcsC::RAM_RADIUS) {
        if (!placesOf({input.start, input.end}, places, geographic)) {
            return false;
        }
        const double radius = input.radius;
        // Create takes the size of the radius and its sign separately: -25 is built as radius 25
        // with the flag false, 25 as radius 25 with the flag true. The signed value is not written
        // to the record.
        result = ConstructInPlane(arc, places, geographic, [&](const std::vector<GMP::Point3DC>& at) {
            return arc.Create(at[0], at[1], std::fabs(radius), radius > 0.0);
        });
    } else {
        return false;
    }
    // Tested before the general failure because it has its own message and sends the user to the
    // second point.
    if (result == GMP::GMP_E_COLLINEAR) {
        showApplication(MSG_COLLINEAR, 164, 165);
        focus = RIL_SECOND;
        return false;
    }
    if (GMP::Failed(result)) {
        showFramework(MSG_NOT_BUILT, StringC());
        return false;
    }
    return true;
}

} // namespace

GeographicPlaneC::GeographicPlaneC() : m_geographic(new GMP::GeographicCoordinateSystemC()) {}

// Has to succeed before ToPlane, which projects into the plane made here. The zone is measured in
// radians around the centre: pi/180 is about 0.01745, some 111 km along a meridian. An empty
// centre answers false without a projection being made.
bool GeographicPlaneC::Open(const GMP::Point3DC& centre)
{
    // A zone of about 1 degree either side of the centre.
    constexpr double halfZone = std::numbers::pi / 180.0;
    GMP::EnvelopeC zone(m_geographic);
    zone.SetXYCoords(centre.GetX() - halfZone, centre.GetY() - halfZone, centre.GetX() + halfZone,
                     centre.GetY() + halfZone);
    return !centre.IsEmpty() &&
           GMP::Succeeded(GMP::ProjectionHelperC::CreateProjectedCoordinateSystem(zone, m_plane));
}

bool GeographicPlaneC::ToPlane(GMP::Point3DC& point) const
{
    return GMP::Succeeded(point.Project(m_plane, m_transformations));
}

// Projects the segment in place from the plane to the geographic system, so that it ends in the
// frame its points came from.
bool GeographicPlaneC::Back(GMP::SegmentC& segment) const
{
    return GMP::Succeeded(segment.Project(m_geographic, m_transformations));
}

RefLineDefinitionC::VerdictT RefLineDefinitionC::Check(const RefLineInputT& input, ODM::DbDatabaseC* database)
{
    const StringC nameLabel(REF_LINE_DEFINITION_TEXT_APP, TOK_NAME_LABEL);
    if (input.name.IsEmpty()) {
        showFramework(ABL::MSG_NO_VALUE, nameLabel);
        return {CHECK_REFUSED, RIL_NAME};
    }
    // Keeping the present name of a stored object is allowed; without the first test the object
    // would be found as its own duplicate.
    if (input.name != storedName(input) &&
        !ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(input.name, database, false).IsNull()) {
        showFramework(ABL::MSG_NAME_USED, nameLabel);
        return {CHECK_FAILED, RIL_NAME};
    }
    // A stored object can only be renamed here; its geometry stays as it is, so its points are not
    // tested.
    if (!input.stored.IsNull()) {
        return {};
    }
    return CheckPoints(input);
}

// The order matters. Null points are ruled out before the comparisons dereference them, one job
// point used twice gets its own message before positions are measured, and the radius comes last,
// against a chord between two distinct places.
RefLineDefinitionC::VerdictT RefLineDefinitionC::CheckPoints(const RefLineInputT& input)
{
    const std::vector<ODM::DbTechnicalPointRefC> points = pointsOfMethod(input);
    if (points.empty()) {
        return {};
    }
    for (const ODM::DbTechnicalPointRefC& point : points) {
        if (point.IsNull()) {
            showFramework(MSG_NO_POINT, StringC());
            return {CHECK_REFUSED, RIL_START};
        }
    }
    if (samePointTwice(input)) {
        showApplication(MSG_SAME_POINT, 166, 167);
        return {CHECK_FAILED, RIL_START};
    }
    const long places = placesOfMethod(input);
    if (places == MAT::RC_SAME_POSITION) {
        showApplication(MSG_POINTS_CLOSE, 170, 171, GUI::EditDistanceCtrlC::Value2String(SAME_PLACE, true, 0));
        return {CHECK_FAILED, RIL_START};
    }
    // Any code other than 14 and 15 means the places could not be judged, for instance 16 for a
    // start without a plane position.
    if (places != MAT::RC_DIFFERENT_POSITION) {
        showFramework(MSG_NOT_BUILT, StringC());
        return {CHECK_FAILED, RIL_NONE};
    }
    if (isArc(input) && input.method == ArcsC::RAM_RADIUS) {
        const double chord = chordOf(input);
        // A circle through both ends needs a diameter at least as long as the chord. With a chord
        // of 10 m, a radius of 4 gives 8 and is refused, with 5 m shown as the least radius; 5 or
        // -5 gives 10 and passes as a half circle.
        if (std::fabs(2.0 * input.radius) < chord) {
            showApplication(MSG_RADIUS_SHORT, 168, 169, GUI::EditDistanceCtrlC::Value2String(chord * 0.5, true, 0));
            return {CHECK_FAILED, RIL_RADIUS};
        }
    }
    return {};
}

// When the answer is false, the feature may already carry the new name, type and record values.
// The focus names an input only for collinear points and is RIL_NONE otherwise.
bool RefLineDefinitionC::Build(const RefLineInputT& input, ODM::DbFeatureC& feature, RefInputLineT& focus)
{
    focus = RIL_NONE;
    feature.SetFeatureId(input.name.c_str());
    if (!input.stored.IsNull()) {
        return true;
    }
    GMP::RefCountPtrC<GMP::SegmentC> segment;
    if (isArc(input)) {
        feature.SetFeatureType(FeatureTypeOf(MK_ARCS));
        GMP::RefCountPtrC<GMP::CircularArcC> arc(new GMP::CircularArcC());
        if (!buildArc(input, feature, *arc, focus)) {
            return false;
        }
        segment = arc;
    } else {
        feature.SetFeatureType(FeatureTypeOf(MK_LINES));
        GMP::RefCountPtrC<GMP::LineC> line(new GMP::LineC());
        if (!buildLine(input, feature, *line)) {
            return false;
        }
        segment = line;
    }
    // The polyline takes the segment's own spatial reference, so the segment is added in the frame
    // it was built in.
    GMP::RefCountPtrC<GMP::Polyline2DC> polyline(new GMP::Polyline2DC(segment->GetSpatialReference()));
    if (GMP::Failed(polyline->AddSegment(*segment))) {
        showFramework(MSG_NOT_BUILT, StringC());
        return false;
    }
    feature.SetGeometry(polyline);
    feature.SetGeometryType(GMP::GeometryBaseC::ePolyline2D);
    // One clock reading serves both times, so a new object has equal creation and modification
    // times.
    const double now = GUI::EditTimeCtrlC::GetActualTime();
    feature.SetCreationTime(now);
    feature.SetModificationTime(now);
    feature.SetCreatorApplication(input.application);
    return true;
}

} // namespace STO
