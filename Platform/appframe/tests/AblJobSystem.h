#pragma once
// A coordinate system stored in a job for the tests: an ellipsoid, a
// transverse Mercator and, when given, a datum transformation from WGS84,
// joined in one transformation set of kind 2, written in the caller's
// transaction; the parts carry the names given.
#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbEllipsoidRef.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbProjectionParam.h"
#include "Api/ODM_DbProjectionRef.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationRef.h"
#include "Api/ODM_DbTransformationSet.h"

namespace ABL::TEST {

struct TransverseMercatorSystemT {
    const char16_t* setName;
    const char16_t* ellipsoidName;
    double semiMajorAxis;
    double inverseFlattening;
    const char16_t* projectionName;
    double lambda0; // radians
    double scale0;
    double falseEasting;
    double zoneWidth; // radians
};

inline void storeTransverseMercatorSystem(ODM::DbDatabaseC* database, const TransverseMercatorSystemT& system,
                                          const char16_t* datumName = nullptr,
                                          const ODM::DbHelmert3dTrfParamC* datumShift = nullptr)
{
    ODM::DbEllipsoidC* ellipsoid = ODM::DbEllipsoidC::CreateEllipsoid(database);
    ellipsoid->SetName(system.ellipsoidName);
    ellipsoid->SetSemiMajorAxis(system.semiMajorAxis);
    ellipsoid->SetFlattening(1.0 / system.inverseFlattening);
    ODM::DbTransverseMercatorPrjParamC zone;
    zone.SetLambda0(system.lambda0);
    zone.SetScale0(system.scale0);
    zone.SetFalseE(system.falseEasting);
    zone.SetZoneWidth(system.zoneWidth);
    ODM::DbProjectionC* projection = ODM::DbProjectionC::CreateProjection(database);
    projection->SetName(system.projectionName);
    projection->SetProjectionParameters(&zone);
    ODM::DbTransformationSetC* set = ODM::DbTransformationSetC::CreateTransformationSet(database);
    set->SetName(system.setName);
    set->SetKind(ODM::DbTransformationSetC::KindT(2));
    set->SetReferenceEllipsoid(ODM::DbEllipsoidRefC(ellipsoid));
    set->SetProjection(ODM::DbProjectionRefC(projection));
    if (datumShift != nullptr) {
        ODM::DbTransformationC* datum = ODM::DbTransformationC::CreateTransformation(database);
        datum->SetName(datumName);
        datum->SetTransformationParameters(datumShift);
        set->SetDatumTransformation(ODM::DbTransformationRefC(datum));
    }
}

} // namespace ABL::TEST
