#pragma once
// The filters of total-station measurements: by measurement status (kind
// 301), by result technical point (302) and by the application that took
// them (303), and their list (300), in which a measurement must pass each.
// The storage turns them into its record filter when a selection is made
// and checks them then: a status mask bit outside 0x7FE6 raises 20006.
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "Api/ODM_DbRefAny.h"
#include "Api/ODM_DbRexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurementFilter.h"

namespace ODM {

class DbRexaMeasurementFilterC : public DbFilterT<DbRexaMeasurementKindT> {
public:
    using DbFilterT::DbFilterT;
};

// Measurements whose status has every bit of the positive mask set and no
// bit of the negative mask; a mask of 0 sets no condition.
class DbRexaMeasStatusFilterC : public DbRexaMeasurementFilterC {
public:
    explicit DbRexaMeasStatusFilterC(unsigned long positiveMask = 0, unsigned long negativeMask = 0);
    explicit DbRexaMeasStatusFilterC(API::ImplObjectC* impl);
    DbRexaMeasStatusFilterC(const DbRexaMeasStatusFilterC& other);
    DbRexaMeasStatusFilterC& operator=(const DbRexaMeasStatusFilterC& other);
    ~DbRexaMeasStatusFilterC() override = default;

    [[nodiscard]] DbRexaMeasStatusFilterC* Clone() const override;
    void SetPositiveMask(unsigned long mask);
    [[nodiscard]] unsigned long GetPositiveMask() const;
    void SetNegativeMask(unsigned long mask);
    [[nodiscard]] unsigned long GetNegativeMask() const;

private:
    [[nodiscard]] RexaMeasStatusFilterC* typed() const;
};

// Measurements that produced the given technical point; a null reference
// sets no condition.
class DbRexaMeasTechPointFilterC : public DbRexaMeasurementFilterC {
public:
    explicit DbRexaMeasTechPointFilterC(const DbTechnicalPointRefC& point = DbTechnicalPointRefC());
    explicit DbRexaMeasTechPointFilterC(API::ImplObjectC* impl);
    DbRexaMeasTechPointFilterC(const DbRexaMeasTechPointFilterC& other);
    DbRexaMeasTechPointFilterC& operator=(const DbRexaMeasTechPointFilterC& other);
    ~DbRexaMeasTechPointFilterC() override = default;

    [[nodiscard]] DbRexaMeasTechPointFilterC* Clone() const override;
    void SetTechPointRef(const DbTechnicalPointRefC& point);
    [[nodiscard]] DbTechnicalPointRefC GetTechPointRef() const;

private:
    [[nodiscard]] RexaMeasTechPointFilterC* typed() const;
};

// Measurements taken by the given application; a null reference sets no
// condition. A reference to a record of another kind raises 20005.
class DbRexaMeasParentFilterC : public DbRexaMeasurementFilterC {
public:
    explicit DbRexaMeasParentFilterC(const DbRefAnyC& parent = DbRefAnyC());
    explicit DbRexaMeasParentFilterC(API::ImplObjectC* impl);
    DbRexaMeasParentFilterC(const DbRexaMeasParentFilterC& other);
    DbRexaMeasParentFilterC& operator=(const DbRexaMeasParentFilterC& other);
    ~DbRexaMeasParentFilterC() override = default;

    [[nodiscard]] DbRexaMeasParentFilterC* Clone() const override;
    void SetParent(const DbRefAnyC& parent);
    [[nodiscard]] DbRefAnyC GetParent() const;

private:
    [[nodiscard]] RexaMeasParentFilterC* typed() const;
};

class DbRexaMeasurementFilterListC : public DbFilterListT<DbRexaMeasurementKindT> {
public:
    using DbFilterListT::DbFilterListT;
    // A list that holds the caller's filters, which must outlive it.
    DbRexaMeasurementFilterListC() : DbFilterListT(false) {}
};

}  // namespace ODM
