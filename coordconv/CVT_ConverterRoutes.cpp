// Routes of the converter. Every conversion walks one chain of coordinate
// states,
//
//   WGS84 ellipsoidal - WGS84 cartesian - local cartesian
//     - local ellipsoidal - local grid - local mathematical grid,
//
// from the source state to the target state, one step per link. The steps of
// each route are a row of a table (one table for positions, one for triples),
// so a route reads as data. Where a route leaves the plain walk, the row says
// so with a marked step: the affine datum transformation with collocation
// goes between WGS84 cartesian and the local grid at once, a position keeps
// its height kind on the way to the same system, a position's cofactors turn
// between the local level and the earth-centred frame where it changes
// between ellipsoidal and cartesian coordinates, and a few routes through the
// mathematical grid carry their height state as they always have (see the
// rows).
#include "CVT_ConverterImpl.h"
#include "CVT_Error.h"
#include "CVT_TransformationImpl.h"
#include "CVT_TransformationParamImpl.h"

#include <array>
#include <cstring>
#include <initializer_list>

namespace CVT {

enum class ConverterImplC::StepT : uint8_t {
    // Along the chain towards the mathematical grid.
    Wgs84EllipsoidalToCartesian,
    Wgs84CartesianToLocalCartesian,
    LocalCartesianToEllipsoidal,
    LocalEllipsoidalToGrid,
    // Leaves the height state as it was.
    LocalGridToMathGrid,
    // Along the chain back towards WGS84. From the mathematical grid the
    // height counts as orthometric; the second form also forgets the
    // undulation.
    MathGridToLocalGrid,
    MathGridToLocalGridForgettingUndulation,
    LocalGridToEllipsoidal,
    LocalEllipsoidalToCartesian,
    LocalCartesianToWgs84Cartesian,
    Wgs84CartesianToEllipsoidal,
    // The affine datum transformation with collocation, both ways at once.
    AffineWgs84CartesianToLocalGrid,
    AffineLocalGridToWgs84Cartesian,
    // A position staying in its system: its height made ellipsoidal (local
    // ellipsoidal) or orthometric (local grid) where the undulation is known.
    ToEllipsoidalHeight,
    ToOrthometricHeight,
    // The height taken as ellipsoidal from here on.
    AssumeEllipsoidalHeight,
    // Starts again from the source point (the height state carries on).
    RestartFromSource,
};

namespace {

using StepT = ConverterImplC::StepT;
using StateT = ConverterImplC::StateT;

// How a position's cofactor matrix turns with a step: to the earth-centred
// frame at the step's input (ellipsoidal to cartesian), or to the local level
// at its output (cartesian to ellipsoidal).
enum class TurnT : uint8_t { None, ToEarthAtInput, ToLevelAtOutput };

// Whether a step belongs to the route for every datum transformation, only
// for the affine one with collocation, or only for the others.
enum class DatumCaseT : uint8_t { Any, Affine, NotAffine };

struct RouteStepT {
    constexpr RouteStepT() = default;
    constexpr RouteStepT(StepT s, TurnT t = TurnT::None, DatumCaseT d = DatumCaseT::Any) : step(s), turn(t), datum(d) {}

    StepT step{};
    TurnT turn = TurnT::None;
    DatumCaseT datum = DatumCaseT::Any;
};

constexpr RouteStepT toEarth(StepT s, DatumCaseT d = DatumCaseT::Any)
{
    return RouteStepT(s, TurnT::ToEarthAtInput, d);
}

constexpr RouteStepT toLevel(StepT s, DatumCaseT d = DatumCaseT::Any)
{
    return RouteStepT(s, TurnT::ToLevelAtOutput, d);
}

constexpr RouteStepT affine(RouteStepT s)
{
    return RouteStepT(s.step, s.turn, DatumCaseT::Affine);
}

constexpr RouteStepT notAffine(RouteStepT s)
{
    return RouteStepT(s.step, s.turn, DatumCaseT::NotAffine);
}

} // namespace

struct ConverterImplC::RouteT {
    // What the route leaves of the height state (orthometric flag,
    // undulation and its validity).
    enum class HeightStateT : uint8_t { Carried, KeptAsBefore };

    constexpr RouteT(std::initializer_list<RouteStepT> list = {}, HeightStateT height = HeightStateT::Carried)
        : heightState(height)
    {
        for (const RouteStepT& s : list) {
            steps[count++] = s;
        }
    }

    std::array<RouteStepT, 9> steps{};
    std::size_t count = 0;
    HeightStateT heightState;
};

namespace {

using RouteT = ConverterImplC::RouteT;
constexpr RouteT::HeightStateT kKept = RouteT::HeightStateT::KeptAsBefore;
constexpr std::size_t kStates = 6;

constexpr RouteT kPositionRoutes[kStates][kStates] = {
    { // from WGS84 ellipsoidal to
        {},
        {toEarth(StepT::Wgs84EllipsoidalToCartesian)},
        {toEarth(StepT::Wgs84EllipsoidalToCartesian), StepT::Wgs84CartesianToLocalCartesian},
        {toEarth(StepT::Wgs84EllipsoidalToCartesian), StepT::Wgs84CartesianToLocalCartesian,
         toLevel(StepT::LocalCartesianToEllipsoidal)},
        {toEarth(StepT::Wgs84EllipsoidalToCartesian), affine(StepT::AffineWgs84CartesianToLocalGrid),
         notAffine(StepT::Wgs84CartesianToLocalCartesian), toLevel(StepT::LocalCartesianToEllipsoidal, DatumCaseT::NotAffine),
         notAffine(StepT::LocalEllipsoidalToGrid)},
        {toEarth(StepT::Wgs84EllipsoidalToCartesian), StepT::Wgs84CartesianToLocalCartesian,
         toLevel(StepT::LocalCartesianToEllipsoidal), StepT::LocalEllipsoidalToGrid, StepT::LocalGridToMathGrid},
    },
    { // from WGS84 cartesian to
        {toLevel(StepT::Wgs84CartesianToEllipsoidal)},
        {},
        {StepT::Wgs84CartesianToLocalCartesian},
        {StepT::Wgs84CartesianToLocalCartesian, toLevel(StepT::LocalCartesianToEllipsoidal)},
        {affine(StepT::AffineWgs84CartesianToLocalGrid), notAffine(StepT::Wgs84CartesianToLocalCartesian),
         toLevel(StepT::LocalCartesianToEllipsoidal, DatumCaseT::NotAffine), notAffine(StepT::LocalEllipsoidalToGrid)},
        {StepT::Wgs84CartesianToLocalCartesian, toLevel(StepT::LocalCartesianToEllipsoidal),
         StepT::LocalEllipsoidalToGrid, StepT::LocalGridToMathGrid},
    },
    { // from local cartesian to
        {StepT::LocalCartesianToWgs84Cartesian, toLevel(StepT::Wgs84CartesianToEllipsoidal)},
        {StepT::LocalCartesianToWgs84Cartesian},
        {},
        {toLevel(StepT::LocalCartesianToEllipsoidal)},
        {toLevel(StepT::LocalCartesianToEllipsoidal), StepT::LocalEllipsoidalToGrid},
        {toLevel(StepT::LocalCartesianToEllipsoidal), StepT::LocalEllipsoidalToGrid, StepT::LocalGridToMathGrid},
    },
    { // from local ellipsoidal to
        {toEarth(StepT::LocalEllipsoidalToCartesian), StepT::LocalCartesianToWgs84Cartesian,
         toLevel(StepT::Wgs84CartesianToEllipsoidal)},
        {toEarth(StepT::LocalEllipsoidalToCartesian), StepT::LocalCartesianToWgs84Cartesian},
        {toEarth(StepT::LocalEllipsoidalToCartesian)},
        {StepT::ToEllipsoidalHeight},
        {StepT::LocalEllipsoidalToGrid},
        // The grid height goes to the mathematical grid, while the position
        // keeps the height kind and undulation it came with.
        {{StepT::LocalEllipsoidalToGrid, StepT::LocalGridToMathGrid}, kKept},
    },
    { // from the local grid to
        {affine(StepT::AffineLocalGridToWgs84Cartesian), affine(StepT::Wgs84CartesianToEllipsoidal),
         notAffine(StepT::LocalGridToEllipsoidal), toEarth(StepT::LocalEllipsoidalToCartesian, DatumCaseT::NotAffine),
         notAffine(StepT::LocalCartesianToWgs84Cartesian),
         toLevel(StepT::Wgs84CartesianToEllipsoidal, DatumCaseT::NotAffine)},
        {affine(StepT::AffineLocalGridToWgs84Cartesian), notAffine(StepT::LocalGridToEllipsoidal),
         toEarth(StepT::LocalEllipsoidalToCartesian, DatumCaseT::NotAffine),
         notAffine(StepT::LocalCartesianToWgs84Cartesian)},
        {StepT::LocalGridToEllipsoidal, toEarth(StepT::LocalEllipsoidalToCartesian)},
        {StepT::LocalGridToEllipsoidal},
        {StepT::ToOrthometricHeight},
        {StepT::LocalGridToMathGrid},
    },
    { // from the mathematical grid to
        {StepT::MathGridToLocalGridForgettingUndulation, StepT::LocalGridToEllipsoidal,
         toEarth(StepT::LocalEllipsoidalToCartesian), StepT::LocalCartesianToWgs84Cartesian,
         toLevel(StepT::Wgs84CartesianToEllipsoidal)},
        // WGS84 cartesian: after the walk, once more from the source with the
        // undulation the walk found, the second time without turning the
        // cofactors.
        {StepT::MathGridToLocalGridForgettingUndulation, StepT::LocalGridToEllipsoidal,
         toEarth(StepT::LocalEllipsoidalToCartesian), StepT::LocalCartesianToWgs84Cartesian, StepT::RestartFromSource,
         StepT::MathGridToLocalGrid, StepT::LocalGridToEllipsoidal, StepT::LocalEllipsoidalToCartesian,
         StepT::LocalCartesianToWgs84Cartesian},
        {StepT::MathGridToLocalGridForgettingUndulation, StepT::LocalGridToEllipsoidal,
         toEarth(StepT::LocalEllipsoidalToCartesian)},
        {StepT::MathGridToLocalGridForgettingUndulation, StepT::LocalGridToEllipsoidal},
        {StepT::MathGridToLocalGridForgettingUndulation},
        {},
    },
};

// Triples carry no cofactors. The routes to the mathematical grid leave the
// height state as it was; from WGS84 ellipsoidal they take the height as
// ellipsoidal.
constexpr RouteT kTripleRoutes[kStates][kStates] = {
    { // from WGS84 ellipsoidal to
        {},
        {StepT::Wgs84EllipsoidalToCartesian},
        {StepT::Wgs84EllipsoidalToCartesian, StepT::Wgs84CartesianToLocalCartesian},
        {StepT::Wgs84EllipsoidalToCartesian, StepT::Wgs84CartesianToLocalCartesian, StepT::LocalCartesianToEllipsoidal},
        {StepT::Wgs84EllipsoidalToCartesian, affine(StepT::AffineWgs84CartesianToLocalGrid),
         notAffine(StepT::Wgs84CartesianToLocalCartesian), notAffine(StepT::LocalCartesianToEllipsoidal),
         notAffine(StepT::LocalEllipsoidalToGrid)},
        {{StepT::AssumeEllipsoidalHeight, StepT::Wgs84EllipsoidalToCartesian,
          affine(StepT::AffineWgs84CartesianToLocalGrid), notAffine(StepT::Wgs84CartesianToLocalCartesian),
          notAffine(StepT::LocalCartesianToEllipsoidal), notAffine(StepT::LocalEllipsoidalToGrid),
          StepT::LocalGridToMathGrid},
         kKept},
    },
    { // from WGS84 cartesian to
        {StepT::Wgs84CartesianToEllipsoidal},
        {},
        {StepT::Wgs84CartesianToLocalCartesian},
        {StepT::Wgs84CartesianToLocalCartesian, StepT::LocalCartesianToEllipsoidal},
        {affine(StepT::AffineWgs84CartesianToLocalGrid), notAffine(StepT::Wgs84CartesianToLocalCartesian),
         notAffine(StepT::LocalCartesianToEllipsoidal), notAffine(StepT::LocalEllipsoidalToGrid)},
        {{affine(StepT::AffineWgs84CartesianToLocalGrid), notAffine(StepT::Wgs84CartesianToLocalCartesian),
          notAffine(StepT::LocalCartesianToEllipsoidal), notAffine(StepT::LocalEllipsoidalToGrid),
          StepT::LocalGridToMathGrid},
         kKept},
    },
    { // from local cartesian to
        {StepT::LocalCartesianToWgs84Cartesian, StepT::Wgs84CartesianToEllipsoidal},
        {StepT::LocalCartesianToWgs84Cartesian},
        {},
        {StepT::LocalCartesianToEllipsoidal},
        {StepT::LocalCartesianToEllipsoidal, StepT::LocalEllipsoidalToGrid},
        {{StepT::LocalCartesianToEllipsoidal, StepT::LocalEllipsoidalToGrid, StepT::LocalGridToMathGrid}, kKept},
    },
    { // from local ellipsoidal to
        {StepT::LocalEllipsoidalToCartesian, StepT::LocalCartesianToWgs84Cartesian, StepT::Wgs84CartesianToEllipsoidal},
        {StepT::LocalEllipsoidalToCartesian, StepT::LocalCartesianToWgs84Cartesian},
        {StepT::LocalEllipsoidalToCartesian},
        {},
        {StepT::LocalEllipsoidalToGrid},
        {{StepT::LocalEllipsoidalToGrid, StepT::LocalGridToMathGrid}, kKept},
    },
    { // from the local grid to
        {affine(StepT::AffineLocalGridToWgs84Cartesian), notAffine(StepT::LocalGridToEllipsoidal),
         notAffine(StepT::LocalEllipsoidalToCartesian), notAffine(StepT::LocalCartesianToWgs84Cartesian),
         StepT::Wgs84CartesianToEllipsoidal},
        {affine(StepT::AffineLocalGridToWgs84Cartesian), notAffine(StepT::LocalGridToEllipsoidal),
         notAffine(StepT::LocalEllipsoidalToCartesian), notAffine(StepT::LocalCartesianToWgs84Cartesian)},
        {StepT::LocalGridToEllipsoidal, StepT::LocalEllipsoidalToCartesian},
        {StepT::LocalGridToEllipsoidal},
        {},
        {StepT::LocalGridToMathGrid},
    },
    { // from the mathematical grid to
        {StepT::MathGridToLocalGrid, affine(StepT::AffineLocalGridToWgs84Cartesian),
         notAffine(StepT::LocalGridToEllipsoidal), notAffine(StepT::LocalEllipsoidalToCartesian),
         notAffine(StepT::LocalCartesianToWgs84Cartesian), StepT::Wgs84CartesianToEllipsoidal},
        {StepT::MathGridToLocalGrid, affine(StepT::AffineLocalGridToWgs84Cartesian),
         notAffine(StepT::LocalGridToEllipsoidal), notAffine(StepT::LocalEllipsoidalToCartesian),
         notAffine(StepT::LocalCartesianToWgs84Cartesian)},
        {StepT::MathGridToLocalGrid, StepT::LocalGridToEllipsoidal, StepT::LocalEllipsoidalToCartesian},
        {StepT::MathGridToLocalGrid, StepT::LocalGridToEllipsoidal},
        {StepT::MathGridToLocalGridForgettingUndulation},
        {},
    },
};

std::size_t indexOf(StateT state)
{
    return static_cast<std::size_t>(state);
}

[[noreturn]] void failRoute(const char* text)
{
    ErrorC::throwSpecializedError(10, text, false);
}

// The state of a source system; refuses a system no conversion starts from.
StateT sourceState(int datum, int system)
{
    using C = ConverterImplC;
    if (datum != C::kWgs84 && datum != C::kLocal && datum != C::kMathGrid) {
        failRoute("Wrong source datum kind");
    }
    switch (datum) {
    case C::kWgs84:
        if (system == C::kCartesian) {
            return StateT::Wgs84Cartesian;
        }
        if (system == C::kEllipsoidal) {
            return StateT::Wgs84Ellipsoidal;
        }
        break;
    case C::kLocal:
        if (system == C::kCartesian) {
            return StateT::LocalCartesian;
        }
        if (system == C::kEllipsoidal) {
            return StateT::LocalEllipsoidal;
        }
        if (system == C::kGrid) {
            return StateT::LocalGrid;
        }
        break;
    default:
        if (system == C::kGrid) {
            return StateT::MathGrid;
        }
        break;
    }
    failRoute("Wrong source system kind");
}

// The state of a target system. A WGS84 system of another kind leaves a WGS84
// source as it is, and a mathematical grid takes any system kind of a source
// of its own datum; everything else that is not a state of the chain is
// refused.
StateT targetState(StateT source, int datum, int system)
{
    using C = ConverterImplC;
    const bool wgs84Source = source == StateT::Wgs84Ellipsoidal || source == StateT::Wgs84Cartesian;
    if (datum == C::kWgs84) {
        if (system == C::kCartesian) {
            return StateT::Wgs84Cartesian;
        }
        if (system == C::kEllipsoidal) {
            return StateT::Wgs84Ellipsoidal;
        }
        if (wgs84Source) {
            return source;
        }
    } else if (datum == C::kLocal) {
        if (system == C::kCartesian) {
            return StateT::LocalCartesian;
        }
        if (system == C::kEllipsoidal) {
            return StateT::LocalEllipsoidal;
        }
        if (system == C::kGrid) {
            return StateT::LocalGrid;
        }
    } else if (datum == C::kMathGrid && (system == C::kGrid || source == StateT::MathGrid)) {
        return StateT::MathGrid;
    }
    failRoute("Wrong target system kind");
}

} // namespace

bool ConverterImplC::affineDatum() const
{
    return m_datum != nullptr && m_datum->kind() == TrfAffineCol3d;
}

void ConverterImplC::walk(const RouteT& route, const double* source, bool& ortho, float& und, bool& valid,
                          double* point, ODM::QMatrixC* cofactors)
{
    const DatumCaseT skipped = affineDatum() ? DatumCaseT::NotAffine : DatumCaseT::Affine;
    const auto walkSteps = [&](bool& o, float& u, bool& v) {
        for (std::size_t i = 0; i < route.count; ++i) {
            const RouteStepT& s = route.steps[i];
            if (s.datum == skipped) {
                continue;
            }
            if (s.turn == TurnT::ToEarthAtInput && cofactors != nullptr) {
                transformQMatrix(true, point[0], point[1], *cofactors);
            }
            runStep(s.step, source, o, u, v, point);
            if (s.turn == TurnT::ToLevelAtOutput && cofactors != nullptr) {
                transformQMatrix(false, point[0], point[1], *cofactors);
            }
        }
    };
    if (route.heightState == RouteT::HeightStateT::KeptAsBefore) {
        // On copies, so that a failing step leaves the state as it was too.
        bool o = ortho;
        float u = und;
        bool v = valid;
        walkSteps(o, u, v);
    } else {
        walkSteps(ortho, und, valid);
    }
}

void ConverterImplC::walkTriple(StateT from, StateT to, const double* in, bool& ortho, float& und, bool& valid,
                                double* out)
{
    double point[3] = {in[0], in[1], in[2]};
    walk(kTripleRoutes[indexOf(from)][indexOf(to)], in, ortho, und, valid, point, nullptr);
    std::memmove(out, point, sizeof point);
}

void ConverterImplC::runStep(StepT step, const double* source, bool& ortho, float& und, bool& valid, double* p)
{
    switch (step) {
    case StepT::Wgs84EllipsoidalToCartesian:
        convertWGS84Ellipsoidal2WGS84Cartesian(p, und, valid, p);
        return;
    case StepT::Wgs84CartesianToLocalCartesian:
        transformWGS84Cartesian2LocalCartesian(p, ortho, und, valid, p);
        return;
    case StepT::LocalCartesianToEllipsoidal:
        convertLocalCartesian2LocalEllipsoidal(p, ortho, und, valid, p);
        return;
    case StepT::LocalEllipsoidalToGrid:
        convertLocalEllipsoidal2LocalGrid(p, ortho, und, valid, p);
        return;
    case StepT::LocalGridToMathGrid:
        transformLocalGrid2LocalMathGrid(p, ortho, und, valid, p);
        return;
    case StepT::MathGridToLocalGrid:
        transformLocalMathGrid2LocalGrid(p, p);
        ortho = true;
        return;
    case StepT::MathGridToLocalGridForgettingUndulation:
        transformLocalMathGrid2LocalGrid(p, p);
        ortho = true;
        valid = false;
        return;
    case StepT::LocalGridToEllipsoidal:
        convertLocalGrid2LocalEllipsoidal(p, ortho, und, valid, p);
        return;
    case StepT::LocalEllipsoidalToCartesian:
        convertLocalEllipsoidal2LocalCartesian(p, ortho, und, valid, p);
        return;
    case StepT::LocalCartesianToWgs84Cartesian:
        transformLocalCartesian2WGS84Cartesian(p, ortho, und, valid, p);
        return;
    case StepT::Wgs84CartesianToEllipsoidal:
        convertWGS84Cartesian2WGS84Ellipsoidal(p, ortho, und, valid, p);
        return;
    case StepT::AffineWgs84CartesianToLocalGrid:
        affineWgs84Cartesian2LocalGrid(p, ortho, und, valid, p);
        return;
    case StepT::AffineLocalGridToWgs84Cartesian:
        affineLocalGrid2Wgs84Cartesian(p, ortho, und, valid, p);
        return;
    case StepT::ToEllipsoidalHeight:
        if (ortho && valid) {
            p[2] += und;
            ortho = false;
        }
        return;
    case StepT::ToOrthometricHeight:
        if (!ortho && valid) {
            p[2] -= und;
            ortho = true;
        }
        return;
    case StepT::AssumeEllipsoidalHeight:
        ortho = false;
        return;
    case StepT::RestartFromSource:
        std::memmove(p, source, 3 * sizeof(double));
        return;
    }
}

// --- chains the steps make between two states

void ConverterImplC::transformWGS84Cartesian2LocalGrid(const double* in, bool& ortho, float& und, bool& valid,
                                                       double* out)
{
    walkTriple(StateT::Wgs84Cartesian, StateT::LocalGrid, in, ortho, und, valid, out);
}

void ConverterImplC::transformLocalGrid2WGS84Cartesian(const double* in, bool& ortho, float& und, bool& valid,
                                                       double* out)
{
    walkTriple(StateT::LocalGrid, StateT::Wgs84Cartesian, in, ortho, und, valid, out);
}

void ConverterImplC::convertLocalCartesian2LocalGrid(const double* in, bool& ortho, float& und, bool& valid, double* out)
{
    walkTriple(StateT::LocalCartesian, StateT::LocalGrid, in, ortho, und, valid, out);
}

void ConverterImplC::convertLocalGrid2LocalCartesian(const double* in, bool& ortho, float& und, bool& valid, double* out)
{
    walkTriple(StateT::LocalGrid, StateT::LocalCartesian, in, ortho, und, valid, out);
}

void ConverterImplC::transformWGS84Ellipsoidal2LocalCartesian(const double* in, float& und, bool& valid, bool& ortho,
                                                              double* out)
{
    walkTriple(StateT::Wgs84Ellipsoidal, StateT::LocalCartesian, in, ortho, und, valid, out);
}

void ConverterImplC::transformWGS84Ellipsoidal2LocalEllipsoidal(const double* in, float& und, bool& valid, bool& ortho,
                                                                double* out)
{
    walkTriple(StateT::Wgs84Ellipsoidal, StateT::LocalEllipsoidal, in, ortho, und, valid, out);
}

void ConverterImplC::transformWGS84Ellipsoidal2LocalGrid(const double* in, float& und, bool& valid, bool& ortho,
                                                         double* out)
{
    walkTriple(StateT::Wgs84Ellipsoidal, StateT::LocalGrid, in, ortho, und, valid, out);
}

void ConverterImplC::transformWGS84Ellipsoidal2LocalMathGrid(const double* in, float und, bool valid, double* out)
{
    bool ortho = false;
    walkTriple(StateT::Wgs84Ellipsoidal, StateT::MathGrid, in, ortho, und, valid, out);
}

void ConverterImplC::transformWGS84Cartesian2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid,
                                                              double* out)
{
    walkTriple(StateT::Wgs84Cartesian, StateT::LocalEllipsoidal, in, ortho, und, valid, out);
}

void ConverterImplC::transformWGS84Cartesian2LocalMathGrid(const double* in, bool ortho, float und, bool valid,
                                                           double* out)
{
    walkTriple(StateT::Wgs84Cartesian, StateT::MathGrid, in, ortho, und, valid, out);
}

void ConverterImplC::transformLocalCartesian2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid,
                                                              double* out)
{
    walkTriple(StateT::LocalCartesian, StateT::Wgs84Ellipsoidal, in, ortho, und, valid, out);
}

void ConverterImplC::transformLocalCartesian2LocalMathGrid(const double* in, bool ortho, float und, bool valid,
                                                           double* out)
{
    walkTriple(StateT::LocalCartesian, StateT::MathGrid, in, ortho, und, valid, out);
}

void ConverterImplC::transformLocalEllipsoidal2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid,
                                                                double* out)
{
    walkTriple(StateT::LocalEllipsoidal, StateT::Wgs84Ellipsoidal, in, ortho, und, valid, out);
}

void ConverterImplC::transformLocalEllipsoidal2WGS84Cartesian(const double* in, bool& ortho, float& und, bool& valid,
                                                              double* out)
{
    walkTriple(StateT::LocalEllipsoidal, StateT::Wgs84Cartesian, in, ortho, und, valid, out);
}

void ConverterImplC::transformLocalEllipsoidal2LocalMathGrid(const double* in, bool ortho, float und, bool valid,
                                                             double* out)
{
    walkTriple(StateT::LocalEllipsoidal, StateT::MathGrid, in, ortho, und, valid, out);
}

void ConverterImplC::transformLocalGrid2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid,
                                                         double* out)
{
    walkTriple(StateT::LocalGrid, StateT::Wgs84Ellipsoidal, in, ortho, und, valid, out);
}

void ConverterImplC::transformLocalMathGrid2WGS84Ellipsoidal(const double* in, bool& ortho, float& und, bool& valid,
                                                             double* out)
{
    walkTriple(StateT::MathGrid, StateT::Wgs84Ellipsoidal, in, ortho, und, valid, out);
}

void ConverterImplC::transformLocalMathGrid2WGS84Cartesian(const double* in, bool& ortho, float& und, bool& valid,
                                                           double* out)
{
    walkTriple(StateT::MathGrid, StateT::Wgs84Cartesian, in, ortho, und, valid, out);
}

void ConverterImplC::transformLocalMathGrid2LocalCartesian(const double* in, bool& ortho, float& und, bool& valid,
                                                           double* out)
{
    walkTriple(StateT::MathGrid, StateT::LocalCartesian, in, ortho, und, valid, out);
}

void ConverterImplC::transformLocalMathGrid2LocalEllipsoidal(const double* in, bool& ortho, float& und, bool& valid,
                                                             double* out)
{
    walkTriple(StateT::MathGrid, StateT::LocalEllipsoidal, in, ortho, und, valid, out);
}

// --- triples between any two systems

void ConverterImplC::convert2(const double* input, CrsT source, float& und, bool& valid, CrsT& target, double* output)
{
    const double in[3] = {input[0], input[1], input[2]};
    bool ortho = source.getHeightKind() == kOrthometric;
    calcUndulation(in, source, und, valid, false);
    double out[3] = {in[0], in[1], in[2]};
    try {
        const StateT from = sourceState(source.getDatumKind(), source.getSystemKind());
        const StateT to = targetState(from, target.getDatumKind(), target.getSystemKind());
        walk(kTripleRoutes[indexOf(from)][indexOf(to)], in, ortho, und, valid, out, nullptr);
    } catch (const ErrorC& e) {
        target = source;
        std::memmove(output, in, sizeof in);
        ErrorC::throwSpecializedError(e.GetKind(), e.what(), true);
    }
    std::memmove(output, out, sizeof out);
    target.setHeightKind(HeightT(source.getHeightKind() == kNoHeight ? kNoHeight
                                 : ortho                               ? kOrthometric
                                                                       : kEllipsoidalHeight));
}

// --- positions

void ConverterImplC::convertPosition2(ODM::PositionC source, ODM::PositionC& result)
{
    const CrsT& sourceCrs = source.getCRS();
    const auto classify = [&](ODM::PositionC& p) {
        p.setCoordinateClass(source.getCoordinateClass());
        p.setCoordinateSubClass(source.getCoordinateSubClass());
        p.setInstrumentGroup(source.getInstrumentGroup());
        p.setCoordinateSourcePos(source.getCoordinateSourcePos());
        p.setCoordinateSourceHgt(source.getCoordinateSourceHgt());
    };
    try {
        classify(result);
        const ODM::CoordinatePointC& c = source.getCoords();
        const double in[3] = {c.getOrd1(), c.getOrd2(), c.getOrd3()};
        const ODM::UndulationMementoC& memento = source.getUndulationMemento();
        float und = memento.getUndulation();
        bool valid = memento.isValid() && memento.getGeodeticDatum() == sourceCrs.getDatumKind();
        calcUndulation(in, sourceCrs, und, valid, false);
        result.setQuality(source.getQuality());
        ODM::QMatrixC q = source.getQuality().getQMatrix();
        bool ortho = sourceCrs.getHeightKind() == kOrthometric;
        const int td = result.getCRS().getDatumKind();
        const StateT from = sourceState(sourceCrs.getDatumKind(), sourceCrs.getSystemKind());
        const StateT to = targetState(from, td, result.getCRS().getSystemKind());
        double out[3] = {in[0], in[1], in[2]};
        walk(kPositionRoutes[indexOf(from)][indexOf(to)], in, ortho, und, valid, out, &q);
        result.getQuality().setQMatrix(q);
        result.setCoords(ODM::CoordinatePointC(out[0], out[1], out[2]));
        result.getCRS().setHeightKind(HeightT(sourceCrs.getHeightKind() == kNoHeight ? kNoHeight
                                              : ortho                                  ? kOrthometric
                                                                                       : kEllipsoidalHeight));
        if (valid) {
            result.setUndulationMemento(ODM::UndulationMementoC(und, DatumT(td), true));
        }
        classify(result);
    } catch (const ErrorC& e) {
        result = source;
        ErrorC::throwSpecializedError(e.GetKind(), e.what(), true);
    }
}

} // namespace CVT
