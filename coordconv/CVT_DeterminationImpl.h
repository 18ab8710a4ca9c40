/*
 * Holds the state and declares the steps for estimating transformation parameters from pairs of
 * control points. Each estimation method takes the pairs and a parameter object by non-const
 * reference and reports deviations and a variance through its last two arguments. Whatever does
 * not fit into those arguments is kept in public members: pair counts, a convergence flag, an
 * iteration count and a list of excluded points. The converter is part of the object, so its
 * definition persists from one call to the next.
 */
#pragma once
// Implementation object of CVT::DeterminationC: the least-squares cores and
// the converter whose frames they compare the control points in.

#include "CVT_ConverterImpl.h"
#include "CVT_Determination.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CVT {

// Forward declarations are enough because these types appear only as reference parameters; the
// converter is held by value and needs its full header.
class ControlPointPairSetImplC;
class ControlPointPairImplC;
class TransformationControlPointImplC;
class TransformationSetImplC;
class Helmert3dTrfParamImplC;
class Helmert2dTrfParamImplC;
class Affine2dTrfParamImplC;
class Approx1dTrfParamImplC;
class AffineCol3dTrfParamImplC;

class DeterminationImplC : public API::ImplObjectC {
public:
    static constexpr int kMaxHelmert3dIterations = 15;
    static constexpr double kHelmert3dConvergence = 1e-5;

    struct ExcludedPointT {
        std::u16string pointId;
        long error;
    };

    DeterminationImplC() = default;
    DeterminationImplC(const DeterminationImplC& other) = default;
    DeterminationImplC& operator=(const DeterminationImplC& other) = default;
    ~DeterminationImplC() override;

    API::BaseC* GetApiBase() const override;

    // Takes the pairs as const and returns nothing, so its result can only land in members of this
    // object.
    void countControlPointPairs(const ControlPointPairSetImplC& pairs);

    // The deviations pointer carries no length, so the caller has to provide an array that matches
    // the pair set.
    void determineHelmert3DParameter(ControlPointPairSetImplC& pairs, Helmert3dTrfParamImplC& parameters,
                                     double* deviations, double& variance);
    void determineHelmert2DParameter(ControlPointPairSetImplC& pairs, Helmert2dTrfParamImplC& parameters,
                                     double* deviations, double& variance);
    void determineAffine2DParameter(ControlPointPairSetImplC& pairs, Affine2dTrfParamImplC& parameters,
                                    double* deviations, double& variance);
    void determineApprox1DParameter(ControlPointPairSetImplC& pairs, Approx1dTrfParamImplC& parameters,
                                    double* deviations, double& variance);

    void determineAffineCol3DParameter(ControlPointPairSetImplC& pairs, AffineCol3dTrfParamImplC& parameters,
                                       double* deviations, double& variance);

    // Installs a fresh definition of `kind` with the given components.
    void install(int kind, const TransformationSetImplC& components);
    // Fails 50 "not initialisized ..." when a component is missing.
    void requireConverter(bool datum) const;
    // The 1D core when a pair uses its height, else the reset.
    void heightStep(ControlPointPairSetImplC& pairs, Approx1dTrfParamImplC& height, double* deviations,
                    double& variance);

    uint32_t m_ulNumPosHgtPairs = 0;
    uint32_t m_ulNumPosPairs = 0;
    uint32_t m_ulNumHgtPairs = 0;
    // Held by value, so the defaulted copy operations copy it together with the counts and the
    // excluded list.
    ConverterImplC converter;
    bool converged = false;
    int iterations = 0;
    std::vector<ExcludedPointT> excluded;

private:
    void exclude(const TransformationControlPointImplC& point, long error);
};

} // namespace CVT
