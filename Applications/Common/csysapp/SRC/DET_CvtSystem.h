#pragma once
// The conversion library's coordinate system of the model's pieces: the
// ellipsoid, the projection, the datum transformation, the geoid and grid
// models with their files found on the drives (a model whose file is not
// found keeps an empty file name), and the kind (the model's kind as
// stored, StoredKindOf). Each piece only when the model has it.
//
// Every call that builds it may throw CVT::ErrorC (a piece the library
// refuses, a file path too long for a model) or ODM::DbErrorC (the parts
// of a stored transformation are read in the caller's transaction); the
// callers build it inside their guards.
#include "Api/ODM_DbTransformationParam.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"

#include <utility>

namespace CVT {
class ControlPointPairSetC;
class DeterminationC;
}

namespace DET {

class DetCrdSysModelC;

enum DatumUseT {
    DATUM_OF_MODEL,    // the model's datum transformation
    DATUM_TWO_STEP,    // the model's, for a two-step system only
    DATUM_DETERMINED,  // the transformation being determined
};

[[nodiscard]] CVT::TransformationSetC BuildCvtSystem(const DetCrdSysModelC& model, DatumUseT datum);
// The job database's block of the conversion library's classic 3D
// parameters.
[[nodiscard]] ODM::DbHelmert3dTrfParamC DbHelmert3dOf(const CVT::Helmert3dTrfParamC& parameters);
// The one-step or two-step determination of the model's kind (the
// system's parts as BuildCvtSystem gives them) over `pairs`, from the
// plane and height parameters given (their flags say what is determined),
// and its results into the model: the plane parameters into the location
// transformation (with `keptRotationAndScale` in place of the determined
// rotation and scale when given), the height parameters into the height
// transformation, the hybrid block carrying their height kind, the
// standard deviations and, for a one-step system, the determined
// transverse Mercator as the model's projection. Throws CVT::ErrorC; the
// model is unchanged then.
void RunHybridDetermination(DetCrdSysModelC& model, const CVT::TransformationSetC& system,
                            CVT::DeterminationC& determination, CVT::ControlPointPairSetC& pairs,
                            CVT::Helmert2dTrfParamC plane, CVT::Approx1dTrfParamC height,
                            const std::pair<double, double>* keptRotationAndScale);

} // namespace DET

namespace DET {

// Appends the control point pairs stored with the coordinate-system
// database's transformation of the model's stored system (its classic or
// its projected one, for the model's kind), else with the one of the
// model's transformation's name, in their order. Read in the caller's transaction; throws ODM::DbErrorC and
// CVT::ErrorC (a stored transformation the library cannot convert).
void AppendStoredPairs(DetCrdSysModelC& model);

} // namespace DET
