/*
 * Builds the two code descriptor filters and copies them through their base type. Each constructor
 * hands its fixed filter type down to RecordFilterT, and clone() uses the copy constructor, so the
 * exclusion mode and the mask or group list go along.
 */
#include "ODB/Odb_Ool/ODM_CodeDescriptorFilters.h"

#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"

namespace ODM {

CodeDescrRecordFilterC::CodeDescrRecordFilterC(FilterTypeEnumT filterType, bool exclusionMode)
    : RecordFilterT(filterType), m_exclusionMode(exclusionMode)
{
}

CodeDescrIntendedUseFilterC::CodeDescrIntendedUseFilterC(uint32_t intendedUseMask, bool exclusionMode)
    : CodeDescrRecordFilterC(FT_CodeDescrIntendedUse, exclusionMode), m_intendedUseMask(intendedUseMask)
{
}

AnyFilterC* CodeDescrIntendedUseFilterC::clone() const
{
    return new CodeDescrIntendedUseFilterC(*this);
}

// Starts with an empty list, so it stands for every descriptor until appendCodeGroup adds a group.
CodeDescrGroupFilterC::CodeDescrGroupFilterC() : CodeDescrRecordFilterC(FT_CodeDescrGroup, false)
{
}

CodeDescrGroupFilterC::CodeDescrGroupFilterC(const d_RefC<CodeGroupC>& codeGroup, bool exclusionMode)
    : CodeDescrRecordFilterC(FT_CodeDescrGroup, exclusionMode), m_codeGroups(codeGroup)
{
}

AnyFilterC* CodeDescrGroupFilterC::clone() const
{
    return new CodeDescrGroupFilterC(*this);
}

}  // namespace ODM
