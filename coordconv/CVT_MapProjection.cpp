#include "CVT_MapProjection.h"

#include "API_HandleT.h"
#include "CVT_AlaskaZoneCalc.h"
#include "CVT_CassiniSoldnerCalc.h"
#include "CVT_CustProjectionImpl.h"
#include "CVT_DoubleStereographicCalc.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidImpl.h"
#include "CVT_LambertCalc.h"
#include "CVT_MapProjectionImpl.h"
#include "CVT_MercatorCalc.h"
#include "CVT_ObliqueMercatorCalc.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionImpl.h"
#include "CVT_StereographicCalc.h"
#include "CVT_TransverseMercatorCalc.h"

template class API::HandleT<CVT::MapProjectionC, CVT::MapProjectionImplC>;

namespace CVT {

namespace {

template <class Impl>
const Impl& parametersAs(const ProjectionParamImplC& parameters)
{
    return static_cast<const Impl&>(parameters);
}

// Runs `calculate` with the calculator object of the definition's kind; the
// dispatch both directions share.
template <class Calculate>
void withCalculator(const ProjectionParamImplC& parameters, const EllipsoidShapeC& ellipsoid, PrjDirectionT direction,
                    Calculate calculate)
{
    switch (parameters.GetKind()) {
    case PrjTransverseMercator: {
        const auto& p = parametersAs<TransverseMercatorPrjParamImplC>(parameters);
        TransverseMercatorCalcC::validate(p, direction);
        calculate(TransverseMercatorCalcC(p, ellipsoid));
        return;
    }
    case PrjUtm: {
        const auto& p = parametersAs<UtmPrjParamImplC>(parameters);
        TransverseMercatorCalcC::validateUtm(p, direction);
        const TransverseMercatorPrjParamImplC tm = TransverseMercatorCalcC::utmParameters(p);
        calculate(TransverseMercatorCalcC(tm, ellipsoid));
        return;
    }
    case PrjLambert:
        calculate(LambertCalcC(parametersAs<LambertPrjParamImplC>(parameters), ellipsoid));
        return;
    case PrjLambert2:
        calculate(LambertCalcC(parametersAs<Lambert2PrjParamImplC>(parameters), ellipsoid));
        return;
    case PrjObliqueMercator: {
        const auto& p = parametersAs<ObliqueMercatorPrjParamImplC>(parameters);
        ObliqueMercatorCalcC::validate(p);
        if (AlaskaZoneCalcC::isAlaskaZone(p)) {
            calculate(AlaskaZoneCalcC(p, ellipsoid, direction));
        } else {
            calculate(ObliqueMercatorCalcC(p, ObliqueMercatorCalcC::GridT::SkewFromCentre, ellipsoid, direction));
        }
        return;
    }
    case PrjRectifiedSkewedOrtho: {
        const auto& p = parametersAs<RectifiedSkewedOrthoPrjParamImplC>(parameters);
        ObliqueMercatorCalcC::validate(p);
        const auto grid = p.rectify ? ObliqueMercatorCalcC::GridT::RotatedByAzimuth
                                    : ObliqueMercatorCalcC::GridT::RotatedBySkewAngle;
        calculate(ObliqueMercatorCalcC(p, grid, ellipsoid, direction));
        return;
    }
    case PrjCassiniSoldner:
        calculate(CassiniSoldnerCalcC(parametersAs<CassiniSoldnerPrjParamImplC>(parameters), ellipsoid));
        return;
    case PrjMercator:
        calculate(MercatorCalcC(parametersAs<MercatorPrjParamImplC>(parameters), ellipsoid));
        return;
    case PrjPolarStereographic:
        calculate(StereographicCalcC(parametersAs<PolarStereographicPrjParamImplC>(parameters), ellipsoid));
        return;
    case PrjDoubleStereographic:
        calculate(DoubleStereographicCalcC(parametersAs<DoubleStereographicPrjParamImplC>(parameters), ellipsoid));
        return;
    case PrjCustomized:
    case PrjUndefined:
        break;
    }
    throwInvalidParameter("Wrong Projection Type");
}

bool acceptsConvergence(ProjectionKindT kind)
{
    switch (kind) {
    case PrjTransverseMercator:
    case PrjUtm:
    case PrjLambert:
    case PrjObliqueMercator:
    case PrjLambert2:
    case PrjRectifiedSkewedOrtho:
    case PrjDoubleStereographic:
        return true;
    default:
        return false;
    }
}

bool acceptsPosScaleFactor(ProjectionKindT kind)
{
    return acceptsConvergence(kind) || kind == PrjPolarStereographic || kind == PrjCassiniSoldner
        || kind == PrjMercator;
}

} // namespace

MapProjectionImplC::~MapProjectionImplC() = default;

API::BaseC* MapProjectionImplC::GetApiBase() const
{
    return lazyApiBase<MapProjectionC>();
}

void MapProjectionImplC::geo2Grid(double lat, double lon, double& north, double& east)
{
    north = 0.0;
    east = 0.0;
    const ProjectionParamImplC& parameters = m_projection->parameters();
    if (parameters.GetKind() == PrjCustomized) {
        CustProjectionImplC(static_cast<const CustomizedPrjParamImplC&>(parameters)).geo2Grid(lat, lon, north, east);
        return;
    }
    const EllipsoidShapeC ellipsoid(m_ellipsoid->semiMajorAxis, m_ellipsoid->flattening);
    withCalculator(parameters, ellipsoid, PrjDirectionT::Forward,
                   [&](const auto& calculator) { calculator.geo2Grid(lat, lon, north, east, m_factors); });
}

void MapProjectionImplC::grid2Geo(double north, double east, double& lat, double& lon)
{
    lat = 0.0;
    lon = 0.0;
    const ProjectionParamImplC& parameters = m_projection->parameters();
    if (parameters.GetKind() == PrjCustomized) {
        CustProjectionImplC(static_cast<const CustomizedPrjParamImplC&>(parameters)).grid2Geo(north, east, lat, lon);
        return;
    }
    const EllipsoidShapeC ellipsoid(m_ellipsoid->semiMajorAxis, m_ellipsoid->flattening);
    withCalculator(parameters, ellipsoid, PrjDirectionT::Inverse,
                   [&](const auto& calculator) { calculator.grid2Geo(north, east, lat, lon); });
}

void MapProjectionImplC::calculateAt(bool isGrid, double c1, double c2)
{
    double lat = c1;
    double lon = c2;
    if (isGrid) {
        grid2Geo(c1, c2, lat, lon);
    }
    double north = 0.0;
    double east = 0.0;
    geo2Grid(lat, lon, north, east);
}

double MapProjectionImplC::convergence(bool isGrid, double c1, double c2)
{
    if (!acceptsConvergence(m_projection->kind())) {
        throwInvalidParameter("Not implemented for thease projections");
    }
    calculateAt(isGrid, c1, c2);
    return m_factors.convergence;
}

double MapProjectionImplC::posScaleFactor(bool isGrid, double c1, double c2)
{
    if (!acceptsPosScaleFactor(m_projection->kind())) {
        throwInvalidParameter("Not implemented for thease projections");
    }
    calculateAt(isGrid, c1, c2);
    return m_factors.scale;
}

double MapProjectionImplC::hgtScaleFactor(bool isGrid, double c1, double c2, double h)
{
    double lat = c1;
    double lon = c2;
    if (isGrid) {
        grid2Geo(c1, c2, lat, lon);
    }
    m_hgtScaleFactor = 1.0;
    const EllipsoidShapeC ellipsoid(m_ellipsoid->semiMajorAxis, m_ellipsoid->flattening);
    const double s = std::sin(lat);
    const double w = 1.0 - ellipsoid.e2 * s * s;
    const double radius = std::sqrt(ellipsoid.a * (1.0 - ellipsoid.e2) / std::pow(w, 1.5) * ellipsoid.a / std::sqrt(w));
    // Only a height that really makes a denominator vanish is refused; at
    // h = 0 the factor is simply 1.
    const double ratio = radius + h == 0.0 ? 0.0 : h / (radius + h);
    if (radius + h == 0.0 || 1.0 + ratio == 0.0) {
        throwInvalidParameter("division by zero in GetHgtScaleFactor");
    }
    m_hgtScaleFactor = 1.0 / (1.0 + ratio);
    return m_hgtScaleFactor;
}

MapProjectionC::MapProjectionC(ProjectionC* projection, EllipsoidC* ellipsoid)
    : HandleT(new MapProjectionImplC(projection->GetImpl(), ellipsoid->GetImpl()))
{
}

MapProjectionC::MapProjectionC(const MapProjectionC& other) = default;

MapProjectionC::MapProjectionC(API::ImplObjectC* impl) : HandleT(impl)
{
}

MapProjectionC& MapProjectionC::operator=(const MapProjectionC& other) = default;

MapProjectionC::~MapProjectionC() = default;

void MapProjectionC::Geo2Grid(double lat, double lon, double& north, double& east)
{
    GetImpl()->geo2Grid(lat, lon, north, east);
}

void MapProjectionC::Grid2Geo(double north, double east, double& lat, double& lon)
{
    GetImpl()->grid2Geo(north, east, lat, lon);
}

double MapProjectionC::GetConvergence(bool isGrid, double c1, double c2)
{
    return GetImpl()->convergence(isGrid, c1, c2);
}

double MapProjectionC::GetPosScaleFactor(bool isGrid, double c1, double c2)
{
    return GetImpl()->posScaleFactor(isGrid, c1, c2);
}

double MapProjectionC::GetHgtScaleFactor(bool isGrid, double c1, double c2, double h)
{
    return GetImpl()->hgtScaleFactor(isGrid, c1, c2, h);
}

} // namespace CVT
