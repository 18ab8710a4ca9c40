/*
 * Implements the handles for the technical point filters, each a thin shell around one storage
 * filter that the base class holds by pointer. Constructors make the storage filter or take over a
 * given one, typed() brings the base's pointer back to its concrete type, and the setters and
 * getters forward through it. Copying, assigning and cloning work on the content of the storage
 * filter, so two handles made that way do not share settings. References and SDI values are
 * unwrapped on the way in and wrapped in new handles on the way out. Whether a filter makes sense
 * is judged by the storage classes.
 */
#include "Api/ODM_DbTechnicalPointFilter.h"

#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbWord32.h"

namespace ODM {

// The new storage filter goes straight to the base constructor, which keeps the pointer; this
// class adds no handling of its own for it.
DbTechPointIdFilterC::DbTechPointIdFilterC() : DbTechnicalPointFilterC(new TechPointIdFilterC()) {}

// The text and the flag belong together: the flag tells the storage filter whether the comparison
// string is to be read with wildcards.
DbTechPointIdFilterC::DbTechPointIdFilterC(const char16_t* comparison, bool useWildcards)
    : DbTechnicalPointFilterC(new TechPointIdFilterC(comparison, useWildcards))
{
}

// Wraps an existing storage filter without copying it. The parameter type accepts objects of other
// classes too, but typed() will treat this one as a TechPointIdFilterC, so the caller must pass
// exactly that kind.
DbTechPointIdFilterC::DbTechPointIdFilterC(API::ImplObjectC* impl) : DbTechnicalPointFilterC(impl) {}

// Copies the storage filter, not the pointer to it; with a shared pointer a setter on one handle
// would change the other as well. The source must hold a storage filter, as it is dereferenced
// here.
DbTechPointIdFilterC::DbTechPointIdFilterC(const DbTechPointIdFilterC& other)
    : DbTechnicalPointFilterC(new TechPointIdFilterC(*other.typed()))
{
}

// Assigns into the storage filter this handle already has, so the handle keeps its object and only
// the content changes. Both sides therefore need a storage filter.
DbTechPointIdFilterC& DbTechPointIdFilterC::operator=(const DbTechPointIdFilterC& other)
{
    // Assigning a filter to itself has nothing to copy and is skipped.
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

// Returns a new, independent handle through the copy constructor; it is a plain heap object that
// the receiver has to own. The return type is the concrete class, so no cast is needed to go on
// setting it.
DbTechPointIdFilterC* DbTechPointIdFilterC::Clone() const
{
    return new DbTechPointIdFilterC(*this);
}

// The one place where the base's untyped pointer becomes the concrete storage filter; the other
// methods go through it. It is const but returns a pointer to a non-const object, which is why
// copying from a const filter and the const getters can use it too.
TechPointIdFilterC* DbTechPointIdFilterC::typed() const
{
    return typedAs<TechPointIdFilterC>();
}

// Only the string is passed on; the wildcard flag has its own setter and should be set as well
// when the new text is of the other sort.
void DbTechPointIdFilterC::SetComparisonString(const char16_t* comparison)
{
    typed()->setComparisonString(comparison);
}

// The text is not copied here: treat the pointer as good only while the filter lives and its
// string is not set again.
const char16_t* DbTechPointIdFilterC::GetComparisonString() const
{
    return typed()->getComparisonString();
}

void DbTechPointIdFilterC::SetUseWildcardsFlag(bool useWildcards)
{
    typed()->setUseWildcardsFlag(useWildcards);
}

bool DbTechPointIdFilterC::GetUseWildcardsFlag() const
{
    return typed()->getUseWildcardsFlag();
}

// Both masks go through word32Of first, since unsigned long has 64 bits on some platforms while
// the status is a 32-bit word. A selection that holds a status filter no longer leaves out deleted
// points by itself, so these masks then decide about bit 0 too.
DbTechPointStatusFilterC::DbTechPointStatusFilterC(unsigned long positiveMask, unsigned long negativeMask)
    : DbTechnicalPointFilterC(new TechPointStatusFilterC(word32Of(positiveMask), word32Of(negativeMask)))
{
}

// The object given must be a TechPointStatusFilterC, as typed() relies on it.
DbTechPointStatusFilterC::DbTechPointStatusFilterC(API::ImplObjectC* impl) : DbTechnicalPointFilterC(impl) {}

DbTechPointStatusFilterC::DbTechPointStatusFilterC(const DbTechPointStatusFilterC& other)
    : DbTechnicalPointFilterC(new TechPointStatusFilterC(*other.typed()))
{
}

// Copies both masks by way of the storage filter's own assignment; the object behind this handle
// stays the same.
DbTechPointStatusFilterC& DbTechPointStatusFilterC::operator=(const DbTechPointStatusFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointStatusFilterC* DbTechPointStatusFilterC::Clone() const
{
    return new DbTechPointStatusFilterC(*this);
}

TechPointStatusFilterC* DbTechPointStatusFilterC::typed() const
{
    return typedAs<TechPointStatusFilterC>();
}

// Takes the same way through word32Of as the constructor, so a mask is treated alike however it
// comes in. The negative mask is not passed along; set it separately when both are to change.
void DbTechPointStatusFilterC::SetPositiveMask(unsigned long mask)
{
    typed()->setPositiveMask(word32Of(mask));
}

// The value widens back to unsigned long without change.
unsigned long DbTechPointStatusFilterC::GetPositiveMask() const
{
    return typed()->getPositiveMask();
}

void DbTechPointStatusFilterC::SetNegativeMask(unsigned long mask)
{
    typed()->setNegativeMask(word32Of(mask));
}

unsigned long DbTechPointStatusFilterC::GetNegativeMask() const
{
    return typed()->getNegativeMask();
}

// Takes a mask, so one filter can name several coordinate classes at once.
DbTechPointCoordinateClassFilterC::DbTechPointCoordinateClassFilterC(unsigned long classMask)
    : DbTechnicalPointFilterC(new TechPointCoordinateClassFilterC(word32Of(classMask)))
{
}

DbTechPointCoordinateClassFilterC::DbTechPointCoordinateClassFilterC(API::ImplObjectC* impl)
    : DbTechnicalPointFilterC(impl)
{
}

// A deep copy as with the other filters: later changes to the mask of one handle do not reach the
// other.
DbTechPointCoordinateClassFilterC::DbTechPointCoordinateClassFilterC(const DbTechPointCoordinateClassFilterC& other)
    : DbTechnicalPointFilterC(new TechPointCoordinateClassFilterC(*other.typed()))
{
}

DbTechPointCoordinateClassFilterC& DbTechPointCoordinateClassFilterC::operator=(
    const DbTechPointCoordinateClassFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointCoordinateClassFilterC* DbTechPointCoordinateClassFilterC::Clone() const
{
    return new DbTechPointCoordinateClassFilterC(*this);
}

TechPointCoordinateClassFilterC* DbTechPointCoordinateClassFilterC::typed() const
{
    return typedAs<TechPointCoordinateClassFilterC>();
}

// Despite the like name, this is not the counterpart of DbTechnicalPointC::SetCoordinateClass:
// that one takes a single enum value, this one a mask that replaces the former mask.
void DbTechPointCoordinateClassFilterC::SetCoordinateClass(unsigned long classMask)
{
    typed()->setCoordinateClass(word32Of(classMask));
}

unsigned long DbTechPointCoordinateClassFilterC::GetCoordinateClass() const
{
    return typed()->getCoordinateClass();
}

// This filter has no settings in its interface; which points pass is decided wholly by the storage
// class.
DbTechPointMainPointFilterC::DbTechPointMainPointFilterC() : DbTechnicalPointFilterC(new TechPointMainPointFilterC()) {}

DbTechPointMainPointFilterC::DbTechPointMainPointFilterC(API::ImplObjectC* impl) : DbTechnicalPointFilterC(impl) {}

DbTechPointMainPointFilterC::DbTechPointMainPointFilterC(const DbTechPointMainPointFilterC& other)
    : DbTechnicalPointFilterC(new TechPointMainPointFilterC(*other.typed()))
{
}

// Kept in the same form as the other filters although there is no setter here; what there is to
// copy is left to the storage filter.
DbTechPointMainPointFilterC& DbTechPointMainPointFilterC::operator=(const DbTechPointMainPointFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointMainPointFilterC* DbTechPointMainPointFilterC::Clone() const
{
    return new DbTechPointMainPointFilterC(*this);
}

TechPointMainPointFilterC* DbTechPointMainPointFilterC::typed() const
{
    return typedAs<TechPointMainPointFilterC>();
}

DbTechPointIdRangeFilterC::DbTechPointIdRangeFilterC() : DbTechnicalPointFilterC(new TechPointIdRangeFilterC()) {}

// The order is start, then end. Both have the same type, so the compiler does not notice if a
// caller swaps them, and they are not compared here.
DbTechPointIdRangeFilterC::DbTechPointIdRangeFilterC(const char16_t* startPointId, const char16_t* endPointId)
    : DbTechnicalPointFilterC(new TechPointIdRangeFilterC(startPointId, endPointId))
{
}

DbTechPointIdRangeFilterC::DbTechPointIdRangeFilterC(API::ImplObjectC* impl) : DbTechnicalPointFilterC(impl) {}

DbTechPointIdRangeFilterC::DbTechPointIdRangeFilterC(const DbTechPointIdRangeFilterC& other)
    : DbTechnicalPointFilterC(new TechPointIdRangeFilterC(*other.typed()))
{
}

DbTechPointIdRangeFilterC& DbTechPointIdRangeFilterC::operator=(const DbTechPointIdRangeFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointIdRangeFilterC* DbTechPointIdRangeFilterC::Clone() const
{
    return new DbTechPointIdRangeFilterC(*this);
}

TechPointIdRangeFilterC* DbTechPointIdRangeFilterC::typed() const
{
    return typedAs<TechPointIdRangeFilterC>();
}

// Sets one end only. To move the range, call SetEndPointId too before the filter is used, or it
// stands with the new start and the old end.
void DbTechPointIdRangeFilterC::SetStartPointId(const char16_t* pointId)
{
    typed()->setStartPointId(pointId);
}

// As with the comparison string, the pointer is handed on without a copy and should not outlive
// the filter or the next change of this end.
const char16_t* DbTechPointIdRangeFilterC::GetStartPointId() const
{
    return typed()->getStartPointId();
}

void DbTechPointIdRangeFilterC::SetEndPointId(const char16_t* pointId)
{
    typed()->setEndPointId(pointId);
}

const char16_t* DbTechPointIdRangeFilterC::GetEndPointId() const
{
    return typed()->getEndPointId();
}

DbTechPointCoordinateSystemFilterC::DbTechPointCoordinateSystemFilterC()
    : DbTechnicalPointFilterC(new TechPointCoordinateSystemFilterC())
{
}

// The system is passed as the object behind the SDI handle, so `crs` must hold one. The three
// flags are neighbours of the same type: height, datum, system is the order here and in the
// storage constructor, and a swap would compile unnoticed.
DbTechPointCoordinateSystemFilterC::DbTechPointCoordinateSystemFilterC(const SDI::CoordinateReferenceSystemC& crs,
                                                                       bool ignoreHeightKind, bool ignoreDatumKind,
                                                                       bool ignoreSystemKind)
    : DbTechnicalPointFilterC(
          new TechPointCoordinateSystemFilterC(*crs.GetImpl(), ignoreHeightKind, ignoreDatumKind, ignoreSystemKind))
{
}

DbTechPointCoordinateSystemFilterC::DbTechPointCoordinateSystemFilterC(API::ImplObjectC* impl)
    : DbTechnicalPointFilterC(impl)
{
}

DbTechPointCoordinateSystemFilterC::DbTechPointCoordinateSystemFilterC(const DbTechPointCoordinateSystemFilterC& other)
    : DbTechnicalPointFilterC(new TechPointCoordinateSystemFilterC(*other.typed()))
{
}

// Takes over the reference system and the three flags together, through the storage filter's
// assignment.
DbTechPointCoordinateSystemFilterC& DbTechPointCoordinateSystemFilterC::operator=(
    const DbTechPointCoordinateSystemFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointCoordinateSystemFilterC* DbTechPointCoordinateSystemFilterC::Clone() const
{
    return new DbTechPointCoordinateSystemFilterC(*this);
}

TechPointCoordinateSystemFilterC* DbTechPointCoordinateSystemFilterC::typed() const
{
    return typedAs<TechPointCoordinateSystemFilterC>();
}

// Changes the system alone; the ignore flags are not passed along and need their own setters.
void DbTechPointCoordinateSystemFilterC::SetCoordinateReferenceSystem(const SDI::CoordinateReferenceSystemC& crs)
{
    typed()->setCoordinateReferenceSystem(*crs.GetImpl());
}

SDI::CoordinateReferenceSystemC DbTechPointCoordinateSystemFilterC::GetCoordinateReferenceSystem() const
{
    // Builds a new CoordinateReferenceSystemC from the stored one, so editing the result leaves
    // the filter alone until it goes back through SetCoordinateReferenceSystem.
    return SDI::CoordinateReferenceSystemC(new CoordinateReferenceSystemC(typed()->getCoordinateReferenceSystem()));
}

void DbTechPointCoordinateSystemFilterC::SetIgnoreHeightKindFlag(bool ignore)
{
    typed()->setIgnoreHeightKindFlag(ignore);
}

bool DbTechPointCoordinateSystemFilterC::GetIgnoreHeightKindFlag() const
{
    return typed()->getIgnoreHeightKindFlag();
}

void DbTechPointCoordinateSystemFilterC::SetIgnoreDatumKindFlag(bool ignore)
{
    typed()->setIgnoreDatumKindFlag(ignore);
}

bool DbTechPointCoordinateSystemFilterC::GetIgnoreDatumKindFlag() const
{
    return typed()->getIgnoreDatumKindFlag();
}

void DbTechPointCoordinateSystemFilterC::SetIgnoreSystemKindFlag(bool ignore)
{
    typed()->setIgnoreSystemKindFlag(ignore);
}

bool DbTechPointCoordinateSystemFilterC::GetIgnoreSystemKindFlag() const
{
    return typed()->getIgnoreSystemKindFlag();
}

DbTechPointTimeRangeFilterC::DbTechPointTimeRangeFilterC() : DbTechnicalPointFilterC(new TechPointTimeRangeFilterC()) {}

// The times are passed on as given, start first; no order is enforced between them here.
DbTechPointTimeRangeFilterC::DbTechPointTimeRangeFilterC(double start, double end)
    : DbTechnicalPointFilterC(new TechPointTimeRangeFilterC(start, end))
{
}

DbTechPointTimeRangeFilterC::DbTechPointTimeRangeFilterC(API::ImplObjectC* impl) : DbTechnicalPointFilterC(impl) {}

DbTechPointTimeRangeFilterC::DbTechPointTimeRangeFilterC(const DbTechPointTimeRangeFilterC& other)
    : DbTechnicalPointFilterC(new TechPointTimeRangeFilterC(*other.typed()))
{
}

DbTechPointTimeRangeFilterC& DbTechPointTimeRangeFilterC::operator=(const DbTechPointTimeRangeFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointTimeRangeFilterC* DbTechPointTimeRangeFilterC::Clone() const
{
    return new DbTechPointTimeRangeFilterC(*this);
}

TechPointTimeRangeFilterC* DbTechPointTimeRangeFilterC::typed() const
{
    return typedAs<TechPointTimeRangeFilterC>();
}

// The ends are set one at a time. Moving a range of 10 to 20 on to 30 to 40 passes through 30 to
// 20 after this call, so select only after SetEndDateTime has followed.
void DbTechPointTimeRangeFilterC::SetStartDateTime(double start)
{
    typed()->setStartDateTime(start);
}

double DbTechPointTimeRangeFilterC::GetStartDateTime() const
{
    return typed()->getStartDateTime();
}

void DbTechPointTimeRangeFilterC::SetEndDateTime(double end)
{
    typed()->setEndDateTime(end);
}

double DbTechPointTimeRangeFilterC::GetEndDateTime() const
{
    return typed()->getEndDateTime();
}

DbTechPointApplicationFilterC::DbTechPointApplicationFilterC()
    : DbTechnicalPointFilterC(new TechPointApplicationFilterC())
{
}

// The storage filter works with the database reference, so the handle is unwrapped here and
// wrapped again by GetApplication.
DbTechPointApplicationFilterC::DbTechPointApplicationFilterC(const DbApplicationRefC& application)
    : DbTechnicalPointFilterC(new TechPointApplicationFilterC(application.GetReference()))
{
}

DbTechPointApplicationFilterC::DbTechPointApplicationFilterC(API::ImplObjectC* impl) : DbTechnicalPointFilterC(impl) {}

DbTechPointApplicationFilterC::DbTechPointApplicationFilterC(const DbTechPointApplicationFilterC& other)
    : DbTechnicalPointFilterC(new TechPointApplicationFilterC(*other.typed()))
{
}

DbTechPointApplicationFilterC& DbTechPointApplicationFilterC::operator=(const DbTechPointApplicationFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointApplicationFilterC* DbTechPointApplicationFilterC::Clone() const
{
    return new DbTechPointApplicationFilterC(*this);
}

TechPointApplicationFilterC* DbTechPointApplicationFilterC::typed() const
{
    return typedAs<TechPointApplicationFilterC>();
}

// Replaces the application; unlike the code group filter, this one has no call to append a second.
void DbTechPointApplicationFilterC::SetApplication(const DbApplicationRefC& application)
{
    typed()->setApplication(application.GetReference());
}

DbApplicationRefC DbTechPointApplicationFilterC::GetApplication() const
{
    // refHandleOf makes the public handle from the storage reference, as in
    // DbTechnicalPointC::GetCreatorApplication.
    return refHandleOf<DbApplicationRefC>(typed()->getApplication());
}

// Begins without a code group given; groups are added with AppendCodeGroup.
DbTechPointCodeGroupFilterC::DbTechPointCodeGroupFilterC() : DbTechnicalPointFilterC(new TechPointCodeGroupFilterC()) {}

// Short for the default constructor followed by one AppendCodeGroup; more groups can still be
// appended.
DbTechPointCodeGroupFilterC::DbTechPointCodeGroupFilterC(const DbCodeGroupRefC& codeGroup)
    : DbTechnicalPointFilterC(new TechPointCodeGroupFilterC(codeGroup.GetReference()))
{
}

DbTechPointCodeGroupFilterC::DbTechPointCodeGroupFilterC(API::ImplObjectC* impl) : DbTechnicalPointFilterC(impl) {}

DbTechPointCodeGroupFilterC::DbTechPointCodeGroupFilterC(const DbTechPointCodeGroupFilterC& other)
    : DbTechnicalPointFilterC(new TechPointCodeGroupFilterC(*other.typed()))
{
}

// Assigns the storage filter as a whole, so there is no need to call ClearCodeGroups first.
DbTechPointCodeGroupFilterC& DbTechPointCodeGroupFilterC::operator=(const DbTechPointCodeGroupFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointCodeGroupFilterC* DbTechPointCodeGroupFilterC::Clone() const
{
    return new DbTechPointCodeGroupFilterC(*this);
}

TechPointCodeGroupFilterC* DbTechPointCodeGroupFilterC::typed() const
{
    return typedAs<TechPointCodeGroupFilterC>();
}

// Adds to the groups already there. To change the choice, call ClearCodeGroups before appending;
// duplicates are not looked for here.
void DbTechPointCodeGroupFilterC::AppendCodeGroup(const DbCodeGroupRefC& codeGroup)
{
    typed()->appendCodeGroup(codeGroup.GetReference());
}

int DbTechPointCodeGroupFilterC::GetCount() const
{
    return typed()->getCount();
}

// The index goes on unchecked, negative values included; stay within what GetCount allows.
DbCodeGroupRefC DbTechPointCodeGroupFilterC::GetCodeGroupAt(int index) const
{
    return refHandleOf<DbCodeGroupRefC>(typed()->getCodeGroupAt(index));
}

void DbTechPointCodeGroupFilterC::ClearCodeGroups()
{
    typed()->clearCodeGroups();
}

DbTechPointCodeDescriptorFilterC::DbTechPointCodeDescriptorFilterC()
    : DbTechnicalPointFilterC(new TechPointCodeDescriptorFilterC())
{
}

// Starts the filter with this one descriptor; the list is then handled just as in the code group
// filter.
DbTechPointCodeDescriptorFilterC::DbTechPointCodeDescriptorFilterC(const DbCodeDescriptorRefC& codeDescriptor)
    : DbTechnicalPointFilterC(new TechPointCodeDescriptorFilterC(codeDescriptor.GetReference()))
{
}

DbTechPointCodeDescriptorFilterC::DbTechPointCodeDescriptorFilterC(API::ImplObjectC* impl)
    : DbTechnicalPointFilterC(impl)
{
}

// The copy gets a storage filter of its own, so appending to or clearing one handle's list does
// not touch the other's.
DbTechPointCodeDescriptorFilterC::DbTechPointCodeDescriptorFilterC(const DbTechPointCodeDescriptorFilterC& other)
    : DbTechnicalPointFilterC(new TechPointCodeDescriptorFilterC(*other.typed()))
{
}

DbTechPointCodeDescriptorFilterC& DbTechPointCodeDescriptorFilterC::operator=(
    const DbTechPointCodeDescriptorFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointCodeDescriptorFilterC* DbTechPointCodeDescriptorFilterC::Clone() const
{
    return new DbTechPointCodeDescriptorFilterC(*this);
}

TechPointCodeDescriptorFilterC* DbTechPointCodeDescriptorFilterC::typed() const
{
    return typedAs<TechPointCodeDescriptorFilterC>();
}

// Appends without a test for a descriptor already in the list, so GetCount need not be the number
// of different ones as far as this handle is concerned.
void DbTechPointCodeDescriptorFilterC::AppendCodeDescriptor(const DbCodeDescriptorRefC& codeDescriptor)
{
    typed()->appendCodeDescriptor(codeDescriptor.GetReference());
}

int DbTechPointCodeDescriptorFilterC::GetCount() const
{
    return typed()->getCount();
}

// A new handle is made for each call, so keep the result rather than calling again in a loop body.
DbCodeDescriptorRefC DbTechPointCodeDescriptorFilterC::GetCodeDescriptorAt(int index) const
{
    return refHandleOf<DbCodeDescriptorRefC>(typed()->getCodeDescriptorAt(index));
}

void DbTechPointCodeDescriptorFilterC::ClearCodeDescriptors()
{
    typed()->clearCodeDescriptors();
}

DbTechPointRectangleFilterC::DbTechPointRectangleFilterC() : DbTechnicalPointFilterC(new TechPointRectangleFilterC()) {}

// Passes on the rectangle behind the SDI handle, which must therefore hold one; further rectangles
// come through AppendRectangle.
DbTechPointRectangleFilterC::DbTechPointRectangleFilterC(const SDI::RectangleC& rectangle)
    : DbTechnicalPointFilterC(new TechPointRectangleFilterC(*rectangle.GetImpl()))
{
}

DbTechPointRectangleFilterC::DbTechPointRectangleFilterC(API::ImplObjectC* impl) : DbTechnicalPointFilterC(impl) {}

DbTechPointRectangleFilterC::DbTechPointRectangleFilterC(const DbTechPointRectangleFilterC& other)
    : DbTechnicalPointFilterC(new TechPointRectangleFilterC(*other.typed()))
{
}

DbTechPointRectangleFilterC& DbTechPointRectangleFilterC::operator=(const DbTechPointRectangleFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointRectangleFilterC* DbTechPointRectangleFilterC::Clone() const
{
    return new DbTechPointRectangleFilterC(*this);
}

TechPointRectangleFilterC* DbTechPointRectangleFilterC::typed() const
{
    return typedAs<TechPointRectangleFilterC>();
}

// Returns nothing, in contrast to AppendRectangle, so a caller who wants to know whether the
// filter is usable asks CheckConsistency.
void DbTechPointRectangleFilterC::SetRectangle(const SDI::RectangleC& rectangle)
{
    typed()->setRectangle(*rectangle.GetImpl());
}

SDI::RectangleC DbTechPointRectangleFilterC::GetRectangle() const
{
    // A copy of the stored rectangle in a new handle; the filter does not follow later changes to
    // it.
    return SDI::RectangleC(new RectangleC(typed()->getRectangle()));
}

// The outcome comes back as a code, so the caller has to look at it to learn whether the rectangle
// was accepted.
DbTechPointRectangleFilterC::ReturnCodeT DbTechPointRectangleFilterC::AppendRectangle(const SDI::RectangleC& rectangle)
{
    return ReturnCodeT(typed()->appendRectangle(*rectangle.GetImpl()));
}

// The rectangle is written into the object `out` already holds instead of a new handle. A null
// `out` is passed on as null, and the code returned tells the outcome.
DbTechPointRectangleFilterC::ReturnCodeT DbTechPointRectangleFilterC::GetRectangleAt(unsigned long index,
                                                                                     SDI::RectangleC* out) const
{
    return ReturnCodeT(typed()->getRectangleAt(word32Of(index),
                                               out != nullptr ? out->GetImpl() : nullptr));
}

unsigned long DbTechPointRectangleFilterC::GetNumOfRectangles() const
{
    return typed()->getNumOfRectangles();
}

void DbTechPointRectangleFilterC::ClearRectangles()
{
    typed()->clearRectangles();
}

// Lets a caller examine the rectangles before making a selection, where the storage would check
// the filter anyway; being const, it leaves the handle as it is.
DbTechPointRectangleFilterC::CheckResultT DbTechPointRectangleFilterC::CheckConsistency() const
{
    return typed()->checkConsistency();
}

// The storage filter is built from an empty system and point. Both are temporaries that end with
// this initializer, so the storage filter has to keep copies and not references. Set both with
// SetCRS and SetReferencePoint before use.
DbTechPointDistanceSortFilterC::DbTechPointDistanceSortFilterC()
    : DbTechnicalPointFilterC(new TechPointDistanceSortFilterC(CoordinateReferenceSystemC(), CoordinatePointC()))
{
}

// `referencePoint` is a bare coordinate point, and `crs` says which system its coordinates are
// meant in; the two have to match.
DbTechPointDistanceSortFilterC::DbTechPointDistanceSortFilterC(const SDI::CoordinateReferenceSystemC& crs,
                                                               const SDI::CoordinatePointC& referencePoint)
    : DbTechnicalPointFilterC(new TechPointDistanceSortFilterC(*crs.GetImpl(), *referencePoint.GetImpl()))
{
}

DbTechPointDistanceSortFilterC::DbTechPointDistanceSortFilterC(API::ImplObjectC* impl) : DbTechnicalPointFilterC(impl)
{
}

DbTechPointDistanceSortFilterC::DbTechPointDistanceSortFilterC(const DbTechPointDistanceSortFilterC& other)
    : DbTechnicalPointFilterC(new TechPointDistanceSortFilterC(*other.typed()))
{
}

DbTechPointDistanceSortFilterC& DbTechPointDistanceSortFilterC::operator=(const DbTechPointDistanceSortFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointDistanceSortFilterC* DbTechPointDistanceSortFilterC::Clone() const
{
    return new DbTechPointDistanceSortFilterC(*this);
}

TechPointDistanceSortFilterC* DbTechPointDistanceSortFilterC::typed() const
{
    return typedAs<TechPointDistanceSortFilterC>();
}

// Nothing is converted here: after a change of system, give the reference point anew in that
// system through SetReferencePoint.
void DbTechPointDistanceSortFilterC::SetCRS(const SDI::CoordinateReferenceSystemC& crs)
{
    typed()->setCRS(*crs.GetImpl());
}

SDI::CoordinateReferenceSystemC DbTechPointDistanceSortFilterC::GetCRS() const
{
    return SDI::CoordinateReferenceSystemC(new CoordinateReferenceSystemC(typed()->getCRS()));
}

void DbTechPointDistanceSortFilterC::SetReferencePoint(const SDI::CoordinatePointC& referencePoint)
{
    typed()->setReferencePoint(*referencePoint.GetImpl());
}

// Returns a copy, so moving the reference point takes a SetReferencePoint with the changed value.
SDI::CoordinatePointC DbTechPointDistanceSortFilterC::GetReferencePoint() const
{
    return SDI::CoordinatePointC(new CoordinatePointC(typed()->getReferencePoint()));
}

// Worth calling after SetCRS and SetReferencePoint, since the two are set separately and may not
// fit each other in between.
DbTechPointDistanceSortFilterC::CheckResultT DbTechPointDistanceSortFilterC::CheckConsistency() const
{
    return typed()->checkConsistency();
}

DbTechPointInstrumentGroupFilterC::DbTechPointInstrumentGroupFilterC()
    : DbTechnicalPointFilterC(new TechPointInstrumentGroupFilterC())
{
}

// Starts with one group and the mode; the mode is a single flag for the whole filter, not one for
// each group.
DbTechPointInstrumentGroupFilterC::DbTechPointInstrumentGroupFilterC(InstrumentGroupKindT group, bool exclusionMode)
    : DbTechnicalPointFilterC(new TechPointInstrumentGroupFilterC(group, exclusionMode))
{
}

DbTechPointInstrumentGroupFilterC::DbTechPointInstrumentGroupFilterC(API::ImplObjectC* impl)
    : DbTechnicalPointFilterC(impl)
{
}

DbTechPointInstrumentGroupFilterC::DbTechPointInstrumentGroupFilterC(const DbTechPointInstrumentGroupFilterC& other)
    : DbTechnicalPointFilterC(new TechPointInstrumentGroupFilterC(*other.typed()))
{
}

DbTechPointInstrumentGroupFilterC& DbTechPointInstrumentGroupFilterC::operator=(
    const DbTechPointInstrumentGroupFilterC& other)
{
    if (&other != this) {
        *typed() = *other.typed();
    }
    return *this;
}

DbTechPointInstrumentGroupFilterC* DbTechPointInstrumentGroupFilterC::Clone() const
{
    return new DbTechPointInstrumentGroupFilterC(*this);
}

TechPointInstrumentGroupFilterC* DbTechPointInstrumentGroupFilterC::typed() const
{
    return typedAs<TechPointInstrumentGroupFilterC>();
}

// Adds a group under the mode already set; to start over, call ClearInstrumentGroups first.
void DbTechPointInstrumentGroupFilterC::AppendInstrumentGroup(InstrumentGroupKindT group)
{
    typed()->appendInstrumentGroup(group);
}

int DbTechPointInstrumentGroupFilterC::GetCount() const
{
    return typed()->getCount();
}

unsigned long DbTechPointInstrumentGroupFilterC::GetInstrumentGroupAt(int index) const
{
    // The cast to 32 bits comes before the widening to unsigned long, so a negative value is not
    // extended by sign: -1 gives 0xFFFFFFFF also where unsigned long has 64 bits.
    return static_cast<uint32_t>(typed()->getInstrumentGroupAt(index));
}

// Passes on the clearing of the groups only; set the exclusion mode explicitly if the filter is to
// be used again in another sense.
void DbTechPointInstrumentGroupFilterC::ClearInstrumentGroups()
{
    typed()->clearInstrumentGroups();
}

// May be called before or after the groups are appended, as the list is not passed along here.
void DbTechPointInstrumentGroupFilterC::SetExclusionMode(bool exclusionMode)
{
    typed()->setExclusionMode(exclusionMode);
}

bool DbTechPointInstrumentGroupFilterC::GetExclusionMode() const
{
    return typed()->getExclusionMode();
}

}  // namespace ODM
