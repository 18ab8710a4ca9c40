/*
 * Supplies fallback answers for the curve interface, so that an element overrides just the
 * operations it supports and callers can recognise the rest.
 */
#include "GMP_Curve.h"

#include "GMP_Numeric.h"

namespace GMP {

const Point3DC* CurveC::GetFromPoint() const
{
    return nullptr;
}

const Point3DC* CurveC::GetToPoint() const
{
    return nullptr;
}

double CurveC::GetLength() const
{
    // NaN makes every ordered comparison false, so a range check on this length has to test for it
    // separately, as curve::CheckExtension does.
    return GetQuietNAN4Double();
}

int32_t CurveC::ComputePointAlongCurve(double, double, Point3DC&, CurveProjType, SegmentExtension) const
{
    return E_NOTIMPL;
}

int32_t CurveC::ProjectPointToCurve(const Point3DC&, CurveProjType, Point3DC&, SegmentExtension, double*, double*,
                                    double*) const
{
    return E_NOTIMPL;
}

int32_t CurveC::Intersect(const CurveC&, Point3DCollectionC&, SegmentExtension, double*) const
{
    return E_NOTIMPL;
}

int32_t CurveC::QueryNormal(double, double, LineC&, SegmentExtension) const
{
    return E_NOTIMPL;
}

int32_t CurveC::QueryTangent(double, double, LineC&, SegmentExtension) const
{
    return E_NOTIMPL;
}

} // namespace GMP
