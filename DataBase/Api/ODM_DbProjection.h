#pragma once
// A map projection of the coordinate systems of a database: a name of at
// most 32 characters, a modification time the caller keeps, eight status
// bits that carry no meaning here, and exactly one parameter block whose
// class is the projection's kind (ODM_DbProjectionParam.h). The block is
// the record's own: it takes a copy of every block it is given.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbProjectionParam.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_Projection.h"

#include <cstdint>

namespace ODM {

class DbProjectionC;
class DbProjectionRefC;
class DbProjectionExtentC;
class DbProjectionIteratorC;
class DbProjectionSortCriterionC;
class DbProjectionFilterC;
class DbProjectionFilterListC;

struct DbProjectionKindT {
    using Impl = ProjectionC;
    using Record = DbProjectionC;
    using Ref = DbProjectionRefC;
    using Extent = DbProjectionExtentC;
    using Iterator = DbProjectionIteratorC;
    using SortCriterion = DbProjectionSortCriterionC;
    using Filter = DbProjectionFilterC;
    using FilterList = DbProjectionFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_ProjectionList;
    static constexpr const char* c_name = "Projection";
};

class DbProjectionC : public DbRecordT<DbProjectionKindT> {
public:
    // By unique id, by name.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_Name = 1 };

    using DbRecordT::DbRecordT;
    // A transient projection with a copy of `parameters` (null: undefined
    // parameters); a name over 32 characters raises 20027.
    DbProjectionC(const char16_t* name, double modificationTime, std::uint8_t status,
                  const DbProjectionParamC* parameters);
    DbProjectionC(const DbProjectionC& other) = default;
    // Name, time, status and a copy of the block of `other`; a stored
    // target is marked modified.
    DbProjectionC& operator=(const DbProjectionC& other) = default;
    ~DbProjectionC() override = default;

    // A new transient projection with a copy of the block, owned by the
    // handle returned.
    [[nodiscard]] virtual DbProjectionC* Clone() const;

    // A new projection of the database, with the defaults or as a copy of
    // `source`: 30018 when the database is not open for writing, 20047
    // without an active transaction of the calling task. The projection
    // owns the handle.
    static DbProjectionC* CreateProjection(DbDatabaseC* database);
    static DbProjectionC* CreateProjection(DbDatabaseC* database, DbProjectionC* source);

    [[nodiscard]] const char16_t* GetName() const { return GetImpl()->getName(); }
    // More than 32 characters raise 20027 and change nothing.
    void SetName(const char16_t* name) { GetImpl()->setName(name); }
    [[nodiscard]] double GetModificationTime() const { return GetImpl()->getModificationTime(); }
    void SetModificationTime(double time) { GetImpl()->setModificationTime(time); }
    [[nodiscard]] std::uint8_t GetStatus() const { return GetImpl()->getStatus(); }
    // Status becomes (status OR set) AND NOT clear.
    void ModifyStatus(std::uint8_t set, std::uint8_t clear) { GetImpl()->modifyStatus(set, clear); }

    // The record takes a copy of `parameters` (null: undefined parameters),
    // which may be its own block's handle.
    void SetProjectionParameters(const DbProjectionParamC* parameters);
    // The handle of the record's own block, of the class of its kind; valid
    // until the block is replaced or the record goes.
    [[nodiscard]] const DbProjectionParamC* GetProjectionParameters() const;
    [[nodiscard]] ProjectionKindT GetProjectionKind() const { return GetImpl()->getProjectionKind(); }
};

}  // namespace ODM
