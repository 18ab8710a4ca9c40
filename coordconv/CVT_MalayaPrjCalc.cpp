/*
 * Converts between geographic and Malayan grid coordinates by handing fixed parameters to the
 * general oblique Mercator calculator. Each call checks its input range, then builds the
 * parameters and a calculator for its one direction; only the ellipsoid shape is kept between
 * calls.
 */
#include "CVT_CountryPrjCalc.h"
#include "CVT_ObliqueMercatorCalc.h"

namespace CVT {

namespace {

constexpr const char* kMalayaPrjCalcOutsideText = "Outside of Malayan projection";

RectifiedSkewedOrthoPrjParamImplC malayaParameters()
{
    RectifiedSkewedOrthoPrjParamImplC p;
    p.falseE = 804671.299784;
    p.falseN = 0.0;
    // The angles are fractions of pi: origin 4° north, 102.25° east, and an angle of about
    // 323.13°.
    p.phi0 = 0.022222222222222223 * kPi;
    p.lambda0 = 0.5680555555555555 * kPi;
    p.angle = 1.7951672353008667 * kPi;
    p.scale = 0.99984;
    p.angleChoice = RectifiedSkewedOrthoPrjParamC::AngleIsSkew;
    p.rectify = true;
    return p;
}

const EllipsoidShapeC& malayaEllipsoid()
{
    // Built once on first use and kept until the program ends, so a reference to it stays valid.
    static const EllipsoidShapeC ellipsoid(6377304.063181056, 0.003324449296662885);
    return ellipsoid;
}

} // namespace

void MalayaPrjCalcC::geo2Grid(double lat, double lon, double& north, double& east)
{
    // In degrees: latitude 0 to 8.15, longitude 97.9 to 105.25.
    if (outsideRange(lat, 0.0, 0.045277777777777785 * kPi)
        || outsideRange(lon, 0.543888888888889 * kPi, 0.5847222222222223 * kPi)) {
        throwOutside(kMalayaPrjCalcOutsideText);
    }
    const RectifiedSkewedOrthoPrjParamImplC p = malayaParameters();
    // The forward call has to be given somewhere to put scale and convergence, which are not
    // needed here.
    PointFactorsT unused;
    ObliqueMercatorCalcC(p, ObliqueMercatorCalcC::GridT::RotatedByAzimuth, malayaEllipsoid(), PrjDirectionT::Forward)
        .geo2Grid(lat, lon, north, east, unused);
}

void MalayaPrjCalcC::grid2Geo(double north, double east, double& lat, double& lon)
{
    if (outsideRange(north, 0.0, 900000.0) || outsideRange(east, 0.0, 800000.0)) {
        throwOutside(kMalayaPrjCalcOutsideText);
    }
    const RectifiedSkewedOrthoPrjParamImplC p = malayaParameters();
    ObliqueMercatorCalcC(p, ObliqueMercatorCalcC::GridT::RotatedByAzimuth, malayaEllipsoid(), PrjDirectionT::Inverse)
        .grid2Geo(north, east, lat, lon);
}

} // namespace CVT
