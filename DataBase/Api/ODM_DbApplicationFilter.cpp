/*
 * Provides two filters for selecting application records, one by a list of types and one by a mask
 * of domains, each with an exclusion flag. The handles keep no state themselves: members reach the
 * concrete filter object through typed(). Copying and cloning give the new handle a filter object
 * of its own, so later changes to one do not show in the other.
 */
#include "Api/ODM_DbApplicationFilter.h"

#include "Api/ODM_DbWord32.h"

namespace ODM {

DbApplTypeFilterC::DbApplTypeFilterC() : DbApplicationFilterC(new ApplTypeFilterC()) {}

DbApplTypeFilterC::DbApplTypeFilterC(unsigned long applType, bool exclusionMode)
    : DbApplicationFilterC(new ApplTypeFilterC(word32Of(applType), exclusionMode))
{
}

// Accepts the general implementation type; the concrete filter class is asked for when typed() is
// used.
DbApplTypeFilterC::DbApplTypeFilterC(API::ImplObjectC* impl) : DbApplicationFilterC(impl) {}

DbApplTypeFilterC::DbApplTypeFilterC(const DbApplTypeFilterC& other)
    : DbApplicationFilterC(new ApplTypeFilterC(*other.typed()))
{
}

// Copies types and exclusion flag into the filter object already held, so pointers to that object
// stay valid.
DbApplTypeFilterC& DbApplTypeFilterC::operator=(const DbApplTypeFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

// Goes through the copy constructor, so the caller gets and owns an independent filter.
DbApplTypeFilterC* DbApplTypeFilterC::Clone() const
{
    return new DbApplTypeFilterC(*this);
}

// The storage's limit of 64 types is checked when a selection is made: a filter with 65 raises
// 20012 there.
void DbApplTypeFilterC::AppendApplicationType(unsigned long applType)
{
    typed()->appendApplicationType(word32Of(applType));
}

int DbApplTypeFilterC::GetCount() const
{
    return typed()->getCount();
}

unsigned long DbApplTypeFilterC::GetApplicationTypeAt(int index) const
{
    return typed()->getApplicationTypeAt(index);
}

void DbApplTypeFilterC::ClearApplTypes()
{
    typed()->clearApplTypes();
}

void DbApplTypeFilterC::SetExclusionMode(bool exclusionMode)
{
    typed()->setExclusionMode(exclusionMode);
}

bool DbApplTypeFilterC::GetExclusionMode() const
{
    return typed()->getExclusionMode();
}

ApplTypeFilterC* DbApplTypeFilterC::typed() const
{
    return typedAs<ApplTypeFilterC>();
}

DbApplDomainFilterC::DbApplDomainFilterC() : DbApplicationFilterC(new ApplDomainFilterC()) {}

DbApplDomainFilterC::DbApplDomainFilterC(unsigned long domainMask, bool exclusionMode)
    : DbApplicationFilterC(new ApplDomainFilterC(word32Of(domainMask), exclusionMode))
{
}

DbApplDomainFilterC::DbApplDomainFilterC(API::ImplObjectC* impl) : DbApplicationFilterC(impl) {}

DbApplDomainFilterC::DbApplDomainFilterC(const DbApplDomainFilterC& other)
    : DbApplicationFilterC(new ApplDomainFilterC(*other.typed()))
{
}

DbApplDomainFilterC& DbApplDomainFilterC::operator=(const DbApplDomainFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbApplDomainFilterC* DbApplDomainFilterC::Clone() const
{
    return new DbApplDomainFilterC(*this);
}

// Bits 0 to 3 name domains, so 15 is the largest mask a selection accepts; 16 sets bit 4 and
// raises 20006 when the selection is made.
void DbApplDomainFilterC::SetApplicationDomain(unsigned long domainMask)
{
    typed()->setApplicationDomain(word32Of(domainMask));
}

unsigned long DbApplDomainFilterC::GetApplicationDomain() const
{
    return typed()->getApplicationDomain();
}

void DbApplDomainFilterC::SetExclusionMode(bool exclusionMode)
{
    typed()->setExclusionMode(exclusionMode);
}

bool DbApplDomainFilterC::GetExclusionMode() const
{
    return typed()->getExclusionMode();
}

// Hides the difference between the general filter pointer in the base and the ApplDomainFilterC
// whose methods are needed here.
ApplDomainFilterC* DbApplDomainFilterC::typed() const
{
    return typedAs<ApplDomainFilterC>();
}

}  // namespace ODM
