#pragma once
// The filters of point results: by role name (kind 201), by flag masks
// (202) and by the application that produced them (203), and their list
// (200), in which a result must pass each. The storage turns them into its
// record filter when a selection is made and checks them then: a mask bit
// other than 0x1 and 0x2 raises 20006. Tested against a result in memory,
// they let none pass.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "Api/ODM_DbPointResult.h"
#include "ODB/Odb_Ool/ODM_PointResultFilters.h"

namespace ODM {

class DbPointResultFilterC : public DbFilterT<DbPointResultKindT> {
public:
    using DbFilterT::DbFilterT;
};

// Results whose role name equals the filter's; more than 16 characters
// raise 20027 (the constructor makes no filter, the setter keeps the old
// name); null is the empty name.
class DbPointResRolenameFilterC : public DbPointResultFilterC {
public:
    explicit DbPointResRolenameFilterC(const char* roleName);
    explicit DbPointResRolenameFilterC(API::ImplObjectC* impl);
    DbPointResRolenameFilterC(const DbPointResRolenameFilterC& other);
    DbPointResRolenameFilterC& operator=(const DbPointResRolenameFilterC& other);
    ~DbPointResRolenameFilterC() override = default;

    [[nodiscard]] DbPointResRolenameFilterC* Clone() const override;
    void SetRolename(const char* roleName);
    [[nodiscard]] const char* GetRolename() const;

private:
    [[nodiscard]] PointResRolenameFilterC* typed() const;
};

// Results whose flag word has every bit of the positive mask set and no
// bit of the negative mask; a mask of 0 sets no condition.
class DbPointResStatusFilterC : public DbPointResultFilterC {
public:
    explicit DbPointResStatusFilterC(unsigned short positiveMask = 0, unsigned short negativeMask = 0);
    explicit DbPointResStatusFilterC(API::ImplObjectC* impl);
    DbPointResStatusFilterC(const DbPointResStatusFilterC& other);
    DbPointResStatusFilterC& operator=(const DbPointResStatusFilterC& other);
    ~DbPointResStatusFilterC() override = default;

    [[nodiscard]] DbPointResStatusFilterC* Clone() const override;
    void SetPositiveMask(unsigned short mask);
    [[nodiscard]] unsigned short GetPositiveMask() const;
    void SetNegativeMask(unsigned short mask);
    [[nodiscard]] unsigned short GetNegativeMask() const;

private:
    [[nodiscard]] PointResStatusFilterC* typed() const;
};

// Results of the given application; a null reference sets no condition.
class DbPointResParentFilterC : public DbPointResultFilterC {
public:
    explicit DbPointResParentFilterC(const DbApplicationRefC& application);
    explicit DbPointResParentFilterC(API::ImplObjectC* impl);
    DbPointResParentFilterC(const DbPointResParentFilterC& other);
    DbPointResParentFilterC& operator=(const DbPointResParentFilterC& other);
    ~DbPointResParentFilterC() override = default;

    [[nodiscard]] DbPointResParentFilterC* Clone() const override;
    void SetParent(const DbApplicationRefC& application);
    [[nodiscard]] DbApplicationRefC GetParent() const;

private:
    [[nodiscard]] PointResParentFilterC* typed() const;
};

class DbPointResultFilterListC : public DbFilterListT<DbPointResultKindT> {
public:
    using DbFilterListT::DbFilterListT;
    // A list that holds the caller's filters, which must outlive it.
    DbPointResultFilterListC() : DbFilterListT(false) {}
};

}  // namespace ODM
