/*
 * Checks the converter against coordinates from an independent pipeline, then its errors, its
 * reaction to changed definitions and its answers about possible routes. Most tests load
 * classicalSystem into a ConverterC and convert through the implementation it hands out, forward
 * to the grid and back to WGS84. Later tests add a geoid raster or a grid of corrections, written
 * to a temporary directory, to the same definition. They therefore compare with the same reference
 * point, 48.5° N, 10.2° E at 400 m, plus or minus the known effect of the addition.
 */
#include "CVT_TestHelpers.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Converter.h"
#include "CVT_ConverterImpl.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Error.h"
#include "CVT_FieldFileWriter.h"
#include "CVT_TESSELModel.h"
#include "CVT_GeoidFileWriter.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"

#include "ODM_Position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using namespace CVT;
using Crs = ODM::CoordinateReferenceSystemC;

using test::classicalSystem;
using test::expectError;
using test::kDeg;

// Order is system, datum, height kind. Systems are 1 Cartesian, 2 ellipsoidal, 3 grid and 4 height
// only; datum 0 is WGS84 and 1 local; height kind 1 is ellipsoidal and 2 orthometric.
Crs converterCrs(int system, int datum, int height)
{
    return ConverterImplC::crs(system, datum, height);
}

// Angles must already be in radians here, since the same helper also builds grid and Cartesian
// positions. Without a memento the position has no undulation.
ODM::PositionC position(const Crs& system, double a, double b, double c, const ODM::UndulationMementoC& memento = {})
{
    return ODM::PositionC(system, ODM::CoordinatePointC(a, b, c), ODM::CoordinateQualityC(), memento);
}

TEST(Converter, WGS84AndLocalGridBothWaysAgainstAPipeline)
{
    // cct -d 6 +proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +exact
    //     +convention=coordinate_frame +x=-582 +y=-105 +z=-414 +rx=-1.04 +ry=-0.35 +rz=3.08 +s=-8.3
    //     +step +inv +proj=cart +ellps=bessel
    //     +step +proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +ellps=bessel
    //     +step +proj=axisswap +order=2,1
    // (input: longitude latitude height)
    struct Case {
        double lat, lon, h;
        double north, east, height;
    };
    const Case cases[] = {
        {48.5, 10.2, 400, 5374268.466716, 3588580.069492, 347.803946},
        {47.9, 9.3, 1200, 5306900.431614, 3522329.493695, 1146.810629},
        {49.4, 8.6, 150, 5473738.613349, 3470866.384426, 99.661190},
    };
    ConverterC converter;
    converter.InitializeFromTransformationSet(classicalSystem());
    EXPECT_EQ(converter.GetKind(), 2);
    ConverterImplC& impl = *converter.GetImpl();
    for (const Case& c : cases) {
        const ODM::PositionC wgs84 = position(converterCrs(2, 0, 1), c.lat * kDeg, c.lon * kDeg, c.h);
        ODM::PositionC grid;
        impl.convert2LocalGridPosition(wgs84, grid);
        // The reference values are printed to six decimals, so the tolerance of 2e-6 m leaves
        // little more than their rounding.
        EXPECT_NEAR(grid.getCoords().getOrd1(), c.north, 2e-6);
        EXPECT_NEAR(grid.getCoords().getOrd2(), c.east, 2e-6);
        EXPECT_NEAR(grid.getCoords().getOrd3(), c.height, 1e-6);
        // No geoid and no undulation: the height stays ellipsoidal.
        EXPECT_EQ(grid.getCRS().getHeightKind(), 1);
        EXPECT_EQ(grid.getCRS().getSystemKind(), 3);
        EXPECT_EQ(grid.getCRS().getDatumKind(), 1);

        ODM::PositionC back;
        impl.convert2WGS84EllipsoidalPosition(grid, back);
        // 1e-12 rad is about 6 micrometres on the ground.
        EXPECT_NEAR(back.getCoords().getOrd1(), c.lat * kDeg, 1e-12);
        EXPECT_NEAR(back.getCoords().getOrd2(), c.lon * kDeg, 1e-12);
        EXPECT_NEAR(back.getCoords().getOrd3(), c.h, 1e-5);

        // The triple form takes the same chain.
        const double in[3] = {c.lat * kDeg, c.lon * kDeg, c.h};
        double out[3];
        float und = 0;
        bool valid = false;
        // Asks for an orthometric height (2). Without geoid or undulation the call cannot give one
        // and writes the kind it did reach, 1, back into the target, so callers have to read the
        // target again afterwards.
        Crs target = converterCrs(3, 1, 2);
        impl.convert2(in, converterCrs(2, 0, 1), und, valid, target, out);
        EXPECT_NEAR(out[0], c.north, 2e-6);
        EXPECT_EQ(target.getHeightKind(), 1);
    }

    // Local cartesian and ellipsoidal in between agree with the grid route.
    const ODM::PositionC start = position(converterCrs(2, 0, 1), 48.5 * kDeg, 10.2 * kDeg, 400);
    ODM::PositionC cartesian;
    ODM::PositionC grid;
    impl.convert2LocalCartesianPosition(start, cartesian);
    impl.convert2LocalGridPosition(cartesian, grid);
    EXPECT_NEAR(grid.getCoords().getOrd1(), 5374268.466716, 2e-6);

    // A copy converts alike.
    ConverterC copy(converter);
    ODM::PositionC again;
    copy.GetImpl()->convert2LocalGridPosition(start, again);
    // Compared exactly: the copy has to run the same arithmetic, not just come close.
    EXPECT_EQ(again.getCoords().getOrd1(), grid.getCoords().getOrd1());
}

TEST(Converter, FailedConversionsLeaveTheSourceAndPassTheError)
{
    ConverterC converter;
    // Without its projection the chain runs as far as the local ellipsoid and fails at the last
    // step, after intermediate results exist. That is the case in which a half-converted point
    // could leak out.
    converter.InitializeFromTransformationSet(classicalSystem(false));
    ConverterImplC& impl = *converter.GetImpl();
    const ODM::PositionC source = position(converterCrs(2, 0, 1), 48.5 * kDeg, 10.2 * kDeg, 400);
    // Filled with another system and other numbers, so equality with the source below shows that
    // the failed call has overwritten it.
    ODM::PositionC result = position(converterCrs(1, 1, 1), 1, 2, 3);
    expectError([&] { impl.convert2LocalGridPosition(source, result); }, 12, "No map projection -> Calc not possible");
    EXPECT_TRUE(result.isEqual(source));

    const double in[3] = {1, 2, 3};
    double out[3] = {0, 0, 0};
    float und = 0;
    bool valid = false;
    Crs target = converterCrs(3, 1, 2);
    expectError([&] { impl.convert2(in, converterCrs(2, 0, 1), und, valid, target, out); }, 12, "No map projection -> Calc not possible");
    // The triple form behaves likewise: the input is copied to the output and the target system is
    // set back to the source's (2, 0), so numbers and system still belong together.
    EXPECT_EQ(out[2], 3.0);
    EXPECT_EQ(target.getSystemKind(), 2);
    EXPECT_EQ(target.getDatumKind(), 0);

    struct Row {
        Crs from;
        Crs to;
        long kind;
        const char* text;
    };
    // In order: a datum that does not exist, a grid in WGS84, a Cartesian system in datum 2, and a
    // target with heights only.
    const Row rows[] = {
        {converterCrs(2, 5, 1), converterCrs(1, 0, 1), 10, "Wrong source datum kind"},
        {converterCrs(3, 0, 1), converterCrs(1, 0, 1), 10, "Wrong source system kind"},
        {converterCrs(1, 2, 1), converterCrs(1, 0, 1), 10, "Wrong source system kind"},
        {converterCrs(2, 0, 1), converterCrs(4, 1, 1), 10, "Wrong target system kind"},
    };
    for (const Row& r : rows) {
        // A failed conversion leaves the result equal to the source.
        const ODM::PositionC from = position(r.from, 0.1, 0.2, 3);
        ODM::PositionC to = position(converterCrs(3, 1, 2), 9, 9, 9);
        expectError([&] { impl.convert2(from, r.to, to); }, r.kind, r.text);
        EXPECT_TRUE(to.isEqual(from)) << r.text;
    }

    // Height kinds: no geoid and no memento cannot give an orthometric height.
    ODM::PositionC to;
    expectError([&] { impl.convert2(source, converterCrs(2, 0, 2), to); }, 15, "Wrong height kind");
    const ODM::PositionC withMemento =
        position(converterCrs(2, 0, 1), 48.5 * kDeg, 10.2 * kDeg, 400, ODM::UndulationMementoC(47.5f, Crs::GeodeticDatumKindT(0), true));
    impl.convert2(withMemento, converterCrs(2, 0, 2), to);
    // Orthometric height is ellipsoidal height minus undulation: 400 - 47.5 = 352.5.
    EXPECT_NEAR(to.getCoords().getOrd3(), 352.5, 1e-9);
    EXPECT_EQ(to.getCRS().getHeightKind(), 2);
    // The memento went in referred to WGS84 (0) and comes out referred to the local datum (1), so
    // its value may no longer be taken as the one passed in.
    EXPECT_EQ(to.getUndulationMemento().getGeodeticDatum(), 1);

    ODM::PositionC heightOnly = position(converterCrs(4, 1, 1), 0, 0, 100);
    expectError([&] { impl.convertHeight2(converterCrs(4, 1, 2), heightOnly); }, 16, "Undulation not valid");
    // Valid now, but referred to WGS84 while the height is local. An undulation applies only to
    // heights above its own ellipsoid, hence the second error.
    heightOnly.setUndulationMemento(ODM::UndulationMementoC(2.0f, Crs::GeodeticDatumKindT(0), true));
    expectError([&] { impl.convertHeight2(converterCrs(4, 1, 2), heightOnly); }, 16, "Undulation has wrong datum");
    // A Cartesian position has no separate height to change, so the answer is false without an
    // error. The method needs an object it can modify; the unique_ptr keeps one alive until the
    // end of the statement.
    EXPECT_FALSE(impl.transform2OrthoHgt(*std::make_unique<ODM::PositionC>(position(converterCrs(1, 0, 1), 1, 2, 3))));
}

// Guards against values derived from an old projection or ellipsoid being kept after a setter. The
// changed converter is compared exactly with one initialized afresh from the same definition, in
// both directions, since each direction could keep values of its own.
TEST(Converter, TheNextPointSeesAChangedProjectionOrEllipsoid)
{
    ConverterC converter;
    converter.InitializeFromTransformationSet(classicalSystem());
    const ODM::PositionC source = position(converterCrs(2, 0, 1), 48.5 * kDeg, 10.2 * kDeg, 400);
    const auto gridOf = [&](ConverterC& c) {
        ODM::PositionC grid;
        c.GetImpl()->convert2LocalGridPosition(source, grid);
        return grid.getCoords();
    };
    const auto wgs84Of = [&](ConverterC& c, const ODM::CoordinatePointC& grid) {
        ODM::PositionC back;
        // The height is fixed at 0, so both converters start from the same grid position whatever
        // height the forward conversion gave.
        c.GetImpl()->convert2WGS84EllipsoidalPosition(position(converterCrs(3, 1, 1), grid.getOrd1(), grid.getOrd2(), 0), back);
        return back.getCoords();
    };
    const ODM::CoordinatePointC before = gridOf(converter);

    const ProjectionC shifted = test::gaussKruegerZone(3400000);
    converter.SetProjection(&shifted);
    TransformationSetC set = classicalSystem();
    set.SetProjection(&shifted);
    ConverterC fresh;
    fresh.InitializeFromTransformationSet(set);
    const ODM::CoordinatePointC moved = gridOf(converter);
    // Only the false easting differs, 3400000 instead of 3500000, so the easting drops by 100000
    // and nothing else enters.
    EXPECT_NEAR(moved.getOrd2(), before.getOrd2() - 100000, 1e-6);
    EXPECT_TRUE(moved.isEqual(gridOf(fresh)));
    EXPECT_TRUE(wgs84Of(converter, moved).isEqual(wgs84Of(fresh, moved)));

    const EllipsoidC other(u"Krassowsky", 6378245.0, 1 / 298.3);
    converter.SetRefEllipsoid(&other);
    set.SetReferenceEllipsoid(&other);
    // The set already holds the shifted projection, so both converters have gone through the same
    // two changes.
    fresh.InitializeFromTransformationSet(set);
    const ODM::CoordinatePointC onOther = gridOf(converter);
    // Shows that the ellipsoid does affect this point; without it, the two equalities below would
    // also hold if the setter did nothing.
    EXPECT_FALSE(onOther.isEqual(moved));
    EXPECT_TRUE(onOther.isEqual(gridOf(fresh)));
    EXPECT_TRUE(wgs84Of(converter, onOther).isEqual(wgs84Of(fresh, onOther)));
}

// Rows give the source datum and system, then the target datum and system, the reverse of
// converterCrs. An empty converter can still go between the WGS84 systems and leave a local point
// in its own system, but cannot cross datums or project. Datum 2 is refused even from its grid to
// itself, as are height-only targets and unknown datums.
TEST(Converter, WhatCanBeConverted)
{
    ConverterImplC empty;
    ConverterC full;
    full.InitializeFromTransformationSet(classicalSystem());
    const ConverterImplC& configured = *full.GetImpl();
    struct Row {
        int sd, ss, td, ts;
        bool empty, configured;
    };
    const Row rows[] = {
        {0, 2, 0, 1, true, true},   {0, 2, 1, 1, false, true},  {0, 1, 1, 3, false, true},
        {0, 2, 2, 3, false, false}, {1, 3, 1, 3, true, true},   {1, 3, 1, 2, false, true},
        {1, 1, 1, 1, true, true},   {1, 2, 1, 2, true, true},   {1, 1, 0, 2, false, true},
        {2, 3, 0, 2, false, false}, {2, 3, 2, 3, false, false}, {0, 2, 1, 4, false, false},
        {0, 2, 7, 1, false, false},
    };
    for (const Row& r : rows) {
        // Prints the four numbers of the row side by side, so 0213 stands for source (0, 2) and
        // target (1, 3).
        EXPECT_EQ(empty.isConvertable2(r.sd, r.ss, r.td, r.ts), r.empty) << r.sd << r.ss << r.td << r.ts;
        EXPECT_EQ(configured.isConvertable2(r.sd, r.ss, r.td, r.ts), r.configured) << r.sd << r.ss << r.td << r.ts;
    }
}

TEST(Converter, CofactorsTurnBetweenFrames)
{
    // At latitude 0, longitude 0 north becomes Z, east Y and up X.
    ODM::QMatrixC q(1.0f, 0.0f, 0.0f, 2.0f, 0.0f, 3.0f);
    // With true the cofactors turn from north, east, up to X, Y, Z, with false back again. The
    // variances 1, 2, 3 differ, so each can be followed to its new place: 1 moves to element 33, 2
    // stays and 3 moves to element 11.
    ConverterImplC::transformQMatrix(true, 0.0, 0.0, q);
    EXPECT_NEAR(q.getElem33(), 1.0, 1e-7);
    EXPECT_NEAR(q.getElem22(), 2.0, 1e-7);
    EXPECT_NEAR(q.getElem11(), 3.0, 1e-7);
    ConverterImplC::transformQMatrix(false, 0.0, 0.0, q);
    EXPECT_NEAR(q.getElem11(), 1.0, 1e-7);
    EXPECT_NEAR(q.getElem33(), 3.0, 1e-7);

    // WGS84 ellipsoidal (0, 0, 0) is (a, 0, 0); the pole is (0, 0, b).
    ConverterImplC converter;
    const double origin[3] = {0, 0, 0};
    double out[3];
    float und = 0;
    bool valid = false;
    converter.convertWGS84Ellipsoidal2WGS84Cartesian(origin, und, valid, out);
    EXPECT_DOUBLE_EQ(out[0], 6378137.0);
    // Semi-minor axis from semi-major axis and flattening, a · (1 - f), about 6356752.314 m.
    const double b = 6378137.0 * (1 - 1 / 298.257223563);
    const double pole[3] = {0, 0, b};
    // Starts as true so that the check below proves the call has set it to false; the height it
    // returns is ellipsoidal.
    bool ortho = true;
    converter.convertWGS84Cartesian2WGS84Ellipsoidal(pole, ortho, und, valid, out);
    // The longitude in out[1] is left unchecked, because at the pole every longitude describes the
    // same point.
    EXPECT_NEAR(out[0], std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(out[2], 0.0, 1e-6);
    EXPECT_FALSE(ortho);
}

} // namespace

namespace {

// A WGS84 ellipsoidal geoid model (radians) over 46°..50° N, 8°..12° E with
// the same separation everywhere.
TransformationSetC withGeoid(const test::TempDirC& dir, float separation)
{
    test::GeoidSpecT raster;
    raster.lower = 46 * kDeg;
    raster.left = 8 * kDeg;
    raster.ns = raster.ew = 0.5 * kDeg;
    raster.rows = raster.columns = 9;
    // With one value at all nodes, interpolation returns it anywhere inside the raster, and the
    // expected heights follow without working out a position in it.
    raster.separation = [separation](uint32_t, uint32_t) { return separation; };
    const std::string file = dir.write("geoid.bin", test::geoidFile(raster));
    GeoidModelC model;
    model.SetFileName(file.c_str());
    model.SetSystemKind(SDI::CoordinateReferenceSystemC::CoordSystemKindT(2));
    model.SetDatumKind(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT(0));
    TransformationSetC set = classicalSystem();
    set.SetGeoidModel(&model);
    return set;
}

TEST(Converter, HeightsThroughTheGeoid)
{
    test::TempDirC dir;
    ConverterC converter;
    converter.InitializeFromTransformationSet(withGeoid(dir, 47.5f));
    ConverterImplC& impl = *converter.GetImpl();
    // Ends the test here if no geoid was loaded; the checks below would then fail for a reason
    // that is harder to see.
    ASSERT_NE(impl.getGeoid(), nullptr);

    // An ellipsoidal WGS84 height reaches the grid as the orthometric
    // height h − N; the undulation is referred to the local ellipsoid.
    const ODM::PositionC source = position(converterCrs(2, 0, 1), 48.5 * kDeg, 10.2 * kDeg, 400);
    ODM::PositionC grid;
    impl.convert2LocalGridPosition(source, grid);
    EXPECT_NEAR(grid.getCoords().getOrd1(), 5374268.466716, 2e-6);
    EXPECT_EQ(grid.getCRS().getHeightKind(), 2);
    EXPECT_NEAR(grid.getCoords().getOrd3(), 352.5, 1e-4);
    EXPECT_TRUE(grid.getUndulationMemento().isValid());
    EXPECT_EQ(grid.getUndulationMemento().getGeodeticDatum(), 1);
    // The undulation of the local datum is the local ellipsoidal height minus the orthometric one:
    // 347.803946 - 352.5 = -4.696, not the 47.5 of the raster.
    EXPECT_NEAR(grid.getUndulationMemento().getUndulation(), 347.803946 - 352.5, 1e-4);

    ODM::PositionC back;
    impl.convert2WGS84EllipsoidalPosition(grid, back);
    EXPECT_EQ(back.getCRS().getHeightKind(), 1);
    // Returns to 400 only if the way back adds an undulation of the matching datum: 352.5 + 47.5
    // in WGS84 terms. Mixing the two would be off by about 52 m.
    EXPECT_NEAR(back.getCoords().getOrd3(), 400.0, 1e-4);

    // Orthometric on request, and an error outside the geoid file.
    ODM::PositionC wgs = source;
    // Works in place, so a copy is passed and the source stays usable.
    EXPECT_TRUE(impl.transform2OrthoHgt(wgs));
    EXPECT_NEAR(wgs.getCoords().getOrd3(), 352.5, 1e-4);
    ODM::PositionC outside = position(converterCrs(2, 0, 1), 30 * kDeg, 10 * kDeg, 100);
    expectError([&] { impl.transform2OrthoHgt(outside); }, 61, "Point is outside of Geoid file");
    // In a conversion the same point only loses its undulation.
    ODM::PositionC result;
    // Latitude 30° lies south of the raster's edge at 46°. A direct request for an orthometric
    // height has to fail there, while a conversion can still deliver the ellipsoidal height and
    // says so in the height kind.
    impl.convert2LocalGridPosition(outside, result);
    EXPECT_EQ(result.getCRS().getHeightKind(), 1);

    // A geoid model whose file cannot be read is refused and dropped.
    GeoidModelC missing;
    missing.SetFileName((dir.path / "none.bin").c_str());
    expectError([&] { converter.SetGeoidModel(&missing); }, 60, "No Geoid File");
    // The model loaded before is gone too, so after a failed change the converter works without a
    // geoid and not with the old one.
    EXPECT_EQ(impl.getGeoidModel(), nullptr);
}

} // namespace

namespace {

TEST(Converter, GridCorrectionsAtTheProjectionStep)
{
    // A grid of corrections in grid coordinates: +0.25 m stored first,
    // −0.4 m second, which the bilinear method returns as (−0.4, 0.25).
    test::TempDirC dir;
    test::GridT g;
    // Covers 20 intervals of 10 km each way, northings 5300000 to 5500000 and eastings 3450000 to
    // 3650000, with the test point well inside.
    g.lower = 5300000;
    g.left = 3450000;
    g.gNS = g.gEW = 10000;
    g.rows = g.columns = 21;
    g.values.assign(2, test::BaseValueT{0, -1e9, 1e9, 8});
    // Component 0 is the one that ends up on the easting and component 1 on the northing; two
    // different values with opposite signs reveal a swap or a wrong sign.
    g.raw = [](unsigned k, uint32_t, uint32_t) { return k == 0 ? 0.25 : -0.4; };
    TESSELModelC model;
    model.SetFileName(dir.write("grid.bin", test::fieldFile(g)).c_str());
    model.SetModelKind(TESSELModelC::TESSELModelKindT(3));
    TransformationSetC set = classicalSystem();
    set.SetTESSELModel(&model);
    ConverterC converter;
    converter.InitializeFromTransformationSet(set);
    ConverterImplC& impl = *converter.GetImpl();
    ASSERT_NE(impl.getTESSEL(), nullptr);

    const ODM::PositionC source = position(converterCrs(2, 0, 1), 48.5 * kDeg, 10.2 * kDeg, 400);
    ODM::PositionC grid;
    impl.convert2LocalGridPosition(source, grid);
    EXPECT_NEAR(grid.getCoords().getOrd1(), 5374268.466716 - 0.4, 2e-6);
    EXPECT_NEAR(grid.getCoords().getOrd2(), 3588580.069492 + 0.25, 2e-6);
    // The corrections move the point in the plane only, so the height equals that of the
    // uncorrected chain.
    EXPECT_NEAR(grid.getCoords().getOrd3(), 347.803946, 1e-6);
    ODM::PositionC back;
    impl.convert2WGS84EllipsoidalPosition(grid, back);
    // The way back has to take the corrections off before the inverse projection; leaving 0.4 m in
    // would miss the latitude by about 6e-8 rad, far beyond this tolerance.
    EXPECT_NEAR(back.getCoords().getOrd1(), 48.5 * kDeg, 1e-12);
    EXPECT_NEAR(back.getCoords().getOrd2(), 10.2 * kDeg, 1e-12);

    // Outside the grid: 71, the result stays the source.
    ODM::PositionC result;
    // Latitude 40° projects to a northing near 4430000, below the grid's edge at 5300000. Unlike a
    // missing undulation, a missing correction would falsify the coordinates, so the whole
    // conversion fails.
    expectError([&] { impl.convert2LocalGridPosition(position(converterCrs(2, 0, 1), 40 * kDeg, 10 * kDeg, 0), result); }, 71,
                "Point is outside of the grid");
    // A model whose file cannot be read is refused and dropped.
    TESSELModelC missing;
    missing.SetFileName((dir.path / "none.bin").c_str());
    missing.SetModelKind(TESSELModelC::TESSELModelKindT(3));
    expectError([&] { converter.SetTESSELModel(&missing); }, 70, "No TESSEL File");
    // As with the geoid, the earlier model is dropped together with the refused one.
    EXPECT_EQ(impl.getTESSELModel(), nullptr);
}

} // namespace
