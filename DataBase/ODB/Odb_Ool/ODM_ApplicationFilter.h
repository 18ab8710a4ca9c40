#pragma once
// The filters of applications: by type (101) and by domain kind (102). The
// storage turns both into record-layer filters when a select or count is
// made and checks them then (more than 64 types, a domain bit above bit 3
// are refused there, not here); their own object test is never consulted
// and answers false. Filters are not persistent: their setters mark
// nothing.
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_FilterItemList.h"
#include "ODB/Odb_Ool/ODM_RecordFilter.h"

#include <cstdint>

namespace ODM {

using ApplRecordFilterC = RecordFilterT<ApplicationC>;

// Applications whose type is one of the listed (with exclusion: none of
// them); an empty list sets no condition.
class ApplTypeFilterC : public ApplRecordFilterC {
public:
    ApplTypeFilterC();
    ApplTypeFilterC(uint32_t applType, bool exclusionMode);
    ApplTypeFilterC(const ApplTypeFilterC& other) = default;
    ApplTypeFilterC& operator=(const ApplTypeFilterC& other) = default;

    // The same type may be listed twice.
    void appendApplicationType(uint32_t applType) { m_applTypes.append(applType); }
    void clearApplTypes() { m_applTypes.clear(); }
    int getCount() const { return m_applTypes.getCount(); }
    // 20031 for an index not below the count.
    [[nodiscard]] uint32_t getApplicationTypeAt(int index) const { return m_applTypes.getAt(index); }
    bool getExclusionMode() const { return m_exclusionMode; }
    void setExclusionMode(bool exclusionMode) { m_exclusionMode = exclusionMode; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    FilterItemListT<uint32_t> m_applTypes;
    bool m_exclusionMode;
};

// Applications whose domain kind k has bit k set in the mask (with
// exclusion: clear); a mask of 0 sets no condition.
class ApplDomainFilterC : public ApplRecordFilterC {
public:
    ApplDomainFilterC() : ApplDomainFilterC(0, false) {}
    ApplDomainFilterC(uint32_t domainMask, bool exclusionMode);
    ApplDomainFilterC(const ApplDomainFilterC& other) = default;
    ApplDomainFilterC& operator=(const ApplDomainFilterC& other) = default;

    uint32_t getApplicationDomain() const { return m_domainMask; }
    void setApplicationDomain(uint32_t domainMask) { m_domainMask = domainMask; }
    bool getExclusionMode() const { return m_exclusionMode; }
    void setExclusionMode(bool exclusionMode) { m_exclusionMode = exclusionMode; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    uint32_t m_domainMask;
    bool m_exclusionMode;
};

}  // namespace ODM
