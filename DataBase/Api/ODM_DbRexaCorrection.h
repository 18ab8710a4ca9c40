#pragma once
// The atmospheric and projection corrections a total station applied to
// its measurements, with their modification time. It refers to nothing.
// An assignment copies both attributes and marks a stored target
// modified, so that what it copied is written at the commit.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_RexaCorrection.h"

#include <cstdint>

namespace ODM {

class DbRexaCorrectionC;
class DbRexaCorrectionRefC;
class DbRexaCorrectionExtentC;
class DbRexaCorrectionIteratorC;
class DbRexaCorrectionSortCriterionC;
// Correction sets have no filters: the extent's filter operations take
// this class, which is only declared.
class DbRexaCorrectionFilterC;

struct DbRexaCorrectionKindT {
    using Impl = RexaCorrectionC;
    using Record = DbRexaCorrectionC;
    using Ref = DbRexaCorrectionRefC;
    using Extent = DbRexaCorrectionExtentC;
    using Iterator = DbRexaCorrectionIteratorC;
    using SortCriterion = DbRexaCorrectionSortCriterionC;
    using Filter = DbRexaCorrectionFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "RexaCorrection";
};

class DbRexaCorrectionC : public DbRecordT<DbRexaCorrectionKindT> {
public:
    // By unique id; any other key sorts so too.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0 };

    using DbRecordT::DbRecordT;
    DbRexaCorrectionC(const DbRexaCorrectionC& other) = default;
    DbRexaCorrectionC& operator=(const DbRexaCorrectionC& other) = default;
    ~DbRexaCorrectionC() override = default;

    // A new correction set of the job, empty or as a copy of `source`:
    // 30018 when the job is not open for writing, 20047 without an active
    // transaction of the calling task. The set owns the handle.
    static DbRexaCorrectionC* CreateRexaCorrection(DbDatabaseC* database);
    static DbRexaCorrectionC* CreateRexaCorrection(DbDatabaseC* database, DbRexaCorrectionC* source);

    [[nodiscard]] SDI::RexaCorrectionDataC GetRexaCorrectionData() const;
    void SetRexaCorrectionData(const SDI::RexaCorrectionDataC& data);
    [[nodiscard]] double GetModificationTime() const;
    void SetModificationTime(double time);
};

}  // namespace ODM
