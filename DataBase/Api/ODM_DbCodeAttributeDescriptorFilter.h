#pragma once
// The filters of code attribute descriptors: the descriptors of one code
// (kind 801) and their list (800), in which a descriptor must pass every
// filter. The storage tests them on each descriptor it loads, positioned
// through the code's descriptors when a list holds the parent filter.
// A second parent filter in one list raises 20023, a null filter 20014.
#include "Api/ODM_DbCodeAttributeDescriptor.h"
#include "Api/ODM_DbCodeDescriptorRef.h"
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeParentFilters.h"

namespace ODM {

class DbCodeAttributeDescriptorFilterC : public DbFilterT<DbCodeAttributeDescriptorKindT> {
public:
    using DbFilterT::DbFilterT;
};

// The attribute descriptors of one code descriptor: those whose code
// descriptor reference names the same record (job, class and unique id).
class DbCodeAttributeDescriptorParentFilterC : public DbCodeAttributeDescriptorFilterC {
public:
    explicit DbCodeAttributeDescriptorParentFilterC(const DbCodeDescriptorRefC& parent);
    explicit DbCodeAttributeDescriptorParentFilterC(API::ImplObjectC* impl);
    DbCodeAttributeDescriptorParentFilterC(const DbCodeAttributeDescriptorParentFilterC& other);
    DbCodeAttributeDescriptorParentFilterC& operator=(const DbCodeAttributeDescriptorParentFilterC& other);
    ~DbCodeAttributeDescriptorParentFilterC() override = default;

    [[nodiscard]] DbCodeAttributeDescriptorParentFilterC* Clone() const override;

    // No check of the job.
    void SetParent(const DbCodeDescriptorRefC& parent);
    [[nodiscard]] DbCodeDescriptorRefC GetParent() const;

private:
    [[nodiscard]] CodeAttributeDescriptorParentFilterC* typed() const;
};

class DbCodeAttributeDescriptorFilterListC : public DbFilterListT<DbCodeAttributeDescriptorKindT> {
public:
    using DbFilterListT::DbFilterListT;
    // A list that holds the caller's filters, which must outlive it.
    DbCodeAttributeDescriptorFilterListC() : DbFilterListT(false) {}
};

}  // namespace ODM
