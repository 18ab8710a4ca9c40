#pragma once
// The filters of code descriptors: by intended use (701) and by code group
// (702), each with an exclusion mode that selects the complement. They only
// carry these parameters for a storage to translate into a record-layer
// filter (ODM_RecordFilter.h); their own object test answers false.
//
// Intended use: bit k of the mask stands for kind k (0 to 6); a mask of 0, or
// all seven bits without exclusion, stands for every descriptor. The filter
// keeps any mask; a storage translating it is to refuse bits above 6
// (20006). Code groups: an empty list stands for every descriptor, else
// those whose group is listed (by unique id).
#include "ODB/Odb_Ool/ODM_FilterItemList.h"
#include "ODB/Odb_Ool/ODM_RecordFilter.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>

namespace ODM {

// What both share: the exclusion mode.
class CodeDescrRecordFilterC : public RecordFilterT<CodeDescriptorC> {
public:
    bool getExclusionMode() const { return m_exclusionMode; }
    void setExclusionMode(bool exclusionMode) { m_exclusionMode = exclusionMode; }

protected:
    CodeDescrRecordFilterC(FilterTypeEnumT filterType, bool exclusionMode);
    CodeDescrRecordFilterC(const CodeDescrRecordFilterC& other) = default;
    CodeDescrRecordFilterC& operator=(const CodeDescrRecordFilterC& other) = default;

private:
    bool m_exclusionMode;
};

class CodeDescrIntendedUseFilterC : public CodeDescrRecordFilterC {
public:
    CodeDescrIntendedUseFilterC(uint32_t intendedUseMask, bool exclusionMode);
    CodeDescrIntendedUseFilterC(const CodeDescrIntendedUseFilterC& other) = default;
    CodeDescrIntendedUseFilterC& operator=(const CodeDescrIntendedUseFilterC& other) = default;

    uint32_t getIntendedUse() const { return m_intendedUseMask; }
    void setIntendedUse(uint32_t intendedUseMask) { m_intendedUseMask = intendedUseMask; }

    [[nodiscard]] AnyFilterC* clone() const override;
    // Its exported handle, DbCodeDescrIntendedUseFilterC, made on first request.
    API::BaseC* GetApiBase() const override;

private:
    uint32_t m_intendedUseMask;
};

class CodeDescrGroupFilterC : public CodeDescrRecordFilterC {
public:
    CodeDescrGroupFilterC();
    CodeDescrGroupFilterC(const d_RefC<CodeGroupC>& codeGroup, bool exclusionMode);
    CodeDescrGroupFilterC(const CodeDescrGroupFilterC& other) = default;
    CodeDescrGroupFilterC& operator=(const CodeDescrGroupFilterC& other) = default;

    // At the end, no duplicate check.
    void appendCodeGroup(const d_RefC<CodeGroupC>& codeGroup) { m_codeGroups.append(codeGroup); }
    void clearCodeGroups() { m_codeGroups.clear(); }
    int getCount() const { return m_codeGroups.getCount(); }
    // 20031 for an index (taken as unsigned) not below the count.
    [[nodiscard]] d_RefC<CodeGroupC> getCodeGroupAt(int index) const { return m_codeGroups.getAt(index); }

    [[nodiscard]] AnyFilterC* clone() const override;
    // Its exported handle, DbCodeDescrGroupFilterC, made on first request.
    API::BaseC* GetApiBase() const override;

private:
    FilterItemListT<d_RefC<CodeGroupC>> m_codeGroups;
};

}  // namespace ODM
