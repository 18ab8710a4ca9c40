/*
 * Settles at construction which converter leads into the computing plane, and uses that one choice
 * for the way in and the way back. Points enter through Reduce, which replaces the position in
 * place or names its refusal; computed positions leave through ToWgs84. Convergence supplies the
 * angle that turns true bearings to the grid.
 */
#include "GBL_HPntPlane.h"

#include "CVT_Error.h"
#include "mathkit/MAT_Survey.h"

namespace GBL {

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;

constexpr CrsT::CoordSystemKindT SYSTEM_GRID{3};
constexpr CrsT::GeodeticDatumKindT DATUM_WGS84{0};
constexpr CrsT::GeodeticDatumKindT DATUM_LOCAL{1};
constexpr long H_PNT_PLANE_SYSTEM_KIND_STORED = 1;
constexpr long H_PNT_PLANE_SYSTEM_KIND_STORED_OTHER = 9;

} // namespace

HPntPlaneC::HPntPlaneC(HiddenPtModelC& model)
{
    const long kind = static_cast<long>(m_active.GetKind());
    m_local = kind == H_PNT_PLANE_SYSTEM_KIND_STORED || kind == H_PNT_PLANE_SYSTEM_KIND_STORED_OTHER;
    if (!m_local) {
        m_converter = &m_active;
        return;
    }
    if (model.GetLocalConverter() == nullptr) {
        HiddenPtUtilitiesC(&model).CreateLocalConverter();
    }
    // Still null when no grid could be built; Reduce then answers PR_NoLocalGrid, so ToWgs84 needs
    // a point that got through Reduce.
    m_converter = model.GetLocalConverter();
}

bool HPntPlaneC::Reduce(SDI::PositionC& point, RefusalT& refusal, long& errorKind)
{
    refusal = PR_None;
    errorKind = 0;
    if (m_local && (point.GetCRS().GetDatumKind() != DATUM_WGS84 || m_converter == nullptr)) {
        refusal = PR_NoLocalGrid;
        return false;
    }
    if (!m_local && point.GetCRS().GetSystemKind() == SYSTEM_GRID && point.GetCRS().GetDatumKind() == DATUM_LOCAL) {
        return true;
    }
    try {
        // Converted into a copy, so an exception halfway leaves the caller's point as it was.
        SDI::PositionC grid(point);
        m_converter->Convert2LocalGridPosition(point, grid);
        point = grid;
    } catch (const CVT::ErrorC& error) {
        refusal = PR_Conversion;
        errorKind = error.GetKind();
        return false;
    }
    return true;
}

void HPntPlaneC::ToWgs84(SDI::PositionC& point)
{
    SDI::PositionC wgs84(point);
    m_converter->Convert2WGS84EllipsoidalPosition(point, wgs84);
    point = wgs84;
}

double HPntPlaneC::Convergence(const SDI::PositionC& at) const
{
    double gamma = 0.0;
    return !m_local && MAT::CalcMeridianConvergence(at, gamma) ? gamma : 0.0;
}

} // namespace GBL
