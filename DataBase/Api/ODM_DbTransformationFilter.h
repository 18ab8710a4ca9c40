#pragma once
// The filters of transformations: the family's filter base, its list (at
// most one filter of each kind, all of which must hold), the status filter
// (every bit of the positive mask set and none of the negative one; masks
// 0 and 0 pass all) and the kind filter (the listed kinds, or in exclusion
// mode every other kind).
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "Api/ODM_DbTransformation.h"
#include "ODB/Odb_Ool/ODM_TransformationFilter.h"

#include <cstdint>

namespace ODM {

class DbTransformationFilterC : public DbFilterT<DbTransformationKindT> {
public:
    using DbFilterT::DbFilterT;
};

class DbTransformationFilterListC : public DbFilterListT<DbTransformationKindT> {
public:
    // An empty list that does not own the filters appended to it.
    DbTransformationFilterListC() : DbFilterListT(false) {}
    using DbFilterListT::DbFilterListT;
};

class DbTrfStatusFilterC : public DbTransformationFilterC {
public:
    explicit DbTrfStatusFilterC(std::uint8_t positiveMask = 0, std::uint8_t negativeMask = 0);
    // Wraps `impl` and takes it over.
    explicit DbTrfStatusFilterC(API::ImplObjectC* impl) : DbTransformationFilterC(impl) {}
    DbTrfStatusFilterC(const DbTrfStatusFilterC& other);
    DbTrfStatusFilterC& operator=(const DbTrfStatusFilterC& other);
    ~DbTrfStatusFilterC() override = default;

    [[nodiscard]] DbTrfStatusFilterC* Clone() const override;

    // Flags that must all be set.
    [[nodiscard]] std::uint8_t GetPositiveMask() const { return GetImpl()->getPositiveMask(); }
    void SetPositiveMask(std::uint8_t mask) { GetImpl()->setPositiveMask(mask); }
    // Flags that must all be clear.
    [[nodiscard]] std::uint8_t GetNegativeMask() const { return GetImpl()->getNegativeMask(); }
    void SetNegativeMask(std::uint8_t mask) { GetImpl()->setNegativeMask(mask); }

    // 20003 without status filter.
    [[nodiscard]] TrfStatusFilterC* GetImpl() const;
};

class DbTrfKindFilterC : public DbTransformationFilterC {
public:
    // No kind listed, exclusion mode off: passes nothing.
    DbTrfKindFilterC();
    DbTrfKindFilterC(TransformationKindT kind, bool exclusionMode);
    // Wraps `impl` and takes it over.
    explicit DbTrfKindFilterC(API::ImplObjectC* impl) : DbTransformationFilterC(impl) {}
    DbTrfKindFilterC(const DbTrfKindFilterC& other);
    DbTrfKindFilterC& operator=(const DbTrfKindFilterC& other);
    ~DbTrfKindFilterC() override = default;

    [[nodiscard]] DbTrfKindFilterC* Clone() const override;

    // A kind listed already is listed again.
    void AppendTransformationKind(TransformationKindT kind) { GetImpl()->appendTransformationKind(kind); }
    [[nodiscard]] int GetCount() const { return static_cast<int>(GetImpl()->getCount()); }
    // 20031 for an index outside the list, a negative one included.
    [[nodiscard]] TransformationKindT GetTransformationKindAt(int index) const
    {
        return GetImpl()->getTransformationKindAt(index);
    }
    void ClearTrfKinds() { GetImpl()->clearTransformationKinds(); }
    [[nodiscard]] bool GetExclusionMode() const { return GetImpl()->getExclusionMode(); }
    void SetExclusionMode(bool exclusionMode) { GetImpl()->setExclusionMode(exclusionMode); }

    // 20003 without kind filter.
    [[nodiscard]] TrfKindFilterC* GetImpl() const;
};

}  // namespace ODM
