#pragma once
// The filters of code descriptors: by intended use (kind 701) and by code
// group (702), each with an exclusion mode that selects the complement, and
// their base, from which the filter list (700) derives too. The storage
// evaluates both when a selection is made and checks them then: an
// intended-use mask with bits above bit 6 raises 20006.
#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbCodeGroupRef.h"
#include "Api/ODM_DbFilterT.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptorFilters.h"

namespace ODM {

class DbCodeDescriptorFilterC : public DbFilterT<DbCodeDescriptorKindT> {
public:
    using DbFilterT::DbFilterT;
};

// Codes whose intended use n has bit n of the mask set (exclusion mode:
// clear). A mask of 0 restricts nothing; all seven bits select every code,
// or none in exclusion mode.
class DbCodeDescrIntendedUseFilterC : public DbCodeDescriptorFilterC {
public:
    explicit DbCodeDescrIntendedUseFilterC(unsigned long intendedUseMask = 0, bool exclusionMode = false);
    explicit DbCodeDescrIntendedUseFilterC(API::ImplObjectC* impl);
    DbCodeDescrIntendedUseFilterC(const DbCodeDescrIntendedUseFilterC& other);
    DbCodeDescrIntendedUseFilterC& operator=(const DbCodeDescrIntendedUseFilterC& other);
    ~DbCodeDescrIntendedUseFilterC() override = default;

    [[nodiscard]] DbCodeDescrIntendedUseFilterC* Clone() const override;

    void SetIntendedUse(unsigned long intendedUseMask);
    [[nodiscard]] unsigned long GetIntendedUse() const;
    void SetExclusionMode(bool exclusionMode);
    [[nodiscard]] bool GetExclusionMode() const;

private:
    [[nodiscard]] CodeDescrIntendedUseFilterC* typed() const;
};

// Codes whose group is one of the listed (exclusion mode: none of them),
// compared by unique id; an empty list restricts nothing.
class DbCodeDescrGroupFilterC : public DbCodeDescriptorFilterC {
public:
    // An empty list, inclusion mode.
    DbCodeDescrGroupFilterC();
    DbCodeDescrGroupFilterC(const DbCodeGroupRefC& codeGroup, bool exclusionMode);
    explicit DbCodeDescrGroupFilterC(API::ImplObjectC* impl);
    DbCodeDescrGroupFilterC(const DbCodeDescrGroupFilterC& other);
    DbCodeDescrGroupFilterC& operator=(const DbCodeDescrGroupFilterC& other);
    ~DbCodeDescrGroupFilterC() override = default;

    [[nodiscard]] DbCodeDescrGroupFilterC* Clone() const override;

    // The same group may be appended twice.
    void AppendCodeGroup(const DbCodeGroupRefC& codeGroup);
    [[nodiscard]] int GetCount() const;
    // 20031 for an index outside the list.
    [[nodiscard]] DbCodeGroupRefC GetCodeGroupAt(int index) const;
    void ClearCodeGroups();
    void SetExclusionMode(bool exclusionMode);
    [[nodiscard]] bool GetExclusionMode() const;

private:
    [[nodiscard]] CodeDescrGroupFilterC* typed() const;
};

}  // namespace ODM
