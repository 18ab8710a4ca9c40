/*
 * Runs conversions for a projection definition on an ellipsoid and derives convergence and scale
 * factors from them. A call on the handle goes to the implementation, which sends customized
 * projections to their own class and others to a cached calculator, one per direction. A cached
 * calculator is reused while the definition's stamp and the ellipsoid values still match, and
 * rebuilt otherwise. Because conversions fill this cache and the factor methods store their
 * results, even a plain conversion can change the object; threads sharing one need outside
 * locking.
 */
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

#include <cstdint>
#include <memory>
#include <type_traits>
#include <variant>

// Instantiates the handle's members here, where both the handle and its implementation are
// complete types.
template class API::HandleT<CVT::MapProjectionC, CVT::MapProjectionImplC>;

namespace CVT {

namespace {

// The cast is unchecked: the caller must have matched GetKind() to Impl first.
template <class Impl>
const Impl& parametersAs(const ProjectionParamImplC& parameters)
{
    return static_cast<const Impl&>(parameters);
}

} // namespace

// A calculator made for one definition and direction, with the copies of the
// parameters and the ellipsoid shape it refers to. Its kind is fixed when it
// is made, and so are the two routes a point takes to it: a conversion is
// one call through them, without asking the kind again.
class MapProjectionImplC::CalculatorC {
public:
    // The parameters are cloned and the shape is built before the body runs, so make() can hand
    // out references to them. Later edits to the definition do not reach this copy; they show up
    // as a different stamp in madeFrom.
    CalculatorC(const ProjectionImplC& projection, const EllipsoidImplC& ellipsoid, PrjDirectionT direction)
        : m_parameters(projection.parameters().clone()),
          m_parametersStamp(projection.parametersStamp()),
          m_semiMajorAxis(ellipsoid.semiMajorAxis),
          m_flattening(ellipsoid.flattening),
          m_shape(ellipsoid.semiMajorAxis, ellipsoid.flattening)
    {
        // Has to come before the visit, which reads the type that make() put into the variant.
        make(direction);
        std::visit(
            [this](const auto& c) {
                using Calculator = std::decay_t<decltype(c)>;
                // monostate has no conversion methods, so this branch must not be compiled for it.
                // It is not met at run time, since make() either fills the variant or throws.
                if constexpr (!std::is_same_v<Calculator, std::monostate>) {
                    m_geo2Grid = &geo2GridWith<Calculator>;
                    m_grid2Geo = &grid2GeoWith<Calculator>;
                }
            },
            m_calculator);
    }
    // A copied calculator would still refer to the parameters and shape inside the source object.
    CalculatorC(const CalculatorC&) = delete;
    CalculatorC& operator=(const CalculatorC&) = delete;

    // Whether the calculator was made from the definition's parameters as
    // they are now and from these ellipsoid values.
    bool madeFrom(const ProjectionImplC& projection, const EllipsoidImplC& ellipsoid) const
    {
        // The stamp stands in for comparing the parameters one by one. The ellipsoid values are
        // compared exactly, so the smallest change leads to a rebuild.
        return m_parametersStamp == projection.parametersStamp() && m_semiMajorAxis == ellipsoid.semiMajorAxis &&
               m_flattening == ellipsoid.flattening;
    }

    // The point's scale and convergence go to `factors` when given; a
    // calculator that can leave them out does when they are not asked for.
    void geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT* factors) const
    {
        m_geo2Grid(*this, lat, lon, north, east, factors);
    }

    void grid2Geo(double north, double east, double& lat, double& lon) const
    {
        m_grid2Geo(*this, north, east, lat, lon);
    }

private:
    // Picks the calculator by kind. Calculators are constructed in place with emplace, because a
    // class with reference members, such as LambertCalcC, cannot be assigned. Where a separate
    // validate function exists it runs first, so bad parameters throw before anything is built;
    // the Lambert constructors do their own checks.
    void make(PrjDirectionT direction)
    {
        const ProjectionParamImplC& parameters = *m_parameters;
        switch (parameters.GetKind()) {
        case PrjTransverseMercator: {
            const auto& p = parametersAs<TransverseMercatorPrjParamImplC>(parameters);
            TransverseMercatorCalcC::validate(p, direction);
            m_calculator.emplace<TransverseMercatorCalcC>(p, m_shape);
            return;
        }
        case PrjUtm: {
            const auto& p = parametersAs<UtmPrjParamImplC>(parameters);
            TransverseMercatorCalcC::validateUtm(p, direction);
            // Must be stored in the member before the calculator is made from it: a local variable
            // would be gone while the calculator still referred to it.
            m_utmZone = TransverseMercatorCalcC::utmParameters(p);
            m_calculator.emplace<TransverseMercatorCalcC>(m_utmZone, m_shape);
            return;
        }
        case PrjLambert:
            m_calculator.emplace<LambertCalcC>(parametersAs<LambertPrjParamImplC>(parameters), m_shape);
            return;
        case PrjLambert2:
            m_calculator.emplace<LambertCalcC>(parametersAs<Lambert2PrjParamImplC>(parameters), m_shape);
            return;
        case PrjObliqueMercator: {
            const auto& p = parametersAs<ObliqueMercatorPrjParamImplC>(parameters);
            ObliqueMercatorCalcC::validate(p);
            // Zones recognised here get their own calculator; the general checks above apply to
            // them too.
            if (AlaskaZoneCalcC::isAlaskaZone(p)) {
                m_calculator.emplace<AlaskaZoneCalcC>(p, m_shape, direction);
            } else {
                m_calculator.emplace<ObliqueMercatorCalcC>(p, ObliqueMercatorCalcC::GridT::SkewFromCentre, m_shape,
                                                           direction);
            }
            return;
        }
        case PrjRectifiedSkewedOrtho: {
            const auto& p = parametersAs<RectifiedSkewedOrthoPrjParamImplC>(parameters);
            ObliqueMercatorCalcC::validate(p);
            // The rectify flag only selects which angle turns the skewed axes into the grid.
            const auto grid = p.rectify ? ObliqueMercatorCalcC::GridT::RotatedByAzimuth
                                        : ObliqueMercatorCalcC::GridT::RotatedBySkewAngle;
            m_calculator.emplace<ObliqueMercatorCalcC>(p, grid, m_shape, direction);
            return;
        }
        case PrjCassiniSoldner:
            m_calculator.emplace<CassiniSoldnerCalcC>(parametersAs<CassiniSoldnerPrjParamImplC>(parameters), m_shape);
            return;
        case PrjMercator:
            m_calculator.emplace<MercatorCalcC>(parametersAs<MercatorPrjParamImplC>(parameters), m_shape);
            return;
        case PrjPolarStereographic:
            m_calculator.emplace<StereographicCalcC>(parametersAs<PolarStereographicPrjParamImplC>(parameters),
                                                     m_shape);
            return;
        case PrjDoubleStereographic:
            m_calculator.emplace<DoubleStereographicCalcC>(parametersAs<DoubleStereographicPrjParamImplC>(parameters),
                                                           m_shape);
            return;
        // Customized projections are handled in project() and grid2Geo() before a calculator is
        // asked for. If either kind does arrive here, it ends in the throw below.
        case PrjCustomized:
        case PrjUndefined:
            break;
        }
        throwInvalidParameter("Wrong Projection Type");
    }

    // One instance exists per calculator type, and the constructor stores the address of the one
    // that matches the variant. That fixes the type for good, so a conversion costs one indirect
    // call.
    template <class Calculator>
    static void geo2GridWith(const CalculatorC& self, double lat, double lon, double& north, double& east,
                             PointFactorsT* factors)
    {
        // get_if gives a null pointer for a wrong type, but this function is only stored for the
        // type the variant holds.
        const Calculator& c = *std::get_if<Calculator>(&self.m_calculator);
        // True for calculators that offer a geo2Grid without factors. LambertCalcC has only the
        // five-argument form, so for it a null factors pointer leads to the throwaway struct
        // below.
        if constexpr (requires { c.geo2Grid(lat, lon, north, east); }) {
            if (factors == nullptr) {
                c.geo2Grid(lat, lon, north, east);
                return;
            }
        }
        PointFactorsT unused;
        c.geo2Grid(lat, lon, north, east, factors != nullptr ? *factors : unused);
    }

    template <class Calculator>
    static void grid2GeoWith(const CalculatorC& self, double north, double east, double& lat, double& lon)
    {
        std::get_if<Calculator>(&self.m_calculator)->grid2Geo(north, east, lat, lon);
    }

    // Members are initialised in declaration order and destroyed in reverse. The parameters, shape
    // and UTM zone must stay above m_calculator so that they exist before it and outlast it.
    const std::unique_ptr<const ProjectionParamImplC> m_parameters;
    const std::uint64_t m_parametersStamp;
    const double m_semiMajorAxis;
    const double m_flattening;
    const EllipsoidShapeC m_shape;
    // A UTM definition's zone as transverse Mercator parameters.
    TransverseMercatorPrjParamImplC m_utmZone;
    // Made in the constructor: it refers to the members above.
    std::variant<std::monostate, TransverseMercatorCalcC, LambertCalcC, ObliqueMercatorCalcC, AlaskaZoneCalcC,
                 CassiniSoldnerCalcC, MercatorCalcC, StereographicCalcC, DoubleStereographicCalcC>
        m_calculator;
    void (*m_geo2Grid)(const CalculatorC&, double, double, double&, double&, PointFactorsT*) = nullptr;
    void (*m_grid2Geo)(const CalculatorC&, double, double, double&, double&) = nullptr;
};

namespace {

// Cassini-Soldner, Mercator and polar stereographic are refused here although they do have a
// position scale factor, as the next function shows.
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

// Everything with a convergence plus three more kinds; customized and undefined projections are
// refused by both functions.
bool acceptsPosScaleFactor(ProjectionKindT kind)
{
    return acceptsConvergence(kind) || kind == PrjPolarStereographic || kind == PrjCassiniSoldner
        || kind == PrjMercator;
}

} // namespace

MapProjectionImplC::MapProjectionImplC() = default;

// Only the pointers are kept. No calculator is built until the first conversion, so invalid
// parameters are reported there and not here.
MapProjectionImplC::MapProjectionImplC(const ProjectionImplC* projection, const EllipsoidImplC* ellipsoid)
    : m_projection(projection), m_ellipsoid(ellipsoid)
{
}

// The cached calculators are not copied; the new object starts without any and builds its own when
// needed.
MapProjectionImplC::MapProjectionImplC(const MapProjectionImplC& other)
    : API::ImplObjectC(other),
      m_projection(other.m_projection),
      m_ellipsoid(other.m_ellipsoid),
      m_factors(other.m_factors),
      m_hgtScaleFactor(other.m_hgtScaleFactor)
{
}

MapProjectionImplC& MapProjectionImplC::operator=(const MapProjectionImplC& other)
{
    // Without this test, assigning an object to itself would throw away its calculators for
    // nothing.
    if (this != &other) {
        setDefinition(other.m_projection, other.m_ellipsoid);
        m_factors = other.m_factors;
        m_hgtScaleFactor = other.m_hgtScaleFactor;
    }
    return *this;
}

// Defined here because destroying the cached calculators needs the complete CalculatorC.
MapProjectionImplC::~MapProjectionImplC() = default;

// Drops both calculators along with the old definition, so the next conversion in either direction
// builds a new one.
void MapProjectionImplC::setDefinition(const ProjectionImplC* projection, const EllipsoidImplC* ellipsoid)
{
    m_projection = projection;
    m_ellipsoid = ellipsoid;
    m_forward.reset();
    m_inverse.reset();
}

// The reference returned is valid until the calculator for this direction is rebuilt or the
// definition is replaced.
const MapProjectionImplC::CalculatorC& MapProjectionImplC::calculator(PrjDirectionT direction)
{
    const std::unique_ptr<CalculatorC>& made = direction == PrjDirectionT::Forward ? m_forward : m_inverse;
    if (made != nullptr && made->madeFrom(*m_projection, *m_ellipsoid)) {
        return *made;
    }
    return remake(direction);
}

// Out of the line of every point: a point's conversion only looks whether
// its calculator still fits.
const MapProjectionImplC::CalculatorC& MapProjectionImplC::remake(PrjDirectionT direction)
{
    std::unique_ptr<CalculatorC>& made = direction == PrjDirectionT::Forward ? m_forward : m_inverse;
    // Emptied first so that, if the constructor throws on bad parameters, no outdated calculator
    // is left behind and the next call tries again.
    made.reset();
    made = std::make_unique<CalculatorC>(*m_projection, *m_ellipsoid, direction);
    return *made;
}

API::BaseC* MapProjectionImplC::GetApiBase() const
{
    return lazyApiBase<MapProjectionC>();
}

void MapProjectionImplC::geo2Grid(double lat, double lon, double& north, double& east)
{
    // Passing null lets calculators that can do so skip the scale and convergence work.
    project(lat, lon, north, east, nullptr);
}

// The shared forward path for conversions and factors. For a customized projection factors is left
// untouched; the methods that read factors refuse that kind beforehand.
void MapProjectionImplC::project(double lat, double lon, double& north, double& east, PointFactorsT* factors)
{
    north = 0.0;
    east = 0.0;
    const ProjectionParamImplC& parameters = m_projection->parameters();
    if (parameters.GetKind() == PrjCustomized) {
        // The kind test just made is what allows the unchecked cast. The object is temporary and
        // is built again for each point.
        CustProjectionImplC(static_cast<const CustomizedPrjParamImplC&>(parameters)).geo2Grid(lat, lon, north, east);
        return;
    }
    calculator(PrjDirectionT::Forward).geo2Grid(lat, lon, north, east, factors);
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
    // Uses a separate cache slot from the forward way, since some calculators are built for one
    // direction only.
    calculator(PrjDirectionT::Inverse).grid2Geo(north, east, lat, lon);
}

// Only the forward calculation yields scale and convergence, so a grid point is first converted to
// latitude and longitude and then projected back. The resulting north and east are discarded.
void MapProjectionImplC::calculateAt(bool isGrid, double c1, double c2)
{
    double lat = c1;
    double lon = c2;
    if (isGrid) {
        grid2Geo(c1, c2, lat, lon);
    }
    double north = 0.0;
    double east = 0.0;
    project(lat, lon, north, east, &m_factors);
}

double MapProjectionImplC::convergence(bool isGrid, double c1, double c2)
{
    // The kind is checked before any calculation, so a refused call leaves m_factors as it was.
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

// Depends only on the ellipsoid, latitude and height, so a geographic point works with any
// projection kind; a grid point needs the inverse conversion first. With a radius of 6371000 and h
// = 1000 the ratio is 1000 / 6372000 and the factor about 0.999843.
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
    // Square root of the product of the meridian radius a(1 - e2) / w^1.5 and the prime vertical
    // radius a / sqrt(w), the mean radius of curvature at this latitude.
    const double radius = std::sqrt(ellipsoid.a * (1.0 - ellipsoid.e2) / std::pow(w, 1.5) * ellipsoid.a / std::sqrt(w));
    // Only a height that really makes a denominator vanish is refused; at
    // h = 0 the factor is simply 1.
    const double ratio = radius + h == 0.0 ? 0.0 : h / (radius + h);
    // The first case is h = -radius. The second is h = -radius / 2, where the ratio becomes -1.
    if (radius + h == 0.0 || 1.0 + ratio == 0.0) {
        throwInvalidParameter("division by zero in GetHgtScaleFactor");
    }
    m_hgtScaleFactor = 1.0 / (1.0 + ratio);
    return m_hgtScaleFactor;
}

// Both pointers are dereferenced at once and must not be null.
MapProjectionC::MapProjectionC(ProjectionC* projection, EllipsoidC* ellipsoid)
    : HandleT(new MapProjectionImplC(projection->GetImpl(), ellipsoid->GetImpl()))
{
}

MapProjectionC::MapProjectionC(const MapProjectionC& other) = default;

// impl must be a MapProjectionImplC, because the conversions below cast to that type without
// checking.
MapProjectionC::MapProjectionC(API::ImplObjectC* impl) : HandleT(impl)
{
}

MapProjectionC& MapProjectionC::operator=(const MapProjectionC& other) = default;

MapProjectionC::~MapProjectionC() = default;

// The two conversions run once per point: they take the implementation object
// without the checked cast of GetImpl(). A map projection handle only ever
// holds a MapProjectionImplC (its constructors and the implementation's
// GetApiBase make it so).
void MapProjectionC::Geo2Grid(double lat, double lon, double& north, double& east)
{
    static_cast<MapProjectionImplC*>(API::BaseC::GetImpl())->geo2Grid(lat, lon, north, east);
}

void MapProjectionC::Grid2Geo(double north, double east, double& lat, double& lon)
{
    static_cast<MapProjectionImplC*>(API::BaseC::GetImpl())->grid2Geo(north, east, lat, lon);
}

double MapProjectionC::GetConvergence(bool isGrid, double c1, double c2)
{
    return GetImpl()->convergence(isGrid, c1, c2);
}

double MapProjectionC::GetPosScaleFactor(bool isGrid, double c1, double c2)
{
    return GetImpl()->posScaleFactor(isGrid, c1, c2);
}

// h must be in the same unit as the ellipsoid's semi-major axis, since the two are added.
double MapProjectionC::GetHgtScaleFactor(bool isGrid, double c1, double c2, double h)
{
    return GetImpl()->hgtScaleFactor(isGrid, c1, c2, h);
}

} // namespace CVT
