#pragma once
// One stored position of a point id: the position (reference system,
// coordinates, quality, coordinate class), a time stamp, the application
// that created it, a status word (bit 0: deleted) and 16 averaging flags,
// optional GNSS measurement data and an optional generic result block of at
// most 15000 bytes that the point owns and observes. All technical points of
// one point id hang on its abstract point.
//
// Every setter marks the point modified before it stores the value; a
// reference into another job than the point's is refused (20015) before
// anything is marked, also when a whole point is assigned.
//
// Selections through the extent: a null filter selects every point; any
// other filter that holds no status filter leaves out points with status
// bit 0. Sort key 4 (spatial) needs a rectangle or distance-sort filter
// (20030), ascending order (20001), and is no Find criterion (20030).
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

#include "SDI_GPSMeasData.h"
#include "SDI_Position.h"

#include <cstdint>

namespace ODM {

class DbTechnicalPointC;
class DbTechnicalPointRefC;
class DbTechnicalPointExtentC;
class DbTechnicalPointIteratorC;
class DbTechnicalPointSortCriterionC;
class DbTechnicalPointFilterC;
class DbTechnicalPointFilterListC;

struct DbTechnicalPointKindT {
    using Impl = TechnicalPointC;
    using Record = DbTechnicalPointC;
    using Ref = DbTechnicalPointRefC;
    using Extent = DbTechnicalPointExtentC;
    using Iterator = DbTechnicalPointIteratorC;
    using SortCriterion = DbTechnicalPointSortCriterionC;
    using Filter = DbTechnicalPointFilterC;
    using FilterList = DbTechnicalPointFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_TechPointList;
    static constexpr const char* c_name = "TechnicalPoint";
};

class DbTechnicalPointC : public DbRecordT<DbTechnicalPointKindT> {
public:
    // By unique id, point id, time stamp, creator application and time
    // stamp, and the spatial order; any other key sorts by unique id.
    enum SortCriterionEnumT : std::int32_t {
        SC_UniqueId = 0,
        SC_PointId = 1,
        SC_TimeStamp = 2,
        SC_ApplicationAndTime = 3,
        SC_Spatial = 4,
    };

    using DbRecordT::DbRecordT;
    DbTechnicalPointC() = default;
    DbTechnicalPointC(const DbTechnicalPointC& other) = default;
    DbTechnicalPointC& operator=(const DbTechnicalPointC& other) = default;
    ~DbTechnicalPointC() override = default;

    // A new point of the job, empty or as a copy of `source` (its references
    // into another job left null, its GNSS data in a container of the job's
    // storage): 30018 when the job is not open for writing, 20047 without
    // an active transaction of the calling task. The point owns the handle.
    static DbTechnicalPointC* CreateTechnicalPoint(DbDatabaseC* database);
    static DbTechnicalPointC* CreateTechnicalPoint(DbDatabaseC* database, DbTechnicalPointC* source);

    // Status, averaging flags, time stamp (within 2^-52 of the larger's
    // binary exponent), position, and with `compareReferences` the abstract
    // point and creator application. GNSS data and block are not compared.
    [[nodiscard]] bool IsEqual(const DbTechnicalPointC& other, bool compareReferences) const;

    [[nodiscard]] DbAbstractPointRefC GetAbstractPoint() const;
    void SetAbstractPoint(const DbAbstractPointRefC& abstractPoint);
    [[nodiscard]] SDI::PositionC GetPosition() const;
    void SetPosition(const SDI::PositionC& position);
    [[nodiscard]] SDI::PositionC::CoordinateClassEnumT GetCoordinateClass() const;
    void SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT coordinateClass);
    [[nodiscard]] double GetTimeStamp() const;
    void SetTimeStamp(double timeStamp);
    [[nodiscard]] DbApplicationRefC GetCreatorApplication() const;
    void SetCreatorApplication(const DbApplicationRefC& application);
    [[nodiscard]] unsigned long GetStatus() const;
    // (status OR set) AND NOT clear: a bit in both ends cleared. A bit past
    // the 32 of the status: 20006, the point unchanged.
    void ModifyStatus(unsigned long set, unsigned long clear);
    [[nodiscard]] unsigned short GetAveragingStatus() const;
    void ModifyAveragingStatus(unsigned short set, unsigned short clear);

    [[nodiscard]] bool HasGPSMeasData() const;
    // The data into `out` when the point holds some (then true); `out` is
    // left as it was otherwise.
    [[nodiscard]] bool GetGPSMeasData(SDI::GPSMeasDataC* out) const;
    void SetGPSMeasData(const SDI::GPSMeasDataC& data);

    // The block; when there is none the point is marked modified and an
    // empty one named `name` (capacity 15000) is made; the name of a block
    // already there is not looked at.
    [[nodiscard]] DbGenericResultC* GetGenericResult(const char* name);
    // The point is marked modified, its block destroyed and `block` taken
    // over (null removes the block). 20020, nothing taken, for a capacity
    // over 15000.
    void SetGenericResult(DbGenericResultC* block);
    [[nodiscard]] const DbGenericResultC* PeekGenericResult() const;
};

}  // namespace ODM
