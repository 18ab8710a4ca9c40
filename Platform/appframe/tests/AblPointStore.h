#pragma once
// Measurements stored into a job of the system for the survey tests: points
// of an id at a WGS84 place, and what the job holds of an id when read back.
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbPointResultIterator.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "SDI_Position.h"
#include "utilkit/String.h"

#include <vector>

namespace ABL::TEST {

using CrsT = SDI::CoordinateReferenceSystemC;

// A WGS84 position (radians, ellipsoidal height) of coordinate class 35.
inline SDI::PositionC measuredAt(double latitude, double longitude, double height)
{
    SDI::PositionC position;
    position.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
    position.SetCoords(SDI::CoordinatePointC(latitude, longitude, height));
    position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{35});
    return position;
}

// Stores one technical point of `id` at `position` in a committed
// transaction, under the id's abstract point when the job has one; its
// unique id.
inline unsigned long storeMeasurement(ODM::DbDatabaseC* database, const char16_t* id,
                                      const SDI::PositionC& position, double timeStamp)
{
    ODM::DbAbstractPointRefC owner = DBCommonFunctionsC::GetAbstractPoint(StringC(id), database);
    TransactionManagerC transaction;
    transaction.Begin(true, false);
    if (owner.IsNull()) {
        ODM::DbAbstractPointC source(id);
        owner = ODM::DbAbstractPointC::CreateAbstractPoint(database, &source);
    }
    ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(database);
    point->SetAbstractPoint(owner);
    point->SetPosition(position);
    point->SetTimeStamp(timeStamp);
    transaction.Checkpoint();
    const unsigned long uniqueId = point->GetUniqueId();
    transaction.Commit();
    return uniqueId;
}

inline ODM::DbTechnicalPointRefC pointOf(ODM::DbDatabaseC* database, unsigned long uniqueId)
{
    return ODM::DbTechnicalPointExtentC(database, false).CreateRefForUniqueId(uniqueId);
}

// The technical points of `id` (deleted ones too) whose coordinate class the
// class filter's mask names (16 class 30, 32 class 35), in the caller's
// transaction.
inline std::vector<ODM::DbTechnicalPointRefC> pointsOf(ODM::DbDatabaseC* database, const char16_t* id,
                                                       unsigned long classMask)
{
    ODM::DbTechPointIdFilterC ofId(id, false);
    ODM::DbTechPointCoordinateClassFilterC ofClass(classMask);
    ODM::DbTechPointStatusFilterC anyStatus(0, 0);
    ODM::DbTechnicalPointFilterListC filters(false);
    filters.AppendFilter(&ofId);
    filters.AppendFilter(&ofClass);
    filters.AppendFilter(&anyStatus);
    ODM::DbTechnicalPointIteratorC iterator;
    ODM::DbTechnicalPointExtentC(database, true).Select(&filters, nullptr, iterator, nullptr);
    std::vector<ODM::DbTechnicalPointRefC> found;
    ODM::DbTechnicalPointRefC element;
    while (iterator.Next(element)) {
        found.push_back(element);
    }
    return found;
}

// A new application record of `name` and `number` in a committed
// transaction; its unique id.
inline unsigned long storeApplication(ODM::DbDatabaseC* database, const char16_t* name, unsigned long number)
{
    TransactionManagerC transaction;
    transaction.Begin(true, false);
    ODM::DbApplicationC source(name, ODM::DbApplicationC::ApplDomainKindT{3}, number);
    const ODM::DbApplicationC* made = ODM::DbApplicationC::CreateApplication(database, &source);
    transaction.Checkpoint();
    const unsigned long uniqueId = made->GetUniqueId();
    transaction.Commit();
    return uniqueId;
}

inline ODM::DbApplicationRefC applicationOf(ODM::DbDatabaseC* database, unsigned long uniqueId)
{
    return ODM::DbApplicationExtentC(database, false).CreateRefForUniqueId(uniqueId);
}

// Every point result of the job, in the caller's transaction.
inline std::vector<ODM::DbPointResultRefC> pointResultsOf(ODM::DbDatabaseC* database)
{
    ODM::DbPointResultIteratorC iterator;
    ODM::DbPointResultExtentC(database, false).Select(nullptr, nullptr, iterator, nullptr);
    std::vector<ODM::DbPointResultRefC> found;
    ODM::DbPointResultRefC element;
    while (iterator.Next(element)) {
        found.push_back(element);
    }
    return found;
}

} // namespace ABL::TEST
