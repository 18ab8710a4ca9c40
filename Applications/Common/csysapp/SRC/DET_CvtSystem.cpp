/*
 * Carries the coordinate system being determined across the border between the job database's
 * records and the conversion library's objects, in both directions. BuildCvtSystem turns the
 * model's records into a library system, which RunHybridDetermination takes as input for a
 * one-step or two-step run before writing the results back into the same model as records.
 * AppendStoredPairs goes to the coordinate system database instead and adds the point pairs kept
 * with a stored transformation to the model's list. The numeric kinds of the two sides are cast or
 * mapped on the way, so their numbering has to stay in step.
 */
#include "DET_CvtSystem.h"

#include "DET_Kinds.h"

#include "DET_DetCrdSysModel.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbProjectionParam.h"
#include "Api/ODM_DbTESSELModel.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationSet.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Determination.h"
#include "CVT_Ellipsoid.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_TESSELModel.h"
#include "CVT_Transformation.h"
#include "appframe/ABL_OdmCvtAssignment.h"

#include <memory>

namespace DET {

// Copies value by value without converting units or signs. The model kind is cast by its number,
// so both enumerations must give the same model the same number, and the flags must fit an
// unsigned short.
ODM::DbHelmert3dTrfParamC DbHelmert3dOf(const CVT::Helmert3dTrfParamC& parameters)
{
    ODM::DbHelmert3dTrfParamC result;
    result.SetFlags(static_cast<unsigned short>(parameters.GetFlags()));
    result.SetHeightKind(parameters.GetHeightKind());
    result.SetModelKind(ODM::TransformationModelKindT(parameters.GetModelKind()));
    result.SetRotationOriginalX(parameters.GetRotationOriginalX());
    result.SetRotationOriginalY(parameters.GetRotationOriginalY());
    result.SetRotationOriginalZ(parameters.GetRotationOriginalZ());
    result.SetRotationX(parameters.GetRotationX());
    result.SetRotationY(parameters.GetRotationY());
    result.SetRotationZ(parameters.GetRotationZ());
    result.SetScale(parameters.GetScale());
    result.SetShiftdX(parameters.GetShiftdX());
    result.SetShiftdY(parameters.GetShiftdY());
    result.SetShiftdZ(parameters.GetShiftdZ());
    return result;
}

// The plane and height parameters are taken by value: the determination overwrites these copies,
// and the caller's starting values stay as they were. The model must already hold its location,
// height and main transformation, since their pointers are used without a test.
void RunHybridDetermination(DetCrdSysModelC& model, const CVT::TransformationSetC& system,
                            CVT::DeterminationC& determination, CVT::ControlPointPairSetC& pairs,
                            CVT::Helmert2dTrfParamC plane, CVT::Approx1dTrfParamC height,
                            const std::pair<double, double>* keptRotationAndScale)
{
    // The trailing parentheses set all entries to zero, four for the plane and three for the
    // height. The unique pointers free the arrays if the determination throws.
    std::unique_ptr<double[]> positionDeviations(new double[4]());
    std::unique_ptr<double[]> heightDeviations(new double[3]());
    double positionSigma = 0;
    double heightSigma = 0;
    CVT::TransverseMercatorPrjParamC mercator;
    const bool oneStep = model.GetKind() == KIND_ONE_STEP;
    if (oneStep) {
        // A one-step run takes only the geoid model from the system and hands back a transverse
        // Mercator. A two-step run needs the ellipsoid, projection and datum transformation as
        // well, and leaves `mercator` untouched.
        determination.InitOneStep(system.GetGeoidModel());
        determination.DetermineOneStep(pairs, plane, height, positionDeviations.get(), positionSigma,
                                       heightDeviations.get(), heightSigma, mercator);
    } else {
        determination.InitTwoStep(system.GetReferenceEllipsoid(), system.GetProjection(),
                                  system.GetDatumTransformation(), system.GetGeoidModel());
        determination.DetermineTwoStep(pairs, plane, height, positionDeviations.get(), positionSigma,
                                       heightDeviations.get(), heightSigma);
    }
    // The first value of the pair is the rotation, the second the scale. They replace the
    // determined ones only after the run, so the shifts, the rotation origin and the standard
    // deviations remain those the determination returned.
    if (keptRotationAndScale != nullptr) {
        plane.SetRotation(keptRotationAndScale->first);
        plane.SetScale(keptRotationAndScale->second);
    }
    // The results are first gathered in local records. The model is written only further down,
    // after the calls of the library that can refuse the input.
    ODM::DbHelmert2dTrfParamC planeResult;
    planeResult.SetFlags(static_cast<unsigned short>(plane.GetFlags()));
    planeResult.SetModelKind(ODM::TransformationModelKindT(plane.GetModelKind()));
    planeResult.SetRotationOriginalX(plane.GetRotationOriginalX());
    planeResult.SetRotationOriginalY(plane.GetRotationOriginalY());
    planeResult.SetRotation(plane.GetRotation());
    planeResult.SetScale(plane.GetScale());
    planeResult.SetShiftdX(plane.GetShiftdX());
    planeResult.SetShiftdY(plane.GetShiftdY());
    ODM::DbApprox1dTrfParamC heightResult;
    heightResult.SetFlags(static_cast<unsigned short>(height.GetFlags()));
    heightResult.SetHeightKind(height.GetHeightKind());
    heightResult.SetParA(height.GetParA());
    heightResult.SetParB(height.GetParB());
    heightResult.SetParC(height.GetParC());
    heightResult.SetX0(height.GetX0());
    heightResult.SetY0(height.GetY0());
    // The hybrid block holds no plane or height numbers of its own; these stay in the location and
    // height transformations, and only the height kind is repeated here.
    ODM::DbHybrid3dTrfParamC hybridResult;
    hybridResult.SetHeightKind(height.GetHeightKind());
    model.GetLocationTransformation()->SetTransformationParameters(&planeResult);
    model.GetHeightTransformation()->SetTransformationParameters(&heightResult);
    model.GetTransformation()->SetTransformationParameters(&hybridResult);
    // Ownership passes to the model, whose setters free the arrays of the previous run. After
    // release() the local pointers are null, so nothing is freed twice.
    model.SetPosParamStdDevs(positionDeviations.release());
    model.SetHeightParamStdDevs(heightDeviations.release());
    if (oneStep) {
        ODM::DbTransverseMercatorPrjParamC projected;
        projected.SetFalseE(mercator.GetFalseE());
        projected.SetFalseN(mercator.GetFalseN());
        projected.SetLambda0(mercator.GetLambda0());
        projected.SetPhi0(mercator.GetPhi0());
        projected.SetScale0(mercator.GetScale0());
        projected.SetZoneWidth(mercator.GetZoneWidth());
        // The parameters need a projection record to go into, so an empty one is set first if the
        // model has none. SetProjection stores a copy, which is why the pointer is fetched again
        // below. A record already there keeps its other fields and gets new parameters only.
        if (model.GetProjection() == nullptr) {
            const ODM::DbProjectionC empty;
            model.SetProjection(&empty);
        }
        model.GetProjection()->SetProjectionParameters(&projected);
    }
}

// Starts from an empty set and adds a piece for each record the model holds; a null record is
// passed over. The model itself is only read.
CVT::TransformationSetC BuildCvtSystem(const DetCrdSysModelC& model, DatumUseT datum)
{
    CVT::TransformationSetC set;
    const ABL::OdmCvtAssignmentC assignment;
    if (const ODM::DbEllipsoidC* e = model.GetEllipsoid()) {
        const CVT::EllipsoidC ellipsoid(e->GetName(), e->GetSemiMajorAxis(), e->GetFlattening());
        set.SetReferenceEllipsoid(&ellipsoid);
    }
    if (const ODM::DbProjectionC* p = model.GetProjection()) {
        const std::unique_ptr<CVT::ProjectionC> projection(assignment.OdmProjection2CvtProjection(*p));
        set.SetProjection(projection.get());
    }
    // Stays null when the chosen source is empty, and the set then gets no datum transformation.
    // With DATUM_TWO_STEP this also happens for a classic or one-step model that does hold a datum
    // transformation: the kind decides, not the record.
    const ODM::DbTransformationC* datumRecord = nullptr;
    switch (datum) {
    case DATUM_OF_MODEL: datumRecord = model.GetDatumTransformation(); break;
    case DATUM_TWO_STEP: datumRecord = model.GetKind() == KIND_TWO_STEP ? model.GetDatumTransformation() : nullptr; break;
    case DATUM_DETERMINED: datumRecord = model.GetTransformation(); break;
    }
    if (datumRecord != nullptr) {
        // The assignment returns an object the caller has to delete, so the unique pointer takes
        // it at once.
        const std::unique_ptr<CVT::TransformationC> transformation(
            assignment.OdmTransformation2CvtTransformation(*datumRecord));
        set.SetDatumTransformation(transformation.get());
    }
    if (const ODM::DbGeoidModelC* g = model.GetGeoidModel()) {
        CVT::GeoidModelC geoid(g->GetName(), g->GetFileName(),
                               SDI::CoordinateReferenceSystemC::CoordSystemKindT(g->GetSystemKind()),
                               SDI::CoordinateReferenceSystemC::GeodeticDatumKindT(g->GetDatumKind()));
        set.SetGeoidModel(&geoid);
    }
    if (const ODM::DbTESSELModelC* t = model.GetTESSELModel()) {
        CVT::TESSELModelC grid(t->GetName(), t->GetFileName(), t->GetOriginalFileName(),
                               CVT::TESSELModelC::TESSELModelKindT(t->GetModelKind()));
        set.SetTESSELModel(&grid);
    }
    // Has to follow the geoid and grid blocks, because it works on the models already placed in
    // the set.
    UtilitiesC().ResolveModelFiles(set);
    // The model numbers its kinds differently from the stored form, so a plain cast of GetKind()
    // would not do. SetStoredTrafoSet of the model maps the other way.
    set.SetKind(CVT::TransformationSetC::KindT(StoredKindOf(model.GetKind())));
    return set;
}

} // namespace DET

#include "CVT_ControlPointPairSet.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_CoordSysRecords.h"

namespace DET {

// Adds to the end of the list and neither clears it nor looks for duplicates: with 3 pairs in the
// model and 4 stored there are 7 afterwards, and a second call would make it 11.
void AppendStoredPairs(DetCrdSysModelC& model)
{
    // Without a database or a transformation in the model there is nothing to look up, and the
    // list stays as it is.
    ODM::DbDatabaseC* database = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
    if (database == nullptr || model.GetTransformation() == nullptr) {
        return;
    }
    // A stored system's own: its name may have gone to another system's
    // part (the begin panel then shows the system's name for it).
    ODM::DbTransformationRefC found;
    if (const ODM::DbTransformationSetC* set = model.GetTrafoSet(); set != nullptr && model.IsExistingCrdSys()) {
        found = model.GetKind() == KIND_CLASSIC ? set->GetDatumTransformation() : set->GetProjectedTransformation();
    }
    // Reached with an empty reference for a new system, and also for a stored system whose set
    // lacks the part for its kind. Only then does the name decide.
    if (found.IsNull() || found.Ptr() == nullptr) {
        found = ABL::FindRecordByName<ODM::DbTransformationKindT>(database, model.GetTransformation()->GetName());
    }
    if (found.IsNull()) {
        return;
    }
    const std::unique_ptr<CVT::TransformationC> converted(
        ABL::OdmCvtAssignmentC().OdmTransformation2CvtTransformation(*found.Ptr()));
    // A copy of the converted transformation's pairs; the loop copies them once more into the
    // model, so they outlive `converted`.
    CVT::ControlPointPairSetC pairs = converted->GetControlPointPairs();
    for (unsigned long i = 0; i < pairs.GetNumItems(); ++i) {
        model.GetCtrlPntPairs().push_back(pairs.At(i));
    }
}

} // namespace DET
