/*
 * Holds a spiral curve element between two points, with a radius at each end, a length and a
 * turning sense. Creating one checks the definition, stores it and then builds the values derived
 * from it, such as the end directions and the PI point. The flag m_built records that these match
 * the definition; queries go through Derive, which returns early when the flag is set and
 * otherwise rebuilds from the stored ends, radii and length. Loading clears the flag, so the
 * rebuild waits until it is needed. The sign of the stored radii carries the turning sense through
 * a save.
 */
#include "GMP_TransitionCurve.h"

#include "GMP_CurveSupport.h"
#include "GMP_Envelope.h"
#include "GMP_Line.h"
#include "GMP_Numeric.h"
#include "GMP_PlaneGeometry.h"
#include "GMP_Point3DCollection.h"
#include "GMP_SpatialReference.h"
#include "GMP_StreamIO.h"
#include "GMP_TransformOperands.h"

#include <algorithm>
#include <cmath>

namespace GMP {

using namespace curve;

namespace {

// A radius must be larger than this in size to count; a smaller one, 0 included, means that end is
// straight.
constexpr double kRadiusSet = 0.0001;
// The length must exceed this, so exactly 0.0001 is still refused.
constexpr double kMinimumLength = 0.0001;
// Bytes after the header: creation kind, both directions, both radii, length.
constexpr uint32_t kStoredSize = 2 + 5 * 8;

// Tests the size without the sign, because counterclockwise elements store negative radii: -250 is
// set, while NaN and 0 are not.
bool IsRadiusSet(double radius)
{
    return !IsNAN(radius) && std::fabs(radius) > kRadiusSet;
}

bool IsFull(TransitionCurveC::SpirType kind)
{
    return kind == TransitionCurveC::eFullEntry || kind == TransitionCurveC::eFullExit;
}

} // namespace

TransitionCurveC::TransitionCurveC()
{
    m_def.pi.SetEmpty();
    m_def.phantom.SetEmpty();
}

// The copy takes m_built along with the definition, so a copy of a built element is not built
// again.
TransitionCurveC::TransitionCurveC(const TransitionCurveC& other) = default;

TransitionCurveC& TransitionCurveC::operator=(const TransitionCurveC& other) = default;

TransitionCurveC::~TransitionCurveC() = default;

bool TransitionCurveC::IsEmpty() const
{
    // One missing radius is allowed, since that is how the straight end of a full element is
    // stored; only two missing radii make the element empty.
    return SegmentC::IsEmpty() || IsNAN(m_def.fromDirection) || IsNAN(m_def.toDirection) ||
           (IsNAN(m_def.fromRadius) && IsNAN(m_def.toRadius)) || IsNAN(m_def.length);
}

void TransitionCurveC::SetEmpty()
{
    SegmentC::SetEmpty();
    // Fetched so that it can be given back to the PI and phantom points, which the reset below
    // replaces with new ones.
    const RefCountPtrC<SpatialReferenceC> reference = GetSpatialReference();
    // The creation kind is the one part of the definition that outlives emptying.
    const int16_t creationKind = m_def.creationKind;
    m_def = DefinitionC();
    m_def.creationKind = creationKind;
    m_def.pi.SetEmpty();
    m_def.phantom.SetEmpty();
    (void)m_def.pi.SetSpatialReference(reference);  // never null
    (void)m_def.phantom.SetSpatialReference(reference);  // never null
    m_built = false;
}

int32_t TransitionCurveC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    // The two helper points go first and the segment last, so the segment keeps its old reference
    // if either of them refuses the new one.
    int32_t result = m_def.pi.SetSpatialReference(reference);
    if (Failed(result) || Failed(result = m_def.phantom.SetSpatialReference(reference))) {
        return result;
    }
    return SegmentC::SetSpatialReference(reference);
}

double TransitionCurveC::GetFromRadius() const
{
    // Returned as stored: negative for a counterclockwise element and NaN at a straight end.
    // Unlike the directions and the length, radii are given out whatever the coordinate system.
    return m_def.fromRadius;
}

double TransitionCurveC::GetToRadius() const
{
    return m_def.toRadius;
}

bool TransitionCurveC::IsClockwise() const
{
    return m_def.clockwise;
}

const Point3DC* TransitionCurveC::GetPIPoint() const
{
    // Points into the element itself, so a later rebuild or transform changes what the caller
    // sees. Callers must be ready for null.
    return CanComputeOnCoordSystem() ? &m_def.pi : nullptr;
}

const Point3DC* TransitionCurveC::GetPhantomPoint() const
{
    return CanComputeOnCoordSystem() ? &m_def.phantom : nullptr;
}

double TransitionCurveC::GetFromDir() const
{
    return CanComputeOnCoordSystem() ? m_def.fromDirection : GetQuietNAN4Double();
}

double TransitionCurveC::GetToDir() const
{
    return CanComputeOnCoordSystem() ? m_def.toDirection : GetQuietNAN4Double();
}

double TransitionCurveC::GetLength() const
{
    return CanComputeOnCoordSystem() ? m_def.length : GetQuietNAN4Double();
}

double TransitionCurveC::GetArea() const
{
    // A curve encloses nothing, so a usable element has area 0; NaN marks an empty one or an
    // unsuitable coordinate system.
    return (!IsEmpty() && CanComputeOnCoordSystem()) ? 0.0 : GetQuietNAN4Double();
}

TransitionCurveC::SpirType TransitionCurveC::GetSpiralSubType() const
{
    // Worked out from the radii instead of read from the stored kind. NaN to 200 is a full entry,
    // 200 to NaN a full exit, 500 to 200 a partial entry and 200 to 500 a partial exit. Equal
    // radii, or two unset ones, fall through to the partial exit.
    const bool fromSet = IsRadiusSet(m_def.fromRadius);
    const bool toSet = IsRadiusSet(m_def.toRadius);
    if (!fromSet && toSet) {
        return eFullEntry;
    }
    if (fromSet && !toSet) {
        return eFullExit;
    }
    return std::fabs(m_def.toRadius) < std::fabs(m_def.fromRadius) ? ePartialEntry : ePartialExit;
}

int32_t TransitionCurveC::CalcRadiusAtDist(double& radius, double station)
{
    // The element must be built first. The radius comes as an extra result of the direction
    // calculation, and the direction itself is dropped.
    const int32_t result = Create();
    if (Failed(result)) {
        return result;
    }
    double direction = 0.0;
    return CalcDirectionAtDist(direction, station, &radius);
}

int32_t TransitionCurveC::CalculatePI()
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    // Intersects the two end tangents into a local point, so a failure leaves the stored PI
    // untouched.
    Point3DC pi;
    const int32_t result = GMP_IntersectLines(pi, GetFromPoint(), m_def.fromDirection, GetToPoint(),
                                              m_def.toDirection, nullptr, nullptr);
    if (Failed(result)) {
        return result;
    }
    (void)m_def.pi.SetSpatialReference(GetSpatialReference());  // never null
    // The intersection is found in plan only, so the PI carries no height.
    m_def.pi.SetCoords(pi.GetX(), pi.GetY(), GetQuietNAN4Double());
    return S_OK;
}

int32_t TransitionCurveC::DeriveEnds(bool fromDirectionToo)
{
    // The end direction is the one at station length and the start direction the one at station 0.
    // Both must be in place before CalculatePI, which intersects the tangents and refuses an
    // element with a missing direction.
    int32_t result = CalcDirectionAtDist(m_def.toDirection, m_def.length, nullptr);
    if (Succeeded(result) && fromDirectionToo) {
        result = CalcDirectionAtDist(m_def.fromDirection, 0.0, nullptr);
    }
    if (Failed(result)) {
        return result;
    }
    // Parallel end tangents leave the PI point as it was; the element itself
    // is still sound.
    (void)CalculatePI();
    return S_OK;
}

// ------------------------------------------------------------ construction

int32_t TransitionCurveC::CheckDefinition(const Point3DC& from, const Point3DC* to, double radius1, double radius2,
                                          double length, const double* fromDirection) const
{
    // The order of the tests decides which error a caller sees: coordinate system, spatial
    // reference, missing plan coordinates, then radii, length and direction. A null end point or
    // start direction means that the caller does not supply one, and its tests are skipped.
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (!CheckSpatialReference(from) || (to != nullptr && !CheckSpatialReference(*to))) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    if (IsNAN(from.GetX()) || IsNAN(from.GetY()) || (to != nullptr && (IsNAN(to->GetX()) || IsNAN(to->GetY())))) {
        return E_INVALIDARG;
    }
    // Any direction is a valid start direction, due east (0) included.
    if (from.IsEmpty() || (to != nullptr && to->IsEmpty()) || !IsRadiusSet(radius1) || !IsRadiusSet(radius2) ||
        IsNAN(length) || length <= kMinimumLength || (fromDirection != nullptr && IsNAN(*fromDirection))) {
        return GMP_E_ELEMENT_INCONSISTENT;
    }
    return S_OK;
}

void TransitionCurveC::StoreDefinition(const Point3DC& from, const Point3DC* to, double fromRadius,
                                       double toRadius, double length, bool clockwise, SpirType kind)
{
    // CheckDefinition took the ends' system, the one thing setting them refuses.
    (void)SetFromPoint(from);
    // Without an end point the previous one stays in place at this stage.
    if (to != nullptr) {
        (void)SetToPoint(*to);
    }
    // Folds the turning sense into the sign: clockwise is positive and counterclockwise negative,
    // whatever sign came in. A radius of 300 with clockwise false is stored as -300. NaN is kept,
    // so a straight end stays recognisable. Create reads the sense back from these signs.
    const auto signedRadius = [clockwise](double radius) {
        return IsNAN(radius) ? radius : (clockwise ? std::fabs(radius) : -std::fabs(radius));
    };
    m_def.length = std::fabs(length);
    m_def.clockwise = clockwise;
    m_def.fromRadius = signedRadius(fromRadius);
    m_def.toRadius = signedRadius(toRadius);
    m_def.kind = kind;
}

int32_t TransitionCurveC::Finish(int32_t built, int16_t creationKind)
{
    // A failed build leaves the new definition stored but marked as not built, so the next Derive
    // tries again instead of using half-derived values. The creation kind changes only on success.
    m_built = built == S_OK;
    if (m_built) {
        m_def.creationKind = creationKind;
    }
    return built;
}

// The check runs before anything is stored, so a refused definition leaves the element as it was.
int32_t TransitionCurveC::CreateFromEnds(const Point3DC& from, const Point3DC& to, double fromRadius,
                                         double toRadius, double length, bool clockwise, SpirType kind)
{
    // A full element has one radius; the other end is straight.
    const double radius1 = kind == eFullEntry ? toRadius : fromRadius;
    // Passing the one real radius twice keeps the straight end out of the check: a full entry with
    // radii NaN and 200 is tested as 200 and 200. A partial element passes both of its own.
    const double radius2 = kind == eFullExit ? fromRadius : toRadius;
    const int32_t result = CheckDefinition(from, &to, radius1, radius2, length, nullptr);
    if (Failed(result)) {
        return result;
    }
    StoreDefinition(from, &to, fromRadius, toRadius, length, clockwise, kind);
    return Finish(BuildFromCoords(), 1);
}

int32_t TransitionCurveC::CreateFromStart(const Point3DC& from, double fromDirection, double fromRadius,
                                          double toRadius, double length, bool clockwise, SpirType kind)
{
    const double radius1 = kind == eFullEntry ? toRadius : fromRadius;
    const double radius2 = kind == eFullExit ? fromRadius : toRadius;
    const int32_t result = CheckDefinition(from, nullptr, radius1, radius2, length, &fromDirection);
    if (Failed(result)) {
        return result;
    }
    StoreDefinition(from, nullptr, fromRadius, toRadius, length, clockwise, kind);
    // Set after the definition is stored and before the build, which starts from this direction.
    m_def.fromDirection = fromDirection;
    // A partial element is stored as one defined by its ends, which is how it
    // is rebuilt.
    return Finish(BuildFromStart(), IsFull(kind) ? 2 : 1);
}

// The points are taken by value, so an element's own ends can be passed in even though storing the
// definition overwrites them. The NaN start radius marks the straight end.
int32_t TransitionCurveC::CreateEntry(Point3DC from, Point3DC to, double radius, double length, bool clockwise)
{
    return CreateFromEnds(from, to, GetQuietNAN4Double(), radius, length, clockwise, eFullEntry);
}

int32_t TransitionCurveC::CreateEntry(Point3DC from, Point3DC to, double fromRadius, double toRadius,
                                      double length, bool clockwise)
{
    // The radii are given in the order of travel, and an entry tightens, as from 500 to 200. They
    // are not compared here; Create makes that choice when it rebuilds an element.
    return CreateFromEnds(from, to, fromRadius, toRadius, length, clockwise, ePartialEntry);
}

int32_t TransitionCurveC::CreateExit(Point3DC from, Point3DC to, double radius, double length, bool clockwise)
{
    // Mirror of the full entry: the curved end comes first and the straight one last.
    return CreateFromEnds(from, to, radius, GetQuietNAN4Double(), length, clockwise, eFullExit);
}

int32_t TransitionCurveC::CreateExit(Point3DC from, Point3DC to, double fromRadius, double toRadius,
                                     double length, bool clockwise)
{
    return CreateFromEnds(from, to, fromRadius, toRadius, length, clockwise, ePartialExit);
}

// Rebuilds the element from its stored ends, radii and length by picking the matching public
// creation method. It does nothing when m_built is set, so code that changes the definition must
// clear the flag first.
int32_t TransitionCurveC::Create()
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (m_built) {
        return S_OK;
    }
    // Recovers the turning sense from the signs. A comparison with NaN is false, so a straight end
    // has no say: NaN and -300 give counterclockwise, NaN and 300 clockwise.
    const bool clockwise = !(m_def.toRadius < 0.0 || m_def.fromRadius < 0.0);
    const double fromRadius = std::fabs(m_def.fromRadius);
    const double toRadius = std::fabs(m_def.toRadius);
    const double length = m_def.length;
    // The ends are copied, as the values above are, because the creation methods write to the very
    // members they come from.
    const Point3DC from(*GetFromPoint());
    const Point3DC to(*GetToPoint());
    const bool fromSet = IsRadiusSet(fromRadius);
    const bool toSet = IsRadiusSet(toRadius);
    if (toSet && !fromSet) {
        return CreateEntry(from, to, toRadius, length, clockwise);
    }
    if (fromSet && !toSet) {
        return CreateExit(from, to, fromRadius, length, clockwise);
    }
    // Both radii are set here or neither is. A shrinking radius, 500 to 200, is an entry and a
    // growing one an exit; equal radii, or two NaN ones, match neither case and end in
    // E_UNEXPECTED.
    if (fromRadius > toRadius) {
        return CreateEntry(from, to, fromRadius, toRadius, length, clockwise);
    }
    if (fromRadius < toRadius) {
        return CreateExit(from, to, fromRadius, toRadius, length, clockwise);
    }
    return E_UNEXPECTED;
}

// Has to run before a query reads the directions, the PI or the phantom point. On an element that
// is not yet built, a const query therefore changes its members.
int32_t TransitionCurveC::Derive() const
{
    // Queries are const to their callers; deriving only completes the
    // definition the element already holds.
    return const_cast<TransitionCurveC*>(this)->Create();
}

// ------------------------------------------------------------ curve queries

int32_t TransitionCurveC::GetLengthFromProjection(double& length, CurveProjType type, double end, double start) const
{
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    // Stations are already distances along the curve, so the difference is the length. It is
    // signed: from start 30 to end 10 gives -20.
    length = end - start;
    return S_OK;
}

int32_t TransitionCurveC::ComputeTangentDir(double station, CurveProjType type, SegmentExtension extension,
                                            double& direction) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    int32_t result = Derive();
    // In these chains result keeps the first failing code, because the calls after it are not
    // made. Here the station is not checked when the rebuild fails.
    if (Failed(result) || Failed(result = IsExtensionValid(station, type, extension, kStationRule))) {
        return result;
    }
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    return CalcDirectionAtDist(direction, station, nullptr);
}

int32_t TransitionCurveC::ComputePointAlongCurve(double station, double offset, Point3DC& point,
                                                 CurveProjType type, SegmentExtension extension) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    int32_t result = Derive();
    if (Failed(result)) {
        return result;
    }
    (void)point.SetSpatialReference(GetSpatialReference());  // never null
    // The station is checked before the projection type, so an invalid station is reported ahead
    // of E_NOTIMPL.
    if (Failed(result = IsExtensionValid(station, type, extension, kStationRule))) {
        return result;
    }
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    return CalcSpiral(station, offset, point);
}

int32_t TransitionCurveC::Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                                    double* station) const
{
    // The partner is checked before Derive, so an unsuitable one is refused without a rebuild.
    int32_t result = CheckPartner(IsEmpty(), other, CanComputeOnCoordSystem(), CheckSpatialReference(other));
    if (Failed(result) || Failed(result = Derive())) {
        return result;
    }
    (void)points.SetSpatialReference(GetSpatialReference());  // never null
    const int type = other.GetGeometryType();
    if (type < ePolyline2D || type > eMultipointCurve) {
        return E_INVALIDARG;
    }
    // Both tests are needed: the cast gives access to the line, and the type value excludes a
    // class derived from LineC that reports another type. The PI passed on is valid only because
    // Derive ran above.
    if (const auto* line = dynamic_cast<const LineC*>(&other); line != nullptr && type == eLine) {
        return IntersectLineTransition(*this, m_def.pi, *line, extension, points, station, nullptr);
    }
    return E_NOTIMPL;
}

// Shared by the normal and tangent queries: takes the point on the curve at the station, turns the
// tangent direction there by turn and lays a line of the given length from that point.
int32_t TransitionCurveC::QueryLine(double station, double length, double turn, LineC& out,
                                    SegmentExtension extension) const
{
    int32_t result = Derive();
    if (Failed(result)) {
        return result;
    }
    Point3DC start(GetSpatialReference());
    double direction = 0.0;
    if (Failed(result = ComputePointAlongCurve(station, 0.0, start, eProjAlongCurve, extension)) ||
        Failed(result = ComputeTangentDir(station, eProjAlongCurve, extension, direction))) {
        return result;
    }
    return SetDirectedLine(start, direction + turn, length, GetSpatialReference(), out);
}

int32_t TransitionCurveC::QueryNormal(double station, double length, LineC& normal,
                                      SegmentExtension extension) const
{
    // The normal is the tangent direction less a quarter turn, so a tangent direction of 0 gives
    // -pi/2.
    return QueryLine(station, length, -kHalfPi, normal, extension);
}

int32_t TransitionCurveC::QueryTangent(double station, double length, LineC& tangent,
                                       SegmentExtension extension) const
{
    return QueryLine(station, length, 0.0, tangent, extension);
}

int32_t TransitionCurveC::GetClosestDistance(const Point3DC& point, double& /*distance*/,
                                             Dimension dimension) const
{
    const int32_t result = CheckDistanceProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point),
                                              dimension, point);
    return Failed(result) ? result : E_NOTIMPL;
}

int32_t TransitionCurveC::GetEnvelope(EnvelopeC& envelope) const
{
    // Emptied first, so a failure before the coordinates are set does not leave the caller with an
    // old box.
    envelope.SetEmpty();
    if (IsEmpty()) {
        return E_FAIL;
    }
    int32_t result = Derive();
    if (Failed(result)) {
        return result;
    }
    const Point3DC& from = *GetFromPoint();
    const Point3DC& to = *GetToPoint();
    double xMin = std::min(from.GetX(), to.GetX());
    double xMax = std::max(from.GetX(), to.GetX());
    double yMin = std::min(from.GetY(), to.GetY());
    double yMax = std::max(from.GetY(), to.GetY());
    // The directions are current only after Derive. A curve can bulge beyond the box of its ends,
    // so a positive crossing brings in one more point. With ends (0, 0) and (10, 0) and an extreme
    // at (5, 3), only yMax changes, from 0 to 3.
    const int crossing = GMP_QuadrantPair(m_def.fromDirection, m_def.toDirection);
    if (crossing > 0) {
        Point3DC extreme(GetSpatialReference());
        if (Failed(result = ExtremePoint(crossing, extreme))) {
            return result;
        }
        xMin = std::min(xMin, extreme.GetX());
        xMax = std::max(xMax, extreme.GetX());
        yMin = std::min(yMin, extreme.GetY());
        yMax = std::max(yMax, extreme.GetY());
    }
    envelope.SetXYCoords(xMin, yMin, xMax, yMax);
    // Heights are set only when both ends have one; a single height would not describe a range.
    if (!IsNAN(from.GetZ()) && !IsNAN(to.GetZ())) {
        envelope.SetZCoords(from.GetZ(), to.GetZ());
    }
    return envelope.SetSpatialReference(GetSpatialReference());
}

// ------------------------------------------------------------ transforms

int32_t TransitionCurveC::Move(const TranslationC& translation)
{
    if (!IsLocalGrid(GetSpatialReference())) {
        return GMP_E_COORD_SYSTEM;
    }
    // Built first so that the phantom and PI points hold current values before they are shifted.
    int32_t result = Derive();
    if (Failed(result)) {
        return result;
    }
    // The four points are moved in a working array, so a failing Move leaves the element
    // unchanged. The order here must match the indices used below. A shift alters no direction,
    // radius or length, which is why no rebuild follows.
    Point3DC points[4] = {*GetFromPoint(), *GetToPoint(), m_def.phantom, m_def.pi};
    if (Failed(result = translation.Move(4, points, points))) {
        return result;
    }
    if (Failed(result = SetFromPoint(points[0])) || Failed(result = SetToPoint(points[1]))) {
        return result;
    }
    m_def.phantom = points[2];
    m_def.pi = points[3];
    return S_OK;
}

int32_t TransitionCurveC::Rotate(const RotationC& rotation, const Point3DC* centre)
{
    // The curve is built in plan, so only a turn about Z on a local grid keeps its definition
    // meaningful.
    if (!IsRotationAboutZ(rotation) || !IsLocalGrid(GetSpatialReference())) {
        return GMP_E_COORD_SYSTEM;
    }
    int32_t result = Derive();
    if (Failed(result)) {
        return result;
    }
    Point3DC points[4] = {*GetFromPoint(), *GetToPoint(), m_def.phantom, m_def.pi};
    // The PI has no height, which a turn about Z alone accepts and hands back as NaN.
    if (Failed(result = rotation.Rotate(4, points, points, centre))) {
        return result;
    }
    if (Failed(result = SetFromPoint(points[0])) || Failed(result = SetToPoint(points[1]))) {
        return result;
    }
    m_def.phantom = points[2];
    m_def.pi = points[3];
    // Radii and length survive a turn but the directions do not. Without clearing the flag, Create
    // would return at once and leave the old directions in place.
    m_built = false;
    return Create();
}

int32_t TransitionCurveC::Scale(const ScaleC& /*scale*/)
{
    return E_NOTIMPL;
}

int32_t TransitionCurveC::Transform(const TransformationC& /*transformation*/)
{
    return E_NOTIMPL;
}

int32_t TransitionCurveC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    // Helper points are projected first and the segment's own data last, and the first failure
    // ends the call before the rebuild.
    int32_t result = m_def.pi.Project(target, set);
    if (Failed(result) || Failed(result = m_def.phantom.Project(target, set)) ||
        Failed(result = SegmentC::Project(target, set))) {
        return result;
    }
    // The element is rebuilt as what it is: entry or exit, full or partial.
    result = BuildFromCoords();
    // The build is called directly and not through Create, so the flag has to be set here. The
    // stored creation kind is not assigned on this path.
    m_built = result == S_OK;
    return result;
}

// ------------------------------------------------------------ persistence

uint32_t TransitionCurveC::GetStreamSize() const
{
    // The stored part is 42 bytes: 2 for the creation kind and 5 doubles of 8. It has to change
    // together with Save and Load.
    return GetStreamHeaderSize() + kStoredSize;
}

int32_t TransitionCurveC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    uint32_t stored = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, stored);
    // Load reads these fields in the same order. The turning sense and the PI are not written: the
    // first comes back from the sign of the radii, the second from the end tangents.
    if (Failed(result) || Failed(result = WriteI16(stream, m_def.creationKind)) ||
        Failed(result = WriteF64(stream, m_def.fromDirection)) ||
        Failed(result = WriteF64(stream, m_def.toDirection)) || Failed(result = WriteF64(stream, m_def.fromRadius)) ||
        Failed(result = WriteF64(stream, m_def.toRadius)) || Failed(result = WriteF64(stream, m_def.length))) {
        return result;
    }
    // Only when an existing record is overwritten is the stream position adjusted by its stored
    // size, and this must happen before the base class continues the save.
    if (!asNew && Failed(result = AdjustStreamPointer(stream, stored))) {
        return result;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t TransitionCurveC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t stored = 0;
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, stored);
    if (Failed(result)) {
        return result;
    }
    if (major >= 1 &&
        (Failed(result = ReadI16(stream, m_def.creationKind)) ||
         Failed(result = ReadF64(stream, m_def.fromDirection)) || Failed(result = ReadF64(stream, m_def.toDirection)) ||
         Failed(result = ReadF64(stream, m_def.fromRadius)) || Failed(result = ReadF64(stream, m_def.toRadius)) ||
         Failed(result = ReadF64(stream, m_def.length)))) {
        return result;
    }
    // The frame and everything else are derived from these by the rebuild.
    m_built = false;
    // The element now matches its stream, so it does not count as changed.
    SetDirty(false);
    return AdjustStreamPointer(stream, stored);
}

} // namespace GMP
