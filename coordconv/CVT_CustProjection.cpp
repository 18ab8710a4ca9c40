/*
 * Converts between latitude/longitude and the grid coordinates of country-specific projections.
 * The public handle forwards to an implementation object that holds its own copy of the projection
 * parameters, and the kind stored in them picks the country calculator on each call. Danish kinds
 * are sorted out first, because one calculator serves several of them with a region and an
 * optional easting sign; the remaining kinds go through a switch. The two directions have to apply
 * offsets and signs as exact opposites, or a round trip would not return to its starting point.
 */
#include "CVT_CustProjection.h"

#include "API_HandleT.h"
#include "CVT_CountryPrjCalc.h"
#include "CVT_CustProjectionImpl.h"
#include "CVT_ProjectionMath.h"

// Instantiates the handle here, where the implementation class is complete; the public header only
// forward-declares it.
template class API::HandleT<CVT::CustProjectionC, CVT::CustProjectionImplC>;

namespace CVT {

namespace {

using Kind = CustomizedPrjParamC::CustomizedPrjKindT;

// The Swiss grid with large offsets keeps the same formulas.
constexpr double kSwissNorthOffset = 1000000.0;
constexpr double kSwissEastOffset = 2000000.0;

// Marked noreturn so that the default branches of the switches can end with this call and need no
// break.
[[noreturn]] void throwWrongKind()
{
    throwInvalidParameter("Wrong Customized Projection Type");
}

// The Danish kinds and their east-positive variants, which negate the easting.
bool danishRegion(Kind kind, DenmarkPrjCalcC::RegionT& region, bool& eastPositive)
{
    switch (kind) {
    case CustomizedPrjParamC::CustBornholm:
    case CustomizedPrjParamC::CustBornholmEastPositive:
        region = DenmarkPrjCalcC::RegionT::Bornholm;
        break;
    case CustomizedPrjParamC::CustJylland:
    case CustomizedPrjParamC::CustJyllandEastPositive:
        region = DenmarkPrjCalcC::RegionT::Jylland;
        break;
    case CustomizedPrjParamC::CustSjaelland:
    case CustomizedPrjParamC::CustSjaellandEastPositive:
        region = DenmarkPrjCalcC::RegionT::Sjaelland;
        break;
    default:
        return false;
    }
    // This comparison relies on the order of the enumerators: the three east-positive kinds must
    // have values from CustBornholmEastPositive upwards and the three plain kinds values below it.
    // For a kind that is not Danish the function has already returned false and left both outputs
    // as the caller set them.
    eastPositive = kind >= CustomizedPrjParamC::CustBornholmEastPositive;
    return true;
}

} // namespace

CustProjectionImplC::~CustProjectionImplC() = default;

API::BaseC* CustProjectionImplC::GetApiBase() const
{
    return lazyApiBase<CustProjectionC>();
}

void CustProjectionImplC::geo2Grid(double lat, double lon, double& north, double& east) const
{
    north = 0.0;
    east = 0.0;
    const Kind kind = m_parameters.custPrjKind;
    DenmarkPrjCalcC::RegionT region{};
    bool eastPositive = false;
    if (danishRegion(kind, region, eastPositive)) {
        DenmarkPrjCalcC::geo2Grid(region, lat, lon, north, east);
        // The sign is flipped after the calculation here and before it in grid2Geo, so the
        // calculator itself only ever sees its own easting direction.
        if (eastPositive) {
            east = -east;
        }
        return;
    }
    switch (kind) {
    case CustomizedPrjParamC::CustSwiss:
        SwissPrjCalcC::geo2Grid(lat, lon, north, east);
        break;
    case CustomizedPrjParamC::CustSwissLargeOffsets:
        SwissPrjCalcC::geo2Grid(lat, lon, north, east);
        // The offsets are added to the finished Swiss result: a north of 200000 becomes 1200000,
        // and an east of 600000 becomes 2600000.
        north += kSwissNorthOffset;
        east += kSwissEastOffset;
        break;
    case CustomizedPrjParamC::CustNewZealand:
        NewZealandPrjCalcC::geo2Grid(lat, lon, north, east);
        break;
    case CustomizedPrjParamC::CustMalaya:
        MalayaPrjCalcC::geo2Grid(lat, lon, north, east);
        break;
    case CustomizedPrjParamC::CustHungary:
        HungaryPrjCalcC::geo2Grid(lat, lon, north, east);
        break;
    case CustomizedPrjParamC::CustNetherlands:
        NetherlandsPrjCalcC::geo2Grid(lat, lon, north, east);
        break;
    case CustomizedPrjParamC::CustFinland:
        FinlandPrjCalcC::geo2Grid(lat, lon, north, east);
        break;
    case CustomizedPrjParamC::CustCzechSlovakia:
        KrovakPrjCalcC::geo2Grid(lat, lon, north, east);
        break;
    case CustomizedPrjParamC::CustRomania:
        RomaniaPrjCalcC::geo2Grid(lat, lon, north, east);
        break;
    default:
        throwWrongKind();
    }
}

void CustProjectionImplC::grid2Geo(double north, double east, double& lat, double& lon) const
{
    lat = 0.0;
    lon = 0.0;
    const Kind kind = m_parameters.custPrjKind;
    DenmarkPrjCalcC::RegionT region{};
    bool eastPositive = false;
    if (danishRegion(kind, region, eastPositive)) {
        // Undoes the negation of geo2Grid before the calculator checks its bounds, which apply to
        // the unnegated easting.
        DenmarkPrjCalcC::grid2Geo(region, north, eastPositive ? -east : east, lat, lon);
        return;
    }
    switch (kind) {
    case CustomizedPrjParamC::CustSwiss:
        SwissPrjCalcC::grid2Geo(north, east, lat, lon);
        break;
    case CustomizedPrjParamC::CustSwissLargeOffsets:
        // The offsets come off before the inverse formulas run, so a north of 1200000 enters them
        // as 200000.
        SwissPrjCalcC::grid2Geo(north - kSwissNorthOffset, east - kSwissEastOffset, lat, lon);
        break;
    case CustomizedPrjParamC::CustNewZealand:
        NewZealandPrjCalcC::grid2Geo(north, east, lat, lon);
        break;
    case CustomizedPrjParamC::CustMalaya:
        MalayaPrjCalcC::grid2Geo(north, east, lat, lon);
        break;
    case CustomizedPrjParamC::CustHungary:
        HungaryPrjCalcC::grid2Geo(north, east, lat, lon);
        break;
    case CustomizedPrjParamC::CustNetherlands:
        NetherlandsPrjCalcC::grid2Geo(north, east, lat, lon);
        break;
    case CustomizedPrjParamC::CustFinland:
        FinlandPrjCalcC::grid2Geo(north, east, lat, lon);
        break;
    case CustomizedPrjParamC::CustCzechSlovakia:
        KrovakPrjCalcC::grid2Geo(north, east, lat, lon);
        break;
    case CustomizedPrjParamC::CustRomania:
        RomaniaPrjCalcC::grid2Geo(north, east, lat, lon);
        break;
    default:
        throwWrongKind();
    }
}

// The implementation object copies the parameters, so later changes to the caller's object do not
// reach this projection.
CustProjectionC::CustProjectionC(const CustomizedPrjParamC& parameters)
    : HandleT(new CustProjectionImplC(*parameters.GetImpl()))
{
}

CustProjectionC::CustProjectionC(const CustProjectionC& other) = default;

CustProjectionC::CustProjectionC(API::ImplObjectC* impl) : HandleT(impl)
{
}

CustProjectionC& CustProjectionC::operator=(const CustProjectionC& other) = default;

CustProjectionC::~CustProjectionC() = default;

void CustProjectionC::Geo2Grid(double lat, double lon, double& north, double& east) const
{
    GetImpl()->geo2Grid(lat, lon, north, east);
}

void CustProjectionC::Grid2Geo(double north, double east, double& lat, double& lon) const
{
    GetImpl()->grid2Geo(north, east, lat, lon);
}

} // namespace CVT
