#include "ODB/Odb_Ool/ODM_CodeDescriptorFilters.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"

namespace ODM {

namespace {

constexpr const char* kSource = "DataBase/ODB/Odb_Ool/ODM_CodeDescriptorFilters";
// Room for the few groups a selection usually names.
constexpr std::size_t kReservedGroups = 4;

}  // namespace

CodeDescrRecordFilterC::CodeDescrRecordFilterC(FilterTypeEnumT filterType, bool exclusionMode)
    : FilterC(filterType, false), m_exclusionMode(exclusionMode)
{
}

bool CodeDescrRecordFilterC::meets_condition(const CodeDescriptorC* /*descriptor*/) const
{
    return false;
}

CodeDescrIntendedUseFilterC::CodeDescrIntendedUseFilterC(uint32_t intendedUseMask, bool exclusionMode)
    : CodeDescrRecordFilterC(FT_CodeDescrIntendedUse, exclusionMode), m_intendedUseMask(intendedUseMask)
{
}

AnyFilterC* CodeDescrIntendedUseFilterC::clone() const
{
    return new CodeDescrIntendedUseFilterC(*this);
}

CodeDescrGroupFilterC::CodeDescrGroupFilterC() : CodeDescrRecordFilterC(FT_CodeDescrGroup, false)
{
    m_codeGroups.reserve(kReservedGroups);
}

CodeDescrGroupFilterC::CodeDescrGroupFilterC(const d_RefC<CodeGroupC>& codeGroup, bool exclusionMode)
    : CodeDescrRecordFilterC(FT_CodeDescrGroup, exclusionMode)
{
    m_codeGroups.reserve(kReservedGroups);
    m_codeGroups.push_back(codeGroup);
}

void CodeDescrGroupFilterC::appendCodeGroup(const d_RefC<CodeGroupC>& codeGroup)
{
    m_codeGroups.push_back(codeGroup);
}

void CodeDescrGroupFilterC::clearCodeGroups()
{
    m_codeGroups.clear();
}

d_RefC<CodeGroupC> CodeDescrGroupFilterC::getCodeGroupAt(int index) const
{
    if (static_cast<unsigned>(index) >= m_codeGroups.size()) {
        DbErrorC::throwSpecializedError(20031, "", "", kSource, __LINE__);
    }
    return m_codeGroups[static_cast<unsigned>(index)];
}

AnyFilterC* CodeDescrGroupFilterC::clone() const
{
    return new CodeDescrGroupFilterC(*this);
}

}  // namespace ODM
