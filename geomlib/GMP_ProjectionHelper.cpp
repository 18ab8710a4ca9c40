#include "GMP_ProjectionHelper.h"

#include "GMP_Envelope.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"

#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"

namespace GMP {

namespace {
constexpr double kPi = 3.141592653589793;
}

ProjectionHelperC::ProjectionHelperC() = default;

ProjectionHelperC::~ProjectionHelperC() = default;

int32_t ProjectionHelperC::Init(const RefCountPtrC<SpatialReferenceC>& from, const RefCountPtrC<SpatialReferenceC>& to,
                                const GeoTransformationSetC& set)
{
    if (!from || !to) {
        return E_INVALIDARG;
    }
    if (!CanProject(from, to, set)) {
        return E_FAIL;
    }
    m_from = from;
    m_to = to;
    return from->IsEqual(to) ? S_OK : E_NOTIMPL;
}

int32_t ProjectionHelperC::Project(Point3DC& point)
{
    if (!m_from || !m_to || point.IsEmpty()) {
        return E_FAIL;
    }
    if (!m_from->IsEqual(m_to)) {
        return E_NOTIMPL;
    }
    return point.SetSpatialReference(m_to);
}

int32_t ProjectionHelperC::Project(const Point3DC& in, Point3DC& out)
{
    out = in;
    return Project(out);
}

bool ProjectionHelperC::IsDatumEqual(const CVT::EllipsoidC* a, const CVT::EllipsoidC* b)
{
    if (a == nullptr || b == nullptr) {
        return a == nullptr && b == nullptr;
    }
    return a->GetFlattening() == b->GetFlattening() && a->GetSemiMajorAxis() == b->GetSemiMajorAxis();
}

bool ProjectionHelperC::CanProject(const RefCountPtrC<SpatialReferenceC>& from,
                                   const RefCountPtrC<SpatialReferenceC>& to, const GeoTransformationSetC& set)
{
    if (!from || !to) {
        return false;
    }
    if (from->IsEqual(to)) {
        return true;
    }
    const RefCountPtrC<SpatialReferenceC> setFrom = set.GetFromSpatialReference();
    const RefCountPtrC<SpatialReferenceC> setTo = set.GetToSpatialReference();
    if (!setFrom || !setTo) {
        return true;
    }
    const CVT::EllipsoidC* eF = from->GetReferenceEllipsoid();
    const CVT::EllipsoidC* eT = to->GetReferenceEllipsoid();
    const CVT::EllipsoidC* eSF = setFrom->GetReferenceEllipsoid();
    const CVT::EllipsoidC* eST = setTo->GetReferenceEllipsoid();
    const int32_t kF = from->GetDatumKind();
    const int32_t kT = to->GetDatumKind();
    if (kF == 1 && kT == 1 && !IsDatumEqual(eF, eT)) {
        return false;
    }
    if (kF == kT || kF == 2 || kT == 2) {
        return true;
    }
    // One WGS84 and one local datum: both ellipsoids must be the set's.
    return (IsDatumEqual(eF, eSF) || IsDatumEqual(eF, eST)) && (IsDatumEqual(eT, eST) || IsDatumEqual(eT, eSF));
}

bool ProjectionHelperC::CheckSpatialReference(const RefCountPtrC<SpatialReferenceC>& a,
                                              const RefCountPtrC<SpatialReferenceC>& b)
{
    if (!a || !b) {
        return false;
    }
    if (a->GetType() != SpatialReferenceC::eUnknown && b->GetType() != SpatialReferenceC::eUnknown) {
        return a->IsEqual(b);
    }
    return a->GetCoordinateReferenceSystem().IsEqual(b->GetCoordinateReferenceSystem());
}

int32_t ProjectionHelperC::CreateProjectedCoordinateSystem(const EnvelopeC& area,
                                                            RefCountPtrC<SpatialReferenceC>& result)
{
    const RefCountPtrC<SpatialReferenceC> areaReference = area.GetSpatialReference();
    if (!areaReference) {
        return E_INVALIDARG;
    }
    Point3DC centre;
    if (Failed(area.GetCenterPoint(centre)) || centre.IsEmpty()) {
        return E_INVALIDARG;
    }
    RefCountPtrC<ProjectedCoordinateSystemC> system = new ProjectedCoordinateSystemC();
    system->SetReferenceEllipsoid(areaReference->GetReferenceEllipsoid());

    // Zone width: half the larger extent (the Y extent on a tie or a NaN),
    // a little more, at most pi.
    const double dx = area.GetDeltaX();
    const double dy = area.GetDeltaY();
    double width = (dx > dy) ? dx : dy;
    width = width / 2.0 + 1e-10;
    if (width > kPi) {
        width = kPi;
    }
    CVT::TransverseMercatorPrjParamC parameters;
    parameters.SetFalseE(0.0);
    parameters.SetFalseN(0.0);
    parameters.SetLambda0(centre.GetX());
    parameters.SetPhi0(centre.GetY());
    parameters.SetScale0(1.0);
    parameters.SetZoneWidth(width);
    CVT::ProjectionC projection;
    projection.SetProjectionParameters(&parameters);
    system->SetProjection(&projection);
    result = system.Get();
    return S_OK;
}

} // namespace GMP
