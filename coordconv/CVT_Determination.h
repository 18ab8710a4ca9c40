/*
 * Fits transformation parameters to control point pairs by least squares, behind a handle class
 * whose implementation type is only forward declared here. For the seven named procedures, an Init
 * call supplies the known parts of the coordinate system definition, and the Determine call of the
 * same name takes the pairs and hands back parameters, deviations and variances through its
 * arguments. Four further methods each fit a single parameter set and have no Init counterpart.
 * Convergence and excluded points are not returned by the fit itself but asked for afterwards on
 * the same object, so they describe its latest run.
 */
#pragma once
// Transformation parameters determined by least squares from control point
// pairs, in the frames of the determination's own converter.

#include "API_Base.h"

#include <cstddef>

namespace CVT {

class DeterminationImplC;
class ControlPointPairSetC;
class EllipsoidC;
class ProjectionC;
class GeoidModelC;
class TESSELModelC;
class TransformationC;
class Helmert3dTrfParamC;
class Helmert2dTrfParamC;
class Affine2dTrfParamC;
class Approx1dTrfParamC;
class AffineCol3dTrfParamC;
class TransverseMercatorPrjParamC;

class DeterminationC : public API::HandleT<DeterminationC, DeterminationImplC> {
public:
    DeterminationC();
    explicit DeterminationC(API::ImplObjectC* impl);
    // Declaring the copy operations and destructor suppresses the implicit move operations, so a
    // temporary handle is copied too.
    DeterminationC(const DeterminationC& other);
    DeterminationC& operator=(const DeterminationC& other);
    ~DeterminationC() override;

    // Set-ups: install a coordinate system definition of the procedure's kind.
    void InitOneStep(const GeoidModelC* geoid);
    void InitTwoStep(const EllipsoidC* ellipsoid, const ProjectionC* projection, const TransformationC* datum,
                     const GeoidModelC* geoid);
    // Takes no datum transformation, because the 3D Helmert parameters are what DetermineClassical
    // delivers.
    void InitClassical(const EllipsoidC* ellipsoid, const ProjectionC* projection, const GeoidModelC* geoid,
                       const TESSELModelC* grid);
    void InitLocal(const GeoidModelC* geoid);
    void InitInterpolate(const GeoidModelC* geoid);
    void InitStepwise(const EllipsoidC* ellipsoid, const ProjectionC* projection, const TransformationC* datum,
                      const GeoidModelC* geoid);
    void InitComplete(const EllipsoidC* ellipsoid, const ProjectionC* projection, const TransformationC* datum,
                      const TransformationC* projected, const GeoidModelC* geoid, const TESSELModelC* grid);

    // InitOneStep receives no projection, so this call hands one back beside the parameters. The
    // deviation arrays come without a length: the caller must size them to suit the pair set. The
    // const applies to the pointer, not to the elements, which stay writable.
    void DetermineOneStep(ControlPointPairSetC& pairs, Helmert2dTrfParamC& helmert, Approx1dTrfParamC& height,
                          double* const deviations2d, double& variance2d, double* const deviations1d,
                          double& variance1d, TransverseMercatorPrjParamC& projection);
    void DetermineTwoStep(ControlPointPairSetC& pairs, Helmert2dTrfParamC& helmert, Approx1dTrfParamC& height,
                          double* const deviations2d, double& variance2d, double* const deviations1d,
                          double& variance1d);
    void DetermineClassical(ControlPointPairSetC& pairs, Helmert3dTrfParamC& helmert, double* const deviations,
                            double& variance);
    void DetermineLocal(ControlPointPairSetC& pairs, Helmert2dTrfParamC& helmert, Approx1dTrfParamC& height,
                        double* const deviations2d, double& variance2d, double* const deviations1d,
                        double& variance1d);
    void DetermineInterpolate(ControlPointPairSetC& pairs, AffineCol3dTrfParamC& parameters, double* const deviations,
                              double& variance);
    // Delivers two parameter sets, a 2D Helmert and an affine one, each with its own deviations
    // and variance; the two arrays must not be swapped, as their types are identical.
    void DetermineStepwise(ControlPointPairSetC& pairs, Helmert2dTrfParamC& helmert, AffineCol3dTrfParamC& affine,
                           double* const deviations2d, double& variance2d, double* const deviations,
                           double& variance);
    void DetermineComplete(ControlPointPairSetC& pairs, Helmert2dTrfParamC& helmert, Approx1dTrfParamC& height,
                           double* const deviations2d, double& variance2d, double* const deviations1d,
                           double& variance1d);

    // The pair set is a non-const reference here as in every determination, so callers should not
    // assume that it stays unchanged.
    void DetermineHelmert3DParameter(ControlPointPairSetC& pairs, Helmert3dTrfParamC& parameters,
                                     double* const deviations, double& variance);
    void DetermineHelmert2DParameter(ControlPointPairSetC& pairs, Helmert2dTrfParamC& parameters,
                                     double* const deviations, double& variance);
    void DetermineAffine2DParameter(ControlPointPairSetC& pairs, Affine2dTrfParamC& parameters,
                                    double* const deviations, double& variance);
    void DetermineApprox1DParameter(ControlPointPairSetC& pairs, Approx1dTrfParamC& parameters,
                                    double* const deviations, double& variance);

    // Whether the last 3D Helmert iteration converged, and after how many steps.
    bool GetConverged() const;
    int GetIterations() const;
    // Control points left out of the last determination because they could
    // not be converted, with the number of the failure.
    size_t GetNumExcludedPoints() const;
    // The same index passed to GetExcludedPointError gives the failure belonging to this point.
    // Read both before starting another determination.
    const char16_t* GetExcludedPointId(size_t index) const;
    long GetExcludedPointError(size_t index) const;
};

} // namespace CVT
