/*
 * Three filters for point results, by role name, by status masks and by application, each a handle
 * over its own implementation class. They follow one pattern: a constructor builds the
 * implementation object, typed() gives it back in its own class, and the setters and getters work
 * through typed(). Clone relies on the copy constructor, which makes a new implementation object,
 * while assignment keeps the object held and carries the values over with the setters. A new
 * criterion therefore has to be added to the assignment operator too.
 */
#include "Api/ODM_DbPointResultFilter.h"

#include "Api/ODM_DbRefValue.h"

namespace ODM {

DbPointResRolenameFilterC::DbPointResRolenameFilterC(const char* roleName)
    : DbPointResultFilterC(new PointResRolenameFilterC(roleName))
{
}

DbPointResRolenameFilterC::DbPointResRolenameFilterC(API::ImplObjectC* impl) : DbPointResultFilterC(impl) {}

DbPointResRolenameFilterC::DbPointResRolenameFilterC(const DbPointResRolenameFilterC& other)
    : DbPointResultFilterC(new PointResRolenameFilterC(*other.typed()))
{
}

DbPointResRolenameFilterC& DbPointResRolenameFilterC::operator=(const DbPointResRolenameFilterC& other)
{
    // Without this test, self-assignment would hand the setter the pointer that the same object's
    // getter has just returned.
    if (&other != this) {
        typed()->setRolename(other.typed()->getRolename());
    }
    return *this;
}

DbPointResRolenameFilterC* DbPointResRolenameFilterC::Clone() const
{
    return new DbPointResRolenameFilterC(*this);
}

void DbPointResRolenameFilterC::SetRolename(const char* roleName)
{
    typed()->setRolename(roleName);
}

const char* DbPointResRolenameFilterC::GetRolename() const
{
    return typed()->getRolename();
}

PointResRolenameFilterC* DbPointResRolenameFilterC::typed() const
{
    // The narrower type is asked for at each call rather than kept in a second pointer, so nothing
    // here can fall out of step with the object the base holds.
    return typedAs<PointResRolenameFilterC>();
}

// Both masks have the same type, so swapped arguments compile without complaint; the positive mask
// comes first.
DbPointResStatusFilterC::DbPointResStatusFilterC(unsigned short positiveMask, unsigned short negativeMask)
    : DbPointResultFilterC(new PointResStatusFilterC(positiveMask, negativeMask))
{
}

DbPointResStatusFilterC::DbPointResStatusFilterC(API::ImplObjectC* impl) : DbPointResultFilterC(impl) {}

DbPointResStatusFilterC::DbPointResStatusFilterC(const DbPointResStatusFilterC& other)
    : DbPointResultFilterC(new PointResStatusFilterC(*other.typed()))
{
}

DbPointResStatusFilterC& DbPointResStatusFilterC::operator=(const DbPointResStatusFilterC& other)
{
    if (&other != this) {
        // The masks are carried over one by one; leaving either out would give a filter that mixes
        // the criteria of both operands.
        typed()->setPositiveMask(other.typed()->getPositiveMask());
        typed()->setNegativeMask(other.typed()->getNegativeMask());
    }
    return *this;
}

DbPointResStatusFilterC* DbPointResStatusFilterC::Clone() const
{
    // The clone has an implementation object of its own, so setting a mask on it leaves this
    // filter as it was.
    return new DbPointResStatusFilterC(*this);
}

void DbPointResStatusFilterC::SetPositiveMask(unsigned short mask)
{
    typed()->setPositiveMask(mask);
}

unsigned short DbPointResStatusFilterC::GetPositiveMask() const
{
    return typed()->getPositiveMask();
}

void DbPointResStatusFilterC::SetNegativeMask(unsigned short mask)
{
    typed()->setNegativeMask(mask);
}

unsigned short DbPointResStatusFilterC::GetNegativeMask() const
{
    return typed()->getNegativeMask();
}

PointResStatusFilterC* DbPointResStatusFilterC::typed() const
{
    return typedAs<PointResStatusFilterC>();
}

// The application handle is unwrapped with GetReference, as in SetParent, so the implementation
// receives the same kind of value both ways.
DbPointResParentFilterC::DbPointResParentFilterC(const DbApplicationRefC& application)
    : DbPointResultFilterC(new PointResParentFilterC(application.GetReference()))
{
}

DbPointResParentFilterC::DbPointResParentFilterC(API::ImplObjectC* impl) : DbPointResultFilterC(impl) {}

DbPointResParentFilterC::DbPointResParentFilterC(const DbPointResParentFilterC& other)
    : DbPointResultFilterC(new PointResParentFilterC(*other.typed()))
{
}

DbPointResParentFilterC& DbPointResParentFilterC::operator=(const DbPointResParentFilterC& other)
{
    if (&other != this) {
        // The reference passes straight between the two implementation objects, without an
        // application handle being built in between.
        typed()->setParent(other.typed()->getParent());
    }
    return *this;
}

DbPointResParentFilterC* DbPointResParentFilterC::Clone() const
{
    return new DbPointResParentFilterC(*this);
}

void DbPointResParentFilterC::SetParent(const DbApplicationRefC& application)
{
    typed()->setParent(application.GetReference());
}

DbApplicationRefC DbPointResParentFilterC::GetParent() const
{
    return refHandleOf<DbApplicationRefC>(typed()->getParent());
}

PointResParentFilterC* DbPointResParentFilterC::typed() const
{
    return typedAs<PointResParentFilterC>();
}

}  // namespace ODM
