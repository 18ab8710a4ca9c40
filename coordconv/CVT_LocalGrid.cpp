/*
 * Lays a transverse Mercator projection at a given point and combines it with an ellipsoid into a
 * transformation set. The second function gets its projection from the first, so both share the
 * same origin and scale rules.
 */
#include "CVT_LocalGrid.h"

#include "CVT_ProjectionParam.h"

namespace CVT {

ProjectionC LocalTransverseMercator(double latitude, double longitude, double zoneWidth)
{
    TransverseMercatorPrjParamC parameters;
    parameters.SetFalseE(0.0);
    parameters.SetFalseN(0.0);
    // Lambda0 is the longitude and Phi0 the latitude, the reverse of the argument order.
    parameters.SetLambda0(longitude);
    parameters.SetPhi0(latitude);
    parameters.SetScale0(1.0);
    parameters.SetZoneWidth(zoneWidth);
    return ProjectionC(u"", &parameters);
}

TransformationSetC LocalGridSystem(const EllipsoidC& ellipsoid, double latitude, double longitude, double zoneWidth)
{
    const ProjectionC projection = LocalTransverseMercator(latitude, longitude, zoneWidth);
    return TransformationSetC(TransformationSetC::KindT{0}, &ellipsoid, nullptr, nullptr, &projection, nullptr, nullptr,
                              nullptr, u"", TransformationSetC::GeodeticDatumKindT{1}, ResDistNone);
}

} // namespace CVT
