/*
 * Builds and copies the two application filters: the constructors pass each filter's kind to the
 * shared base and keep its condition, and clone returns a new object with the same condition as a
 * plain pointer.
 */
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"

#include "ODB/Odb_Ool/ODM_Application.h"

namespace ODM {

ApplTypeFilterC::ApplTypeFilterC() : RecordFilterT(FT_ApplType), m_exclusionMode(false)
{
}

ApplTypeFilterC::ApplTypeFilterC(uint32_t applType, bool exclusionMode)
    : RecordFilterT(FT_ApplType), m_applTypes(applType), m_exclusionMode(exclusionMode)
{
}

AnyFilterC* ApplTypeFilterC::clone() const
{
    return new ApplTypeFilterC(*this);
}

ApplDomainFilterC::ApplDomainFilterC(uint32_t domainMask, bool exclusionMode)
    : RecordFilterT(FT_ApplDomain), m_domainMask(domainMask), m_exclusionMode(exclusionMode)
{
}

AnyFilterC* ApplDomainFilterC::clone() const
{
    return new ApplDomainFilterC(*this);
}

}  // namespace ODM
