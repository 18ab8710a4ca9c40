#pragma once
// The filters of control point pairs: the family's filter base, its list
// (at most one filter of each kind, all of which must hold), the status
// filter (none of the negative mask's bits set and, when the positive mask
// has bits, at least one of them; masks 0 and 0 pass all) and the parent
// filter (the pairs of one transformation).
#include "Api/ODM_DbControlPointPair.h"
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "ODB/Odb_Ool/ODM_ControlPointPairFilter.h"

#include <cstdint>

namespace ODM {

class DbControlPointPairFilterC : public DbFilterT<DbControlPointPairKindT> {
public:
    using DbFilterT::DbFilterT;
};

class DbControlPointPairFilterListC : public DbFilterListT<DbControlPointPairKindT> {
public:
    // An empty list that does not own the filters appended to it.
    DbControlPointPairFilterListC() : DbFilterListT(false) {}
    using DbFilterListT::DbFilterListT;
};

class DbCtrlPntPairStatusFilterC : public DbControlPointPairFilterC {
public:
    explicit DbCtrlPntPairStatusFilterC(std::uint8_t positiveMask = 0, std::uint8_t negativeMask = 0);
    // Wraps `impl` and takes it over.
    explicit DbCtrlPntPairStatusFilterC(API::ImplObjectC* impl) : DbControlPointPairFilterC(impl) {}
    DbCtrlPntPairStatusFilterC(const DbCtrlPntPairStatusFilterC& other);
    DbCtrlPntPairStatusFilterC& operator=(const DbCtrlPntPairStatusFilterC& other);
    ~DbCtrlPntPairStatusFilterC() override = default;

    [[nodiscard]] DbCtrlPntPairStatusFilterC* Clone() const override;

    // Flags of which at least one must be set.
    [[nodiscard]] std::uint8_t GetPositiveMask() const
    {
        return static_cast<std::uint8_t>(GetImpl()->getPositiveMask());
    }
    void SetPositiveMask(std::uint8_t mask) { GetImpl()->setPositiveMask(mask); }
    // Flags that must all be clear.
    [[nodiscard]] std::uint8_t GetNegativeMask() const
    {
        return static_cast<std::uint8_t>(GetImpl()->getNegativeMask());
    }
    void SetNegativeMask(std::uint8_t mask) { GetImpl()->setNegativeMask(mask); }

    // 20003 without status filter.
    [[nodiscard]] CtrlPntPairStatusFilterC* GetImpl() const;
};

class DbCtrlPntPairParentFilterC : public DbControlPointPairFilterC {
public:
    // The pairs whose transformation is the same record (database, class
    // and unique id).
    explicit DbCtrlPntPairParentFilterC(const DbTransformationRefC& parent);
    // Wraps `impl` and takes it over.
    explicit DbCtrlPntPairParentFilterC(API::ImplObjectC* impl) : DbControlPointPairFilterC(impl) {}
    DbCtrlPntPairParentFilterC(const DbCtrlPntPairParentFilterC& other);
    DbCtrlPntPairParentFilterC& operator=(const DbCtrlPntPairParentFilterC& other);
    ~DbCtrlPntPairParentFilterC() override = default;

    [[nodiscard]] DbCtrlPntPairParentFilterC* Clone() const override;

    void SetParent(const DbTransformationRefC& parent);
    // A new reference.
    [[nodiscard]] DbTransformationRefC GetParent() const;

    // 20003 without parent filter.
    [[nodiscard]] CtrlPntPairParentFilterC* GetImpl() const;
};

}  // namespace ODM
