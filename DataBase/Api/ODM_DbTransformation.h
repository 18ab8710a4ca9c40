#pragma once
// A coordinate transformation of a database: a name of at most 32
// characters, a modification time the caller keeps, eight status bits that
// carry no meaning here, exactly one parameter block whose class is the
// transformation's kind (ODM_DbTransformationParam.h), and the control
// point pairs it was determined from (GetControlPointPairSet). The block is
// the record's own: it takes a copy of every block it is given. A hybrid
// block's parts must lie in the record's database and in one database with
// each other (20015 otherwise, nothing changed).
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbTransformationParam.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_Transformation.h"

#include <cstdint>

namespace ODM {

class DbTransformationC;
class DbTransformationRefC;
class DbTransformationExtentC;
class DbTransformationIteratorC;
class DbTransformationSortCriterionC;
class DbTransformationFilterC;
class DbTransformationFilterListC;
class DbControlPointPairSetC;

struct DbTransformationKindT {
    using Impl = TransformationC;
    using Record = DbTransformationC;
    using Ref = DbTransformationRefC;
    using Extent = DbTransformationExtentC;
    using Iterator = DbTransformationIteratorC;
    using SortCriterion = DbTransformationSortCriterionC;
    using Filter = DbTransformationFilterC;
    using FilterList = DbTransformationFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_TransformationList;
    static constexpr const char* c_name = "Transformation";
};

class DbTransformationC : public DbRecordT<DbTransformationKindT> {
public:
    // By unique id, by name.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_Name = 1 };

    using DbRecordT::DbRecordT;
    // A transient transformation with a copy of `parameters` (null:
    // undefined parameters); a name over 32 characters raises 20027, a
    // hybrid block with parts in two databases 20015.
    DbTransformationC(const char16_t* name, double modificationTime, std::uint8_t status,
                      const DbTransformationParamC* parameters);
    // A transient copy without control point pairs.
    DbTransformationC(const DbTransformationC& other) = default;
    // Name, time, status and a copy of the block of `other`; the record
    // keeps its pairs. A stored target is marked modified, and a hybrid
    // block it may not hold raises 20015, nothing changed.
    DbTransformationC& operator=(const DbTransformationC& other) = default;
    ~DbTransformationC() override = default;

    // A new transient copy, owned by the handle returned.
    [[nodiscard]] virtual DbTransformationC* Clone() const;

    // A new transformation of the database, with the defaults or as a copy
    // of `source` (a hybrid's parts in another database than `database`
    // null, no pairs): 30018 when the database is not open for writing,
    // 20047 without an active transaction of the calling task. The
    // transformation owns the handle.
    static DbTransformationC* CreateTransformation(DbDatabaseC* database);
    static DbTransformationC* CreateTransformation(DbDatabaseC* database, DbTransformationC* source);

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
    void SetTransformationParameters(const DbTransformationParamC* parameters);
    // The handle of the record's own block, of the class of its kind; valid
    // until the block is replaced or the record goes.
    [[nodiscard]] const DbTransformationParamC* GetTransformationParameters() const;
    [[nodiscard]] TransformationKindT GetTransformationKind() const { return GetImpl()->getTransformationKind(); }
    // The pairs whose transformation is this one; valid while the record
    // lives.
    [[nodiscard]] const DbControlPointPairSetC* GetControlPointPairSet() const;
};

}  // namespace ODM
