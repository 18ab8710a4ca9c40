#pragma once
// The log of a job as one sequence in time: its technical points (those
// deleted from the log only on request), free codes and features, over
// the whole job or over what one application created, ascending or
// descending, with free codes first or last among items of equal time.
// A log of no job is allowed; setting an iterator up over it raises 20033.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbFreeCodeRef.h"
#include "Api/ODM_DbIterator_Ref_Base.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "ODB/Odb_Ool/ODM_MixedLogIterator.h"

namespace ODM {

class DbAbortTesterI;
class DbDatabaseC;
class MixedLogC;

// Walks a log forward and back; the getters raise 20010 when it stands on
// no item. A copy stands where the source stands and then moves on its
// own.
class DbMixedLogIteratorC : public DbIterator_Ref_BaseC {
public:
    using ItemTypeEnumT = MixedLogIteratorC::ItemTypeEnumT;
    using enum MixedLogIteratorC::ItemTypeEnumT;

    // Set up over nothing.
    DbMixedLogIteratorC();
    // Wraps `impl` and takes it over.
    explicit DbMixedLogIteratorC(API::ImplObjectC* impl);
    DbMixedLogIteratorC(const DbMixedLogIteratorC& other);
    DbMixedLogIteratorC& operator=(const DbMixedLogIteratorC& other);
    ~DbMixedLogIteratorC() override = default;

    // 20003 without a mixed-log iterator object.
    [[nodiscard]] MixedLogIteratorC* GetImpl() const;

    [[nodiscard]] ItemTypeEnumT GetTypeOfCurrentItem() const;
    // The candidate of each kind, whatever kind is current.
    [[nodiscard]] DbTechnicalPointRefC GetCurrentTechPoint() const;
    [[nodiscard]] DbFreeCodeRefC GetCurrentFreeCode() const;
    [[nodiscard]] DbFeatureRefC GetCurrentFeature() const;
    // The application of SelectByApplication, null after SetupIterator.
    [[nodiscard]] DbApplicationRefC GetCreatorApplication() const;
    [[nodiscard]] bool GetReturnFreeCodesLast() const;
    [[nodiscard]] bool GetIncludeLogDeletedPoints() const;
    [[nodiscard]] SortorderEnumT GetSortOrder() const;
};

class DbMixedLogC : public API::BaseC {
public:
    // The log of `database`, which may be null.
    explicit DbMixedLogC(const DbDatabaseC* database);
    DbMixedLogC(const DbMixedLogC&) = delete;
    DbMixedLogC& operator=(const DbMixedLogC&) = delete;
    ~DbMixedLogC() override = default;

    // 20003 without mixed-log object.
    [[nodiscard]] MixedLogC* GetImpl() const;

    // Sets `iterator` up over the whole log and stands it on the first item
    // of `order`.
    void SetupIterator(DbMixedLogIteratorC& iterator, bool returnFreeCodesLast, SortorderEnumT order,
                       bool includeLogDeletedPoints, DbAbortTesterI* abortTester) const;
    // The same over the items `application` created.
    void SelectByApplication(const DbApplicationRefC& application, DbMixedLogIteratorC& iterator,
                             bool returnFreeCodesLast, SortorderEnumT order, bool includeLogDeletedPoints,
                             DbAbortTesterI* abortTester) const;
};

}  // namespace ODM
