/*
 * Gives the role name, status and parent filters of feature results their handles. A constructor
 * builds the matching filter object and hands it to the base, and later calls reach that object
 * through typed(). The classes add no fields of their own, so a setter changes the filter object
 * directly.
 */
#include "Api/ODM_DbFeatureResultFilter.h"

#include "Api/ODM_DbRefValue.h"

namespace ODM {

DbFeatureResultRolenameFilterC::DbFeatureResultRolenameFilterC(const char* roleName)
    : DbConcreteFilterT(new FeatureResRolenameFilterC(roleName))
{
}

void DbFeatureResultRolenameFilterC::SetRoleName(const char* roleName)
{
    typed()->setRoleName(roleName);
}

const char* DbFeatureResultRolenameFilterC::GetRolename() const
{
    return typed()->getRolename();
}

// Both masks are tested together: positive 0x1 with negative 0x2 passes a flag of 0x1 but not 0x3,
// because bit 0x2 is set there.
DbFeatureResultStatusFilterC::DbFeatureResultStatusFilterC(std::uint16_t positiveMask, std::uint16_t negativeMask)
    : DbConcreteFilterT(new FeatureResStatusFilterC(positiveMask, negativeMask))
{
}

void DbFeatureResultStatusFilterC::SetPositiveMask(std::uint16_t mask)
{
    typed()->setPositiveMask(mask);
}

std::uint16_t DbFeatureResultStatusFilterC::GetPositiveMask() const
{
    return typed()->getPositiveMask();
}

void DbFeatureResultStatusFilterC::SetNegativeMask(std::uint16_t mask)
{
    typed()->setNegativeMask(mask);
}

std::uint16_t DbFeatureResultStatusFilterC::GetNegativeMask() const
{
    return typed()->getNegativeMask();
}

DbFeatureResultParentFilterC::DbFeatureResultParentFilterC(const DbApplicationRefC& application)
    : DbConcreteFilterT(new FeatureResParentFilterC(application.GetReference()))
{
}

void DbFeatureResultParentFilterC::SetParent(const DbApplicationRefC& application)
{
    typed()->setParent(application.GetReference());
}

DbApplicationRefC DbFeatureResultParentFilterC::GetParent() const
{
    return refHandleOf<DbApplicationRefC>(typed()->getParent());
}

}  // namespace ODM
