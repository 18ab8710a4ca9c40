/*
 * Estimates, by least squares, the parameters that carry control points from a source system to a
 * destination system. The Init methods load a converter with ellipsoid, projection, datum and
 * geoid settings. The Determine methods use it to bring both sides of the pairs into a common
 * form, solve for the unknowns, and write parameters, deviations, variance and residuals back
 * through the caller's objects. Converter and list of left-out points are shared between steps, so
 * methods that run two fits save the list in between. Two-step, classical, stepwise and complete
 * determinations refuse to run without an earlier set-up.
 */
#include "CVT_Determination.h"

#include "API_HandleT.h"
#include "CVT_ControlPointImpl.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_DeterminationImpl.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidImpl.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_Error.h"
#include "CVT_GeoidModel.h"
#include "CVT_GeoidModelImpl.h"
#include "CVT_ImplOf.h"
#include "CVT_Matrix.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionImpl.h"
#include "CVT_ProjectionParam.h"
#include "CVT_ProjectionParamImpl.h"
#include "CVT_TESSELModel.h"
#include "CVT_TESSELModelImpl.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationImpl.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationParamImpl.h"
#include "CVT_TransformationSetImpl.h"
#include "CVT_TransformerImpl.h"

#include <cmath>
#include <functional>

template class API::HandleT<CVT::DeterminationC, CVT::DeterminationImplC>;

namespace CVT {

namespace {

// Pair status as counted here: 1 is position only, 2 is height only and 3 is both; other values
// take no part in the counts.
constexpr int kStatusBoth = 3;
// N_ii · (N⁻¹)_ii beyond this (it is at least 1 and does not change when the
// unknowns are rescaled) means the normal matrix is singular for doubles.
constexpr double kMaxVarianceInflation = 1e13;

[[noreturn]] void failDetermination(long kind, const char* text)
{
    ErrorC::throwSpecializedError(kind, text, false);
}

// Puts the point's id in place of a message text, so the caller can tell from the error which
// control point caused it.
[[noreturn]] void failAt(long kind, const TransformationControlPointImplC& point)
{
    ErrorC::throwSpecializedError(kind, point.pointId.get(), false);
}

[[noreturn]] void rethrow(const ErrorC& e)
{
    ErrorC::throwSpecializedError(e.GetKind(), e.what(), true);
}

void allFixed()
{
    failDetermination(50, "all parameres fixed -> no determination possible");
}

// Throws on each call although it is not marked noreturn. Callers rely on not coming back, for
// instance where the next statement divides by the number of points.
void tooFew()
{
    failDetermination(51, "not enough observations -> no determination possible");
}

// The least-squares solution with unit weights.
struct SolutionT {
    MatrixC q; // diagonal of N⁻¹ as a column
    MatrixC x; // estimated unknowns
    MatrixC v; // residuals A·x − l
    double variance = 0.0;
};

// The inverse of a symmetric matrix (positive definite unless told it may
// not be: the collocation covariances hold no signal variance on their
// diagonal); a singular one gives no parameters: never report its
// non-finite or meaningless values.
MatrixC invertChecked(const MatrixC& n, bool positiveDefinite = true)
{
    MatrixC inverse(n);
    matInvert(inverse);
    for (int32_t i = 0; i < n.rows(); ++i) {
        // For the matrix with rows 4 2 and 2 3 the inverse has 3/8 and 4/8 on its diagonal, so
        // both products are 1.5, far from the limit. The separate finite test is needed because
        // NaN would pass the last comparison when positiveDefinite is false.
        const double inflation = n(i, i) * inverse(i, i);
        if (!std::isfinite(inflation) || (positiveDefinite && !(inflation > 0.0)) ||
            std::fabs(inflation) > kMaxVarianceInflation) {
            failDetermination(50, "singular normal matrix -> no determination possible");
        }
    }
    return inverse;
}

// Solves A·x ≈ l through the normal equations AᵀA·x = Aᵀl. unknowns must equal the number of
// columns of a, since it sizes the diagonal and enters the redundancy.
SolutionT solve(const MatrixC& a, const MatrixC& l, int32_t unknowns)
{
    SolutionT s;
    MatrixC n;
    matAtA(n, a);
    MatrixC inverse = invertChecked(n);
    // The diagonal is saved before matMulRight replaces inverse by N⁻¹Aᵀ; afterwards the cofactors
    // could no longer be read from it.
    s.q.resize(unknowns, 1, MatrixC::eResizeZero);
    for (int32_t i = 0; i < unknowns; ++i) {
        s.q(i, 0) = inverse(i, i);
    }
    MatrixC at;
    matTranspose(at, a);
    matMulRight(inverse, at);
    matMul(s.x, inverse, l);
    MatrixC ax;
    matMul(ax, a, s.x);
    matSub(s.v, ax, l);
    MatrixC vtv;
    matAtA(vtv, s.v);
    // Four plane points give 8 rows, so with 4 unknowns the sum of squared residuals is divided by
    // 4. Without redundancy there is nothing to judge the fit by, and a variance of 0 makes the
    // deviations 0 as well.
    const int32_t redundancy = a.rows() - unknowns;
    s.variance = redundancy > 0 ? vtv(0, 0) / redundancy : 0.0;
    return s;
}

// Standard deviation of one unknown: the unit-weight sigma times the root of its cofactor. column
// counts the free unknowns only and is not the flag bit of the parameter.
double deviation(const SolutionT& s, int32_t column)
{
    return std::sqrt(s.variance) * std::sqrt(s.q(column, 0));
}

bool isOrthometric(const ODM::PositionC& p)
{
    return p.getCRS().getHeightKind() == ConverterImplC::kOrthometric;
}

// Turns the position's height to the kind the parameters carry.
void toHeightKind(ConverterImplC& converter, ODM::PositionC& p, int heightKind)
{
    // Any kind other than orthometric is handled as ellipsoidal. A height that already has the
    // wanted kind is left alone, which spares a converter call that can throw.
    if (heightKind == ConverterImplC::kOrthometric) {
        if (!isOrthometric(p)) {
            converter.transform2OrthoHgt(p);
        }
    } else if (p.getCRS().getHeightKind() != ConverterImplC::kEllipsoidalHeight) {
        converter.transform2EllipsHgt(p);
    }
}

} // namespace

DeterminationImplC::~DeterminationImplC() = default;

API::BaseC* DeterminationImplC::GetApiBase() const
{
    return lazyApiBase<DeterminationC>();
}

// Keeps three separate counts: a pair with both parts goes into the first one only. The methods
// that need every position or every height add that count to the other one afterwards, so the
// members hold such a sum until the next call resets them.
void DeterminationImplC::countControlPointPairs(const ControlPointPairSetImplC& pairs)
{
    m_ulNumPosHgtPairs = 0;
    m_ulNumPosPairs = 0;
    m_ulNumHgtPairs = 0;
    for (const ControlPointPairImplC& pair : pairs.pairs) {
        switch (pair.status) {
        case 3: ++m_ulNumPosHgtPairs; break;
        case 1: ++m_ulNumPosPairs; break;
        case 2: ++m_ulNumHgtPairs; break;
        default: break;
        }
    }
}

void DeterminationImplC::exclude(const TransformationControlPointImplC& point, long error)
{
    excluded.push_back({point.pointId.get(), error});
}

// --- 3D Helmert

void DeterminationImplC::determineHelmert3DParameter(ControlPointPairSetImplC& pairs, Helmert3dTrfParamImplC& p,
                                                     double* deviations, double& variance)
{
    // Fits three shifts, three rotations and a scale by iteration: each pass linearises around the
    // current parameters, solves for increments and adds them. deviations needs room for 7 values.
    // The results of an earlier run are cleared before anything can throw, so a failed run does
    // not show them.
    excluded.clear();
    converged = false;
    iterations = 0;
    countControlPointPairs(pairs);
    // The position in this table is also the flag bit, the index into deviations and the row in
    // entries below, so the four must stay in step. A set bit means that the parameter is fixed
    // and keeps the caller's value.
    double* const value[7] = {&p.shiftdX, &p.shiftdY, &p.shiftdZ, &p.rotationX, &p.rotationY, &p.rotationZ, &p.scale};
    int fixed = 0;
    for (int i = 0; i < 7; ++i) {
        fixed += (p.flags & (1u << i)) != 0 ? 1 : 0;
    }
    if (fixed == 7) {
        allFixed();
    }
    // Free parameters start from the identity, scale 1 and the rest 0, whatever values the caller
    // left in them.
    for (int i = 0; i < 7; ++i) {
        if ((p.flags & (1u << i)) == 0) {
            *value[i] = i == 6 ? 1.0 : 0.0;
        }
    }
    const int32_t u = 7 - fixed;
    // A pair gives 3 equations. With all 7 parameters free two pairs give 6 and are refused, while
    // three give 9 and pass. The product is formed in 64 bits so that it cannot wrap.
    if (3 * static_cast<int64_t>(m_ulNumPosHgtPairs) < u) {
        tooFew();
    }

    // The frames do not change between iterations: convert once.
    struct ObservationT {
        // Refers into the caller's pair set, which must not be resized while obs is in use; the
        // residuals are written back through this pointer at the end.
        ControlPointPairImplC* pair;
        double source[3];
        double destination[3];
    };
    std::vector<ObservationT> obs;
    for (ControlPointPairImplC& pair : pairs.pairs) {
        if (pair.status != kStatusBoth) {
            continue;
        }
        ObservationT o{&pair, {}, {}};
        ODM::PositionC source;
        try {
            converter.convert2WGS84CartesianPosition(pair.source.position(), source);
        } catch (const ErrorC& e) {
            // A geoid failure costs only this pair, which is noted in the list of excluded points.
            // Other converter errors end the determination.
            if (e.GetKind() == ErrorC::kGeoidFailure) {
                // The converter left the unconverted point behind: leave it out.
                exclude(pair.source, e.GetKind());
                continue;
            }
            rethrow(e);
        }
        ODM::PositionC destination = pair.destination.position();
        const ODM::CoordinateReferenceSystemC& crs = destination.getCRS();
        try {
            // A destination that is already local Cartesian is taken as it stands, without a look
            // at its height kind. Others go through ellipsoidal coordinates, because the height
            // must be of the kind the parameters carry before it is merged into X, Y and Z.
            if (!(crs.getSystemKind() == ConverterImplC::kCartesian && crs.getDatumKind() == ConverterImplC::kLocal)) {
                ODM::PositionC ellipsoidal;
                converter.convert2LocalEllipsoidalPosition(destination, ellipsoidal);
                toHeightKind(converter, ellipsoidal, p.heightKind);
                converter.convert2LocalCartesianPosition(ellipsoidal, destination);
            }
        } catch (const ErrorC& e) {
            // Converter errors turn into determination errors that name the point: 21 into 52, 71
            // into 55, and 61 into 54 if the given height is orthometric. With another height kind
            // 61 only leaves the pair out. failAt does not return, so no label runs into the next.
            switch (e.GetKind()) {
            case 21: failAt(52, pair.destination);
            case 61:
                if (isOrthometric(pair.destination.position())) {
                    failAt(54, pair.destination);
                }
                exclude(pair.destination, e.GetKind());
                continue;
            case 71: failAt(55, pair.destination);
            default: rethrow(e);
            }
        }
        const ODM::CoordinatePointC& s = source.getCoords();
        const ODM::CoordinatePointC& d = destination.getCoords();
        o.source[0] = s.getOrd1();
        o.source[1] = s.getOrd2();
        o.source[2] = s.getOrd3();
        o.destination[0] = d.getOrd1();
        o.destination[1] = d.getOrd2();
        o.destination[2] = d.getOrd3();
        obs.push_back(o);
    }
    const auto n = static_cast<int32_t>(obs.size());
    // Tested again because pairs may have dropped out during the conversion. As u is at least 1
    // here, this also stops an empty list before the centroid is divided by n.
    if (3 * n < u) {
        tooFew();
    }
    double centroid[3] = {0, 0, 0};
    for (const ObservationT& o : obs) {
        for (int i = 0; i < 3; ++i) {
            centroid[i] += o.source[i];
        }
    }
    for (double& c : centroid) {
        c /= n;
    }
    // Read before the loop, since the loop writes the model kind back into p. Kind 2 rotates about
    // the centroid of the sources; any other kind ends up as a rotation about the coordinate
    // origin.
    const bool aboutCentroid = p.modelKind == 2;
    SolutionT s;
    // Ends when the increments are small enough or after kMaxHelmert3dIterations passes. Running
    // out of passes raises no error: the last parameters are returned with converged still false,
    // so the caller has to ask for it.
    while (!converged && iterations < kMaxHelmert3dIterations) {
        ++iterations;
        // Set up anew in each pass, because p has changed since the last one.
        TransformationImplC current;
        current.setParameters(&p);
        const TransformerImplC transformer(&current);
        MatrixC a(3 * n, u);
        MatrixC l(3 * n, 1);
        for (int32_t k = 0; k < n; ++k) {
            double x[3];
            // The first pass works on the plain source points. The rotation origin chosen by this
            // method is not stored in p until the end of that pass, so the transformer would use
            // whatever origin the caller left there.
            if (iterations == 1) {
                std::copy(obs[k].source, obs[k].source + 3, x);
            } else {
                transformer.applyForward(obs[k].source, x);
            }
            // The rotated and scaled point without the shifts (s R (p - o)):
            // the rotations and the scale act on it, not on the shifted
            // point, which about the centroid is off by the whole shift.
            double r[3] = {x[0], x[1], x[2]};
            const double shift[3] = {p.shiftdX, p.shiftdY, p.shiftdZ};
            for (int i = 0; i < 3; ++i) {
                // In the first pass x is the untouched source and contains no shift, so there is
                // none to take off.
                if (iterations != 1) {
                    r[i] -= shift[i];
                }
                if (aboutCentroid) {
                    r[i] -= centroid[i];
                }
            }
            for (int i = 0; i < 3; ++i) {
                // Observed minus computed: what the current parameters still leave open, so that
                // the solution is an increment and not a full parameter value.
                l(3 * k + i, 0) = obs[k].destination[i] - x[i];
            }
            // Partial derivatives of the three coordinates, one row for each parameter. They fix
            // the sign of the rotations: with r = (0, 0, 100) an increase of 0.001 in rotationX
            // moves Y by 100 · 0.001 = 0.1 and leaves X and Z alone.
            const double entries[7][3] = {{1, 0, 0},           {0, 1, 0},          {0, 0, 1},
                                          {0, r[2], -r[1]},    {-r[2], 0, r[0]},   {r[1], -r[0], 0},
                                          {r[0], r[1], r[2]}};
            // Runs over the free parameters only, so columns are packed without gaps. With the X
            // shift fixed, rotationX sits in column 2 instead of 3. The loop that reads the
            // solution has to skip the same bits.
            int32_t column = 0;
            for (int i = 0; i < 7; ++i) {
                if ((p.flags & (1u << i)) != 0) {
                    continue;
                }
                for (int row = 0; row < 3; ++row) {
                    a(3 * k + row, column) = entries[i][row];
                }
                ++column;
            }
        }
        s = solve(a, l, u);
        variance = s.variance;
        converged = true;
        int32_t column = 0;
        for (int i = 0; i < 7; ++i) {
            if ((p.flags & (1u << i)) != 0) {
                deviations[i] = 0.0;
                continue;
            }
            const double increment = s.x(column, 0);
            *value[i] += increment;
            deviations[i] = deviation(s, column);
            // converged begins as true and is cleared by the first free parameter whose relative
            // change is too large; it cannot become true again in the same pass. A value of
            // exactly 0 is not tested, as the ratio would divide by zero.
            if (converged && *value[i] != 0.0) {
                converged = std::fabs(increment / *value[i]) < kHelmert3dConvergence;
            }
            ++column;
        }
        // Stored after the solve, so that from the second pass on the transformer rotates about
        // the same point as the design matrix.
        if (aboutCentroid) {
            p.rotationOriginalX = centroid[0];
            p.rotationOriginalY = centroid[1];
            p.rotationOriginalZ = centroid[2];
        } else {
            p.modelKind = TrfModelAboutCoordinateOrigin;
            p.rotationOriginalX = p.rotationOriginalY = p.rotationOriginalZ = 0.0;
        }
    }
    // These are the residuals A·x − l of the last pass, so their sign is transformed source minus
    // destination. Pairs that took no part keep the residuals they had.
    for (int32_t k = 0; k < n; ++k) {
        obs[k].pair->destinationResidual =
            ODM::CoordinatePointC(s.v(3 * k, 0), s.v(3 * k + 1, 0), s.v(3 * k + 2, 0));
    }
}

// --- the plane of the local grid

namespace {

// A source in the local grid, the pair it belongs to and its destination.
struct PlanePointT {
    ControlPointPairImplC* pair;
    double x, y, h;
};

// Sources of the pairs with a used position in the local grid (geoid model
// off); failures carry the source's point id.
std::vector<PlanePointT> planeSources(ConverterImplC& converter, ControlPointPairSetImplC& pairs,
                                             const std::function<void(const TransformationControlPointImplC&, long)>& exclude)
{
    std::vector<PlanePointT> points;
    for (ControlPointPairImplC& pair : pairs.pairs) {
        if (!pair.usesPosition()) {
            continue;
        }
        ODM::PositionC grid;
        try {
            converter.convert2LocalGridWithout(pair.source.position(), grid, false);
        } catch (const ErrorC& e) {
            // The mapping differs from the destination side: kind 21 becomes 53 here, not 52. Only
            // kind 61 lets the run continue without the point; the others end it.
            switch (e.GetKind()) {
            case 21: failAt(53, pair.source);
            case 71: failAt(55, pair.source);
            case 61:
                // The converter left the unconverted point behind: leave it out.
                exclude(pair.source, e.GetKind());
                continue;
            default: rethrow(e);
            }
        }
        const ODM::CoordinatePointC& c = grid.getCoords();
        points.push_back({&pair, c.getOrd1(), c.getOrd2(), c.getOrd3()});
    }
    return points;
}

} // namespace

// Fits X = tx + a·x − b·y and Y = ty + b·x + a·y, where a and b are the scale times cosine and
// sine of the rotation. The model is linear in these unknowns, so one solve is enough and no
// iteration is needed. Flag bits 0 to 3 fix shift X, shift Y, rotation and scale, and deviations
// has 4 entries in the same order.
void DeterminationImplC::determineHelmert2DParameter(ControlPointPairSetImplC& pairs, Helmert2dTrfParamImplC& p,
                                                     double* deviations, double& variance)
{
    excluded.clear();
    countControlPointPairs(pairs);
    if ((p.flags & 15u) == 15u) {
        allFixed();
    }
    // Pairs with both parts supply a position too. This early test saves the conversions when no
    // pair can serve; the points are counted again afterwards, because some may have been left
    // out.
    m_ulNumPosPairs += m_ulNumPosHgtPairs;
    if (m_ulNumPosPairs == 0) {
        tooFew();
    }
    const std::vector<PlanePointT> points =
        planeSources(converter, pairs, [this](const TransformationControlPointImplC& c, long e) { exclude(c, e); });
    const auto n = static_cast<int32_t>(points.size());
    if (n == 0) {
        tooFew();
    }
    double cx = 0.0;
    double cy = 0.0;
    for (const PlanePointT& pt : points) {
        cx += pt.x;
        cy += pt.y;
    }
    cx /= n;
    cy /= n;

    const bool freeX = (p.flags & 1u) == 0;
    const bool freeY = (p.flags & 2u) == 0;
    const bool freeRotation = (p.flags & 4u) == 0;
    const bool freeScale = (p.flags & 8u) == 0;
    // The number of fixed shifts, taken off the count of unknowns in each of the cases below.
    const int32_t f = (freeX ? 0 : 1) + (freeY ? 0 : 1);
    if (freeX) {
        p.shiftdX = 0.0;
    }
    if (freeY) {
        p.shiftdY = 0.0;
    }
    // Rotation and scale about the centroid: always for a free rotation
    // unless the origin is asked for, otherwise only for models 0 and 2.
    const bool reduce = freeRotation ? p.modelKind != TrfModelAboutCoordinateOrigin
                                     : (p.modelKind == 0 || p.modelKind == 2);
    int32_t u = 0;
    double m = 1.0;
    double c = 1.0;
    double sn = 0.0;
    // A free rotation needs both a and b even if the scale is fixed, a free scale alone needs one
    // unknown, and with both fixed only the free shifts remain. With everything free u is 4, so
    // two points are the minimum.
    if (freeRotation) {
        // Cases A and B: a and b.
        p.rotation = 0.0;
        if (freeScale) {
            p.scale = 1.0;
        }
        // A fixed scale goes into the design matrix through m, and only the direction of (a, b) is
        // used afterwards. With a free scale m is 1 and the length of (a, b) becomes the scale.
        m = p.scale;
        u = 4 - f;
    } else if (freeScale) {
        p.scale = 1.0;
        c = std::cos(p.rotation);
        sn = std::sin(p.rotation);
        u = 3 - f;
    } else {
        u = 2 - f;
    }
    if (2 * n < u) {
        tooFew();
    }
    MatrixC a(2 * n, u);
    MatrixC l(2 * n, 1);
    const double a0 = p.scale * std::cos(p.rotation);
    const double b0 = p.scale * std::sin(p.rotation);
    for (int32_t k = 0; k < n; ++k) {
        // Coordinates taken from the centroid keep the entries small and uncouple the shifts from
        // rotation and scale, which helps the accuracy of the inverse.
        const double x = reduce ? points[k].x - cx : points[k].x;
        const double y = reduce ? points[k].y - cy : points[k].y;
        const ODM::CoordinatePointC& d = points[k].pair->destination.coords;
        l(2 * k, 0) = d.getOrd1();
        l(2 * k + 1, 0) = d.getOrd2();
        int32_t column = 0;
        // A shift touches one of the two rows only. The other entry is not written, so the code
        // relies on a new matrix starting out with zeros.
        if (freeX) {
            a(2 * k, column++) = 1;
        }
        if (freeY) {
            a(2 * k + 1, column++) = 1;
        }
        if (freeRotation) {
            a(2 * k, column) = m * x;
            a(2 * k + 1, column) = m * y;
            a(2 * k, column + 1) = -m * y;
            a(2 * k + 1, column + 1) = m * x;
        } else if (freeScale) {
            a(2 * k, column) = c * x - sn * y;
            a(2 * k + 1, column) = sn * x + c * y;
        } else {
            // Rotation and scale are both known in this case, so their share moves to the
            // observation side and only the shifts are left to estimate.
            l(2 * k, 0) -= a0 * x - b0 * y;
            l(2 * k + 1, 0) -= b0 * x + a0 * y;
        }
    }
    const SolutionT s = solve(a, l, u);
    variance = s.variance;
    int32_t column = 0;
    const double sigma = std::sqrt(s.variance);
    for (int i = 0; i < 2; ++i) {
        double& shift = i == 0 ? p.shiftdX : p.shiftdY;
        if ((p.flags & (1u << i)) != 0) {
            deviations[i] = 0.0;
            continue;
        }
        // About the centroid the solved value is the image of the centroid, so the centroid has to
        // come off to leave a shift: an image at 1500 for a centroid at 1000 means 500.
        shift = s.x(column, 0) - (reduce ? (i == 0 ? cx : cy) : 0.0);
        deviations[i] = std::sqrt(s.q(column, 0)) * sigma;
        ++column;
    }
    deviations[2] = 0.0;
    deviations[3] = 0.0;
    if (freeRotation) {
        const double av = s.x(column, 0);
        const double bv = s.x(column + 1, 0);
        const double sa = std::sqrt(s.q(column, 0)) * sigma;
        const double sb = std::sqrt(s.q(column + 1, 0)) * sigma;
        // For a = 0 and b = 2 this gives a rotation of π/2, and the scale below becomes 2. The
        // deviations follow by error propagation, with a and b taken as uncorrelated.
        p.rotation = std::atan2(bv, av);
        deviations[2] = std::sqrt(av * sb * av * sb + bv * sa * bv * sa) / (av * av + bv * bv);
        if (freeScale) {
            p.scale = std::sqrt(av * av + bv * bv);
            deviations[3] = std::sqrt(av * sa * av * sa + bv * sb * bv * sb) / p.scale;
        }
    } else if (freeScale) {
        p.scale = s.x(column, 0);
        deviations[3] = std::sqrt(s.q(column, 0)) * sigma;
    }
    // Model kind and origin are written back together, because the shifts computed above are valid
    // only for this origin.
    if (reduce) {
        p.modelKind = TransformationModelKindT(2);
        p.rotationOriginalX = cx;
        p.rotationOriginalY = cy;
    } else {
        p.modelKind = TrfModelAboutCoordinateOrigin;
        p.rotationOriginalX = 0.0;
        p.rotationOriginalY = 0.0;
    }
    for (int32_t k = 0; k < n; ++k) {
        // Only the plane part is replaced; the third ordinate belongs to the height step and is
        // carried over.
        ODM::CoordinatePointC& r = points[k].pair->destinationResidual;
        r = ODM::CoordinatePointC(s.v(2 * k, 0), s.v(2 * k + 1, 0), r.getOrd3());
    }
}

// Fits X = a0 + a1·dx + a2·dy and Y = b0 + b1·dx + b2·dy, with dx and dy measured from the origin
// stored in x0 and y0. The number of usable points decides the model: one gives a translation, two
// a similarity, three or more the full affine form. No flags are consulted, and deviations holds 6
// values in the order a0, a1, a2, b0, b1, b2.
void DeterminationImplC::determineAffine2DParameter(ControlPointPairSetImplC& pairs, Affine2dTrfParamImplC& p,
                                                    double* deviations, double& variance)
{
    excluded.clear();
    countControlPointPairs(pairs);
    m_ulNumPosPairs += m_ulNumPosHgtPairs;
    if (m_ulNumPosPairs == 0) {
        tooFew();
    }
    const std::vector<PlanePointT> points =
        planeSources(converter, pairs, [this](const TransformationControlPointImplC& c, long e) { exclude(c, e); });
    const auto n = static_cast<int32_t>(points.size());
    if (n == 0) {
        tooFew();
    }
    const auto noDeviations = [&] {
        for (int i = 0; i < 6; ++i) {
            deviations[i] = 0.0;
        }
        variance = 0.0;
    };
    const ODM::CoordinatePointC& first = points[0].pair->destination.coords;
    // The single source point becomes the origin and its destination the constant term, with the
    // identity matrix in between. The residual of the pair is not touched on this path.
    if (n == 1) {
        noDeviations();
        p.x0 = points[0].x;
        p.y0 = points[0].y;
        p.a0 = first.getOrd1();
        p.b0 = first.getOrd2();
        p.a1 = 1;
        p.a2 = 0;
        p.b1 = 0;
        p.b2 = 1;
        return;
    }
    double cx = 0.0;
    double cy = 0.0;
    for (const PlanePointT& pt : points) {
        cx += pt.x;
        cy += pt.y;
    }
    cx /= n;
    cy /= n;
    // Three points give 6 equations for 6 unknowns and leave no redundancy; a fourth brings the
    // first, 8 − 6 = 2. Three points on one line cannot fix the matrix, a case for the singularity
    // test in invertChecked.
    const int32_t u = n == 2 ? 4 : 6;
    MatrixC a(2 * n, u);
    MatrixC l(2 * n, 1);
    for (int32_t k = 0; k < n; ++k) {
        const double x = points[k].x - cx;
        const double y = points[k].y - cy;
        const ODM::CoordinatePointC& d = points[k].pair->destination.coords;
        l(2 * k, 0) = d.getOrd1();
        l(2 * k + 1, 0) = d.getOrd2();
        if (n == 2) {
            // A similarity: the two points fix nothing more.
            a(2 * k, 0) = 1;
            a(2 * k, 2) = x;
            a(2 * k, 3) = -y;
            a(2 * k + 1, 1) = 1;
            a(2 * k + 1, 2) = y;
            a(2 * k + 1, 3) = x;
        } else {
            a(2 * k, 0) = 1;
            a(2 * k, 1) = x;
            a(2 * k, 2) = y;
            a(2 * k + 1, 3) = 1;
            a(2 * k + 1, 4) = x;
            a(2 * k + 1, 5) = y;
        }
    }
    const SolutionT s = solve(a, l, u);
    p.x0 = cx;
    p.y0 = cy;
    if (n == 2) {
        noDeviations();
        // The third and fourth unknowns are the scale times cosine and sine, and the sine part
        // enters a2 with a minus. A solution of 0.8 and 0.6 gives the matrix rows 0.8, −0.6 and
        // 0.6, 0.8.
        p.a0 = s.x(0, 0);
        p.b0 = s.x(1, 0);
        p.a1 = s.x(2, 0);
        p.a2 = -s.x(3, 0);
        p.b1 = s.x(3, 0);
        p.b2 = s.x(2, 0);
    } else {
        double* const value[6] = {&p.a0, &p.a1, &p.a2, &p.b0, &p.b1, &p.b2};
        for (int32_t i = 0; i < 6; ++i) {
            *value[i] = s.x(i, 0);
            deviations[i] = deviation(s, i);
        }
        variance = s.variance;
    }
    for (int32_t k = 0; k < n; ++k) {
        ODM::CoordinatePointC& r = points[k].pair->destinationResidual;
        r = ODM::CoordinatePointC(s.v(2 * k, 0), s.v(2 * k + 1, 0), r.getOrd3());
    }
}

// Fits the height difference, destination minus source, as parA·(x − x0) + parB·(y − y0) + parC, a
// tilted plane over the local grid. Flag bits 0 to 2 fix the three parameters, and deviations has
// 3 entries. In contrast to the plane steps no point is left out here: a converter error on either
// side ends the determination.
void DeterminationImplC::determineApprox1DParameter(ControlPointPairSetImplC& pairs, Approx1dTrfParamImplC& p,
                                                    double* deviations, double& variance)
{
    excluded.clear();
    countControlPointPairs(pairs);
    const bool freeParameter[3] = {(p.flags & 1u) == 0, (p.flags & 2u) == 0, (p.flags & 4u) == 0};
    const int32_t u = (freeParameter[0] ? 1 : 0) + (freeParameter[1] ? 1 : 0) + (freeParameter[2] ? 1 : 0);
    if (u == 0) {
        allFixed();
    }
    m_ulNumHgtPairs += m_ulNumPosHgtPairs;
    // Each branch throws, so after a catch below the loop does not carry on with an unconverted
    // position.
    const auto mapped = [](const ErrorC& e, const TransformationControlPointImplC& point) {
        switch (e.GetKind()) {
        case 21: failAt(52, point);
        case 61: failAt(54, point);
        case 71: failAt(55, point);
        default: rethrow(e);
        }
    };
    struct HeightT {
        ControlPointPairImplC* pair;
        double x, y, difference;
    };
    std::vector<HeightT> obs;
    for (ControlPointPairImplC& pair : pairs.pairs) {
        if (!pair.usesHeight()) {
            continue;
        }
        ODM::PositionC source;
        try {
            converter.convert2LocalGridWithout(pair.source.position(), source, false);
        } catch (const ErrorC& e) {
            mapped(e, pair.source);
        }
        ODM::PositionC destination = pair.destination.position();
        try {
            // A height-only destination has no plane position to project and goes straight to the
            // height conversion; the others pass through the local grid first.
            if (destination.getCRS().getSystemKind() != ConverterImplC::kHeightOnly) {
                ODM::PositionC grid;
                converter.convert2LocalGridPosition(destination, grid);
                destination = grid;
            }
            toHeightKind(converter, destination, p.heightKind);
        } catch (const ErrorC& e) {
            mapped(e, pair.destination);
        }
        const ODM::CoordinatePointC& s = source.getCoords();
        obs.push_back({&pair, s.getOrd1(), s.getOrd2(), destination.getCoords().getOrd3() - s.getOrd3()});
    }
    const auto n = static_cast<int32_t>(obs.size());
    if (n == 0) {
        tooFew();
    }
    double cx = 0.0;
    double cy = 0.0;
    for (const HeightT& o : obs) {
        cx += o.x;
        cy += o.y;
    }
    cx /= n;
    cy /= n;
    // Stored before the short cases return, because parC is the height difference at this origin
    // for any number of points.
    p.x0 = cx;
    p.y0 = cy;
    if (n <= 2) {
        // A height offset only; the flags are not consulted.
        p.parA = 0.0;
        p.parB = 0.0;
        deviations[0] = deviations[1] = deviations[2] = 0.0;
        if (n == 1) {
            p.parC = obs[0].difference;
            variance = 0.0;
            return;
        }
        // Differences of 0.10 and 0.14 give parC = 0.12 and residuals of 0.02 and −0.02. The
        // variance is then 0.0008 and the deviation of the offset √0.0004 = 0.02.
        p.parC = (obs[0].difference + obs[1].difference) * 0.5;
        const double v0 = p.parC - obs[0].difference;
        const double v1 = p.parC - obs[1].difference;
        variance = v0 * v0 + v1 * v1;
        deviations[2] = std::sqrt(variance / 2);
        obs[0].pair->destinationResidual.setOrd3(v0);
        obs[1].pair->destinationResidual.setOrd3(v1);
        return;
    }
    // At least three observations are left here against at most three unknowns, so no further
    // count test is needed.
    MatrixC a(n, u);
    MatrixC l(n, 1);
    for (int32_t k = 0; k < n; ++k) {
        l(k, 0) = obs[k].difference;
        const double entries[3] = {obs[k].x - cx, obs[k].y - cy, 1.0};
        int32_t column = 0;
        for (int i = 0; i < 3; ++i) {
            if (freeParameter[i]) {
                a(k, column++) = entries[i];
            }
        }
    }
    const SolutionT s = solve(a, l, u);
    variance = s.variance;
    double* const value[3] = {&p.parA, &p.parB, &p.parC};
    int32_t column = 0;
    for (int i = 0; i < 3; ++i) {
        if (!freeParameter[i]) {
            deviations[i] = 0.0;
            continue;
        }
        *value[i] = s.x(column, 0);
        deviations[i] = deviation(s, column);
        ++column;
    }
    for (int32_t k = 0; k < n; ++k) {
        obs[k].pair->destinationResidual.setOrd3(s.v(k, 0));
    }
}

// --- affine transformation with collocation

void DeterminationImplC::determineAffineCol3DParameter(ControlPointPairSetImplC& pairs, AffineCol3dTrfParamImplC& p,
                                                       double* deviations, double& variance)
{
    // Affine fit with least-squares collocation: nine parameters describe the trend, and the
    // remainder is split into noise and a signal that neighbouring points share. deviations needs
    // room for 9 values. Source conversions are not wrapped in a handler, so a converter error
    // there reaches the caller with its own kind and no point is left out.
    excluded.clear();
    countControlPointPairs(pairs);
    const uint32_t positions = m_ulNumPosHgtPairs + m_ulNumPosPairs;
    // w counts the plane rows and v all rows. Three pairs with position and height give w = 6 and
    // v = 9: rows 0 to 2 hold the first coordinates, 3 to 5 the second ones and 6 to 8 the
    // heights. That just meets the minimum of 9 observations for 9 unknowns.
    const auto w = static_cast<int32_t>(2 * positions);
    const auto v = static_cast<int32_t>(3 * m_ulNumPosHgtPairs + 2 * m_ulNumPosPairs + m_ulNumHgtPairs);
    p.numberPosObservations = static_cast<uint32_t>(w);
    p.numberObservations = static_cast<uint32_t>(v);

    // Work list: the used pairs with their sources in WGS84 (φ, λ, h).
    struct WorkT {
        const ControlPointPairImplC* pair;
        ODM::PositionC ellipsoidal;
        // Filled in a second loop, since they depend on the mean latitude and longitude of the
        // whole list.
        double n = 0.0, e = 0.0, h = 0.0;
        ODM::QMatrixC q;
    };
    std::vector<WorkT> work;
    p.phi0 = 0.0;
    p.lambda0 = 0.0;
    for (const ControlPointPairImplC& pair : pairs.pairs) {
        if (pair.status < 1 || pair.status > 3) {
            continue;
        }
        WorkT item{&pair, {}, 0.0, 0.0, 0.0, {}};
        converter.convert2WGS84EllipsoidalPosition(pair.source.position(), item.ellipsoidal);
        p.phi0 += item.ellipsoidal.getCoords().getOrd1();
        p.lambda0 += item.ellipsoidal.getCoords().getOrd2();
        work.push_back(item);
    }
    // The characteristic distance needs at least one distance between two
    // position points.
    if (v < 9 || positions < 2) {
        tooFew();
    }
    const auto m = static_cast<int32_t>(work.size());
    // Up to here phi0 and lambda0 held sums. The test above demands two positions, so m is not
    // zero.
    p.phi0 /= m;
    p.lambda0 /= m;
    const double sp = std::sin(p.phi0), cp = std::cos(p.phi0), sl = std::sin(p.lambda0), cl = std::cos(p.lambda0);
    for (WorkT& item : work) {
        ODM::PositionC cartesian;
        converter.convert2WGS84CartesianPosition(item.ellipsoidal, cartesian);
        const ODM::CoordinatePointC& c = cartesian.getCoords();
        const ODM::CoordinatePointC& g = item.ellipsoidal.getCoords();
        item.h = g.getOrd3();
        // Projects the Earth-centred coordinates onto the north and east directions at the mean
        // point. The last term takes out the sideways lean that a height causes where the vertical
        // differs from that at the mean point: 0.001 rad of latitude and a height of 500 change n
        // by 0.5.
        item.n = -sp * cl * c.getOrd1() - sp * sl * c.getOrd2() + cp * c.getOrd3() - (g.getOrd1() - p.phi0) * item.h;
        item.e = -sl * c.getOrd1() + cl * c.getOrd2() - (g.getOrd2() - p.lambda0) * item.h;
        item.q = cartesian.getQuality().getQMatrix();
    }

    // Characteristic distance from the median distance between position points.
    double largest = 0.0;
    double smallest = 1.0e7;
    int count = 0;
    for (int32_t i = 0; i < m; ++i) {
        for (int32_t j = i + 1; j < m; ++j) {
            if (!work[i].pair->usesPosition() || !work[j].pair->usesPosition()) {
                continue;
            }
            const ODM::CoordinatePointC& a = work[i].pair->destination.coords;
            const ODM::CoordinatePointC& b = work[j].pair->destination.coords;
            const double d = std::hypot(a.getOrd1() - b.getOrd1(), a.getOrd2() - b.getOrd2());
            largest = std::max(largest, d);
            smallest = std::min(smallest, d);
            ++count;
        }
    }
    // Chosen so that as many classes as there are positions cover the range, with a tenth of a
    // class to spare at each end. Distances from 100 to 1060 and 5 positions give a step of 960 /
    // 4.8 = 200, a start of 80 and an end of 1080.
    const double step = (largest - smallest) / (positions - 0.2);
    const double start = smallest - 0.1 * step;
    const double half = 0.5 * count;
    std::vector<uint16_t> histogram(static_cast<size_t>(m), 0);
    for (int32_t i = 0; i < m; ++i) {
        for (int32_t j = i + 1; j < m; ++j) {
            if (!work[i].pair->usesPosition() || !work[j].pair->usesPosition()) {
                continue;
            }
            const double d = std::hypot(work[i].n - work[j].n, work[i].e - work[j].e);
            const double cls = (d - start) / step;
            // The distances sorted here come from the source side while start and step come from
            // the destinations, so a value can miss the classes; it then goes into the last one.
            // The finite test covers a step of 0, which occurs when the distances are all equal,
            // as with just two points.
            const int32_t index = std::isfinite(cls) && cls >= 0.0 && cls < m ? static_cast<int32_t>(cls) : m - 1;
            ++histogram[static_cast<size_t>(index)];
        }
    }
    double cumulated = 0.0;
    int32_t c = 0;
    // As many distances were sorted as count says, so the sum passes half before the classes run
    // out. The class that takes it past half cannot be empty, which keeps the division below from
    // being by zero.
    while (cumulated <= half && c < m) {
        cumulated += histogram[static_cast<size_t>(c)];
        ++c;
    }
    // Interpolates back from the upper end of the class. With half = 5, a sum of 7 and 4 entries
    // in the class, the median lies 2/4 of a step below that end. With two points the step is 0
    // and the median is the distance between their destinations.
    const double median = start + c * step - ((cumulated - half) / histogram[static_cast<size_t>(c - 1)]) * step;
    p.charDist = 1.5 * median;
    // The signal sizes grow with the spacing of the points. A charDist of 10000 gives dd = 1,
    // sigXY = 0.087 and sigH = 0.036 + 0.034 = 0.070; twice the distance gives 0.348 and 0.424.
    const double dd = p.charDist * 1e-4;
    p.sigXY = 0.087 * dd * dd;
    p.sigH = (0.036 * dd + 0.034) * dd * dd;

    // Observations: first coordinates, second coordinates, then heights.
    MatrixC a(v, 9);
    MatrixC l(v, 1);
    MatrixC cov(v, v);
    MatrixC noise(v, v);
    MatrixC points(v, 2);
    const double dist2 = p.charDist * p.charDist;
    // Correlation of two observations by their distance: 1 at the same place, about 0.37 at
    // charDist and close to 0 far beyond it. It reads points, so a row must be filled in there
    // before it is compared with others.
    const auto gauss = [&](int32_t r, int32_t t) {
        const double dn = points(r, 0) - points(t, 0);
        const double de = points(r, 1) - points(t, 1);
        return std::exp(-(dn * dn + de * de) / dist2);
    };
    int32_t i = 0;
    int32_t k = 0;
    for (const WorkT& item : work) {
        const ControlPointPairImplC& pair = *item.pair;
        ODM::PositionC destination;
        try {
            // The destination is converted in full, including its height kind, even if the pair
            // supplies only a position or only a height. A failure in the part that is not used
            // therefore ends the run as well.
            converter.convert2LocalGridPosition(pair.destination.position(), destination);
            toHeightKind(converter, destination, p.heightKind);
        } catch (const ErrorC& e) {
            switch (e.GetKind()) {
            case 21: failAt(52, pair.destination);
            case 61: failAt(54, pair.destination);
            case 71: failAt(55, pair.destination);
            default: rethrow(e);
            }
        }
        const ODM::CoordinatePointC& d = destination.getCoords();
        if (pair.usesPosition()) {
            const int32_t r1 = i;
            const int32_t r2 = w / 2 + i;
            // The nine columns follow the order of the value table further down: the six matrix
            // elements first, then the three constants.
            const double row1[9] = {item.n, item.e, 0, 0, 0, 0, 1, 0, 0};
            const double row2[9] = {0, 0, item.n, item.e, 0, 0, 0, 1, 0};
            for (int32_t j = 0; j < 9; ++j) {
                a(r1, j) = row1[j];
                a(r2, j) = row2[j];
            }
            l(r1, 0) = d.getOrd1();
            l(r2, 0) = d.getOrd2();
            points(r1, 0) = points(r2, 0) = item.n;
            points(r1, 1) = points(r2, 1) = item.e;
            // The diagonal holds the noise of the source point alone. The signal appears only off
            // the diagonal and only between observations of the same sort, so first coordinates,
            // second coordinates and heights are not correlated with one another.
            cov(r1, r1) = noise(r1, r1) = item.q.getElem11();
            cov(r2, r2) = noise(r2, r2) = item.q.getElem22();
            // Only rows already filled are visited, and both mirrored elements are written, which
            // keeps the covariance matrix symmetric.
            for (int32_t t = 0; t < i; ++t) {
                const double g = p.sigXY * p.sigXY * gauss(r1, t);
                cov(t, r1) = cov(r1, t) = g;
                cov(w / 2 + t, r2) = cov(r2, w / 2 + t) = g;
            }
            ++i;
        }
        if (pair.usesHeight()) {
            const int32_t r3 = w + k;
            // The number of rows came from the status values, whereas this block goes by
            // usesHeight. If the two disagree, the test stops a write past the end of the
            // matrices.
            if (r3 >= v) {
                failDetermination(50, "Wrong Transformation Control Point Set");
            }
            const double row3[9] = {0, 0, 0, 0, item.n, item.e, 0, 0, 1};
            for (int32_t j = 0; j < 9; ++j) {
                a(r3, j) = row3[j];
            }
            // Heights enter as a difference to the source height, while plane coordinates enter
            // with their full value. So a31, a32 and z0 describe a tilt and an offset, not the
            // height itself.
            l(r3, 0) = d.getOrd3() - item.h;
            points(r3, 0) = item.n;
            points(r3, 1) = item.e;
            cov(r3, r3) = noise(r3, r3) = item.q.getElem33();
            for (int32_t t = 0; t < k; ++t) {
                const double g = p.sigH * p.sigH * gauss(r3, w + t);
                cov(w + t, r3) = cov(r3, w + t) = g;
            }
            ++k;
        }
    }

    // Generalised least squares with the signal in the covariances.
    const MatrixC covInverse = invertChecked(cov, false);
    MatrixC at;
    matTranspose(at, a);
    MatrixC atc;
    matMul(atc, at, covInverse);
    MatrixC n;
    matMul(n, atc, a);
    const MatrixC q = invertChecked(n, false);
    MatrixC atcl;
    matMul(atcl, atc, l);
    MatrixC x;
    matMul(x, q, atcl);
    MatrixC ax;
    matMul(ax, a, x);
    MatrixC misfit;
    matSub(misfit, l, ax);
    MatrixC weights;
    // C⁻¹ times the misfit serves twice: multiplied by the noise matrix it gives the estimated
    // noise for the variance, and the transformer below receives it for the collocation signal.
    matMul(weights, covInverse, misfit);
    MatrixC estimatedNoise;
    matMul(estimatedNoise, noise, weights);
    MatrixC vtv;
    matAtA(vtv, estimatedNoise);
    // Nine observations leave no redundancy and give 0; with twelve the squared noise is divided
    // by 3.
    variance = v > 9 ? vtv(0, 0) / (v - 9) : 0.0;
    double* const value[9] = {&p.a11, &p.a12, &p.a21, &p.a22, &p.a31, &p.a32, &p.x0, &p.y0, &p.z0};
    for (int32_t j = 0; j < 9; ++j) {
        *value[j] = x(j, 0);
        // A cofactor can come out negative when the normal matrix is not positive definite; the
        // condition avoids the root of a negative number.
        deviations[j] = q(j, j) > 0.0 ? std::sqrt(q(j, j)) * std::sqrt(variance) : 0.0;
    }

    // Residuals through the new parameters with the collocation signal.
    TransformationImplC fitted;
    fitted.setParameters(&p);
    TransformerImplC transformer(&fitted);
    // Weights and observation points exist only in this method, so they are handed to the
    // transformer directly and not by way of p.
    transformer.collocation.numberObservations = static_cast<uint32_t>(v);
    transformer.collocation.numberPosObservations = static_cast<uint32_t>(w);
    transformer.collocation.weights = weights;
    transformer.collocation.observationPoints = points;
    for (ControlPointPairImplC& pair : pairs.pairs) {
        if (pair.status == 0) {
            continue;
        }
        ODM::PositionC cartesian;
        converter.convert2WGS84CartesianPosition(pair.source.position(), cartesian);
        const ODM::CoordinatePointC& c = cartesian.getCoords();
        const double in[3] = {c.getOrd1(), c.getOrd2(), c.getOrd3()};
        double t[3];
        transformer.applyForward(in, t);
        const ODM::CoordinatePointC& d = pair.destination.coords;
        ODM::CoordinatePointC& r = pair.destinationResidual;
        // Plane residuals are written for converter kind 6 only, the one used for interpolation.
        // With kind 5 from InitStepwise the plane residuals of the preceding Helmert fit stay in
        // place and just the heights are updated.
        if (converter.getKind() == 6 && pair.usesPosition()) {
            r.setOrd1(t[0] - d.getOrd1());
            r.setOrd2(t[1] - d.getOrd2());
        }
        if (pair.usesHeight()) {
            r.setOrd3(t[2] - d.getOrd3());
        }
    }
}

// --- procedures

void DeterminationImplC::install(int kind, const TransformationSetImplC& components)
{
    // Works on a copy, so the caller's components stay as they were. The local transformation is
    // taken out because it is what a determination estimates: the points must reach the fit
    // without an earlier result applied to them. The settings have to be complete before the
    // converter is initialised from them.
    TransformationSetImplC set(components);
    set.kind = TransformationSetC::KindT(kind);
    set.targetDatum = TransformationSetC::GeodeticDatumKindT(1);
    set.residualDistributionKind = ResDistNone;
    set.setLocalTransformation(nullptr);
    converter.initializeFromTransformationSet(set);
}

// Stops determinations that build on an earlier Init call. A datum transformation is demanded only
// on request, since InitClassical sets none and InitComplete does not insist on one.
void DeterminationImplC::requireConverter(bool datum) const
{
    if (converter.getRefEllipsoid() == nullptr || converter.getProjection() == nullptr ||
        (datum && converter.getDatumTransformation() == nullptr)) {
        failDetermination(50, "not initialisized -> no determination possible");
    }
}

// Runs the height fit as soon as one pair carries a height. If none does, the parameters go back
// to their defaults so that an earlier result does not linger; only the height kind is kept, and
// the three deviations and the variance become 0.
void DeterminationImplC::heightStep(ControlPointPairSetImplC& pairs, Approx1dTrfParamImplC& height,
                                    double* deviations, double& variance)
{
    for (const ControlPointPairImplC& pair : pairs.pairs) {
        if (pair.usesHeight()) {
            determineApprox1DParameter(pairs, height, deviations, variance);
            return;
        }
    }
    const auto heightKind = height.heightKind;
    height = Approx1dTrfParamImplC();
    height.heightKind = heightKind;
    deviations[0] = deviations[1] = deviations[2] = 0.0;
    variance = 0.0;
}

// --- handle

DeterminationC::DeterminationC() = default;
DeterminationC::DeterminationC(API::ImplObjectC* impl) : HandleT(impl) {}
DeterminationC::DeterminationC(const DeterminationC& other) = default;
DeterminationC& DeterminationC::operator=(const DeterminationC& other) = default;
DeterminationC::~DeterminationC() = default;

namespace {

// Set-ups that begin with a geoid model alone. What else they need is added when the determination
// runs: DetermineOneStep supplies a projection and the WGS84 ellipsoid, DetermineInterpolate the
// ellipsoid.
void installGeoidOnly(DeterminationImplC& determination, int kind, const GeoidModelC* geoid)
{
    TransformationSetImplC set;
    set.setGeoidModel(implOf(geoid));
    determination.install(kind, set);
}

// Two-step and step-wise set-ups both run through ellipsoid, projection and datum transformation.
void installDatumChain(DeterminationImplC& determination, int kind, const EllipsoidC* ellipsoid,
                       const ProjectionC* projection, const TransformationC* datum, const GeoidModelC* geoid)
{
    // These three are dereferenced below and must be present; the geoid model is not part of the
    // test.
    if (ellipsoid == nullptr || projection == nullptr || datum == nullptr) {
        failDetermination(50, "ellipsoid, projection or datum transformation not set");
    }
    TransformationSetImplC set;
    set.setReferenceEllipsoid(ellipsoid->GetImpl());
    set.setProjection(projection->GetImpl());
    set.setDatumTransformation(datum->GetImpl());
    set.setGeoidModel(implOf(geoid));
    determination.install(kind, set);
}

// Plan position first, then height; the points either step leaves out are reported together.
void determinePlanThenHeight(DeterminationImplC& d, ControlPointPairSetImplC& pairs, Helmert2dTrfParamImplC& helmert,
                             Approx1dTrfParamImplC& height, double* deviations2d, double& variance2d,
                             double* deviations1d, double& variance1d)
{
    d.determineHelmert2DParameter(pairs, helmert, deviations2d, variance2d);
    // Copied at this point because determineApprox1DParameter clears the shared list when it
    // starts.
    std::vector<DeterminationImplC::ExcludedPointT> left = d.excluded;
    d.heightStep(pairs, height, deviations1d, variance1d);
    left.insert(left.end(), d.excluded.begin(), d.excluded.end());
    d.excluded = left;
}

} // namespace

void DeterminationC::InitOneStep(const GeoidModelC* geoid)
{
    installGeoidOnly(*GetImpl(), 3, geoid);
}

void DeterminationC::InitTwoStep(const EllipsoidC* ellipsoid, const ProjectionC* projection,
                                 const TransformationC* datum, const GeoidModelC* geoid)
{
    installDatumChain(*GetImpl(), 4, ellipsoid, projection, datum, geoid);
}

void DeterminationC::InitClassical(const EllipsoidC* ellipsoid, const ProjectionC* projection,
                                   const GeoidModelC* geoid, const TESSELModelC* grid)
{
    // No datum transformation is asked for, as the step from WGS84 to the local datum is what
    // DetermineClassical estimates.
    if (ellipsoid == nullptr || projection == nullptr) {
        failDetermination(50, "ellipsoid or projection not set");
    }
    TransformationSetImplC set;
    set.setReferenceEllipsoid(ellipsoid->GetImpl());
    set.setProjection(projection->GetImpl());
    set.setGeoidModel(implOf(geoid));
    set.setTESSELModel(implOf(grid));
    GetImpl()->install(2, set);
}

void DeterminationC::InitLocal(const GeoidModelC* geoid)
{
    installGeoidOnly(*GetImpl(), 7, geoid);
}

void DeterminationC::InitInterpolate(const GeoidModelC* geoid)
{
    installGeoidOnly(*GetImpl(), 6, geoid);
}

void DeterminationC::InitStepwise(const EllipsoidC* ellipsoid, const ProjectionC* projection,
                                  const TransformationC* datum, const GeoidModelC* geoid)
{
    installDatumChain(*GetImpl(), 5, ellipsoid, projection, datum, geoid);
}

void DeterminationC::InitComplete(const EllipsoidC* ellipsoid, const ProjectionC* projection,
                                  const TransformationC* datum, const TransformationC* projected,
                                  const GeoidModelC* geoid, const TESSELModelC* grid)
{
    // Only ellipsoid and projection are required; the other components are passed on without a
    // test. DetermineComplete matches this by calling requireConverter with false.
    if (ellipsoid == nullptr || projection == nullptr) {
        failDetermination(50, "ellipsoid or projection not set");
    }
    TransformationSetImplC set;
    set.setReferenceEllipsoid(ellipsoid->GetImpl());
    set.setProjection(projection->GetImpl());
    set.setDatumTransformation(implOf(datum));
    set.setProjectedTransformation(implOf(projected));
    set.setGeoidModel(implOf(geoid));
    set.setTESSELModel(implOf(grid));
    GetImpl()->install(8, set);
}

void DeterminationC::DetermineOneStep(ControlPointPairSetC& pairs, Helmert2dTrfParamC& helmert,
                                      Approx1dTrfParamC& height, double* const deviations2d, double& variance2d,
                                      double* const deviations1d, double& variance1d,
                                      TransverseMercatorPrjParamC& projection)
{
    DeterminationImplC& d = *GetImpl();
    ControlPointPairSetImplC& list = *pairs.GetImpl();
    TransverseMercatorPrjParamImplC& tm = *projection.GetImpl();
    // Overwrites the caller's projection with a transverse Mercator that has no false origin and
    // scale 1 and is later centred on the mean position of the points. The zone width of π/30 is 6
    // degrees in radians.
    tm.falseE = 0.0;
    tm.falseN = 0.0;
    tm.phi0 = 0.0;
    tm.lambda0 = 0.0;
    tm.scale0 = 1.0;
    tm.zoneWidth = 3.141592653589793 * (1.0 / 30.0);
    TransformationSetImplC set;
    // Starts from the set the converter already has, so the geoid model given to InitOneStep is
    // kept while projection, ellipsoid and kind are replaced below.
    d.converter.getInitializedTrfSet(set);
    double sumLat = 0.0;
    double sumLon = 0.0;
    int positions = 0;
    bool heights = false;
    d.excluded.clear();
    std::vector<DeterminationImplC::ExcludedPointT> left;
    for (const ControlPointPairImplC& pair : list.pairs) {
        // Evaluated before the skip below, so that a pair with only a height is noticed too.
        heights = heights || pair.usesHeight();
        if (!pair.usesPosition()) {
            continue;
        }
        ODM::PositionC wgs84;
        try {
            d.converter.convert2WGS84EllipsoidalPosition(pair.source.position(), wgs84);
        } catch (const ErrorC& e) {
            // Only a geoid failure may drop a point from the mean; any other error would concern
            // the set-up as a whole and is passed on.
            if (e.GetKind() != ErrorC::kGeoidFailure) {
                rethrow(e);
            }
            // The converter left the unconverted point: it does not enter the mean.
            left.push_back({pair.source.pointId.get(), e.GetKind()});
            continue;
        }
        sumLat += wgs84.getCoords().getOrd1();
        sumLon += wgs84.getCoords().getOrd2();
        ++positions;
    }
    if (positions == 0) {
        tooFew();
    }
    tm.phi0 = sumLat / positions;
    tm.lambda0 = sumLon / positions;
    const ProjectionC made(nullptr, &projection);
    set.setProjection(made.GetImpl());
    const EllipsoidImplC wgs84(u"WGS84", EllipsoidShapeC::kWgs84SemiMajorAxis, EllipsoidShapeC::kWgs84Flattening);
    set.setReferenceEllipsoid(&wgs84);
    set.kind = TransformationSetC::KindT(3);
    // Has to happen before the Helmert fit, because planeSources projects the sources with this
    // converter and would otherwise still use the previous projection.
    d.converter.initializeFromTransformationSet(set);
    d.determineHelmert2DParameter(list, *helmert.GetImpl(), deviations2d, variance2d);
    // Collected before the height step, since determineApprox1DParameter begins by clearing the
    // list.
    left.insert(left.end(), d.excluded.begin(), d.excluded.end());
    if (heights) {
        d.determineApprox1DParameter(list, *height.GetImpl(), deviations1d, variance1d);
    } else {
        d.heightStep(list, *height.GetImpl(), deviations1d, variance1d);
    }
    left.insert(left.end(), d.excluded.begin(), d.excluded.end());
    d.excluded = left;
}

void DeterminationC::DetermineTwoStep(ControlPointPairSetC& pairs, Helmert2dTrfParamC& helmert,
                                      Approx1dTrfParamC& height, double* const deviations2d, double& variance2d,
                                      double* const deviations1d, double& variance1d)
{
    DeterminationImplC& d = *GetImpl();
    // The chain from InitTwoStep must be in place, datum transformation included.
    d.requireConverter(true);
    determinePlanThenHeight(d, *pairs.GetImpl(), *helmert.GetImpl(), *height.GetImpl(), deviations2d, variance2d,
                            deviations1d, variance1d);
}

void DeterminationC::DetermineClassical(ControlPointPairSetC& pairs, Helmert3dTrfParamC& helmert,
                                        double* const deviations, double& variance)
{
    GetImpl()->requireConverter(false);
    GetImpl()->determineHelmert3DParameter(*pairs.GetImpl(), *helmert.GetImpl(), deviations, variance);
}

void DeterminationC::DetermineLocal(ControlPointPairSetC& pairs, Helmert2dTrfParamC& helmert,
                                    Approx1dTrfParamC& height, double* const deviations2d, double& variance2d,
                                    double* const deviations1d, double& variance1d)
{
    DeterminationImplC& d = *GetImpl();
    TransformationSetImplC set;
    d.converter.getInitializedTrfSet(set);
    // Only the kind is switched to 7; the rest of the converter's set stays as it was, such as the
    // geoid model from InitLocal.
    set.kind = TransformationSetC::KindT(7);
    d.converter.initializeFromTransformationSet(set);
    determinePlanThenHeight(d, *pairs.GetImpl(), *helmert.GetImpl(), *height.GetImpl(), deviations2d, variance2d,
                            deviations1d, variance1d);
}

void DeterminationC::DetermineInterpolate(ControlPointPairSetC& pairs, AffineCol3dTrfParamC& parameters,
                                          double* const deviations, double& variance)
{
    DeterminationImplC& d = *GetImpl();
    TransformationSetImplC set;
    d.converter.getInitializedTrfSet(set);
    set.kind = TransformationSetC::KindT(6);
    // The interpolation always refers to WGS84, so the ellipsoid of the current set is replaced
    // whatever it was.
    const EllipsoidImplC wgs84(u"WGS84", EllipsoidShapeC::kWgs84SemiMajorAxis, EllipsoidShapeC::kWgs84Flattening);
    set.setReferenceEllipsoid(&wgs84);
    d.converter.initializeFromTransformationSet(set);
    d.determineAffineCol3DParameter(*pairs.GetImpl(), *parameters.GetImpl(), deviations, variance);
}

void DeterminationC::DetermineStepwise(ControlPointPairSetC& pairs, Helmert2dTrfParamC& helmert,
                                       AffineCol3dTrfParamC& affine, double* const deviations2d, double& variance2d,
                                       double* const deviations, double& variance)
{
    DeterminationImplC& d = *GetImpl();
    d.requireConverter(true);
    // The two fits do not feed each other: the Helmert result is not applied to the points before
    // the collocation, which starts again from the WGS84 sources. The list of left-out points is
    // copied in between because the second fit clears it.
    d.determineHelmert2DParameter(*pairs.GetImpl(), *helmert.GetImpl(), deviations2d, variance2d);
    std::vector<DeterminationImplC::ExcludedPointT> left = d.excluded;
    d.determineAffineCol3DParameter(*pairs.GetImpl(), *affine.GetImpl(), deviations, variance);
    left.insert(left.end(), d.excluded.begin(), d.excluded.end());
    d.excluded = left;
}

void DeterminationC::DetermineComplete(ControlPointPairSetC& pairs, Helmert2dTrfParamC& helmert,
                                       Approx1dTrfParamC& height, double* const deviations2d, double& variance2d,
                                       double* const deviations1d, double& variance1d)
{
    DeterminationImplC& d = *GetImpl();
    d.requireConverter(false);
    determinePlanThenHeight(d, *pairs.GetImpl(), *helmert.GetImpl(), *height.GetImpl(), deviations2d, variance2d,
                            deviations1d, variance1d);
}

// This and the three methods after it run a single fit on the converter as it stands, without a
// test of its set-up. An Init call has to come first where the points need ellipsoid, projection
// or geoid.
void DeterminationC::DetermineHelmert3DParameter(ControlPointPairSetC& pairs, Helmert3dTrfParamC& parameters,
                                                 double* const deviations, double& variance)
{
    GetImpl()->determineHelmert3DParameter(*pairs.GetImpl(), *parameters.GetImpl(), deviations, variance);
}

void DeterminationC::DetermineHelmert2DParameter(ControlPointPairSetC& pairs, Helmert2dTrfParamC& parameters,
                                                 double* const deviations, double& variance)
{
    GetImpl()->determineHelmert2DParameter(*pairs.GetImpl(), *parameters.GetImpl(), deviations, variance);
}

void DeterminationC::DetermineAffine2DParameter(ControlPointPairSetC& pairs, Affine2dTrfParamC& parameters,
                                                double* const deviations, double& variance)
{
    GetImpl()->determineAffine2DParameter(*pairs.GetImpl(), *parameters.GetImpl(), deviations, variance);
}

void DeterminationC::DetermineApprox1DParameter(ControlPointPairSetC& pairs, Approx1dTrfParamC& parameters,
                                                double* const deviations, double& variance)
{
    GetImpl()->determineApprox1DParameter(*pairs.GetImpl(), *parameters.GetImpl(), deviations, variance);
}

// Set by the 3D Helmert fit only; the other fits leave the value from the last such run unchanged.
// The same holds for the number of iterations.
bool DeterminationC::GetConverged() const
{
    return GetImpl()->converged;
}

int DeterminationC::GetIterations() const
{
    return GetImpl()->iterations;
}

// The list covers the most recent determination; the fits clear it when they start.
size_t DeterminationC::GetNumExcludedPoints() const
{
    return GetImpl()->excluded.size();
}

const char16_t* DeterminationC::GetExcludedPointId(size_t index) const
{
    // An index beyond the list throws std::out_of_range. The pointer refers to the string inside
    // the list, so it becomes invalid when the next determination clears it; copy the text if it
    // is needed longer.
    return GetImpl()->excluded.at(index).pointId.c_str();
}

long DeterminationC::GetExcludedPointError(size_t index) const
{
    return GetImpl()->excluded.at(index).error;
}

} // namespace CVT
