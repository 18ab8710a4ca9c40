/*
 * Gives the curve elements their argument checks, small plan helpers and the intersection of a
 * line with a transition curve. The checks return the code of the first rule that fails. The
 * intersection takes seeds from straight lines, lets RefineLineTransition move each onto the
 * element, then filters them by range and by distance from points already found. It works on the
 * element through the CurveC interface alone, so it depends on that element's ProjectPointToCurve.
 * No state is kept between calls.
 */
#include "GMP_CurveSupport.h"

#include "GMP_Line.h"
#include "GMP_Numeric.h"
#include "GMP_PlaneGeometry.h"
#include "GMP_Point3D.h"
#include "GMP_Point3DCollection.h"
#include "GMP_SpatialReference.h"
#include "GMP_TransformOperands.h"

#include <cfloat>
#include <cmath>

namespace GMP::curve {

namespace {

// Distance at which the two feet count as one point. IntersectLineTransition merges results within
// ten times this, 0.001, because different seeds can stop at slightly different places near one
// crossing.
constexpr double kRefineTolerance = 0.0001;
constexpr int kRefinePasses = 1000;

// Alternating projections onto the element and back onto the line until the
// two feet agree; the element's foot is the intersection.
int32_t RefineLineTransition(Point3DC& point, const LineC& line, const CurveC& element)
{
    Point3DC onLine(point);
    Point3DC onElement(point);
    // Each pass starts from the line foot of the pass before. Where the line and the element do
    // not meet, the feet stay apart until the passes run out, which ends in GMP_E_NO_INTERSECTION.
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        // Both projections use the mode without end checks, so a foot may lie beyond an end on the
        // way; the caller's own extension is applied after the refinement.
        int32_t result = element.ProjectPointToCurve(onLine, CurveC::eProjAlongCurve, onElement,
                                                     CurveC::eExtCurveBoth, nullptr, nullptr, nullptr);
        if (Failed(result)) {
            return result;
        }
        result = line.ProjectPointToCurve(onElement, CurveC::eProjAlongCurve, onLine, CurveC::eExtCurveBoth,
                                          nullptr, nullptr, nullptr);
        if (Failed(result)) {
            return result;
        }
        if (GMP_RectToPolar(&onElement, &onLine, nullptr, nullptr) <= kRefineTolerance) {
            point = onElement;
            return S_OK;
        }
    }
    return GMP_E_NO_INTERSECTION;
}

} // namespace

double Normalized(double angle)
{
    GMP_NormalizeAngle(angle);
    return angle;
}

double DirectionTo(const Point3DC& from, const Point3DC& to)
{
    double direction = 0.0;
    GMP_RectToPolar(&to, &from, &direction, nullptr);
    return direction;
}

int32_t CheckEnd(const Point3DC& computed, const Point3DC& given, double tolerance)
{
    // The comparison is written so that a NaN distance is refused as well.
    return GMP_RectToPolar(&computed, &given, nullptr, nullptr) < tolerance ? S_OK : GMP_E_ELEMENT_INCONSISTENT;
}

int32_t CheckExtension(double s, double extent, CurveC::SegmentExtension extension, bool straightOnes)
{
    bool checkStart = false;
    bool checkEnd = false;
    switch (extension) {
    case CurveC::eExtNone:
        checkStart = checkEnd = true;
        break;
    case CurveC::eExtBoth:
    case CurveC::eExtBeforeStart:
    case CurveC::eExtAfterEnd:
        if (!straightOnes) {
            return E_NOTIMPL;
        }
        // The mode names the side left open, so the opposite end is the one tested: eExtAfterEnd
        // still checks the start, and eExtBoth checks neither.
        checkStart = extension == CurveC::eExtAfterEnd;
        checkEnd = extension == CurveC::eExtBeforeStart;
        break;
    case CurveC::eExtCurveBoth:
        break;
    case CurveC::eExtCurveBeforeStart:
        checkEnd = true;
        break;
    case CurveC::eExtCurveAfterEnd:
        checkStart = true;
        break;
    default:
        return E_NOTIMPL;
    }
    // With an extent of 100 and eExtNone, a station of 100.0001 passes and 100.001 is out of
    // range.
    if ((checkStart && s < -kStationTolerance) || (checkEnd && s > extent + kStationTolerance)) {
        return GMP_E_OUT_OF_RANGE;
    }
    // A NaN extent accepts nothing that has to be checked against it.
    if (checkEnd && IsNAN(extent)) {
        return GMP_E_OUT_OF_RANGE;
    }
    return S_OK;
}

int32_t CheckProbe(bool empty, bool computable, bool compatible, const Point3DC& point)
{
    if (empty) {
        return E_FAIL;
    }
    if (!computable) {
        return GMP_E_COORD_SYSTEM;
    }
    if (!compatible) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    // Only the plan coordinates are tested; a point whose height is NaN is accepted.
    if (IsNAN(point.GetX()) || IsNAN(point.GetY())) {
        return E_INVALIDARG;
    }
    return S_OK;
}

int32_t CheckPartner(bool empty, const CurveC& other, bool computable, bool compatible)
{
    if (empty) {
        return E_FAIL;
    }
    if (other.IsEmpty()) {
        return E_INVALIDARG;
    }
    if (!computable) {
        return GMP_E_COORD_SYSTEM;
    }
    return compatible ? S_OK : GMP_E_SPATIAL_REFERENCE;
}

int32_t CheckDistanceProbe(bool empty, bool computable, bool compatible, GeometryC::Dimension dimension,
                           const Point3DC& point)
{
    // The dimension is judged only when the three earlier conditions hold, so their codes from
    // CheckProbe take precedence. A NaN point on an element that is not 2D therefore gives
    // E_NOTIMPL, not E_INVALIDARG.
    if (!empty && computable && compatible && dimension != GeometryC::eDim2D) {
        return E_NOTIMPL;
    }
    return CheckProbe(empty, computable, compatible, point);
}

int32_t SetDirectedLine(const Point3DC& start, double direction, double length,
                        const RefCountPtrC<SpatialReferenceC>& reference, LineC& out)
{
    Point3DC end(start);
    GMP_Traverse(end, &start, direction, length, 0.0);
    int32_t result = out.SetSpatialReference(reference);
    // The chain stops at the first failure and keeps its code in result; the line may then be only
    // partly set.
    if (Failed(result) || Failed(result = out.SetFromPoint(start)) || Failed(result = out.SetToPoint(end))) {
        return result;
    }
    return out.SetSpatialReference(reference);
}

bool IsRotationAboutZ(const RotationC& rotation)
{
    // DBL_MIN is about 2.2e-308, so this is practically a test for zero: an x rotation of 1e-300
    // is already refused.
    return std::fabs(rotation.GetXRotation()) < DBL_MIN && std::fabs(rotation.GetYRotation()) < DBL_MIN;
}

bool IsLocalGrid(const RefCountPtrC<SpatialReferenceC>& reference)
{
    return reference && reference->GetDatumKind() == 1 && reference->GetSystemKind() == 3;
}

// Earlier contents of the collection are discarded. The element must have both end points, since
// they are dereferenced untested, and the optional stations are written only on success.
int32_t IntersectLineTransition(const CurveC& element, const Point3DC& pi, const LineC& line,
                                CurveC::SegmentExtension extension, Point3DCollectionC& points,
                                double* elementStation, double* lineStation)
{
    (void)points.Clear();  // cannot fail
    (void)points.SetSpatialReference(element.GetSpatialReference());  // never null
    const Point3DC& from = *element.GetFromPoint();
    const Point3DC& to = *element.GetToPoint();
    // Start lines: both tangents and the chord, unbounded, so that a crossing
    // beyond a tangent's end still seeds the iteration.
    const Point3DC* starts[3] = {&from, &pi, &from};
    // Pairs with the starts to give from-pi, pi-to and from-to. An empty pi rules out both
    // tangents and leaves the chord as the only seed line.
    const Point3DC* ends[3] = {&pi, &to, &to};
    const double lineDirection = line.GetDirection();
    double nearest = kNoStation;
    double nearestOnLine = kNoStation;
    for (int i = 0; i < 3; ++i) {
        if (starts[i]->IsEmpty() || ends[i]->IsEmpty()) {
            continue;
        }
        double direction = 0.0;
        GMP_RectToPolar(ends[i], starts[i], &direction, nullptr);
        Point3DC seed(element.GetSpatialReference());
        // A start line that gives no crossing is skipped instead of ending the search, since
        // another one may still lead to a point.
        if (Failed(GMP_IntersectLines(seed, starts[i], direction, line.GetFromPoint(), lineDirection, nullptr,
                                      nullptr))) {
            continue;
        }
        (void)seed.SetSpatialReference(element.GetSpatialReference());  // never null
        if (Failed(RefineLineTransition(seed, line, element))) {
            continue;
        }
        Point3DC foot;
        double along = kNoStation;
        double alongLine = kNoStation;
        // This is where the caller's extension takes effect, on the element and on the line alike.
        // The foot is not used; the refined seed is what gets stored.
        if (Failed(element.ProjectPointToCurve(seed, CurveC::eProjAlongCurve, foot, extension, &along, nullptr,
                                               nullptr)) ||
            Failed(line.ProjectPointToCurve(seed, CurveC::eProjAlongCurve, foot, extension, &alongLine, nullptr,
                                            nullptr))) {
            continue;
        }
        bool known = false;
        for (uint32_t k = 0; k < points.GetPointCount(); ++k) {
            known = known || GMP_RectToPolar(points.GetPoint(k), &seed, nullptr, nullptr) <= 10 * kRefineTolerance;
        }
        if (known) {
            continue;
        }
        const int32_t result = points.AddPoint(seed);
        if (Failed(result)) {
            return result;
        }
        // Starting from kNoStation, the first accepted station always replaces it; stations 30 and
        // then 12 leave 12. The two minima are kept separately and may belong to different points.
        nearest = std::fmin(nearest, along);
        nearestOnLine = std::fmin(nearestOnLine, alongLine);
    }
    // Also reached when crossings were found but each lay outside the range that the extension
    // allows.
    if (points.IsEmpty()) {
        return GMP_E_NO_INTERSECTION;
    }
    if (elementStation != nullptr) {
        *elementStation = nearest;
    }
    if (lineStation != nullptr) {
        *lineStation = nearestOnLine;
    }
    return S_OK;
}

} // namespace GMP::curve
