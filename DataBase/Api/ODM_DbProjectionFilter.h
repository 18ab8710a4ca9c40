#pragma once
// The filters of map projections: the family's filter base, its list (at
// most one filter of each kind, all of which must hold) and the status
// filter, which passes a projection whose status has every bit of the
// positive mask and none of the negative one (masks 0 and 0 pass all).
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "Api/ODM_DbProjection.h"
#include "ODB/Odb_Ool/ODM_ProjectionFilter.h"

#include <cstdint>

namespace ODM {

class DbProjectionFilterC : public DbFilterT<DbProjectionKindT> {
public:
    using DbFilterT::DbFilterT;
};

class DbProjectionFilterListC : public DbFilterListT<DbProjectionKindT> {
public:
    // An empty list that does not own the filters appended to it.
    DbProjectionFilterListC() : DbFilterListT(false) {}
    using DbFilterListT::DbFilterListT;
};

class DbPrjStatusFilterC : public DbProjectionFilterC {
public:
    explicit DbPrjStatusFilterC(std::uint8_t positiveMask = 0, std::uint8_t negativeMask = 0);
    // Wraps `impl` and takes it over.
    explicit DbPrjStatusFilterC(API::ImplObjectC* impl) : DbProjectionFilterC(impl) {}
    DbPrjStatusFilterC(const DbPrjStatusFilterC& other);
    DbPrjStatusFilterC& operator=(const DbPrjStatusFilterC& other);
    ~DbPrjStatusFilterC() override = default;

    [[nodiscard]] DbPrjStatusFilterC* Clone() const override;

    // Flags that must all be set.
    [[nodiscard]] std::uint8_t GetPositiveMask() const { return GetImpl()->getPositiveMask(); }
    void SetPositiveMask(std::uint8_t mask) { GetImpl()->setPositiveMask(mask); }
    // Flags that must all be clear.
    [[nodiscard]] std::uint8_t GetNegativeMask() const { return GetImpl()->getNegativeMask(); }
    void SetNegativeMask(std::uint8_t mask) { GetImpl()->setNegativeMask(mask); }

    // 20003 without status filter.
    [[nodiscard]] PrjStatusFilterC* GetImpl() const;
};

}  // namespace ODM
