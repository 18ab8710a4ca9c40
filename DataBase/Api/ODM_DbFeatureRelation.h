#pragma once
// A link from a parent feature to one of its child features: the child's
// sequence number among its siblings, a word of role flags and a generic
// result block of at most 15000 bytes. A relation may name one feature as
// parent and child, and several relations may link the same pair.
//
// Every setter marks a stored relation modified before it stores the
// value; so does an assignment, which also refuses a feature of another
// job than the target's (20015) and a block over 15000 bytes (20020). A
// refused setter changes nothing and marks nothing.
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_FeatureRelation.h"

#include <cstdint>

namespace ODM {

class DbFeatureRelationC;
class DbFeatureRelationRefC;
class DbFeatureRelationExtentC;
class DbFeatureRelationIteratorC;
class DbFeatureRelationSortCriterionC;
class DbFeatureRelationFilterC;
class DbFeatureRelationFilterListC;

struct DbFeatureRelationKindT {
    using Impl = FeatureRelationC;
    using Record = DbFeatureRelationC;
    using Ref = DbFeatureRelationRefC;
    using Extent = DbFeatureRelationExtentC;
    using Iterator = DbFeatureRelationIteratorC;
    using SortCriterion = DbFeatureRelationSortCriterionC;
    using Filter = DbFeatureRelationFilterC;
    using FilterList = DbFeatureRelationFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = 1300;
    static constexpr const char* c_name = "FeatureRelation";
};

class DbFeatureRelationC : public DbRecordT<DbFeatureRelationKindT> {
public:
    // By unique id; by parent feature, then child sequence number; by child
    // feature.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_ParentSequence = 1, SC_Child = 2 };

    using DbRecordT::DbRecordT;
    DbFeatureRelationC() = default;
    DbFeatureRelationC(const DbFeatureRelationC& other) = default;
    DbFeatureRelationC& operator=(const DbFeatureRelationC& other) = default;
    ~DbFeatureRelationC() override = default;

    // A new relation of the job, with the defaults or as a copy of `source`
    // (features of another job left out, the block copied): 30018 when the
    // job is not open for writing, 20047 without an active transaction of
    // the calling task. The relation owns the handle.
    static DbFeatureRelationC* CreateFeatureRelation(DbDatabaseC* database);
    static DbFeatureRelationC* CreateFeatureRelation(DbDatabaseC* database, DbFeatureRelationC* source);

    [[nodiscard]] DbFeatureRefC GetParentFeature() const;
    // 20015, nothing changed, for a feature of another job.
    void SetParentFeature(const DbFeatureRefC& parent);
    [[nodiscard]] DbFeatureRefC GetChildFeature() const;
    void SetChildFeature(const DbFeatureRefC& child);
    [[nodiscard]] std::uint32_t GetChildSequenceNumber() const;
    void SetChildSequenceNumber(std::uint32_t number);
    [[nodiscard]] std::uint32_t GetRolesOfChildFlag() const;
    // roles = (roles | set) & ~clear.
    void ModifyRolesOfChildFlag(std::uint32_t set, std::uint32_t clear);

    // The block; when there is none the relation is marked modified and an
    // empty one named `name` (capacity 15000) is made.
    [[nodiscard]] DbGenericResultC* GetGenericResult(const char* name);
    // The relation's block becomes `block` (taken over; null removes the
    // block) and the relation is marked modified. 20020 for a capacity over
    // 15000: nothing taken, nothing marked.
    void SetGenericResult(DbGenericResultC* block);
    [[nodiscard]] const DbGenericResultC* PeekGenericResult() const;
};

}  // namespace ODM
