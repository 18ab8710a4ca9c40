#pragma once
// The point-id record that all technical points of one point id share: the
// id (at most 16 characters), a status mask and the code instances attached
// to the point as a whole. Abstract points are reached from technical
// points; they have no extent, iterator, filter or sort criterion of their
// own.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"

#include "SDI_Position.h"

namespace ODM {

class DbAbstractPointC;
class DbAbstractPointRefC;
class DbCodeInstanceSetC;
class DbTechnicalPointRefC;
class QualityClassFilterC;

struct DbAbstractPointKindT {
    using Impl = AbstractPointC;
    using Record = DbAbstractPointC;
    using Ref = DbAbstractPointRefC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "AbstractPoint";
};

class DbAbstractPointC : public DbRecordT<DbAbstractPointKindT> {
public:
    using DbRecordT::DbRecordT;
    DbAbstractPointC() = default;
    // An id over 16 characters raises 20027.
    explicit DbAbstractPointC(const char16_t* pointId);
    DbAbstractPointC(const DbAbstractPointC& other) = default;
    // Point id and status; the target's code instances stay its own (they
    // are records that name their point).
    DbAbstractPointC& operator=(const DbAbstractPointC& other);
    ~DbAbstractPointC() override = default;

    // A new point of the job, empty or as a copy of `source`: 30018 when
    // the job is not open for writing, 20047 without an active transaction
    // of the calling task. The point owns the handle.
    static DbAbstractPointC* CreateAbstractPoint(DbDatabaseC* database);
    static DbAbstractPointC* CreateAbstractPoint(DbDatabaseC* database, DbAbstractPointC* source);

    const char16_t* GetPointId() const;
    // More than 16 characters raise 20027 and keep the old id.
    void SetPointId(const char16_t* pointId);
    unsigned short GetStatus() const;
    // status = (status OR set) AND NOT clear.
    void ModifyStatus(unsigned short set, unsigned short clear);
    // Same status and point id.
    [[nodiscard]] bool IsEqual(const DbAbstractPointC& other) const;
    // The point's code instances, owned by the point.
    const DbCodeInstanceSetC* GetCodeInstanceSet();
    // Both a null reference: the main point of an id is chosen by the
    // technical points and the averaging.
    [[nodiscard]] DbTechnicalPointRefC GetCurrentMainPoint(const QualityClassFilterC* filter) const;
    [[nodiscard]] DbTechnicalPointRefC GetCurrentMainPoint(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT datum,
                                                           const QualityClassFilterC* filter) const;
};

}  // namespace ODM
