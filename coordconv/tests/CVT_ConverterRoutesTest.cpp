// Every route of the converter (source system x target system, positions and
// triples) on a table of definitions and positions, against the results
// recorded from the converter before its routing became a table of steps:
// results of each route are summed into a digest of their exact bits, so a
// route that changes any bit of any output (coordinates, height kind,
// undulation, cofactors, error) fails under its own name.
//
// Re-record (only when a result is meant to change) with
//   CVT_PRINT_CONVERTER_ROUTES=1 bin/coordconv_tests --gtest_filter='ConverterRoutes.*'
// and replace the table in CVT_ConverterRoutesRecorded.h by the printed lines.
#include "CVT_TestHelpers.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Converter.h"
#include "CVT_ConverterImpl.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_Error.h"
#include "CVT_GeoidFileWriter.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"

#include "ODM_Position.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace CVT;
using Crs = ODM::CoordinateReferenceSystemC;
using test::kDeg;

// One row of the recorded table. It has to be declared before the include below, and its field
// order has to match the lines the test prints for re-recording.
struct RecordedRouteT {
    const char* route;
    uint64_t digest;
};

#include "CVT_ConverterRoutesRecorded.h"

// The argument order is system, datum, height, whereas SystemT lists the datum before the system.
Crs crs(int system, int datum, int height)
{
    return ConverterImplC::crs(system, datum, height);
}

// --- definitions

GeoidModelC geoidModel(const test::TempDirC& dir, const char* file, int system, int datum, double lower, double left,
                       double spacing, uint32_t nodes)
{
    test::GeoidSpecT raster;
    raster.lower = lower;
    raster.left = left;
    raster.ns = raster.ew = spacing;
    raster.rows = raster.columns = nodes;
    // The separation changes from node to node, so a lookup at a wrong place gives another
    // undulation and another digest: node (5, 4) has 46 + 1.5 - 0.8 + 0.2 = 46.9, node (4, 5) has
    // 46 + 1.2 - 1.0 + 0.2 = 46.4.
    raster.separation = [](uint32_t r, uint32_t c) { return 46.0 + 0.3 * r - 0.2 * c + 0.01 * r * c; };
    GeoidModelC model;
    model.SetFileName(dir.write(file, test::geoidFile(raster)).c_str());
    model.SetSystemKind(Crs::CoordSystemKindT(system));
    model.SetDatumKind(Crs::GeodeticDatumKindT(datum));
    return model;
}

// Geoid rasters over the test area: 46..50 N, 8..12 E (radians), or the grid
// 5.2..5.55 Mm north, 3.4..3.75 Mm east.
GeoidModelC ellipsoidalGeoid(const test::TempDirC& dir, int datum)
{
    // Nine nodes make eight intervals: 46° + 8 · 0.5° = 50°. The file name follows the datum, so a
    // WGS84 and a local raster can lie in one directory.
    return geoidModel(dir, datum == 0 ? "wgs84.geo" : "local.geo", 2, datum, 46 * kDeg, 8 * kDeg, 0.5 * kDeg, 9);
}

GeoidModelC gridGeoid(const test::TempDirC& dir)
{
    // Eight nodes 50 km apart reach 350 km from the lower left corner. The third test point, at a
    // northing of 5040000, lies 160 km south of it.
    return geoidModel(dir, "grid.geo", 3, 1, 5200000, 3400000, 50000, 8);
}

TransformationC localTransformation()
{
    Helmert2dTrfParamC p;
    p.SetShiftdX(10);
    p.SetShiftdY(-20);
    p.SetRotation(1e-6);
    p.SetScale(1 + 2e-6);
    // About the coordinate origin the scale acts on the full grid coordinate: 2e-6 of a northing
    // of 5374268 is about 10.7 m, as much as the shift itself.
    p.SetModelKind(TrfModelAboutCoordinateOrigin);
    ControlPointPairSetC none;
    return TransformationC(u"local", &p, none);
}

// The classical datum transformation with only its height kind changed to orthometric (2). The
// parameters are reached through a const pointer to their base class, so a copy is changed and
// then set back; the cast holds as long as classicalSystem uses Helmert3dTrfParamC.
TransformationC orthometricDatum()
{
    TransformationSetC classical = test::classicalSystem();
    TransformationC datum = *classical.GetDatumTransformation();
    Helmert3dTrfParamC p = *dynamic_cast<const Helmert3dTrfParamC*>(datum.GetTransformationParameters());
    p.SetHeightKind(HeightKindT(2));
    datum.SetTransformationParameters(&p);
    return datum;
}

// A height transformation for orthometric heights (kind 2), given in grid coordinates. Its
// reference point lies about 640 m from the first grid point of pointsIn.
TransformationC heightPlane()
{
    Approx1dTrfParamC p;
    p.SetX0(5374000);
    p.SetY0(3588000);
    p.SetParA(0.35);
    p.SetParB(2e-6);
    p.SetParC(-1e-6);
    p.SetHeightKind(HeightKindT(2));
    ControlPointPairSetC none;
    return TransformationC(u"plane", &p, none);
}

// A datum step tied to one place: the geographic reference is the first point of pointsIn, and the
// grid reference lies within about 650 m of that point's projected position. Moving the test
// points far away would leave the area this definition is made for.
TransformationC affineDatum()
{
    AffineCol3dTrfParamC p;
    p.SetPhi0(48.5 * kDeg);
    p.SetLambda0(10.2 * kDeg);
    p.SetA11(1.0);
    p.SetA22(1.0);
    p.SetA31(0.0001);
    p.SetA32(-0.0002);
    p.SetX0(5374000);
    p.SetY0(3588000);
    p.SetZ0(-50);
    ControlPointPairSetC none;
    return TransformationC(u"affine", &p, none);
}

// A definition under test. The factory takes the directory because geoid definitions write their
// raster there; the others ignore it.
struct DefinitionT {
    const char* name;
    std::function<TransformationSetC(const test::TempDirC&)> make;
};

// Built once, on first use. Each name becomes the first word of its routes' names, so renaming a
// definition makes its recorded rows unknown and the test fails until they are recorded again.
const std::vector<DefinitionT>& definitions()
{
    static const std::vector<DefinitionT> all = {
        {"empty", [](const test::TempDirC&) { return TransformationSetC(); }},
        {"classical", [](const test::TempDirC&) { return test::classicalSystem(); }},
        {"noProjection",
         [](const test::TempDirC&) {
             // Without a projection the routes to and from the grid end in an error; the error
             // text goes into the digest like any other result.
             TransformationSetC set = test::classicalSystem(false);
             TransformationC local = localTransformation();
             set.SetLocalTransformation(&local);
             return set;
         }},
        {"gridGeoid",
         [](const test::TempDirC& dir) {
             TransformationSetC set = test::classicalSystem();
             TransformationC local = localTransformation();
             set.SetLocalTransformation(&local);
             const GeoidModelC geoid = gridGeoid(dir);
             set.SetGeoidModel(&geoid);
             return set;
         }},
        {"localEllipsoidalGeoid",
         [](const test::TempDirC& dir) {
             TransformationSetC set = test::classicalSystem();
             TransformationC local = localTransformation();
             set.SetLocalTransformation(&local);
             const GeoidModelC geoid = ellipsoidalGeoid(dir, 1);
             set.SetGeoidModel(&geoid);
             return set;
         }},
        {"orthometricDatum",
         [](const test::TempDirC& dir) {
             TransformationSetC set = test::classicalSystem();
             TransformationC datum = orthometricDatum();
             set.SetDatumTransformation(&datum);
             TransformationC plane = heightPlane();
             set.SetProjectedTransformation(&plane);
             TransformationC local = localTransformation();
             set.SetLocalTransformation(&local);
             const GeoidModelC geoid = ellipsoidalGeoid(dir, 0);
             set.SetGeoidModel(&geoid);
             // Replaces the kind 2 that classicalSystem gives the set.
             set.SetKind(TransformationSetC::KindT(3));
             return set;
         }},
        {"affineCollocation",
         [](const test::TempDirC& dir) {
             TransformationSetC set = test::classicalSystem();
             TransformationC datum = affineDatum();
             set.SetDatumTransformation(&datum);
             TransformationC local = localTransformation();
             set.SetLocalTransformation(&local);
             const GeoidModelC geoid = gridGeoid(dir);
             set.SetGeoidModel(&geoid);
             set.SetKind(TransformationSetC::KindT(6));
             return set;
         }},
        {"affineWithoutGeoid",
         [](const test::TempDirC&) {
             TransformationSetC set = test::classicalSystem();
             TransformationC datum = affineDatum();
             set.SetDatumTransformation(&datum);
             TransformationC local = localTransformation();
             set.SetLocalTransformation(&local);
             set.SetKind(TransformationSetC::KindT(6));
             return set;
         }},
    };
    return all;
}

// --- systems and positions

struct SystemT {
    // The name is part of the route name in the recorded table, so it cannot change without a new
    // recording.
    const char* name;
    int datum;
    int system;
};

// The six states of the chain, then systems a conversion must refuse or
// pass through unchanged.
const SystemT kSystems[] = {
    {"wgs84Ellipsoidal", 0, 2}, {"wgs84Cartesian", 0, 1}, {"localCartesian", 1, 1}, {"localEllipsoidal", 1, 2},
    {"localGrid", 1, 3},        {"mathGrid", 2, 3},       {"wgs84Grid", 0, 3},      {"mathEllipsoidal", 2, 2},
    {"localHeightOnly", 1, 4},  {"unknownDatum", 5, 2},
};

// Two points inside the geoid rasters and one south of them, in each system.
std::vector<std::array<double, 3>> pointsIn(const SystemT& s)
{
    const double geographic[3][3] = {{48.5 * kDeg, 10.2 * kDeg, 400}, {47.9 * kDeg, 9.3 * kDeg, 1200},
                                     {45.5 * kDeg, 9.5 * kDeg, 250}};
    // The first two rows are the geographic points above taken through the classical chain, with
    // heights rounded to 0.1 m. The third is a round position near its geographic point, not its
    // exact image.
    const double grid[3][3] = {{5374268.466716, 3588580.069492, 347.8},
                               {5306900.431614, 3522329.493695, 1146.8},
                               {5040000.0, 3539000.0, 200.0}};
    std::vector<std::array<double, 3>> points;
    for (int i = 0; i < 3; ++i) {
        std::array<double, 3> p{};
        if (s.system == 1) {
            EllipsoidShapeC::wgs84().toCartesian(geographic[i], p.data());
            if (s.datum == 1) {
                // Only the shifts of classicalSystem are applied, not its rotations and scale. The
                // point therefore lies near the true local position but does not equal it, which
                // is enough for a fixed input.
                p[0] -= 582;
                p[1] -= 105;
                p[2] -= 414;
            }
        } else if (s.system == 2 && s.datum != 2) {
            // Datum 0 leaves the point as it is; datum 1 gives a height of 400 - 50 = 350, and the
            // unknown datum 5 gives 400 - 250 = 150.
            p = {geographic[i][0] - s.datum * 1e-6, geographic[i][1] + s.datum * 2e-6, geographic[i][2] - s.datum * 50};
        } else {
            // Also taken by mathEllipsoidal and localHeightOnly, which get grid numbers although
            // their system is no grid.
            p = {grid[i][0], grid[i][1], grid[i][2]};
        }
        points.push_back(p);
    }
    return points;
}

// --- what a conversion gives, exactly

class DigestC {
public:
    // A 64-bit FNV-1a hash over all texts added so far. It depends on their order, so reordering
    // the loops or the points of this test changes the digests even when no conversion result
    // changes.
    void add(const std::string& text)
    {
        for (const char c : text) {
            // The cast keeps a char above 0x7f from being sign-extended over the upper bits. The
            // product wraps modulo 2^64, as unsigned arithmetic defines it.
            m_value = (m_value ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        }
        // Closes the text with a byte that ASCII text does not contain, so adding "ab" and "c"
        // differs from adding "a" and "bc".
        m_value = (m_value ^ 0xff) * 0x100000001b3ULL;
    }
    uint64_t value() const { return m_value; }

private:
    uint64_t m_value = 0xcbf29ce484222325ULL;
};

std::string bits(double v)
{
    char text[40];
    // %a writes the double in hexadecimal without rounding and keeps the sign of zero, so a change
    // in the last bit shows. The longest finite value takes some 25 characters and fits the
    // buffer.
    std::snprintf(text, sizeof text, "%a ", v);
    return text;
}

std::string describe(const ODM::PositionC& p)
{
    const ODM::CoordinatePointC& c = p.getCoords();
    const ODM::QMatrixC& q = p.getQuality().getQMatrix();
    const ODM::UndulationMementoC& m = p.getUndulationMemento();
    std::string text = bits(c.getOrd1()) + bits(c.getOrd2()) + bits(c.getOrd3());
    text += std::to_string(p.getCRS().getDatumKind()) + std::to_string(p.getCRS().getSystemKind()) +
            std::to_string(p.getCRS().getHeightKind()) + " ";
    // The cofactor matrix is symmetric, so its upper triangle holds all of it. The step from float
    // to double is exact.
    for (const float e : {q.getElem11(), q.getElem12(), q.getElem13(), q.getElem22(), q.getElem23(), q.getElem33()}) {
        text += bits(e);
    }
    text += bits(m.getUndulation()) + std::to_string(m.getGeodeticDatum()) + (m.isValid() ? "v" : "-");
    text += " " + std::to_string(p.getCoordinateClass());
    return text;
}

// Both the kind and the message count, so rewording an error changes the digest of every route
// that raises it.
std::string describe(const ErrorC& e)
{
    return "error " + std::to_string(e.GetKind()) + " " + e.what();
}

// Runs `convert` and describes its result or its error.
std::string outcome(const std::function<std::string()>& convert)
{
    try {
        // Only ErrorC becomes a result; any other exception passes through and fails the test.
        return convert();
    } catch (const ErrorC& e) {
        return describe(e);
    }
}

using RoutesT = std::map<std::string, DigestC>;

// Runs one definition through every pair of kSystems and through the six fixed methods. Each
// source system is tried with 3 points, 3 height kinds and 3 undulations, 27 inputs in all; with 3
// target height kinds a position route sums up 81 outcomes, a triple route 27. One converter
// serves all of them in a fixed order.
void convertEverywhere(const char* definition, ConverterImplC& converter, RoutesT& routes)
{
    // Six different values, so cofactors that change places or are not turned into the new frame
    // show up.
    const ODM::QMatrixC q(1e-4f, 2e-5f, -1e-5f, 2e-4f, 3e-6f, 4e-4f);
    const ODM::CoordinateQualityC quality(0.01f, q, 3);
    using FixedT = void (ConverterImplC::*)(ODM::PositionC, ODM::PositionC&);
    const std::pair<const char*, FixedT> fixed[] = {
        {"toWgs84Ellipsoidal", &ConverterImplC::convert2WGS84EllipsoidalPosition},
        {"toWgs84Cartesian", &ConverterImplC::convert2WGS84CartesianPosition},
        {"toLocalCartesian", &ConverterImplC::convert2LocalCartesianPosition},
        {"toLocalEllipsoidal", &ConverterImplC::convert2LocalEllipsoidalPosition},
        {"toLocalGrid", &ConverterImplC::convert2LocalGridPosition},
        {"toMathGrid", &ConverterImplC::convert2LocalMathGridPosition},
    };
    for (const SystemT& from : kSystems) {
        for (const std::array<double, 3>& point : pointsIn(from)) {
            for (int height = 0; height <= 2; ++height) {
                // No undulation, one of the source's datum, one of another.
                const ODM::UndulationMementoC mementos[] = {
                    {},
                    ODM::UndulationMementoC(47.25f, Crs::GeodeticDatumKindT(from.datum), true),
                    ODM::UndulationMementoC(-3.5f, Crs::GeodeticDatumKindT(from.datum == 0 ? 1 : 0), true),
                };
                for (const ODM::UndulationMementoC& memento : mementos) {
                    const Crs sourceCrs = crs(from.system, from.datum, height);
                    ODM::PositionC source(sourceCrs, ODM::CoordinatePointC(point[0], point[1], point[2]), quality,
                                          memento);
                    // Set apart from the constructor, and printed by describe, so a route that
                    // loses the class is noticed.
                    source.setCoordinateClass(ODM::PositionC::CoordinateClassEnumT(2));
                    const std::string prefix = std::string(definition) + " " + from.name + " -> ";
                    for (const SystemT& to : kSystems) {
                        for (int targetHeight = 0; targetHeight <= 2; ++targetHeight) {
                            routes[prefix + to.name + " position"].add(outcome([&] {
                                ODM::PositionC result;
                                converter.convert2(source, crs(to.system, to.datum, targetHeight), result);
                                return describe(result);
                            }));
                        }
                        // The undulation, its flag and the target system are both input and
                        // output, so each call gets fresh copies. The undulation's datum cannot be
                        // passed in this form: the last two mementos differ here only in their
                        // value.
                        routes[prefix + to.name + " triple"].add(outcome([&] {
                            float und = memento.getUndulation();
                            bool valid = memento.isValid();
                            Crs target = crs(to.system, to.datum, 1);
                            double out[3] = {0, 0, 0};
                            std::string text;
                            // Caught here and not in outcome, because a failed triple conversion
                            // also writes its outputs, and what it leaves in them belongs to the
                            // digest.
                            try {
                                converter.convert2(point.data(), sourceCrs, und, valid, target, out);
                            } catch (const ErrorC& e) {
                                text = describe(e) + " ";
                            }
                            return text + bits(out[0]) + bits(out[1]) + bits(out[2]) +
                                   std::to_string(target.getDatumKind()) + std::to_string(target.getSystemKind()) +
                                   std::to_string(target.getHeightKind()) + " " + bits(und) + (valid ? "v" : "-");
                        }));
                    }
                    for (const auto& [name, convert] : fixed) {
                        // The init-capture makes a real variable of the structured binding, which
                        // lambdas could not capture by name before C++20.
                        routes[prefix + name].add(outcome([&, convert = convert] {
                            ODM::PositionC result;
                            (converter.*convert)(source, result);
                            return describe(result);
                        }));
                    }
                }
            }
        }
    }
}

TEST(ConverterRoutes, EveryRouteGivesTheRecordedResults)
{
    // Lives outside the loop, so the raster files stay in place while any converter is in use. Two
    // definitions write grid.geo, both with the same content.
    test::TempDirC dir;
    RoutesT routes;
    for (const DefinitionT& d : definitions()) {
        // A new converter for each definition, so nothing of one definition reaches the next.
        ConverterC converter;
        converter.InitializeFromTransformationSet(d.make(dir));
        convertEverywhere(d.name, *converter.GetImpl(), routes);
    }
    // Printing does not end the test: the comparison below still runs against the table compiled
    // in, so a recording run fails where results have changed. The map is sorted, which keeps the
    // printed lines in a stable order.
    if (std::getenv("CVT_PRINT_CONVERTER_ROUTES") != nullptr) {
        for (const auto& [route, digest] : routes) {
            std::printf("    {\"%s\", 0x%016llxULL},\n", route.c_str(), static_cast<unsigned long long>(digest.value()));
        }
    }
    std::map<std::string, uint64_t> recorded;
    for (const RecordedRouteT& r : kRecordedRoutes) {
        recorded[r.route] = r.digest;
    }
    for (const auto& [route, digest] : routes) {
        const auto it = recorded.find(route);
        if (it == recorded.end()) {
            ADD_FAILURE() << "route not recorded: " << route;
            continue;
        }
        EXPECT_EQ(digest.value(), it->second) << route;
        // Matched rows are taken out, so what remains after the loop are recorded routes that no
        // longer run. A route renamed or dropped by mistake is reported there instead of passing
        // silently.
        recorded.erase(it);
    }
    for (const auto& [route, digest] : recorded) {
        ADD_FAILURE() << "recorded route not taken: " << route;
    }
}

// The affine datum asks for the undulation of its grid point, and referring
// an undulation of a WGS84 geoid back to the local datum passes the affine
// datum again: the conversion must end, and return where it started.
TEST(ConverterRoutes, AffineDatumWithAWgs84GeoidConvertsAndReturns)
{
    test::TempDirC dir;
    TransformationSetC set = test::classicalSystem();
    TransformationC datum = affineDatum();
    set.SetDatumTransformation(&datum);
    const GeoidModelC geoid = ellipsoidalGeoid(dir, 0);
    set.SetGeoidModel(&geoid);
    set.SetKind(TransformationSetC::KindT(6));
    ConverterC converter;
    converter.InitializeFromTransformationSet(set);
    ConverterImplC& impl = *converter.GetImpl();

    const double start[3] = {48.5 * kDeg, 10.2 * kDeg, 400};
    float und = 0;
    bool valid = false;
    Crs grid = crs(3, 1, 2);
    double onGrid[3] = {0, 0, 0};
    impl.convert2(start, crs(2, 0, 1), und, valid, grid, onGrid);
    EXPECT_TRUE(valid);
    // The point lies at row (48.5 - 46) / 0.5 = 5 and column (10.2 - 8) / 0.5 = 4.4, which gives
    // 46 + 1.5 - 0.88 + 0.22 = 46.84. The wide tolerance checks the place of the lookup, not its
    // last digits.
    EXPECT_NEAR(und, 46.0 + 0.3 * 5 - 0.2 * 4.4 + 0.01 * 5 * 4.4, 1.0);

    Crs back = crs(2, 0, 1);
    double returned[3] = {0, 0, 0};
    // Takes the system, undulation and flag just as the first call left them; the height kind
    // actually reached is in `grid`, so building a new source system here could misread the
    // height.
    impl.convert2(onGrid, grid, und, valid, back, returned);
    // 1e-9 rad is about 6 mm on the ground.
    EXPECT_NEAR(returned[0], start[0], 1e-9);
    EXPECT_NEAR(returned[1], start[1], 1e-9);
    EXPECT_NEAR(returned[2], start[2], 0.001);
}

} // namespace
