#pragma once
// The filters of code attribute instances: the attribute values of one
// code instance (kind 1001) and their list (1000), in which a value must
// pass every filter. The storage tests them on each value it loads,
// positioned through the code instance's values when a list holds the
// parent filter.
// A second parent filter in one list raises 20023, a null filter 20014.
#include "Api/ODM_DbCodeAttributeInstance.h"
#include "Api/ODM_DbCodeInstanceRef.h"
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeParentFilters.h"

namespace ODM {

class DbCodeAttributeInstanceFilterC : public DbFilterT<DbCodeAttributeInstanceKindT> {
public:
    using DbFilterT::DbFilterT;
};

// The attribute values of one code instance: those whose code instance
// reference names the same record (job, class and unique id). A null value
// handed to the condition raises 20003.
class DbCodeAttributeInstanceParentFilterC : public DbCodeAttributeInstanceFilterC {
public:
    explicit DbCodeAttributeInstanceParentFilterC(const DbCodeInstanceRefC& parent);
    explicit DbCodeAttributeInstanceParentFilterC(API::ImplObjectC* impl);
    DbCodeAttributeInstanceParentFilterC(const DbCodeAttributeInstanceParentFilterC& other);
    DbCodeAttributeInstanceParentFilterC& operator=(const DbCodeAttributeInstanceParentFilterC& other);
    ~DbCodeAttributeInstanceParentFilterC() override = default;

    [[nodiscard]] DbCodeAttributeInstanceParentFilterC* Clone() const override;

    // No check of the job.
    void SetParent(const DbCodeInstanceRefC& parent);
    [[nodiscard]] DbCodeInstanceRefC GetParent() const;

private:
    [[nodiscard]] CodeAttributeInstanceParentFilterC* typed() const;
};

class DbCodeAttributeInstanceFilterListC : public DbFilterListT<DbCodeAttributeInstanceKindT> {
public:
    using DbFilterListT::DbFilterListT;
    // A list that holds the caller's filters, which must outlive it.
    DbCodeAttributeInstanceFilterListC() : DbFilterListT(false) {}
};

}  // namespace ODM
