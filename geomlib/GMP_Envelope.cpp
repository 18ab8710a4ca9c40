/*
 * Keeps an axis-parallel box of x, y and z bounds tied to a spatial reference, where a NaN bound
 * means the bound is missing. The bound setters put each axis in ascending order through Normalize
 * and mark the object changed, so the queries can read min as the low side. The corner and centre
 * getters hand out points carrying the box's reference, and Overlaps and Project build on them.
 * Project re-projects four corner points and takes the box around the results, calling itself on
 * temporary boxes for some geographic targets. Save and Load share a flag byte saying which axes
 * are present, so missing axes take no room in the stream.
 */
#include "GMP_Envelope.h"

#include "GMP_GeoTransformationSet.h"
#include "GMP_Numeric.h"
#include "GMP_PlaneGeometry.h"
#include "GMP_Point3D.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"
#include "GMP_TransformOperands.h"

#include <cmath>

namespace GMP {

namespace {

// The bits must equal 1 << axis with x, y, z as axes 0, 1, 2, because Save and Load test them that
// way. They are written to the stream, so changing a value would make stored envelopes unreadable.
constexpr uint8_t kRangeX = 0x01;
constexpr uint8_t kRangeY = 0x02;
constexpr uint8_t kRangeZ = 0x04;

// NaN never compares equal to itself, so two missing bounds need their own case; without it two
// empty envelopes would count as different.
bool SameBound(double a, double b)
{
    return (IsNAN(a) && IsNAN(b)) || (!IsNAN(a) && !IsNAN(b) && a == b);
}

bool HasRange(double lo, double hi)
{
    return !IsNAN(lo) && !IsNAN(hi);
}

// An axis with a missing bound is left alone, since there is nothing to order.
void NormalizeAxis(double& lo, double& hi)
{
    if (HasRange(lo, hi) && lo > hi) {
        std::swap(lo, hi);
    }
}

// Sets one bound; a lone bound spans the whole axis.
void SetBound(double& bound, double& opposite, double value)
{
    // With no opposite bound, setting x min to 5 gives the range 5..5, so the axis is complete
    // after a single call. With an opposite bound present, only the named one changes.
    if (IsNAN(opposite)) {
        bound = opposite = value;
    } else {
        bound = value;
    }
}

// Gives NaN when either bound is missing; Project relies on this to recognise a box without
// height.
double Mid(double lo, double hi)
{
    return HasRange(lo, hi) ? (lo + hi) / 2.0 : GetQuietNAN4Double();
}

constexpr double kEnvelopePi = 3.14159265358979323846;
// Halvings of a box whose corners do not all re-project.
constexpr int kMaxHalvings = 32;

// Corners 0 and 2 from a box's lower left and upper right; 1 and 3 between.
[[nodiscard]] int32_t SetCornersFromBox(const EnvelopeC& box, Point3DC* corners)
{
    int32_t result = box.GetLowerLeft(corners[0]);
    if (Failed(result) || Failed(result = box.GetUpperRight(corners[2]))) {
        return result;
    }
    corners[1].SetCoords(corners[0].GetX(), corners[2].GetY(), corners[0].GetZ());
    corners[3].SetCoords(corners[2].GetX(), corners[0].GetY(), corners[2].GetZ());
    return S_OK;
}

// NaN rather than 0 for an incomplete axis, so a missing range can be told from a flat one such as
// 5..5.
double Delta(double lo, double hi)
{
    return HasRange(lo, hi) ? std::fabs(hi - lo) : GetQuietNAN4Double();
}

} // namespace

EnvelopeC::EnvelopeC()
    : m_xMin(GetQuietNAN4Double()), m_yMin(GetQuietNAN4Double()), m_zMin(GetQuietNAN4Double()),
      m_xMax(GetQuietNAN4Double()), m_yMax(GetQuietNAN4Double()), m_zMax(GetQuietNAN4Double())
{
}

EnvelopeC::EnvelopeC(const RefCountPtrC<SpatialReferenceC>& reference)
    : m_xMin(GetQuietNAN4Double()), m_yMin(GetQuietNAN4Double()), m_zMin(GetQuietNAN4Double()),
      m_xMax(GetQuietNAN4Double()), m_yMax(GetQuietNAN4Double()), m_zMax(GetQuietNAN4Double())
{
    if (reference) {
        (void)GeometryC::SetSpatialReference(reference);  // refused only without a reference
    }
}

// Starts as an empty envelope so that the assignment works on initialised bounds. As the
// assignment marks its target changed, a fresh copy is changed too.
EnvelopeC::EnvelopeC(const EnvelopeC& other) : EnvelopeC()
{
    *this = other;
}

EnvelopeC& EnvelopeC::operator=(const EnvelopeC& other)
{
    if (this == &other) {
        return *this;
    }
    GeometryC::operator=(other);
    m_xMin = other.m_xMin;
    m_yMin = other.m_yMin;
    m_zMin = other.m_zMin;
    m_xMax = other.m_xMax;
    m_yMax = other.m_yMax;
    m_zMax = other.m_zMax;
    // Set after the base assignment, so the target counts as changed whatever state the source was
    // in. Self-assignment returns earlier and leaves the flag as it was.
    SetDirty(true);
    return *this;
}

EnvelopeC::~EnvelopeC() = default;

// Compares the six bounds exactly, with no tolerance, and does not look at the spatial reference.
bool EnvelopeC::operator==(const EnvelopeC& other) const
{
    return SameBound(m_xMin, other.m_xMin) && SameBound(m_yMin, other.m_yMin) && SameBound(m_zMin, other.m_zMin) &&
           SameBound(m_xMax, other.m_xMax) && SameBound(m_yMax, other.m_yMax) && SameBound(m_zMax, other.m_zMax);
}

// Shared path of the six single-bound setters. A value beyond the opposite bound does not fail but
// swaps the two: on the range 0..3, SetXMin(5) first gives 5..3 and Normalize turns it into 3..5.
void EnvelopeC::ChangeBound(double& bound, double& opposite, double value)
{
    SetBound(bound, opposite, value);
    Normalize();
    SetDirty(true);
}

void EnvelopeC::SetXMin(double value)
{
    ChangeBound(m_xMin, m_xMax, value);
}

void EnvelopeC::SetYMin(double value)
{
    ChangeBound(m_yMin, m_yMax, value);
}

void EnvelopeC::SetZMin(double value)
{
    ChangeBound(m_zMin, m_zMax, value);
}

// The bound being set goes first and its partner second, so the two members trade places compared
// with the Min setters.
void EnvelopeC::SetXMax(double value)
{
    ChangeBound(m_xMax, m_xMin, value);
}

void EnvelopeC::SetYMax(double value)
{
    ChangeBound(m_yMax, m_yMin, value);
}

void EnvelopeC::SetZMax(double value)
{
    ChangeBound(m_zMax, m_zMin, value);
}

double EnvelopeC::GetDeltaX() const
{
    return Delta(m_xMin, m_xMax);
}

double EnvelopeC::GetDeltaY() const
{
    return Delta(m_yMin, m_yMax);
}

double EnvelopeC::GetDeltaZ() const
{
    return Delta(m_zMin, m_zMax);
}

// On E_FAIL the outputs are untouched. An envelope that has only a height range is not empty, so
// S_OK can still come with NaN in the plan bounds.
int32_t EnvelopeC::GetXYCoords(double& xMin, double& yMin, double& xMax, double& yMax) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    xMin = m_xMin;
    yMin = m_yMin;
    xMax = m_xMax;
    yMax = m_yMax;
    return S_OK;
}

// Succeeds for an envelope with plan bounds alone, in which case missing heights come back as NaN.
int32_t EnvelopeC::GetZCoords(double& zMin, double& zMax) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    zMin = m_zMin;
    zMax = m_zMax;
    return S_OK;
}

// Takes the pairs in either order: x values 10 and 2 are stored as 2..10. The bounds are assigned
// directly, so a NaN argument makes that bound missing instead of being filled from its partner.
void EnvelopeC::SetXYCoords(double xMin, double yMin, double xMax, double yMax)
{
    m_xMin = xMin;
    m_yMin = yMin;
    m_xMax = xMax;
    m_yMax = yMax;
    Normalize();
    SetDirty(true);
}

void EnvelopeC::SetZCoords(double zMin, double zMax)
{
    m_zMin = zMin;
    m_zMax = zMax;
    Normalize();
    SetDirty(true);
}

// Coordinates are written before the reference is set, so a failure from the last call leaves the
// point already moved.
int32_t EnvelopeC::CornerPoint(Point3DC& point, double x, double y, double z) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    point.SetCoords(x, y, z);
    return point.SetSpatialReference(GetSpatialReference());
}

int32_t EnvelopeC::GetLowerLeft(Point3DC& point) const
{
    return CornerPoint(point, m_xMin, m_yMin, m_zMin);
}

int32_t EnvelopeC::GetUpperRight(Point3DC& point) const
{
    return CornerPoint(point, m_xMax, m_yMax, m_zMax);
}

int32_t EnvelopeC::GetCenterPoint(Point3DC& point) const
{
    // Plan bounds need no NaN check, as a missing one makes the sum NaN by itself.
    return CornerPoint(point, (m_xMin + m_xMax) / 2.0, (m_yMin + m_yMax) / 2.0, Mid(m_zMin, m_zMax));
}

// On an empty envelope the point becomes both corners, giving a box without extent that
// SetUpperRight can then widen. Otherwise just the low bounds are replaced, and a point beyond the
// high side swaps that axis: 0..10 with a new low of 12 becomes 10..12.
int32_t EnvelopeC::SetLowerLeft(const Point3DC& point)
{
    if (!CheckSpatialReference(point)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    if (IsEmpty()) {
        m_xMin = m_xMax = point.GetX();
        m_yMin = m_yMax = point.GetY();
        m_zMin = m_zMax = point.GetZ();
    } else {
        m_xMin = point.GetX();
        m_yMin = point.GetY();
        m_zMin = point.GetZ();
        Normalize();
    }
    SetDirty(true);
    return S_OK;
}

// Mirror of SetLowerLeft: it replaces the high bounds, or sets both corners when the envelope is
// empty. Calling the two in turn on an empty envelope builds a box from two points, as Project
// does.
int32_t EnvelopeC::SetUpperRight(const Point3DC& point)
{
    if (!CheckSpatialReference(point)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    if (IsEmpty()) {
        m_xMin = m_xMax = point.GetX();
        m_yMin = m_yMax = point.GetY();
        m_zMin = m_zMax = point.GetZ();
    } else {
        m_xMax = point.GetX();
        m_yMax = point.GetY();
        m_zMax = point.GetZ();
        Normalize();
    }
    SetDirty(true);
    return S_OK;
}

int32_t EnvelopeC::Union(const EnvelopeC& other)
{
    if (!CheckSpatialReference(other)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    // An empty envelope simply becomes a copy of the other; if that one is empty as well there is
    // no box to report, hence E_INVALIDARG.
    if (IsEmpty()) {
        *this = other;
        return IsEmpty() ? E_INVALIDARG : S_OK;
    }
    // An empty other has no readable bounds: this envelope stays as it is.
    if (other.IsEmpty()) {
        return S_OK;
    }
    // A missing bound on the other side changes nothing, and a missing one here is filled in. Both
    // cases need the explicit tests because comparisons with NaN are false. For example, 0..5
    // united with 3..9 gives 0..9.
    const auto lower = [](double& mine, double theirs) {
        if (!IsNAN(theirs) && (IsNAN(mine) || theirs < mine)) {
            mine = theirs;
        }
    };
    const auto upper = [](double& mine, double theirs) {
        if (!IsNAN(theirs) && (IsNAN(mine) || theirs > mine)) {
            mine = theirs;
        }
    };
    lower(m_xMin, other.m_xMin);
    lower(m_yMin, other.m_yMin);
    lower(m_zMin, other.m_zMin);
    upper(m_xMax, other.m_xMax);
    upper(m_yMax, other.m_yMax);
    upper(m_zMax, other.m_zMax);
    return S_OK;
}

int32_t EnvelopeC::Contains(const GeometryC& geometry, bool& contained, Dimension dimension) const
{
    // Cleared before the checks, so each error return leaves the answer false.
    contained = false;
    if (IsEmpty() || geometry.IsEmpty()) {
        return E_FAIL;
    }
    if (!CheckSpatialReference(geometry)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    const int type = geometry.GetGeometryType();
    if (type < ePoint3D || type > eType7) {
        return E_INVALIDARG;
    }
    // Type codes outside the range are an invalid argument, while known types other than point and
    // envelope are merely not supported.
    if (type != ePoint3D && type != eEnvelope) {
        return E_NOTIMPL;
    }
    EnvelopeC box;
    if (Failed(geometry.GetEnvelope(box))) {
        return E_FAIL;
    }
    // Borders count as inside, so 10..10 lies within 0..10. A NaN on either side makes the
    // comparison false, so an axis missing in one of the boxes is never contained.
    const auto within = [](double lo, double hi, double innerLo, double innerHi) {
        return innerLo >= lo && innerHi <= hi;
    };
    const bool xy = within(m_xMin, m_xMax, box.m_xMin, box.m_xMax) && within(m_yMin, m_yMax, box.m_yMin, box.m_yMax);
    const bool z = within(m_zMin, m_zMax, box.m_zMin, box.m_zMax);
    switch (dimension) {
    case eDimHeight:
        contained = z;
        break;
    case eDim2D:
        contained = xy;
        break;
    case eDim3D:
        contained = xy && z;
        break;
    default:
        return E_INVALIDARG;
    }
    return S_OK;
}

// The reference is checked before the output is cleared, so on GMP_E_SPATIAL_REFERENCE the
// caller's flag keeps its old value; the later errors leave it false.
int32_t EnvelopeC::Overlaps(const GeometryC& geometry, bool& overlapping, Dimension dimension) const
{
    if (!CheckSpatialReference(geometry)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    overlapping = false;
    if (IsEmpty() || geometry.IsEmpty()) {
        return E_FAIL;
    }
    if (dimension != eDim2D || geometry.GetGeometryType() != eEnvelope) {
        return E_NOTIMPL;
    }
    // The cast relies on the type test just above.
    const EnvelopeC& other = static_cast<const EnvelopeC&>(geometry);
    Point3DC mine;
    Point3DC theirs;
    if (Failed(GetCenterPoint(mine)) || Failed(other.GetCenterPoint(theirs))) {
        return E_FAIL;
    }
    // Two ranges meet when their centres are no further apart than half the sum of their widths.
    // For 0..4 and 4..10 the centres 2 and 7 are 5 apart and (4 + 6) / 2 is 5, so boxes that only
    // touch overlap. A missing plan bound makes the comparison false.
    overlapping = std::fabs(mine.GetX() - theirs.GetX()) <= (GetDeltaX() + other.GetDeltaX()) / 2.0 &&
                  std::fabs(mine.GetY() - theirs.GetY()) <= (GetDeltaY() + other.GetDeltaY()) / 2.0;
    return S_OK;
}

// Empty means that neither the plan nor the height is complete. One full part is enough to be
// non-empty, so callers that need a particular axis must still test it for NaN.
bool EnvelopeC::IsEmpty() const
{
    const bool noPlan = IsNAN(m_xMin) || IsNAN(m_yMin) || IsNAN(m_xMax) || IsNAN(m_yMax);
    const bool noHeight = IsNAN(m_zMin) || IsNAN(m_zMax);
    return noPlan && noHeight;
}

void EnvelopeC::SetEmpty()
{
    m_xMin = m_yMin = m_zMin = m_xMax = m_yMax = m_zMax = GetQuietNAN4Double();
    SetDirty(false);
}

int32_t EnvelopeC::GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (!CheckSpatialReference(point)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    if (dimension != eDim2D) {
        return E_NOTIMPL;
    }
    if (IsNAN(point.GetX()) || IsNAN(point.GetY())) {
        return E_INVALIDARG;
    }
    distance = GetQuietNAN4Double();
    return E_NOTIMPL;
}

int32_t EnvelopeC::GetEnvelope(EnvelopeC& envelope) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    envelope = *this;
    return S_OK;
}

// Works on local points until the new reference is set, so a failure before that leaves bounds and
// reference as they were. An empty envelope, or one already in the target system, succeeds without
// change.
int32_t EnvelopeC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    if (IsEmpty()) {
        return S_OK;
    }
    const RefCountPtrC<SpatialReferenceC> own = GetSpatialReference();
    if (!own) {
        return E_UNEXPECTED;
    }
    if (own->IsEqual(target)) {
        return S_OK;
    }
    ProjectionHelperC helper;
    int32_t result = helper.Init(own, target, set);
    if (Failed(result)) {
        return result;
    }
    Point3DC centre;
    if (Failed(GetCenterPoint(centre))) {
        return E_FAIL;
    }
    double hx = GetDeltaX() / 2.0;
    double hy = GetDeltaY() / 2.0;
    const double hz = GetDeltaZ() / 2.0;
    Point3DC corners[4];
    int first = -1;

    // Projects the four corners of the box around `base`; true when all do.
    const auto projectBox = [&](const Point3DC& base) {
        // Signs of the half extents for corners 0 to 3, clockwise from the lower left. A box 0..10
        // by 0..4 has centre (5, 2) and half extents 5 and 2, so corner 1 is (0, 4).
        const double signs[4][3] = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, 1}, {1, -1, 1}};
        first = -1;
        bool all = true;
        for (int i = 0; i < 4; ++i) {
            const double z = IsNAN(base.GetZ()) ? GetQuietNAN4Double() : base.GetZ() + signs[i][2] * hz;
            corners[i].SetCoords(base.GetX() + signs[i][0] * hx, base.GetY() + signs[i][1] * hy, z);
            (void)corners[i].SetSpatialReference(own);  // checked above: not null
            if (Succeeded(helper.Project(corners[i]))) {
                if (first < 0) {
                    first = i;
                }
            } else {
                all = false;
            }
        }
        return all;
    };

    if (!projectBox(centre)) {
        // Shrink towards a corner that projects (the lower left when none does).
        bool noneProjected = first < 0;
        int anchor = first;
        Point3DC base(centre);
        // With no usable corner the centre takes the part of corner 2. Starting the base at the
        // lower left makes the first halved box run from there to the centre, and later ones close
        // in on the centre.
        if (noneProjected) {
            corners[2] = centre;
            (void)corners[2].SetSpatialReference(own);  // checked above: not null
            if (Failed(helper.Project(corners[2]))) {
                return E_FAIL;
            }
            anchor = 2;
            base.SetCoords(m_xMin, m_yMin, m_zMin);
        }
        // Directions from the box centre towards the anchor: corners 0 and 1 lie on the low x
        // side, corners 0 and 3 on the low y side.
        const double sx = (anchor == 0 || anchor == 1) ? -1.0 : 1.0;
        const double sy = (anchor == 0 || anchor == 3) ? -1.0 : 1.0;
        int halvings = 0;
        bool fits = false;
        while (!fits && halvings < kMaxHalvings) {
            hx /= 2.0;
            hy /= 2.0;
            // Moving by the new half extent keeps the anchor corner in place. With x range 0..16
            // and anchor 0, the centre goes from 8 to 4 (box 0..8), then to 2 (box 0..4).
            base.SetCoords(base.GetX() + sx * hx, base.GetY() + sy * hy, base.GetZ());
            ++halvings;
            fits = projectBox(base);
        }
        if (!fits) {
            return E_FAIL;
        }
        const bool geographicTarget = dynamic_cast<GeographicCoordinateSystemC*>(target.Get()) != nullptr;
        RefCountPtrC<SpatialReferenceC> plane;
        if (geographicTarget) {
            // Grow back in a plane: a projected system made for the small box.
            EnvelopeC box(target);
            if (Failed(box.SetLowerLeft(corners[0])) || Failed(box.SetUpperRight(corners[2])) ||
                Failed(ProjectionHelperC::CreateProjectedCoordinateSystem(box, plane)) ||
                Failed(box.Project(plane, GeoTransformationSetC())) || Failed(SetCornersFromBox(box, corners))) {
                return E_FAIL;
            }
        }
        // Each halving cut the sides in two, so full length is the small side times 2 to the
        // number of halvings: 8 after three.
        const double scale = std::ldexp(1.0, halvings);
        const double lx = scale * GMP_RectToPolar(&corners[2], &corners[1], nullptr, nullptr);
        const double ly = scale * GMP_RectToPolar(&corners[1], &corners[0], nullptr, nullptr);
        int t = anchor;
        int k = (t + 1) % 4;
        double direction = 0.0;
        GMP_RectToPolar(&corners[k], &corners[t], &direction, nullptr);
        for (int step = 0; step < 3; ++step) {
            if (step > 0) {
                direction -= kEnvelopePi / 2.0;
            }
            // The sides 1-2 and 3-0 run along x, the other two along y.
            const double along = (t == 1 || t == 3) ? lx : ly;
            GMP_Traverse(corners[k], &corners[t], direction, along, 0.0);
            t = k;
            k = (k + 1) % 4;
        }
        if (noneProjected) {
            for (Point3DC& corner : corners) {
                // Growing from the centre as upper right corner leaves the box half a side too low
                // on both axes. In the 0..16 example it would span -8..8, and adding 8 puts it
                // back.
                corner.SetCoords(corner.GetX() + lx / 2.0, corner.GetY() + ly / 2.0, corner.GetZ());
            }
        }
        if (geographicTarget) {
            EnvelopeC box(plane);
            if (Failed(box.SetLowerLeft(corners[0])) || Failed(box.SetUpperRight(corners[2])) ||
                Failed(box.Project(target, GeoTransformationSetC())) || Failed(SetCornersFromBox(box, corners))) {
                return E_FAIL;
            }
        }
    }

    if (Failed(result = SetSpatialReference(target))) {
        return result;
    }
    m_xMin = m_yMin = GetQuietNAN4Double();
    m_xMax = m_yMax = GetQuietNAN4Double();
    // All four corners are examined because re-projection can turn or bend the box, so the
    // smallest x need not belong to corner 0. The NaN test lets the first corner set the bounds.
    for (const Point3DC& corner : corners) {
        m_xMin = IsNAN(m_xMin) || corner.GetX() < m_xMin ? corner.GetX() : m_xMin;
        m_yMin = IsNAN(m_yMin) || corner.GetY() < m_yMin ? corner.GetY() : m_yMin;
        m_xMax = IsNAN(m_xMax) || corner.GetX() > m_xMax ? corner.GetX() : m_xMax;
        m_yMax = IsNAN(m_yMax) || corner.GetY() > m_yMax ? corner.GetY() : m_yMax;
    }
    // Corners 0 and 2 carry the low and high heights; they are reordered in case the projection
    // reversed them.
    m_zMin = corners[0].GetZ();
    m_zMax = corners[2].GetZ();
    NormalizeAxis(m_zMin, m_zMax);
    return S_OK;
}

// Both bounds of an axis shift by the same amount, so their order holds without Normalize, and a
// missing bound stays NaN.
int32_t EnvelopeC::Move(const TranslationC& translation)
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    m_xMin += translation.GetXTranslation();
    m_xMax += translation.GetXTranslation();
    m_yMin += translation.GetYTranslation();
    m_yMax += translation.GetYTranslation();
    m_zMin += translation.GetZTranslation();
    m_zMax += translation.GetZTranslation();
    return S_OK;
}

int32_t EnvelopeC::Rotate(const RotationC&, const Point3DC*)
{
    return E_NOTIMPL;
}

int32_t EnvelopeC::Scale(const ScaleC&)
{
    return E_NOTIMPL;
}

int32_t EnvelopeC::Transform(const TransformationC&)
{
    return E_NOTIMPL;
}

int32_t EnvelopeC::HitTest(const Point3DC& probe, double, GeometryPartType, Point3DC*, double*, int32_t*, bool*,
                           Dimension) const
{
    return CheckSpatialReference(probe) ? E_NOTIMPL : GMP_E_SPATIAL_REFERENCE;
}

// A bit is set only when both bounds of its axis exist, so a lone bound is not saved.
uint8_t EnvelopeC::GetRangeFlag() const
{
    uint8_t flag = 0;
    if (HasRange(m_xMin, m_xMax)) {
        flag |= kRangeX;
    }
    if (HasRange(m_yMin, m_yMax)) {
        flag |= kRangeY;
    }
    if (HasRange(m_zMin, m_zMax)) {
        flag |= kRangeZ;
    }
    return flag;
}

void EnvelopeC::Normalize()
{
    NormalizeAxis(m_xMin, m_xMax);
    NormalizeAxis(m_yMin, m_yMax);
    NormalizeAxis(m_zMin, m_zMax);
}

// Must agree with what Save writes: one flag byte plus two 8-byte doubles per present axis. A box
// with plan bounds only adds 1 + 32 bytes to the header and base part.
uint32_t EnvelopeC::GetStreamSize() const
{
    const uint8_t flag = GetRangeFlag();
    uint32_t size = GetStreamHeaderSize() + GeometryC::GetStreamSize() + 1;
    for (uint8_t bit : {kRangeX, kRangeY, kRangeZ}) {
        if (flag & bit) {
            size += 16;
        }
    }
    return size;
}

int32_t EnvelopeC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    // Taken before the header is handled, because the slot end is later worked out from the slot's
    // start and stored size.
    const int64_t slotStart = StreamOffset(stream);
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, storedSize);
    if (Failed(result)) {
        return result;
    }
    // A slot that had to grow holds no old nested header any more.
    const bool nestedAsNew = asNew || storedSize < GetStreamSize();
    if (Failed(result = GeometryC::Save(stream, nestedAsNew, clearChanged))) {
        return result;
    }
    const uint8_t flag = GetRangeFlag();
    if (Failed(result = WriteU8(stream, flag))) {
        return result;
    }
    // Pairs are in the order of the flag bits, and Load uses the same table; both must change
    // together.
    const double* pairs[3][2] = {{&m_xMin, &m_xMax}, {&m_yMin, &m_yMax}, {&m_zMin, &m_zMax}};
    for (int axis = 0; axis < 3; ++axis) {
        if (!(flag & (1u << axis))) {
            continue;
        }
        if (Failed(result = WriteF64(stream, *pairs[axis][0])) || Failed(result = WriteF64(stream, *pairs[axis][1]))) {
            return result;
        }
    }
    // An overwritten slot can be larger than the new content, for instance when the box has since
    // lost its height range (16 bytes), so the rest has to be passed over for whatever follows in
    // the stream.
    if (!asNew && Failed(result = SkipToSlotEnd(stream, slotStart, storedSize))) {
        return result;
    }
    return S_OK;
}

int32_t EnvelopeC::Load(StreamC& stream)
{
    // Reset first, since axes absent from the flag byte are not read and would otherwise keep
    // bounds from before the load.
    m_xMin = m_yMin = m_zMin = m_xMax = m_yMax = m_zMax = GetQuietNAN4Double();
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t storedSize = 0;
    const int64_t slotStart = StreamOffset(stream);
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, storedSize);
    if (Failed(result)) {
        return result;
    }
    if (Failed(result = GeometryC::Load(stream))) {
        return result;
    }
    uint8_t flag = 0;
    if (Failed(result = ReadU8(stream, flag))) {
        return result;
    }
    double* pairs[3][2] = {{&m_xMin, &m_xMax}, {&m_yMin, &m_yMax}, {&m_zMin, &m_zMax}};
    for (int axis = 0; axis < 3; ++axis) {
        if (!(flag & (1u << axis))) {
            continue;
        }
        if (Failed(result = ReadF64(stream, *pairs[axis][0])) || Failed(result = ReadF64(stream, *pairs[axis][1]))) {
            return result;
        }
    }
    // The bounds now match the stream, so the object counts as unchanged; an earlier read error
    // returns without reaching this.
    SetDirty(false);
    return SkipToSlotEnd(stream, slotStart, storedSize);
}

} // namespace GMP
