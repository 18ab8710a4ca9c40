#pragma once
// An untyped list of filters that must all hold. The default list holds the
// caller's filters, which must outlive it; an owning list holds clones.
#include "Api/ODM_DbAnyFilter.h"

#include "ODB/Odb_Ool/ODM_AnyFilterList.h"

namespace ODM {

class DbAnyFilterListC : public DbAnyFilterC {
public:
    // A non-owning list of filter kind 0.
    DbAnyFilterListC();
    // Wraps `impl` and takes it over.
    explicit DbAnyFilterListC(API::ImplObjectC* impl) : DbAnyFilterC(impl) {}
    // Takes the source's owning flag, then its filters (clones when owning).
    DbAnyFilterListC(const DbAnyFilterListC& other);
    DbAnyFilterListC& operator=(const DbAnyFilterListC& other);
    ~DbAnyFilterListC() override = default;

    // 20014 for null.
    void AppendFilter(DbAnyFilterC* filter);
    // The filters' handles in append order; null at the end.
    [[nodiscard]] DbAnyFilterC* GetFirstFilter();
    [[nodiscard]] DbAnyFilterC* GetNextFilter();
    [[nodiscard]] DbAnyFilterListC* Clone() const override;

    [[nodiscard]] AnyFilterListC* GetImpl() const;
};

}  // namespace ODM
