#pragma once
// Point averaging: the measurements of one point id (technical points of
// coordinate class 35 not deleted) are listed newest first, brought into
// one reference system, averaged, and the average is kept as the id's
// average point (class 30). MaintainAveragePoint does it all in
// transactions of its own; the finer operations let a caller work on a
// list of its own in the same order.
//
// The manager keeps the objects it is given (database, converter,
// prototype, list, constraints) by pointer and never deletes them; the
// caller keeps them alive while the manager may use them. A copy of a
// manager holds no manager and raises 20003 on its first use.
//
// A job keeps one coordinate of class 30 per point id: under homogeneous
// averaging, the average point of an id whose average point is stored in
// another reference system cannot be stored, and MaintainAveragePoint
// raises the storage's refusal. Whatever it raises, its working list is
// left empty and nothing of it is committed.
#include "Api/ODM_DbAveragePointList.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "ODB/Odb_Ool/ODM_AverageManager.h"

#include "API_Base.h"
#include "SDI_Position.h"

namespace CVT {
class ConverterC;
}

namespace ODM {

class DbAverageManagerC : public API::BaseC {
public:
    struct CalcInfoT {
        unsigned long numEntries = 0;
        unsigned long numUsedEntries = 0;
        unsigned long numWithinLimits = 0;
        unsigned long numDatumKinds = 0;
        unsigned long numSystemKinds = 0;
        unsigned long numIterations = 0;
    };

    // No database, converter, prototype, list or constraints; heterogeneous
    // averaging, weights by quality, limits of 0.1 m, preferred datum 1.
    DbAverageManagerC();
    ~DbAverageManagerC() override = default;

    // 20003 without manager object.
    [[nodiscard]] AverageManagerC* GetImpl() const;

    void SetDatabase(const DbDatabaseC* database);
    [[nodiscard]] const DbDatabaseC* GetDatabase() const;
    void SetConverter(CVT::ConverterC* converter);
    [[nodiscard]] CVT::ConverterC* GetConverter() const;
    void SetAveragePointPrototype(const DbTechnicalPointC* prototype);
    [[nodiscard]] const DbTechnicalPointC* GetAveragePointPrototype() const;
    void SetAveragePointList(DbAveragePointListI* list);
    [[nodiscard]] DbAveragePointListI* GetAveragePointList() const;
    void SetTargetCRSConstraints(DbTechPointCoordinateSystemFilterC* constraints);
    [[nodiscard]] DbTechPointCoordinateSystemFilterC* GetTargetCrsConstraints() const;
    void SetDoHomogenousAveraging(bool on);
    [[nodiscard]] bool GetDoHomogenousAveraging() const;
    void SetUseFixedWeights(bool on);
    [[nodiscard]] bool GetUseFixedWeights() const;
    void SetAvgLimitHorDist(double metres);
    [[nodiscard]] double GetAvgLimitHorDist() const;
    void SetAvgLimitVertDist(double metres);
    [[nodiscard]] double GetAvgLimitVertDist() const;
    // Datums 0, 1 and 2 choose the candidate systems of AutoDetermineTargetCRS;
    // another value is kept and leaves the candidates as they were.
    void SetPreferredDatum(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT datum);
    [[nodiscard]] SDI::CoordinateReferenceSystemC::GeodeticDatumKindT GetPreferredDatum() const;

    // The id's average point (class 30, not deleted; with homogeneous
    // averaging in the point's reference system), or null. 20003 for null
    // arguments, 20014 for a point without abstract point.
    [[nodiscard]] DbTechnicalPointRefC GetAveragePoint(const DbDatabaseC* database, const DbTechnicalPointC* point);
    [[nodiscard]] DbTechnicalPointRefC GetAveragePoint(const DbDatabaseC* database, const char16_t* pointId,
                                                       const SDI::CoordinateReferenceSystemC& crs);
    // Appends an entry for each measurement of the point's id to `list`, newest
    // first, and answers the list's size.
    unsigned long BuildAvrgPointList(const DbDatabaseC* database, const DbTechnicalPointC* point,
                                     DbAveragePointListI* list, bool includeExcludedPoints,
                                     const DbTechPointCoordinateSystemFilterC* constraints, bool constraintsMarkOnly);
    // 20003 null list or no converter, 20004 empty list or no entry to use.
    [[nodiscard]] SDI::CoordinateReferenceSystemC AutoDetermineTargetCRS(
        DbAveragePointListI* list, const DbTechPointCoordinateSystemFilterC* constraints) const;
    // The number of entries that could not be brought into `target`.
    unsigned long HomogenizeAvrgPointList(DbAveragePointListI* list, const SDI::CoordinateReferenceSystemC& target);
    // The average of the used entries into `average` (class 30), each
    // entry's differences and result state, and `info` when given. 20003
    // null arguments, 20004 nothing to average, 20000 entries in disagreeing
    // systems; false, `average` unchanged, for a system of no known kind.
    [[nodiscard]] bool CalculateAveragePosition(DbAveragePointListI* list, SDI::PositionC* average, CalcInfoT* info);
    [[nodiscard]] unsigned long CountEntriesWithModifiedStatus(DbAveragePointListI* list);
    unsigned long TransferTempStatusToTechPoints(DbAveragePointListI* list);
    // Recomputes and stores the id's average point in transactions of its
    // own (20048 while the task has one); null when there is none to keep.
    [[nodiscard]] DbTechnicalPointRefC MaintainAveragePoint(DbTechnicalPointRefC point);
    // As MaintainAveragePoint in the caller's transaction, storing nothing.
    void RecalcAveragePosition(const DbTechnicalPointC& point, SDI::PositionC* average, CalcInfoT* info);
};

}  // namespace ODM
