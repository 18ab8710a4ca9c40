/*
 * Keeps a plane as a point, a second point at the tip of the normal, and the normal itself, and
 * measures, projects and tests points against it. Create must succeed before the distance and
 * projection methods give results, and it drops an earlier perimeter, so SetPerimeter comes after
 * it. Contains projects the point onto the plane, turns a copy of the perimeter level and counts
 * ray crossings in plan. The second point exists so that Project can rebuild the normal in the new
 * reference.
 */
#include "GMP_Plane.h"

#include "GMP_Envelope.h"
#include "GMP_Line.h"
#include "GMP_Numeric.h"
#include "GMP_Point3DCollection.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"
#include "GMP_TransformOperands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GMP {

namespace {

// Step between trial rays in radians, which gives about 62 directions in a full turn.
constexpr double kRayStep = 0.1;
constexpr double kRayLength = 1e10;
constexpr double kFullTurn = 6.283185307179586;

} // namespace

PlaneC::PlaneC(const PlaneC& other)
    : GeometryC(other), m_point(other.m_point), m_second(other.m_second), m_normal(other.m_normal),
      m_perimeter(other.m_perimeter)
{
}

PlaneC& PlaneC::operator=(const PlaneC& other)
{
    // Self-assignment changes nothing, so it does not mark the plane as changed either.
    if (this != &other) {
        SetDirty(true);
        GeometryC::operator=(other);
        m_point = other.m_point;
        m_second = other.m_second;
        m_normal = other.m_normal;
        m_perimeter = other.m_perimeter;
    }
    return *this;
}

bool PlaneC::IsEmpty() const
{
    // A normal of length zero counts as empty, which protects the divisions by its length further
    // down.
    return m_point.IsEmpty() || m_second.IsEmpty() || m_normal.IsEmpty() ||
           m_normal.GetLength(eDim3D) == 0.0;
}

void PlaneC::SetEmpty()
{
    m_point.SetEmpty();
    m_second.SetEmpty();
    m_normal.SetEmpty();
    m_perimeter.SetEmpty();
}

int32_t PlaneC::Create(const Point3DC& point, const VectorC& normal)
{
    if (point.IsEmpty() || normal.IsEmpty()) {
        return GMP_E_EMPTY;
    }
    if (!CheckSpatialReference(point)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    if (normal.GetLength(eDim3D) == 0.0) {
        return E_INVALIDARG;
    }
    // The checks come first, so a rejected call keeps the former plane. From here on the old
    // perimeter is gone too.
    SetEmpty();
    m_point = point;
    // Copying the point first gives the second one the same spatial reference; only the
    // coordinates are then replaced. Point (1, 2, 3) with normal (0, 0, 2) puts it at (1, 2, 5).
    m_second = point;
    m_second.SetCoords(point.GetX() + normal.GetX(), point.GetY() + normal.GetY(), point.GetZ() + normal.GetZ());
    m_normal = normal;
    return S_OK;
}

int32_t PlaneC::Create(const Point3DC& first, const Point3DC& second)
{
    if (first.IsEmpty() || second.IsEmpty()) {
        return GMP_E_EMPTY;
    }
    if (!CheckSpatialReference(first) || !CheckSpatialReference(second)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    // Coincident points would give a normal without direction. The comparison is exact, so points
    // however close together are accepted.
    if (first.GetX() == second.GetX() && first.GetY() == second.GetY() && first.GetZ() == second.GetZ()) {
        return E_INVALIDARG;
    }
    SetEmpty();
    m_point = first;
    m_second = second;
    return first.QueryVector(second, m_normal);
}

int32_t PlaneC::QueryNormal(VectorC& normal) const
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    normal = m_normal;
    return S_OK;
}

const Point3DC* PlaneC::GetFromPoint() const
{
    return IsEmpty() ? nullptr : &m_point;
}

int32_t PlaneC::GetEnvelope(EnvelopeC& envelope) const
{
    envelope.SetEmpty();
    return GMP_E_COORD_SYSTEM;
}

int32_t PlaneC::GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    if (point.IsEmpty() || !HasAllCoordinates(point)) {
        return E_INVALIDARG;
    }
    const double length = m_normal.GetLength(eDim3D);
    // Signed perpendicular distance, the 3D answer. For a plane through the origin with normal (0,
    // 1, 1), the point (0, 0, 2) gives 1.414; dividing by the cosine 0.707 gives a height of 2,
    // and by the sine 0.707 a horizontal distance of 2.
    double s = ((point.GetX() - m_point.GetX()) * m_normal.GetX() + (point.GetY() - m_point.GetY()) * m_normal.GetY() +
                (point.GetZ() - m_point.GetZ()) * m_normal.GetZ()) /
               length;
    // Cosine and sine of the normal's inclination, from its components, so
    // that a vertical or a horizontal normal gives them exactly 0.
    const double cosine = m_normal.GetZ() / length;
    const double sine = m_normal.GetLength(eDim2D) / length;
    switch (dimension) {
    case eDimHeight:
        // A point in the plane has distance 0 in each dimension, even where a vertical plane has
        // no height to measure; hence the test on s before the one on the cosine.
        if (s != 0.0) {
            if (cosine == 0.0) {
                return GMP_E_PLANE_VERTICAL;
            }
            s /= cosine;
        }
        break;
    case eDim2D:
        if (s != 0.0) {
            if (sine == 0.0) {
                return GMP_E_PLANE_HORIZONTAL;
            }
            s /= sine;
        }
        break;
    case eDim3D:
        break;
    default:
        return E_INVALIDARG;
    }
    distance = std::fabs(s);
    return S_OK;
}

int32_t PlaneC::ProjectPointToPlane(const Point3DC& point, Point3DC& foot) const
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    if (point.IsEmpty()) {
        return E_INVALIDARG;
    }
    const double length = m_normal.GetLength(eDim3D);
    // Written as a negation so that a NaN length is refused as well, which the comparison with 0
    // in IsEmpty lets through.
    if (!(length > 0.0)) {
        return E_UNEXPECTED;
    }
    const double nx = m_normal.GetX();
    const double ny = m_normal.GetY();
    const double nz = m_normal.GetZ();
    const double s = (m_point.GetX() - point.GetX()) * nx + (m_point.GetY() - point.GetY()) * ny +
                     (m_point.GetZ() - point.GetZ()) * nz;
    // One factor of the length scales the dot product, the other the normal it is multiplied with.
    // Normal (0, 0, 2) at the origin and point (1, 1, 3) give s = -6, k = -1.5 and the foot (1, 1,
    // 0).
    const double k = s / (length * length);
    foot.SetCoords(point.GetX() + nx * k, point.GetY() + ny * k, point.GetZ() + nz * k);
    return S_OK;
}

int32_t PlaneC::CountCrossings(const MultipointCurveC& levelled, const Point3DC& foot, double& angle,
                               uint32_t& crossings)
{
    // The angle advances before the first try, so a second call with the same variable uses a
    // different ray.
    for (angle += kRayStep; angle <= kFullTurn; angle += kRayStep) {
        LineC ray;
        if (Failed(ray.Create(foot, angle, kRayLength, 0))) {
            continue;
        }
        Point3DCollectionC points;
        const int32_t result = levelled.Intersect(ray, points, CurveC::eExtNone, nullptr);
        // A ray that misses settles the question and ends the search, while other failures only
        // move on to the next angle.
        if (result == GMP_E_NO_INTERSECTION) {
            return result;
        }
        if (Succeeded(result)) {
            crossings = points.GetPointCount();
            return S_OK;
        }
    }
    return S_FALSE;
}

bool PlaneC::Contains(const Point3DC& point) const
{
    if (IsEmpty() || point.IsEmpty()) {
        return false;
    }
    // An unbounded plane contains the foot of any point, so missing coordinates do not matter yet.
    if (m_perimeter.IsEmpty()) {
        return true;
    }
    if (!HasAllCoordinates(point)) {
        return false;
    }
    Point3DC foot;
    if (Failed(ProjectPointToPlane(point, foot))) {
        return false;
    }
    // The foot lies in the plane, as the perimeter does: outside the
    // perimeter's plan envelope it is outside the perimeter.
    EnvelopeC envelope;
    bool inside = true;
    // Only a shortcut: if the envelope cannot be had or tested, the ray count decides.
    if (Succeeded(m_perimeter.GetEnvelope(envelope)) && Succeeded(envelope.Contains(foot, inside, eDim2D)) &&
        !inside) {
        return false;
    }
    // Level a copy of the perimeter about the foot: a turn about Z brings
    // the normal's plan direction onto +Y, a tilt about X then makes the
    // normal vertical. The rays are then counted in plan.
    const double inclination = m_normal.GetInclination();
    // A vertical normal has no plan direction, so 0 stands in for its angle.
    const double direction =
        (m_normal.GetX() != 0.0 || m_normal.GetY() != 0.0) ? m_normal.GetMathAngle() : 0.0;
    // Both turns pivot on the foot, which therefore keeps its place and can serve as the origin of
    // the rays. The stored perimeter stays as it is.
    MultipointCurveC levelled(m_perimeter);
    if (Failed(levelled.Rotate(RotationC(0.0, 0.0, direction - std::numbers::pi / 2), &foot)) ||
        Failed(levelled.Rotate(RotationC(-inclination, 0.0, 0.0), &foot))) {
        return false;
    }
    double angle = 0.0;
    uint32_t first = 0;
    uint32_t second = 0;
    int32_t result = CountCrossings(levelled, foot, angle, first);
    if (result == GMP_E_NO_INTERSECTION || result == S_FALSE) {
        return false;
    }
    if (Failed(result = CountCrossings(levelled, foot, angle, second))) {
        return false;
    }
    // S_FALSE is a success code and leaves the count unset. Zero makes the minimum even, so the
    // decision falls to the test on the perimeter itself.
    if (result == S_FALSE) {
        second = 0;
    }
    // Two rays guard against one that passes through a vertex and counts it twice: counts of 1 and
    // 2 have the minimum 1, which is odd, so the foot is inside.
    if (std::min(first, second) % 2 == 1) {
        return true;
    }
    // An even count: the foot may lie on the perimeter itself.
    double offset = GetQuietNAN4Double();
    Point3DC onPerimeter;
    return Succeeded(m_perimeter.ProjectPointToCurve(foot, CurveC::eProjAlongCurve, onPerimeter, CurveC::eExtNone,
                                                     nullptr, &offset, nullptr)) &&
           offset == 0.0;
}

int32_t PlaneC::SetPerimeter(const MultipointCurveC& perimeter)
{
    if (perimeter.GetPointCount() == 0 && perimeter.IsEmpty()) {
        m_perimeter.SetEmpty();
        return S_OK;
    }
    const Point3DC* from = perimeter.GetFromPoint();
    const Point3DC* to = perimeter.GetToPoint();
    // Closed means that both ends agree exactly in X, Y and Z; there is no tolerance.
    if (from == nullptr || to == nullptr || !HasAllCoordinates(*from) || !HasAllCoordinates(*to) ||
        from->GetX() != to->GetX() || from->GetY() != to->GetY() || from->GetZ() != to->GetZ() ||
        perimeter.GetPointCount() < 2) {
        return E_INVALIDARG;
    }
    for (uint32_t i = 0; i < perimeter.GetPointCount(); ++i) {
        Point3DC point;
        const int32_t result = perimeter.GetPoint(i, point);
        if (Failed(result)) {
            return result;
        }
        if (point.IsEmpty() || !HasAllCoordinates(point)) {
            return E_INVALIDARG;
        }
    }
    // Reached only after each point has passed, so a rejected curve leaves the old perimeter in
    // force. That the curve lies in the plane is up to the caller, and Contains relies on it.
    m_perimeter = perimeter;
    return S_OK;
}

int32_t PlaneC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    // Both points must be projected before the normal is taken between them, since its direction
    // can differ in the new reference.
    int32_t result = m_point.Project(target, set);
    if (Failed(result) || Failed(result = m_second.Project(target, set)) ||
        Failed(result = m_point.QueryVector(m_second, m_normal))) {
        return result;
    }
    // The perimeter lies in the plane and goes with it.
    if (!m_perimeter.IsEmpty() && Failed(result = m_perimeter.Project(target, set))) {
        return result;
    }
    // The plane takes on the new reference last, after its parts have been projected.
    return GeometryC::SetSpatialReference(target);
}

// This and the next three operations leave the plane untouched and report E_NOTIMPL, so callers
// have to check the result.
int32_t PlaneC::Move(const TranslationC&)
{
    return E_NOTIMPL;
}

int32_t PlaneC::Rotate(const RotationC&, const Point3DC*)
{
    return E_NOTIMPL;
}

int32_t PlaneC::Scale(const ScaleC&)
{
    return E_NOTIMPL;
}

int32_t PlaneC::Transform(const TransformationC&)
{
    return E_NOTIMPL;
}

// Nothing is written, and the changed flag stays even if the caller asks to clear it.
int32_t PlaneC::Save(StreamC&, bool, bool) const
{
    return E_NOTIMPL;
}

int32_t PlaneC::Load(StreamC&)
{
    return E_NOTIMPL;
}

} // namespace GMP
