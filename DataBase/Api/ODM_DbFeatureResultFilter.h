#pragma once
// The filters of feature results (kinds 1401 to 1403) and their list
// (1400), in which a result must pass every filter.
#include "Api/ODM_DbConcreteFilterT.h"
#include "Api/ODM_DbFeatureResult.h"
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"

#include <cstdint>

namespace ODM {

class DbFeatureResultFilterC : public DbFilterT<DbFeatureResultKindT> {
public:
    using DbFilterT::DbFilterT;
};

// Kind 1401: the role name equals the filter's byte for byte; the empty
// name sets no condition. A name over 16 characters raises 20027 (nothing
// changed), null 20003.
class DbFeatureResultRolenameFilterC : public DbConcreteFilterT<DbFeatureResultKindT, FeatureResRolenameFilterC> {
public:
    explicit DbFeatureResultRolenameFilterC(const char* roleName);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureResultRolenameFilterC* Clone() const override
    {
        return new DbFeatureResultRolenameFilterC(*this);
    }

    void SetRoleName(const char* roleName);
    [[nodiscard]] const char* GetRolename() const;
};

// Kind 1402: every bit of the positive mask set in the flag, none of the
// negative mask; a mask of 0 sets no condition. Only bits 0x1 and 0x2 may
// be named.
class DbFeatureResultStatusFilterC : public DbConcreteFilterT<DbFeatureResultKindT, FeatureResStatusFilterC> {
public:
    DbFeatureResultStatusFilterC(std::uint16_t positiveMask, std::uint16_t negativeMask);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureResultStatusFilterC* Clone() const override
    {
        return new DbFeatureResultStatusFilterC(*this);
    }

    void SetPositiveMask(std::uint16_t mask);
    [[nodiscard]] std::uint16_t GetPositiveMask() const;
    void SetNegativeMask(std::uint16_t mask);
    [[nodiscard]] std::uint16_t GetNegativeMask() const;
};

// Kind 1403: the results of one application (by unique id); without
// application the filter sets no condition.
class DbFeatureResultParentFilterC : public DbConcreteFilterT<DbFeatureResultKindT, FeatureResParentFilterC> {
public:
    explicit DbFeatureResultParentFilterC(const DbApplicationRefC& application);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureResultParentFilterC* Clone() const override
    {
        return new DbFeatureResultParentFilterC(*this);
    }

    void SetParent(const DbApplicationRefC& application);
    [[nodiscard]] DbApplicationRefC GetParent() const;
};

class DbFeatureResultFilterListC : public DbFilterListT<DbFeatureResultKindT> {
public:
    using DbFilterListT::DbFilterListT;
    // A list that holds the caller's filters, which must outlive it.
    DbFeatureResultFilterListC() : DbFilterListT(false) {}
};

}  // namespace ODM
