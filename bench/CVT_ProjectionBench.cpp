// Map projections and the converter chain beside PROJ on the same points.
// Pairs are named "<measure>/ours" and "<measure>/<PROJ's form>" so bench/run
// can print their ratios. Before a rate counts, both sides' results on all
// the points are compared (utmAgreement, chainAgreement).
#include "CVT_TestHelpers.h"
#include "CVT_Converter.h"
#include "CVT_ConverterImpl.h"
#include "CVT_Ellipsoid.h"
#include "CVT_MapProjection.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace CVT;
using test::kDeg;

constexpr std::size_t kPoints = 1000000;

// Latitudes 0 to 84°, longitudes within `halfWidth` degrees of the central
// meridian 9° E (UTM zone 32 and the Gauss-Krueger zone of the classical
// system).
struct PointsT {
    std::vector<double> lat, lon, h;
    explicit PointsT(double halfWidth)
    {
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> latitude(0.0, 84.0), offset(-halfWidth, halfWidth), height(0.0, 2000.0);
        for (std::size_t i = 0; i < kPoints; ++i) {
            lat.push_back(latitude(random) * kDeg);
            lon.push_back((9.0 + offset(random)) * kDeg);
            h.push_back(height(random));
        }
    }
};

// The whole UTM zone (±3°).
const PointsT& utmPoints()
{
    static const PointsT p(3.0);
    return p;
}

// Inside the 3° Gauss-Krueger zone with its tolerance.
const PointsT& chainPoints()
{
    static const PointsT p(2.4);
    return p;
}

void setItems(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}

// Largest difference between two series of values.
double largestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    }
    return largest;
}

// Coordinates of all the points, each as two series.
struct SeriesPairT {
    std::vector<double> first, second;
};

// UTM zone 32 north on WGS84, our way.
struct OurUtmT {
    UtmPrjParamC utm;
    ProjectionC projection;
    EllipsoidC wgs84;
    MapProjectionC map;

    OurUtmT()
        : projection(u"UTM", zone32(utm)), wgs84(u"WGS84", 6378137.0, 1 / 298.257223563), map(&projection, &wgs84)
    {
    }

    static UtmPrjParamC* zone32(UtmPrjParamC& utm)
    {
        utm.SetZoneNumber(32);
        utm.SetHemisphere(UtmPrjParamC::Northern);
        return &utm;
    }

    // Easting and northing of each point.
    SeriesPairT forward(const std::vector<double>& lat, const std::vector<double>& lon)
    {
        SeriesPairT grid{std::vector<double>(lat.size()), std::vector<double>(lat.size())};
        for (std::size_t i = 0; i < lat.size(); ++i) {
            map.Geo2Grid(lat[i], lon[i], grid.second[i], grid.first[i]);
        }
        return grid;
    }

    // Longitude and latitude of each grid point.
    SeriesPairT inverse(const SeriesPairT& grid)
    {
        SeriesPairT geo{std::vector<double>(grid.first.size()), std::vector<double>(grid.first.size())};
        for (std::size_t i = 0; i < grid.first.size(); ++i) {
            map.Grid2Geo(grid.second[i], grid.first[i], geo.second[i], geo.first[i]);
        }
        return geo;
    }
};

// A PROJ operation in radians (input and output angles as PROJ's own
// operations take them).
class ProjOperationC {
public:
    explicit ProjOperationC(const char* definition)
        : m_context(proj_context_create()), m_operation(proj_create(m_context, definition))
    {
    }
    ~ProjOperationC()
    {
        proj_destroy(m_operation);
        proj_context_destroy(m_context);
    }
    ProjOperationC(const ProjOperationC&) = delete;
    ProjOperationC& operator=(const ProjOperationC&) = delete;

    bool valid() const { return m_operation != nullptr; }

    // x, y (and z, when given) transformed in place over whole arrays.
    void transform(PJ_DIRECTION direction, std::vector<double>& x, std::vector<double>& y, std::vector<double>* z) const
    {
        proj_trans_generic(m_operation, direction, x.data(), sizeof(double), x.size(), y.data(), sizeof(double),
                           y.size(), z != nullptr ? z->data() : nullptr, sizeof(double), z != nullptr ? z->size() : 0,
                           nullptr, 0, 0);
    }

private:
    PJ_CONTEXT* m_context;
    PJ* m_operation;
};

constexpr const char* kUtmApprox = "+proj=utm +approx +zone=32 +ellps=WGS84";
constexpr const char* kUtmExact = "+proj=utm +zone=32 +ellps=WGS84";

// How far apart two series forms of the same projection may lie at the
// points: 0.2 mm on the grid, 2 mm on the ground for the geographic
// coordinates an inverse gives (ours stops at the fifth and sixth powers of
// the distance from the central meridian, PROJ's series at the eighth; 3.4°
// off the meridian they part by 0.1 mm forward).
constexpr double kGridTolerance = 2e-4;
constexpr double kAngleTolerance = 2e-3 / 6378137.0;

// How far our UTM series lies from PROJ's series (+approx) over all the
// points, forward (grid metres) and inverse (radians, from PROJ's exact grid
// coordinates), and, for comparison, how far PROJ's series lies from its
// exact form.
struct UtmAgreementT {
    double forward = 0.0, seriesForward = 0.0;
    double inverse = 0.0, seriesInverse = 0.0;
    bool agrees() const { return forward <= kGridTolerance && inverse <= kAngleTolerance; }
};

const UtmAgreementT& utmAgreement()
{
    static const UtmAgreementT agreement = [] {
        const PointsT& p = utmPoints();
        const ProjOperationC approx(kUtmApprox), exact(kUtmExact);
        OurUtmT ours;
        const auto projForward = [&p](const ProjOperationC& operation) {
            SeriesPairT grid{p.lon, p.lat};
            operation.transform(PJ_FWD, grid.first, grid.second, nullptr);
            return grid;
        };
        const auto projInverse = [](const ProjOperationC& operation, SeriesPairT geo) {
            operation.transform(PJ_INV, geo.first, geo.second, nullptr);
            return geo;
        };
        const SeriesPairT ourGrid = ours.forward(p.lat, p.lon), approxGrid = projForward(approx),
                          exactGrid = projForward(exact);
        const SeriesPairT ourGeo = ours.inverse(exactGrid), approxGeo = projInverse(approx, exactGrid),
                          exactGeo = projInverse(exact, exactGrid);
        UtmAgreementT a;
        a.forward = std::max(largestDifference(ourGrid.first, approxGrid.first),
                             largestDifference(ourGrid.second, approxGrid.second));
        a.seriesForward = std::max(largestDifference(approxGrid.first, exactGrid.first),
                                   largestDifference(approxGrid.second, exactGrid.second));
        a.inverse = std::max(largestDifference(ourGeo.first, approxGeo.first),
                             largestDifference(ourGeo.second, approxGeo.second));
        a.seriesInverse = std::max(largestDifference(approxGeo.first, exactGeo.first),
                                   largestDifference(approxGeo.second, exactGeo.second));
        return a;
    }();
    return agreement;
}

// Skips the benchmark unless our UTM agrees with PROJ's series; the
// differences go with the results.
bool utmAgrees(benchmark::State& state)
{
    const UtmAgreementT& a = utmAgreement();
    state.counters["fwd_diff_m"] = a.forward;
    state.counters["series_fwd_diff_m"] = a.seriesForward;
    state.counters["inv_diff_rad"] = a.inverse;
    state.counters["series_inv_diff_rad"] = a.seriesInverse;
    if (!a.agrees()) {
        state.SkipWithError("our UTM and PROJ's series part by more than the tolerance");
    }
    return a.agrees();
}

void utmOurs(benchmark::State& state)
{
    if (!utmAgrees(state)) {
        return;
    }
    OurUtmT ours;
    const PointsT& p = utmPoints();
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t i = 0; i < kPoints; ++i) {
            double north, east, lat, lon;
            ours.map.Geo2Grid(p.lat[i], p.lon[i], north, east);
            ours.map.Grid2Geo(north, east, lat, lon);
            sum += lat + lon;
        }
        benchmark::DoNotOptimize(sum);
    }
    setItems(state);
}

// A PROJ operation run forward then inverse over whole arrays.
void projRoundTrip(benchmark::State& state, const char* definition, const PointsT& p, bool withHeight)
{
    const ProjOperationC operation(definition);
    if (!operation.valid()) {
        state.SkipWithError("PROJ refuses the definition");
        return;
    }
    std::vector<double> x, y, z;
    for (auto _ : state) {
        state.PauseTiming();
        x.assign(p.lon.begin(), p.lon.end());
        y.assign(p.lat.begin(), p.lat.end());
        z.assign(p.h.begin(), p.h.end());
        state.ResumeTiming();
        operation.transform(PJ_FWD, x, y, withHeight ? &z : nullptr);
        operation.transform(PJ_INV, x, y, withHeight ? &z : nullptr);
        benchmark::DoNotOptimize(x.data());
    }
    setItems(state);
}

void utmProjApprox(benchmark::State& state)
{
    // PROJ's series form: the same kind of series as ours.
    if (utmAgrees(state)) {
        projRoundTrip(state, kUtmApprox, utmPoints(), false);
    }
}

void utmProjExact(benchmark::State& state)
{
    // PROJ's default: exact to the millimetre far beyond the zone.
    if (utmAgrees(state)) {
        projRoundTrip(state, kUtmExact, utmPoints(), false);
    }
}

// The classical system's chain: Helmert from WGS84 to Bessel, then the
// Gauss-Krueger zone (the same pipeline the converter's tests check against).
constexpr const char* kClassicalPipeline =
    "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +exact +convention=coordinate_frame "
    "+x=-582 +y=-105 +z=-414 +rx=-1.04 +ry=-0.35 +rz=3.08 +s=-8.3 +step +inv +proj=cart +ellps=bessel "
    "+step +proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +ellps=bessel";

// Our chain on one point, there (grid: north, east, height) and back.
struct OurChainT {
    ConverterC converter;
    ConverterImplC* impl;

    OurChainT()
    {
        converter.InitializeFromTransformationSet(test::classicalSystem());
        impl = converter.GetImpl();
    }

    void roundTrip(const double (&in)[3], double (&grid)[3], double (&back)[3])
    {
        const auto wgs84 = ConverterImplC::crs(2, 0, 1);
        float und = 0;
        bool valid = false;
        auto target = ConverterImplC::crs(3, 1, 2);
        impl->convert2(in, wgs84, und, valid, target, grid);
        auto source = target;
        target = wgs84;
        impl->convert2(grid, source, und, valid, target, back);
    }
};

// The largest differences between our chain and PROJ's pipeline over all the
// points: grid coordinates and heights in metres, and the geographic
// coordinates back (radians; heights in metres).
struct ChainAgreementT {
    double grid = 0.0, gridHeight = 0.0, back = 0.0, backHeight = 0.0;
    bool agrees() const
    {
        return grid <= kGridTolerance && gridHeight <= kGridTolerance && back <= kAngleTolerance &&
               backHeight <= kGridTolerance;
    }
};

const ChainAgreementT& chainAgreement()
{
    static const ChainAgreementT agreement = [] {
        const PointsT& p = chainPoints();
        const ProjOperationC pipeline(kClassicalPipeline);
        std::vector<double> x = p.lon, y = p.lat, z = p.h;
        pipeline.transform(PJ_FWD, x, y, &z);
        std::vector<double> backLon = x, backLat = y, backH = z;
        pipeline.transform(PJ_INV, backLon, backLat, &backH);
        OurChainT ours;
        ChainAgreementT a;
        for (std::size_t i = 0; i < kPoints; ++i) {
            const double in[3] = {p.lat[i], p.lon[i], p.h[i]};
            double grid[3], back[3];
            ours.roundTrip(in, grid, back);
            a.grid = std::max({a.grid, std::fabs(grid[0] - y[i]), std::fabs(grid[1] - x[i])});
            a.gridHeight = std::max(a.gridHeight, std::fabs(grid[2] - z[i]));
            a.back = std::max({a.back, std::fabs(back[0] - backLat[i]), std::fabs(back[1] - backLon[i])});
            a.backHeight = std::max(a.backHeight, std::fabs(back[2] - backH[i]));
        }
        return a;
    }();
    return agreement;
}

bool chainAgrees(benchmark::State& state)
{
    const ChainAgreementT& a = chainAgreement();
    state.counters["grid_diff_m"] = a.grid;
    state.counters["height_diff_m"] = a.gridHeight;
    state.counters["back_diff_rad"] = a.back;
    state.counters["back_height_diff_m"] = a.backHeight;
    if (!a.agrees()) {
        state.SkipWithError("our chain and PROJ's pipeline part by more than the tolerance");
    }
    return a.agrees();
}

void chainOurs(benchmark::State& state)
{
    if (!chainAgrees(state)) {
        return;
    }
    OurChainT ours;
    const PointsT& p = chainPoints();
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t i = 0; i < kPoints; ++i) {
            const double in[3] = {p.lat[i], p.lon[i], p.h[i]};
            double grid[3], back[3];
            ours.roundTrip(in, grid, back);
            sum += back[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    setItems(state);
}

void chainProj(benchmark::State& state)
{
    if (chainAgrees(state)) {
        projRoundTrip(state, kClassicalPipeline, chainPoints(), true);
    }
}

} // namespace

BENCHMARK(utmOurs)->Name("UTM forward+inverse/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(utmProjApprox)->Name("UTM forward+inverse/PROJ approx")->Unit(benchmark::kMillisecond);
BENCHMARK(utmProjExact)->Name("UTM forward+inverse/PROJ exact")->Unit(benchmark::kMillisecond);
BENCHMARK(chainOurs)->Name("WGS84 to local grid and back/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(chainProj)->Name("WGS84 to local grid and back/PROJ")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
