/*
 * Gives callers the three single-condition measurement filters: by status masks, by result
 * technical point and by application. Each wraps an implementation filter that holds the
 * condition, and its typed() reaches that object under its concrete type. Copying, assigning and
 * cloning carry the condition over but give or leave each filter its own implementation, so
 * changing one filter does not alter its copy. Nothing is selected here; the conditions are only
 * stored for a later selection.
 */
#include "Api/ODM_DbRexaMeasurementFilter.h"

#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbWord32.h"

namespace ODM {

// Both masks go through word32Of because unsigned long is 64 bits wide on some platforms.
DbRexaMeasStatusFilterC::DbRexaMeasStatusFilterC(unsigned long positiveMask, unsigned long negativeMask)
    : DbRexaMeasurementFilterC(
          new RexaMeasStatusFilterC(word32Of(positiveMask), word32Of(negativeMask)))
{
}

// The object handed in must be a status filter implementation, since later calls reach it through
// typed() as that type.
DbRexaMeasStatusFilterC::DbRexaMeasStatusFilterC(API::ImplObjectC* impl) : DbRexaMeasurementFilterC(impl) {}

DbRexaMeasStatusFilterC::DbRexaMeasStatusFilterC(const DbRexaMeasStatusFilterC& other)
    : DbRexaMeasurementFilterC(new RexaMeasStatusFilterC(*other.typed()))
{
}

DbRexaMeasStatusFilterC& DbRexaMeasStatusFilterC::operator=(const DbRexaMeasStatusFilterC& other)
{
    if (&other != this) {
        // The masks are copied into the existing implementation, which this filter keeps; they
        // were narrowed when first set.
        typed()->setPositiveMask(other.typed()->getPositiveMask());
        typed()->setNegativeMask(other.typed()->getNegativeMask());
    }
    return *this;
}

DbRexaMeasStatusFilterC* DbRexaMeasStatusFilterC::Clone() const
{
    return new DbRexaMeasStatusFilterC(*this);
}

// Bits are not checked against the permitted set here: a mask of 0x8 is stored, and the selection
// raises 20006.
void DbRexaMeasStatusFilterC::SetPositiveMask(unsigned long mask)
{
    typed()->setPositiveMask(word32Of(mask));
}

unsigned long DbRexaMeasStatusFilterC::GetPositiveMask() const
{
    return typed()->getPositiveMask();
}

// With a positive mask of 0x6 and a negative mask of 0x20, status 0x46 passes, 0x42 fails for the
// missing 0x4 and 0x66 fails for having 0x20.
void DbRexaMeasStatusFilterC::SetNegativeMask(unsigned long mask)
{
    typed()->setNegativeMask(word32Of(mask));
}

unsigned long DbRexaMeasStatusFilterC::GetNegativeMask() const
{
    return typed()->getNegativeMask();
}

// Const, yet it yields a modifiable filter, so the setters and the reads from a const source can
// share it.
RexaMeasStatusFilterC* DbRexaMeasStatusFilterC::typed() const
{
    return typedAs<RexaMeasStatusFilterC>();
}

DbRexaMeasTechPointFilterC::DbRexaMeasTechPointFilterC(const DbTechnicalPointRefC& point)
    : DbRexaMeasurementFilterC(new RexaMeasTechPointFilterC(point.GetReference()))
{
}

DbRexaMeasTechPointFilterC::DbRexaMeasTechPointFilterC(API::ImplObjectC* impl) : DbRexaMeasurementFilterC(impl) {}

DbRexaMeasTechPointFilterC::DbRexaMeasTechPointFilterC(const DbRexaMeasTechPointFilterC& other)
    : DbRexaMeasurementFilterC(new RexaMeasTechPointFilterC(*other.typed()))
{
}

DbRexaMeasTechPointFilterC& DbRexaMeasTechPointFilterC::operator=(const DbRexaMeasTechPointFilterC& other)
{
    if (&other != this) {
        typed()->setTechPointRef(other.typed()->getTechPointRef());
    }
    return *this;
}

// Returns the concrete type, so a copy made through a base pointer keeps its technical point; the
// result comes from new.
DbRexaMeasTechPointFilterC* DbRexaMeasTechPointFilterC::Clone() const
{
    return new DbRexaMeasTechPointFilterC(*this);
}

void DbRexaMeasTechPointFilterC::SetTechPointRef(const DbTechnicalPointRefC& point)
{
    typed()->setTechPointRef(point.GetReference());
}

DbTechnicalPointRefC DbRexaMeasTechPointFilterC::GetTechPointRef() const
{
    return refHandleOf<DbTechnicalPointRefC>(typed()->getTechPointRef());
}

RexaMeasTechPointFilterC* DbRexaMeasTechPointFilterC::typed() const
{
    return typedAs<RexaMeasTechPointFilterC>();
}

// Takes a reference to a record of any kind, so the compiler does not hold callers to applications
// as a typed handle would.
DbRexaMeasParentFilterC::DbRexaMeasParentFilterC(const DbRefAnyC& parent)
    : DbRexaMeasurementFilterC(new RexaMeasParentFilterC(*parent.GetImpl()))
{
}

DbRexaMeasParentFilterC::DbRexaMeasParentFilterC(API::ImplObjectC* impl) : DbRexaMeasurementFilterC(impl) {}

DbRexaMeasParentFilterC::DbRexaMeasParentFilterC(const DbRexaMeasParentFilterC& other)
    : DbRexaMeasurementFilterC(new RexaMeasParentFilterC(*other.typed()))
{
}

DbRexaMeasParentFilterC& DbRexaMeasParentFilterC::operator=(const DbRexaMeasParentFilterC& other)
{
    if (&other != this) {
        typed()->setParent(other.typed()->getParent());
    }
    return *this;
}

DbRexaMeasParentFilterC* DbRexaMeasParentFilterC::Clone() const
{
    return new DbRexaMeasParentFilterC(*this);
}

void DbRexaMeasParentFilterC::SetParent(const DbRefAnyC& parent)
{
    typed()->setParent(*parent.GetImpl());
}

DbRefAnyC DbRexaMeasParentFilterC::GetParent() const
{
    // refHandleOf serves typed references only, so the untyped one is copied into its handle
    // directly.
    return DbRefAnyC(new d_Ref_AnyC(typed()->getParent()));
}

RexaMeasParentFilterC* DbRexaMeasParentFilterC::typed() const
{
    return typedAs<RexaMeasParentFilterC>();
}

}  // namespace ODM
