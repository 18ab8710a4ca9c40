#include "CVT_Ellipsoid.h"
#include "CVT_Error.h"
#include "CVT_FieldFileWriter.h"
#include "CVT_GridFileWriter.h"
#include "CVT_Tessel.h"
#include "CVT_TesselDiffValueCache.h"
#include "CVT_TesselDiffValueCacheImpl.h"
#include "CVT_TesselImpl.h"
#include "CVT_TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

// Synthetic field files written byte by byte from the record layout, and
// corrections compared with bilinear, cubic-convolution (Keys kernel) and
// quadratic Lagrange interpolation computed here from the nodes' values.

namespace {

using namespace CVT;
using test::BytesC;
using test::expectError;
using test::kDeg;
using test::TempDirC;
using test::BaseValueT;
using test::GridT;
using test::fieldFile;
using test::putArea;
using test::putNodes;

constexpr int32_t kNoSub = 0x7FFFFFFF;

// Node values that differ in every direction, so that a swapped index or
// a wrong neighbour shows.
double wave(unsigned k, uint32_t i, uint32_t j)
{
    return 0.8 * std::sin(0.7 * i + 1.3 * j + k) + 0.05 * i - 0.03 * j * (k + 1) + 0.011 * i * j;
}

// --- independent references, in node units t (north) and u (east)

using NodeValueT = std::function<double(int, int)>;

double refBilinear(const NodeValueT& v, double t, double u)
{
    const int i = static_cast<int>(std::floor(t));
    const int j = static_cast<int>(std::floor(u));
    const double a = t - i;
    const double b = u - j;
    return v(i, j) * (1 - a) * (1 - b) + v(i + 1, j) * a * (1 - b) + v(i, j + 1) * (1 - a) * b + v(i + 1, j + 1) * a * b;
}

double keys(double s)
{
    s = std::fabs(s);
    if (s <= 1) {
        return 1.5 * s * s * s - 2.5 * s * s + 1;
    }
    return s < 2 ? -0.5 * s * s * s + 2.5 * s * s - 4 * s + 2 : 0.0;
}

double refCubic(const NodeValueT& v, double t, double u)
{
    const int i = static_cast<int>(std::floor(t));
    const int j = static_cast<int>(std::floor(u));
    double sum = 0;
    for (int a = i - 1; a <= i + 2; ++a) {
        for (int b = j - 1; b <= j + 2; ++b) {
            sum += keys(t - a) * keys(u - b) * v(a, b);
        }
    }
    return sum;
}

// Quadratic Lagrange through the 3 x 3 nodes around the nearest node.
double refQuadratic(const NodeValueT& v, double t, double u)
{
    const auto nearest = [](double s) {
        const double f = std::floor(s);
        return static_cast<int>(s - f <= 0.5 ? f : f + 1);
    };
    const int i = nearest(t);
    const int j = nearest(u);
    double wi[3];
    double wj[3];
    test::lagrange3(t - i, wi);
    test::lagrange3(u - j, wj);
    double sum = 0;
    for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
            sum += wi[a + 1] * wj[b + 1] * v(i + a, j + b);
        }
    }
    return sum;
}

TesselC openTesselReader(const std::string& file)
{
    TesselC reader;
    reader.TESSEL_OpenTesselFile(file.c_str(), "rb");
    reader.TESSEL_SetTesselActive();
    return reader;
}

TEST(Tessel, ForwardCorrectionsOfEveryValueTypeAndMethod)
{
    TempDirC dir;
    struct TypeCase {
        uint8_t type;
        uint16_t flag;
        double base;
        double scale; // raw = round(wave * scale) for the integer types
    };
    const TypeCase types[] = {{1, 8, 0.001, 1000}, {2, 0, 0.5, 100000}, {4, 0, 0.0, 1}, {8, 0, 0.0, 1}};
    // Points in node units, visited in this order so that the window grows
    // north, east, jumps back south-west and lands on a node.
    const double points[][2] = {{5.3, 4.6}, {7.8, 5.2}, {11.8, 9.4}, {1.2, 1.7}, {6.0, 5.0}, {9.45, 2.35}, {3.7, 8.9}};
    for (const TypeCase& tc : types) {
        for (uint32_t method : {1u, 2u, 4u, 8u}) {
            GridT g;
            g.interpolMethod = method;
            g.flag = tc.flag;
            g.values.assign(3, BaseValueT{tc.base, -1e9, 1e9, tc.type});
            g.raw = [&](unsigned k, uint32_t i, uint32_t j) {
                const double w = wave(k, i, j);
                return tc.type <= 2 ? std::round(w * tc.scale) : w;
            };
            TesselC reader = openTesselReader(dir.write("grid.bin", fieldFile(g)));
            for (const auto& p : points) {
                const double in[3] = {g.lower + p[0] * g.gNS, g.left + p[1] * g.gEW, 400.0};
                double out[3] = {0, 0, 0};
                const std::string where = "type " + std::to_string(tc.type) + " method " + std::to_string(method) +
                                          " at " + std::to_string(p[0]) + "," + std::to_string(p[1]);
                ASSERT_NO_THROW(reader.TESSEL_InterpoFwd(in, out)) << where;
                const auto value = [&](unsigned k) -> NodeValueT {
                    return [&g, k](int i, int j) { return g.decoded(k, static_cast<uint32_t>(i), static_cast<uint32_t>(j)); };
                };
                const double t = (in[0] - g.lower) / g.gNS;
                const double u = (in[1] - g.left) / g.gEW;
                const double tol = 1e-9 * (1 + std::fabs(tc.base * tc.scale));
                switch (method) {
                case 1:
                    EXPECT_NEAR(out[0], refBilinear(value(1), t, u), tol) << where;
                    EXPECT_NEAR(out[1], refBilinear(value(0), t, u), tol) << where;
                    break;
                case 2:
                    for (unsigned k = 0; k < 3; ++k) {
                        EXPECT_NEAR(out[k], -refBilinear(value(k), t, u), tol) << where;
                    }
                    break;
                case 4:
                    EXPECT_NEAR(out[0], -refCubic(value(1), t, u), tol) << where;
                    EXPECT_NEAR(out[1], -refCubic(value(0), t, u), tol) << where;
                    break;
                default:
                    EXPECT_NEAR(out[0], refQuadratic(value(1), t, u), tol) << where;
                    EXPECT_NEAR(out[1], refQuadratic(value(0), t, u), tol) << where;
                    break;
                }
                if (p[0] == 6.0 && method == 1) {
                    // On a node the node's own values come back exactly.
                    EXPECT_EQ(out[0], g.decoded(1, 6, 5));
                    EXPECT_EQ(out[1], g.decoded(0, 6, 5));
                }
            }
        }
    }
}

TEST(Tessel, RadiansMissingValuesAndTheGridBorder)
{
    TempDirC dir;
    GridT g;
    g.lower = 45.5;
    g.left = 8.3;
    g.gNS = g.gEW = 0.1;
    g.rows = g.columns = 10;
    g.method = 1;
    g.flag = 8;
    g.values.assign(2, BaseValueT{0.001, -32767, 32767, 1});
    g.raw = [](unsigned k, uint32_t i, uint32_t j) {
        return i == 4 && j == 4 && k == 0 ? 32767.0 : std::round(wave(k, i, j) * 1000);
    };
    TesselC reader = openTesselReader(dir.write("grid.bin", fieldFile(g)));

    // (0.8, 0.15) radians is looked up at 45.8366236, 8.5943669 degrees.
    const double rad[3] = {0.8, 0.15, 0.0};
    double out[2];
    reader.TESSEL_InterpoFwd(rad, out);
    const NodeValueT second = [&](int i, int j) { return g.decoded(1, i, j); };
    EXPECT_NEAR(out[0], refBilinear(second, (45.8366236 - 45.5) / 0.1, (8.5943669 - 8.3) / 0.1), 1e-6);

    const auto at = [&](double t, double u) {
        return std::array<double, 3>{(45.5 + t * 0.1) * kDeg, (8.3 + u * 0.1) * kDeg, 0.0};
    };
    // A missing value fails every cell around it, not the others.
    expectError([&] { reader.TESSEL_InterpoFwd(at(4.5, 3.5).data(), out); }, 70, "Tessel conv factor is invalid");
    EXPECT_NO_THROW(reader.TESSEL_InterpoFwd(at(6.5, 6.5).data(), out));
    // Beyond the northern border: refused before any node is read; on the
    // last row the block reaches nodes outside the grid.
    expectError([&] { reader.TESSEL_InterpoFwd(at(9.2, 2.5).data(), out); }, 71, "Point is outside of the grid");
    expectError([&] { reader.TESSEL_InterpoFwd(at(2.5, -0.5).data(), out); }, 71, "Point is outside of the grid");
    g.method = 0;
    g.gNS = 0.125; // exact in binary: the point lies exactly on the last row
    TesselC degrees = openTesselReader(dir.write("degrees.bin", fieldFile(g)));
    const double lastRow[3] = {45.5 + 9 * 0.125, 8.55, 0};
    expectError([&] { degrees.TESSEL_InterpoFwd(lastRow, out); }, 70, "Tessel conv factor is invalid");

    // A copy keeps working after the original has gone: they share the file.
    auto copy = std::make_unique<TesselC>(reader);
    reader = TesselC();
    EXPECT_FALSE(reader.TESSEL_bTesselFileIsOpen());
    EXPECT_TRUE(copy->TESSEL_bTesselFileIsOpen());
    EXPECT_NO_THROW(copy->TESSEL_InterpoFwd(at(1.5, 8.5).data(), out));
}

TEST(Tessel, SubGridsAnswerInsideTheirCellAndFallBackToTheMainGrid)
{
    TempDirC dir;
    GridT g;
    g.lower = g.left = 0.0;
    g.gNS = g.gEW = 1.0;
    g.rows = g.columns = 6;
    g.flag = 4;
    g.values = {{0, -1e9, 1e9, 8}, {0, -1e9, 1e9, 8}, {0, 0, 0, 2}};
    g.raw = wave;
    GridT sub;
    sub.lower = sub.left = 2.0;
    sub.gNS = sub.gEW = 0.25;
    sub.rows = sub.columns = 4; // up to 2.75: the cell's northern quarter is not covered
    sub.values = {{0, -1e9, 1e9, 8}, {0, -1e9, 1e9, 8}};
    sub.raw = [](unsigned k, uint32_t i, uint32_t j) { return 10.0 + k + 0.3 * i - 0.2 * j; };

    int32_t subAt = 0;
    g.subGridPos = [&](uint32_t i, uint32_t j) { return i == 2 && j == 2 ? subAt : kNoSub; };
    subAt = static_cast<int32_t>(fieldFile(g).size());
    BytesC file = fieldFile(g);
    file.text("", 32);
    putArea(file, sub);
    putNodes(file, sub);
    TesselC reader = openTesselReader(dir.write("grid.bin", file));

    const NodeValueT mainFirst = [&](int i, int j) { return g.decoded(0, i, j); };
    const NodeValueT subFirst = [&](int i, int j) { return sub.decoded(0, i, j); };
    struct Case {
        double north, east;
        bool inSubGrid;
    };
    const Case cases[] = {
        {2.3, 2.6, true},   // inside the sub-grid
        {1.5, 2.5, false},  // a cell without a sub-grid
        {2.75, 2.4, false}, // on the sub-grid's northern border
        {2.8, 2.4, false},  // in the cell, beyond the sub-grid's nodes: its markers fail, the main grid answers
        {2.1, 2.2, true},
    };
    for (const Case& c : cases) {
        const double in[3] = {c.north, c.east, 0};
        double out[2];
        ASSERT_NO_THROW(reader.TESSEL_InterpoFwd(in, out)) << c.north << "," << c.east;
        const double expected = c.inSubGrid ? refBilinear(subFirst, (c.north - 2) / 0.25, (c.east - 2) / 0.25)
                                            : refBilinear(mainFirst, c.north, c.east);
        EXPECT_NEAR(out[1], expected, 1e-12) << c.north << "," << c.east;
    }
    EXPECT_EQ(reader.GetImpl()->numSubGrids, 1);

    // Preloading a rectangle reads its sub-grids whole.
    TesselC preload = openTesselReader(dir.write("grid2.bin", file));
    const double sw[3] = {1.5, 1.5, 0};
    const double ne[3] = {3.5, 3.5, 0};
    preload.TESSEL_GetDiffValues(sw, ne);
    ASSERT_EQ(preload.GetImpl()->subGrids.size(), 1u);
    EXPECT_TRUE(preload.GetImpl()->subGrids[0].loaded);
    EXPECT_EQ(preload.GetImpl()->subGrids[0].rowCount, 6u); // trunc(0.75 / 0.25) + 3
    expectError([&] { preload.TESSEL_GetDiffValues(ne, sw); }, 71, "Point is outside of the grid");

    // A sub-grid position beyond the file is refused, not followed.
    subAt = 1 << 20;
    TesselC broken = openTesselReader(dir.write("grid3.bin", fieldFile(g)));
    const double in[3] = {2.3, 2.6, 0};
    double out[2];
    EXPECT_EQ(test::errorKindOf([&] { broken.TESSEL_InterpoFwd(in, out); }), 70) << "a sub-grid beyond the file was read";
}

TEST(Tessel, InverseCorrectionsCarryThePointBack)
{
    TempDirC dir;
    GridT g;
    g.values.assign(2, BaseValueT{0, -1e9, 1e9, 8});
    g.raw = [](unsigned k, uint32_t i, uint32_t j) { return 0.02 * wave(k, i, j); };
    for (uint32_t method : {1u, 4u, 8u}) {
        g.interpolMethod = method;
        TesselC reader = openTesselReader(dir.write("grid.bin", fieldFile(g)));
        const double given[3] = {46.537, 7.611, 0};
        double b[3] = {0, 0, 0};
        reader.TESSEL_InterpoBck(given, b);
        // P0 + forward corrections at P0 = the given point.
        const double p0[3] = {given[0] - b[0], given[1] - b[1], 0};
        double fwd[2];
        reader.TESSEL_InterpoFwd(p0, fwd);
        EXPECT_NEAR(p0[0] + fwd[0], given[0], 1e-9) << method;
        EXPECT_NEAR(p0[1] + fwd[1], given[1], 1e-9) << method;

        // A buffer starting at 1.0 is taken as found.
        double found[3] = {1.0, 0.5, 0};
        reader.TESSEL_InterpoBck(given, found);
        EXPECT_EQ(found[1], 0.5);
    }

    // The same corrections everywhere: found after two interpolations.
    g.interpolMethod = 1;
    g.method = 4;
    g.raw = [](unsigned k, uint32_t, uint32_t) { return k == 0 ? 0.003 : -0.002; };
    TesselC constant = openTesselReader(dir.write("const.bin", fieldFile(g)));
    const double given[3] = {46.5, 7.5, 0};
    double b[3] = {0, 0, 0};
    constant.TESSEL_InterpoBck(given, b);
    EXPECT_DOUBLE_EQ(b[0], -0.002);
    EXPECT_DOUBLE_EQ(b[1], 0.003);

    // Three cartesian corrections need the ellipsoid to move the point.
    GridT three;
    three.method = 2;
    three.interpolMethod = 2;
    three.values.assign(3, BaseValueT{0, -1e9, 1e9, 8});
    three.raw = [](unsigned k, uint32_t i, uint32_t j) { return 3.0 * wave(k, i, j); };
    TesselC reader = openTesselReader(dir.write("three.bin", fieldFile(three)));
    const double point[3] = {46.61, 7.77, 500.0};
    double c[3] = {0, 0, 0};
    expectError([&] { reader.TESSEL_InterpoBck(point, c); }, 70, "No ellipsoid is set!");
    const EllipsoidC bessel = test::besselEllipsoid();
    reader.SetRefEllipsoid(&bessel);
    reader.TESSEL_InterpoBck(point, c);
    // Moving the point's cartesian position by the corrections gives the
    // point whose forward corrections they are.
    const double a = 6377397.155;
    const double f = 1 / 299.1528128;
    const double e2 = f * (2 - f);
    const auto toCartesian = [&](const double ell[3], double xyz[3]) {
        const double lat = ell[0] * kDeg;
        const double lon = ell[1] * kDeg;
        const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
        xyz[0] = (n + ell[2]) * std::cos(lat) * std::cos(lon);
        xyz[1] = (n + ell[2]) * std::cos(lat) * std::sin(lon);
        xyz[2] = (n * (1 - e2) + ell[2]) * std::sin(lat);
    };
    double xyz[3];
    toCartesian(point, xyz);
    for (int i = 0; i < 3; ++i) {
        xyz[i] -= c[i];
    }
    // Back to latitude and longitude by fixed-point iteration.
    const double p = std::hypot(xyz[0], xyz[1]);
    double lat = std::atan2(xyz[2], p * (1 - e2));
    double h = 0;
    for (int k = 0; k < 20; ++k) {
        const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
        h = p / std::cos(lat) - n;
        lat = std::atan2(xyz[2], p * (1 - e2 * n / (n + h)));
    }
    const double p0[3] = {lat / kDeg, std::atan2(xyz[1], xyz[0]) / kDeg, h};
    double fwd[3];
    reader.TESSEL_InterpoFwd(p0, fwd);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(fwd[i], c[i], 1e-7) << i;
    }
}

TEST(Tessel, InverseOfACartesianPosition)
{
    // Method bit 0: the inverse takes a local cartesian position, looks it
    // up at its latitude and longitude and starts from no corrections.
    TempDirC dir;
    GridT g;
    g.method = 1;
    g.values.assign(2, BaseValueT{0, -1e9, 1e9, 8});
    g.raw = [](unsigned k, uint32_t i, uint32_t j) { return 1e-4 * wave(k, i, j); };
    TesselC reader = openTesselReader(dir.write("grid.bin", fieldFile(g)));
    const double a = 6377397.155, f = 1 / 299.1528128, e2 = f * (2 - f);
    const double lat = 46.63 * kDeg, lon = 7.81 * kDeg, h = 300;
    const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
    const double xyz[3] = {(n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
                           (n * (1 - e2) + h) * std::sin(lat)};
    double b[3] = {5, 5, 5};
    expectError([&] { reader.TESSEL_InterpoBck(xyz, b); }, 70, "No ellipsoid is set!");
    EllipsoidC bessel(u"Bessel", a, f);
    reader.SetRefEllipsoid(&bessel);
    reader.TESSEL_InterpoBck(xyz, b);
    // In degrees: P0 + forward corrections at P0 = the position's own point,
    // to what the method's tolerance of 1e-4 leaves.
    const double p0[3] = {lat / kDeg - b[0], lon / kDeg - b[1], 0};
    const double p0rad[3] = {p0[0] * kDeg, p0[1] * kDeg, 0};
    double fwd[2];
    reader.TESSEL_InterpoFwd(p0rad, fwd);
    EXPECT_NEAR(p0[0] + fwd[0], lat / kDeg, 1e-6);
    EXPECT_NEAR(p0[1] + fwd[1], lon / kDeg, 1e-6);
    EXPECT_GT(std::fabs(b[0]), 1e-5);
}

TEST(Tessel, RefusedCallsAndHeaders)
{
    TempDirC dir;
    TesselC reader;
    expectError([&] { reader.TESSEL_SetTesselActive(); }, 70, "The fieldfile is not open");
    expectError([&] { reader.TESSEL_OpenTesselFile(std::string(256, 'n').c_str(), "rb"); }, 70,
                "The file name is too long");

    GridT g;
    g.values.assign(2, BaseValueT{0, -1e9, 1e9, 8});
    g.raw = wave;
    g.interpolMethod = 3;
    TesselC wrong = openTesselReader(dir.write("wrong.bin", fieldFile(g)));
    const double in[3] = {46.5, 7.5, 0};
    double out[3] = {0, 0, 0};
    expectError([&] { wrong.TESSEL_InterpoFwd(in, out); }, 70, "Wrong Interpolation Method");
    expectError([&] { wrong.TESSEL_InterpoBck(in, out); }, 70, "Wrong Interpolation Method");

    // The header query reads and closes; a corrupt header leaves the file open.
    g.interpolMethod = 1;
    const std::string good = dir.write("good.bin", fieldFile(g));
    TesselFileBodyC body;
    reader.TESSEL_GetTesselFileBodyData(good.c_str(), body);
    EXPECT_STREQ(body.GetName(), "GRID");
    EXPECT_FALSE(reader.TESSEL_bTesselFileIsOpen());
    BytesC corrupt = fieldFile(g);
    corrupt.bytes.erase(corrupt.bytes.end() - 3, corrupt.bytes.end()); // three bytes short
    const std::string bad = dir.write("bad.bin", corrupt);
    expectError([&] { reader.TESSEL_GetTesselFileBodyData(bad.c_str(), body); }, 70,
                "Raster does not fit the field file");
    EXPECT_TRUE(reader.TESSEL_bTesselFileIsOpen());
}

TEST(TesselDiffValueCache, WindowsLoadGrowAndShrink)
{
    TempDirC dir;
    GridT g;
    g.flag = 8;
    g.values.assign(2, BaseValueT{0.001, -32767, 32767, 1});
    g.raw = [](unsigned k, uint32_t i, uint32_t j) { return std::round(wave(k, i, j) * 1000); };
    TesselFieldFileImplC field;
    field.setPathFileName(dir.write("grid.bin", fieldFile(g)).c_str());
    field.open();
    field.readFileBody();

    TesselDiffValueCacheImplC cache;
    cache.field = field;
    // A point in cell (1, 5): 8 x 8 nodes from (-2, 2), three rows outside.
    cache.positionNorth = 46.0 + 1.5 * 0.1;
    cache.positionEast = 7.0 + 5.5 * 0.125;
    cache.load();
    ASSERT_TRUE(cache.loaded);
    EXPECT_EQ(cache.firstRow, -2);
    EXPECT_EQ(cache.firstColumn, 2);
    EXPECT_NEAR(cache.smallestNorth, 45.8, 1e-12);
    EXPECT_NEAR(cache.largestEast, 7.0 + 9 * 0.125, 1e-12);
    int16_t marker;
    std::memcpy(&marker, cache.node(0, 0).values.diffValues.data(), 2);
    EXPECT_EQ(marker, 32767);
    EXPECT_NEAR(cache.value(cache.node(3, 1), 1), g.decoded(1, 1, 3), 1e-12);

    // 1.5 spacings north of the window: four more rows, same first row.
    cache.positionNorth = cache.largestNorth + 1.5 * 0.1;
    cache.load();
    EXPECT_EQ(cache.rowCount, 12u);
    EXPECT_EQ(cache.firstRow, -2);
    // 2.5 spacings south: trunc(2.5) + 4 more rows, starting three below.
    cache.positionNorth = cache.smallestNorth - 2.5 * 0.1;
    cache.load();
    EXPECT_EQ(cache.rowCount, 18u);
    EXPECT_EQ(cache.firstRow, -7);
    // Far away: the window starts again at its default size.
    cache.positionNorth = 46.0 + 1e6;
    cache.load();
    EXPECT_EQ(cache.rowCount, 8u);

    TesselDiffValueCacheC handle;
    TesselDiffValueCacheImplC& h = *handle.GetImpl();
    h.field = field;
    h.positionNorth = 46.55;
    h.positionEast = 7.55;
    handle.SetMaxSize(8);
    EXPECT_FALSE(h.loaded);
    handle.SetMaxSize(4);
    EXPECT_EQ(h.rowCount, 4u);
    EXPECT_EQ(h.columnCount, 4u);
    EXPECT_EQ(h.nodes.size(), 16u);
    EXPECT_EQ(handle.PosInSubRaster(), kNoSub);
    TesselRasterPntDiffValueC& node = handle.ReadRasterPoint(3, 2);
    EXPECT_NEAR(node.GetNorth(), 46.2, 1e-12);
    EXPECT_NEAR(node.GetEast(), 7.375, 1e-12);
    EXPECT_TRUE(node.GetPointValid());
    EXPECT_EQ(node.GetTesselDiffValue().GetLengthDiffValues(), 4);
    int16_t stored;
    std::memcpy(&stored, node.GetTesselDiffValue().GetDiffValues() + 2, 2);
    EXPECT_EQ(stored, static_cast<int16_t>(g.raw(1, 2, 3)));
}

} // namespace
