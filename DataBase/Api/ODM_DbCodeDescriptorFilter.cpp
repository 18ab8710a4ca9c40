/*
 * Wraps the object layer's intended-use and code-group filters in handles for callers of the API.
 * The handles keep no copy of the parameters here: each setter and getter goes through typed() to
 * the wrapped filter object. Copying a handle copies that object, while assigning writes into the
 * one already held. The two GetApiBase definitions at the end lead the other way, from a filter
 * object to its handle.
 */
#include "Api/ODM_DbCodeDescriptorFilter.h"

#include "Api/ODM_DbRefValue.h"
namespace ODM {

// Mask 5 (bits 0 and 2) selects codes of intended use 0 or 2; with exclusion mode it leaves uses
// 1, 3, 4, 5 and 6.
DbCodeDescrIntendedUseFilterC::DbCodeDescrIntendedUseFilterC(unsigned long intendedUseMask, bool exclusionMode)
    : DbCodeDescriptorFilterC(new CodeDescrIntendedUseFilterC(static_cast<uint32_t>(intendedUseMask), exclusionMode))
{
}

DbCodeDescrIntendedUseFilterC::DbCodeDescrIntendedUseFilterC(API::ImplObjectC* impl) : DbCodeDescriptorFilterC(impl) {}

// The copy gets a filter object of its own, so changing its mask or mode leaves the source as it
// was.
DbCodeDescrIntendedUseFilterC::DbCodeDescrIntendedUseFilterC(const DbCodeDescrIntendedUseFilterC& other)
    : DbCodeDescriptorFilterC(new CodeDescrIntendedUseFilterC(*other.typed()))
{
}

DbCodeDescrIntendedUseFilterC& DbCodeDescrIntendedUseFilterC::operator=(const DbCodeDescrIntendedUseFilterC& other)
{
    // Copies the parameters, not the pointer: the handle keeps its filter object, and whoever
    // already refers to that object sees the new values.
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbCodeDescrIntendedUseFilterC* DbCodeDescrIntendedUseFilterC::Clone() const
{
    return new DbCodeDescrIntendedUseFilterC(*this);
}

void DbCodeDescrIntendedUseFilterC::SetIntendedUse(unsigned long intendedUseMask)
{
    typed()->setIntendedUse(static_cast<uint32_t>(intendedUseMask));
}

unsigned long DbCodeDescrIntendedUseFilterC::GetIntendedUse() const
{
    return typed()->getIntendedUse();
}

void DbCodeDescrIntendedUseFilterC::SetExclusionMode(bool exclusionMode)
{
    typed()->setExclusionMode(exclusionMode);
}

bool DbCodeDescrIntendedUseFilterC::GetExclusionMode() const
{
    return typed()->getExclusionMode();
}

CodeDescrIntendedUseFilterC* DbCodeDescrIntendedUseFilterC::typed() const
{
    // The constructor from an ImplObjectC accepts an object of any class, so the class is settled
    // here, at each use.
    return typedAs<CodeDescrIntendedUseFilterC>();
}

DbCodeDescrGroupFilterC::DbCodeDescrGroupFilterC() : DbCodeDescriptorFilterC(new CodeDescrGroupFilterC()) {}

DbCodeDescrGroupFilterC::DbCodeDescrGroupFilterC(const DbCodeGroupRefC& codeGroup, bool exclusionMode)
    : DbCodeDescriptorFilterC(new CodeDescrGroupFilterC(codeGroup.GetReference(), exclusionMode))
{
}

DbCodeDescrGroupFilterC::DbCodeDescrGroupFilterC(API::ImplObjectC* impl) : DbCodeDescriptorFilterC(impl) {}

DbCodeDescrGroupFilterC::DbCodeDescrGroupFilterC(const DbCodeDescrGroupFilterC& other)
    : DbCodeDescriptorFilterC(new CodeDescrGroupFilterC(*other.typed()))
{
}

DbCodeDescrGroupFilterC& DbCodeDescrGroupFilterC::operator=(const DbCodeDescrGroupFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbCodeDescrGroupFilterC* DbCodeDescrGroupFilterC::Clone() const
{
    // Goes through the copy constructor, so the clone shares no filter object with this handle.
    return new DbCodeDescrGroupFilterC(*this);
}

void DbCodeDescrGroupFilterC::AppendCodeGroup(const DbCodeGroupRefC& codeGroup)
{
    typed()->appendCodeGroup(codeGroup.GetReference());
}

int DbCodeDescrGroupFilterC::GetCount() const
{
    return typed()->getCount();
}

DbCodeGroupRefC DbCodeDescrGroupFilterC::GetCodeGroupAt(int index) const
{
    // The index goes on unchanged; the range is checked in the filter object.
    return refHandleOf<DbCodeGroupRefC>(typed()->getCodeGroupAt(index));
}

void DbCodeDescrGroupFilterC::ClearCodeGroups()
{
    typed()->clearCodeGroups();
}

void DbCodeDescrGroupFilterC::SetExclusionMode(bool exclusionMode)
{
    typed()->setExclusionMode(exclusionMode);
}

bool DbCodeDescrGroupFilterC::GetExclusionMode() const
{
    return typed()->getExclusionMode();
}

CodeDescrGroupFilterC* DbCodeDescrGroupFilterC::typed() const
{
    return typedAs<CodeDescrGroupFilterC>();
}

}  // namespace ODM

// A member of the object layer's class, defined here where the handle class it names is complete.
API::BaseC* ODM::CodeDescrIntendedUseFilterC::GetApiBase() const
{
    return lazyApiBase<ODM::DbCodeDescrIntendedUseFilterC>();
}

API::BaseC* ODM::CodeDescrGroupFilterC::GetApiBase() const
{
    return lazyApiBase<ODM::DbCodeDescrGroupFilterC>();
}
