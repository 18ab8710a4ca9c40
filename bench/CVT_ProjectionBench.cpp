// Map projections and the converter chain beside PROJ on the same points.
// Pairs are named "<measure>/ours" and "<measure>/PROJ" so bench/run can
// print their ratio.
#include "CVT_TestHelpers.h"
#include "CVT_Converter.h"
#include "CVT_ConverterImpl.h"
#include "CVT_Ellipsoid.h"
#include "CVT_MapProjection.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace {

using namespace CVT;
using test::kDeg;

constexpr std::size_t kPoints = 1000000;

// Latitudes 0 to 84°, longitudes within 2.4° of the central meridian 9° E (inside the 3° Gauss-Krueger zone with its tolerance)
// (UTM zone 32 and the Gauss-Krueger zone of the classical system).
struct PointsT {
    std::vector<double> lat, lon, h;
    PointsT()
    {
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> latitude(0.0, 84.0), offset(-2.4, 2.4), height(0.0, 2000.0);
        for (std::size_t i = 0; i < kPoints; ++i) {
            lat.push_back(latitude(random) * kDeg);
            lon.push_back((9.0 + offset(random)) * kDeg);
            h.push_back(height(random));
        }
    }
};

const PointsT& points()
{
    static const PointsT p;
    return p;
}

void setItems(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}

void utmOurs(benchmark::State& state)
{
    UtmPrjParamC utm;
    utm.SetZoneNumber(32);
    utm.SetHemisphere(UtmPrjParamC::Northern);
    ProjectionC projection(u"UTM", &utm);
    EllipsoidC wgs84(u"WGS84", 6378137.0, 1 / 298.257223563);
    MapProjectionC map(&projection, &wgs84);
    const PointsT& p = points();
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t i = 0; i < kPoints; ++i) {
            double north, east, lat, lon;
            map.Geo2Grid(p.lat[i], p.lon[i], north, east);
            map.Grid2Geo(north, east, lat, lon);
            sum += lat + lon;
        }
        benchmark::DoNotOptimize(sum);
    }
    setItems(state);
}

// A PROJ transformation in radians (input and output angles as PROJ's own
// operations take them), run forward then inverse over whole arrays.
void projRoundTrip(benchmark::State& state, const char* definition, bool withHeight)
{
    PJ_CONTEXT* context = proj_context_create();
    PJ* operation = proj_create(context, definition);
    if (operation == nullptr) {
        state.SkipWithError("PROJ refuses the definition");
        proj_context_destroy(context);
        return;
    }
    const PointsT& p = points();
    std::vector<double> x, y, z;
    for (auto _ : state) {
        state.PauseTiming();
        x.assign(p.lon.begin(), p.lon.end());
        y.assign(p.lat.begin(), p.lat.end());
        z.assign(p.h.begin(), p.h.end());
        state.ResumeTiming();
        double* zs = withHeight ? z.data() : nullptr;
        const std::size_t zn = withHeight ? kPoints : 0;
        proj_trans_generic(operation, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                           zs, sizeof(double), zn, nullptr, 0, 0);
        proj_trans_generic(operation, PJ_INV, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                           zs, sizeof(double), zn, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    setItems(state);
    proj_destroy(operation);
    proj_context_destroy(context);
}

void utmProj(benchmark::State& state)
{
    projRoundTrip(state, "+proj=utm +zone=32 +ellps=WGS84", false);
}

void utmProjApprox(benchmark::State& state)
{
    // The series PROJ offers beside its default (which is exact to the
    // millimetre far beyond the zone): the same kind of series as ours.
    projRoundTrip(state, "+proj=utm +approx +zone=32 +ellps=WGS84", false);
}

void chainOurs(benchmark::State& state)
{
    ConverterC converter;
    converter.InitializeFromTransformationSet(test::classicalSystem());
    ConverterImplC& impl = *converter.GetImpl();
    const PointsT& p = points();
    const auto wgs84 = ConverterImplC::crs(2, 0, 1);
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t i = 0; i < kPoints; ++i) {
            const double in[3] = {p.lat[i], p.lon[i], p.h[i]};
            double grid[3], back[3];
            float und = 0;
            bool valid = false;
            auto target = ConverterImplC::crs(3, 1, 2);
            impl.convert2(in, wgs84, und, valid, target, grid);
            auto source = target;
            target = wgs84;
            impl.convert2(grid, source, und, valid, target, back);
            sum += back[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    setItems(state);
}

// The classical system's chain: Helmert from WGS84 to Bessel, then the
// Gauss-Krueger zone (the same pipeline the converter's tests check against).
constexpr const char* kClassicalPipeline =
    "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +exact +convention=coordinate_frame "
    "+x=-582 +y=-105 +z=-414 +rx=-1.04 +ry=-0.35 +rz=3.08 +s=-8.3 +step +inv +proj=cart +ellps=bessel "
    "+step +proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +ellps=bessel";

void chainProj(benchmark::State& state)
{
    projRoundTrip(state, kClassicalPipeline, true);
}

} // namespace

BENCHMARK(utmOurs)->Name("UTM forward+inverse/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(utmProj)->Name("UTM forward+inverse/PROJ")->Unit(benchmark::kMillisecond);
BENCHMARK(utmProjApprox)->Name("UTM forward+inverse (PROJ series)/PROJ")->Unit(benchmark::kMillisecond);
BENCHMARK(chainOurs)->Name("WGS84 to local grid and back/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(chainProj)->Name("WGS84 to local grid and back/PROJ")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
