#pragma once
// The filters of application records: by type (kind 101) and by domain
// kind (102), and their list (100), in which a record must pass both. The
// storage evaluates them when a selection is made and checks them then.
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"

namespace ODM {

class DbApplicationFilterC : public DbFilterT<DbApplicationKindT> {
public:
    using DbFilterT::DbFilterT;
};

// Records whose type is one of the listed (exclusion mode: none of them);
// an empty list selects every record.
class DbApplTypeFilterC : public DbApplicationFilterC {
public:
    // An empty list, inclusion mode.
    DbApplTypeFilterC();
    DbApplTypeFilterC(unsigned long applType, bool exclusionMode);
    explicit DbApplTypeFilterC(API::ImplObjectC* impl);
    DbApplTypeFilterC(const DbApplTypeFilterC& other);
    DbApplTypeFilterC& operator=(const DbApplTypeFilterC& other);
    ~DbApplTypeFilterC() override = default;

    [[nodiscard]] DbApplTypeFilterC* Clone() const override;

    // The same type may be appended twice.
    void AppendApplicationType(unsigned long applType);
    [[nodiscard]] int GetCount() const;
    // 20031 for an index outside the list.
    [[nodiscard]] unsigned long GetApplicationTypeAt(int index) const;
    void ClearApplTypes();
    void SetExclusionMode(bool exclusionMode);
    [[nodiscard]] bool GetExclusionMode() const;

private:
    [[nodiscard]] ApplTypeFilterC* typed() const;
};

// Records whose domain kind k has bit k of the mask set (exclusion mode:
// clear); a mask of 0 selects every record.
class DbApplDomainFilterC : public DbApplicationFilterC {
public:
    // Mask 0, inclusion mode.
    DbApplDomainFilterC();
    DbApplDomainFilterC(unsigned long domainMask, bool exclusionMode);
    explicit DbApplDomainFilterC(API::ImplObjectC* impl);
    DbApplDomainFilterC(const DbApplDomainFilterC& other);
    DbApplDomainFilterC& operator=(const DbApplDomainFilterC& other);
    ~DbApplDomainFilterC() override = default;

    [[nodiscard]] DbApplDomainFilterC* Clone() const override;

    void SetApplicationDomain(unsigned long domainMask);
    [[nodiscard]] unsigned long GetApplicationDomain() const;
    void SetExclusionMode(bool exclusionMode);
    [[nodiscard]] bool GetExclusionMode() const;

private:
    [[nodiscard]] ApplDomainFilterC* typed() const;
};

class DbApplicationFilterListC : public DbFilterListT<DbApplicationKindT> {
public:
    using DbFilterListT::DbFilterListT;
    // A list that holds the caller's filters, which must outlive it.
    DbApplicationFilterListC() : DbFilterListT(false) {}
};

}  // namespace ODM
