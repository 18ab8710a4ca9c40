/*
 * Gives callers handles for the feature filters, each wrapped around an implementation filter that
 * holds the parameters. A constructor builds that inner filter and hands it to the
 * DbConcreteFilterT base; the other methods reach it through typed(). SDI arguments are unwrapped
 * and dereferenced, and SDI results are returned as new copies, while application, group and
 * descriptor references are converted with GetReference() and refHandleOf. Nothing is checked
 * against the job in these functions: filters are filled first, and the storage judges their
 * parameters when a selection starts.
 */
#include "Api/ODM_DbFeatureFilter.h"

#include "Api/ODM_DbRefValue.h"

namespace ODM {

// With positive mask 0x06 and negative mask 0x80, status 0x06 passes, 0x02 fails because a
// required bit is missing, and 0x86 fails because a forbidden bit is set.
DbFeatureStatusFilterC::DbFeatureStatusFilterC(std::uint32_t positiveMask, std::uint32_t negativeMask)
    : DbConcreteFilterT(new FeatureStatusFilterC(positiveMask, negativeMask))
{
}

void DbFeatureStatusFilterC::SetPositiveMask(std::uint32_t mask)
{
    typed()->setPositiveMask(mask);
}

std::uint32_t DbFeatureStatusFilterC::GetPositiveMask() const
{
    return typed()->getPositiveMask();
}

void DbFeatureStatusFilterC::SetNegativeMask(std::uint32_t mask)
{
    typed()->setNegativeMask(mask);
}

std::uint32_t DbFeatureStatusFilterC::GetNegativeMask() const
{
    return typed()->getNegativeMask();
}

// The mask is made of bits, not of a type number. To select types 1 and 14, set bit 1 (0x2) and
// bit 13 (0x2000), which gives 0x2002; the shift by one for type 14 comes from type 13 having no
// bit.
DbFeatureGeometryTypeFilterC::DbFeatureGeometryTypeFilterC(std::uint32_t geometryFilterType, bool exclusionMode)
    : DbConcreteFilterT(new FeatureGeometryTypeFilterC(geometryFilterType, exclusionMode))
{
}

void DbFeatureGeometryTypeFilterC::SetGeometryFilterType(std::uint32_t geometryFilterType)
{
    typed()->setGeometryFilterType(geometryFilterType);
}

std::uint32_t DbFeatureGeometryTypeFilterC::GetGeometryFilterType() const
{
    return typed()->getGeometryFilterType();
}

void DbFeatureGeometryTypeFilterC::SetExclusionMode(bool exclusionMode)
{
    typed()->setExclusionMode(exclusionMode);
}

bool DbFeatureGeometryTypeFilterC::GetExclusionMode() const
{
    return typed()->getExclusionMode();
}

DbFeatureTypeFilterC::DbFeatureTypeFilterC() : DbConcreteFilterT(new FeatureTypeFilterC()) {}

DbFeatureTypeFilterC::DbFeatureTypeFilterC(std::uint32_t featureType, bool exclusionMode)
    : DbConcreteFilterT(new FeatureTypeFilterC(featureType, exclusionMode))
{
}

void DbFeatureTypeFilterC::AppendFeatureType(std::uint32_t featureType)
{
    // Types are compared modulo 256, matching the unsigned char a feature keeps, so appending 300
    // selects feature type 44.
    typed()->appendFeatureType(featureType);
}

int DbFeatureTypeFilterC::GetCount() const
{
    return typed()->getCount();
}

std::uint32_t DbFeatureTypeFilterC::GetFeatureTypeAt(int index) const
{
    return typed()->getFeatureTypeAt(index);
}

void DbFeatureTypeFilterC::ClearFeatureTypes()
{
    // After this the filter sets no condition in either mode, so until a type is appended it lets
    // features of every type through.
    typed()->clearFeatureTypes();
}

void DbFeatureTypeFilterC::SetExclusionMode(bool exclusionMode)
{
    typed()->setExclusionMode(exclusionMode);
}

bool DbFeatureTypeFilterC::GetExclusionMode() const
{
    return typed()->getExclusionMode();
}

DbFeatureRectangleFilterC::DbFeatureRectangleFilterC() : DbConcreteFilterT(new FeatureRectangleFilterC()) {}

// The rectangle handle must hold a rectangle, since the result of GetImpl() is dereferenced to
// fill the inner filter; SetRectangle needs the same.
DbFeatureRectangleFilterC::DbFeatureRectangleFilterC(const SDI::RectangleC& rectangle)
    : DbConcreteFilterT(new FeatureRectangleFilterC(*rectangle.GetImpl()))
{
}

void DbFeatureRectangleFilterC::SetRectangle(const SDI::RectangleC& rectangle)
{
    typed()->setRectangle(*rectangle.GetImpl());
}

SDI::RectangleC DbFeatureRectangleFilterC::GetRectangle() const
{
    // The caller gets a separate rectangle; to change the filter, edit it and pass it back to
    // SetRectangle.
    return SDI::RectangleC(new RectangleC(typed()->getRectangle()));
}

DbFeatureRectangleFilterC::CheckResultT DbFeatureRectangleFilterC::CheckConsistency() const
{
    // Only result 1 matches a state that a selection refuses (20024). Result 2, for example a
    // minimum x of 10 with a maximum x of 5, does not stop the filter from working, because it
    // takes the corners in either order.
    return typed()->checkConsistency();
}

DbFeatureCodeGroupFilterC::DbFeatureCodeGroupFilterC() : DbConcreteFilterT(new FeatureCodeGroupFilterC()) {}

DbFeatureCodeGroupFilterC::DbFeatureCodeGroupFilterC(const DbCodeGroupRefC& codeGroup)
    : DbConcreteFilterT(new FeatureCodeGroupFilterC(codeGroup.GetReference()))
{
}

void DbFeatureCodeGroupFilterC::AppendCodeGroup(const DbCodeGroupRefC& codeGroup)
{
    // Groups within one filter are alternatives, so a code from one of them is enough. Two group
    // filters in the same list must both be passed.
    typed()->appendCodeGroup(codeGroup.GetReference());
}

int DbFeatureCodeGroupFilterC::GetCount() const
{
    return typed()->getCount();
}

DbCodeGroupRefC DbFeatureCodeGroupFilterC::GetCodeGroupAt(int index) const
{
    // The stored reference is wrapped in a new handle; valid indexes run from 0 to GetCount() - 1.
    return refHandleOf<DbCodeGroupRefC>(typed()->getCodeGroupAt(index));
}

void DbFeatureCodeGroupFilterC::ClearCodeGroups()
{
    typed()->clearCodeGroups();
}

DbFeatureCodeDescriptorFilterC::DbFeatureCodeDescriptorFilterC()
    : DbConcreteFilterT(new FeatureCodeDescriptorFilterC())
{
}

DbFeatureCodeDescriptorFilterC::DbFeatureCodeDescriptorFilterC(const DbCodeDescriptorRefC& codeDescriptor)
    : DbConcreteFilterT(new FeatureCodeDescriptorFilterC(codeDescriptor.GetReference()))
{
}

void DbFeatureCodeDescriptorFilterC::AppendCodeDescriptor(const DbCodeDescriptorRefC& codeDescriptor)
{
    // As with groups, the descriptors in one filter are alternatives: each one appended widens the
    // selection.
    typed()->appendCodeDescriptor(codeDescriptor.GetReference());
}

int DbFeatureCodeDescriptorFilterC::GetCount() const
{
    return typed()->getCount();
}

DbCodeDescriptorRefC DbFeatureCodeDescriptorFilterC::GetCodeDescriptorAt(int index) const
{
    return refHandleOf<DbCodeDescriptorRefC>(typed()->getCodeDescriptorAt(index));
}

void DbFeatureCodeDescriptorFilterC::ClearCodeDescriptors()
{
    typed()->clearCodeDescriptors();
}

// The refusal with 20001 arises while this initializer runs, so the caller gets the error and no
// filter object.
DbFeatureDistanceSortFilterC::DbFeatureDistanceSortFilterC() : DbConcreteFilterT(new FeatureDistanceSortFilterC()) {}

// Both handles are dereferenced to form the arguments, before the refusal can happen, so they must
// hold objects even though no filter results.
DbFeatureDistanceSortFilterC::DbFeatureDistanceSortFilterC(const SDI::CoordinateReferenceSystemC& crs,
                                                           const SDI::CoordinatePointC& referencePoint)
    : DbConcreteFilterT(new FeatureDistanceSortFilterC(*crs.GetImpl(), *referencePoint.GetImpl()))
{
}

void DbFeatureDistanceSortFilterC::SetCRS(const SDI::CoordinateReferenceSystemC& crs)
{
    typed()->setCRS(*crs.GetImpl());
}

SDI::CoordinateReferenceSystemC DbFeatureDistanceSortFilterC::GetCRS() const
{
    return SDI::CoordinateReferenceSystemC(new CoordinateReferenceSystemC(typed()->getCRS()));
}

void DbFeatureDistanceSortFilterC::SetReferencePoint(const SDI::CoordinatePointC& referencePoint)
{
    typed()->setReferencePoint(*referencePoint.GetImpl());
}

SDI::CoordinatePointC DbFeatureDistanceSortFilterC::GetReferencePoint() const
{
    return SDI::CoordinatePointC(new CoordinatePointC(typed()->getReferencePoint()));
}

DbFeatureDistanceSortFilterC::CheckResultT DbFeatureDistanceSortFilterC::CheckConsistency() const
{
    return typed()->checkConsistency();
}

// Without an application this filter still selects: it passes only features that have no creator
// application. That differs from zero status masks or an empty type list, which set no condition.
DbFeatureApplicationFilterC::DbFeatureApplicationFilterC() : DbConcreteFilterT(new FeatureApplicationFilterC()) {}

DbFeatureApplicationFilterC::DbFeatureApplicationFilterC(DbApplicationRefC application)
    : DbConcreteFilterT(new FeatureApplicationFilterC(application.GetReference()))
{
}

bool DbFeatureApplicationFilterC::Meets_condition(const DbFeatureC* feature) const
{
    // A null feature is passed on as null so that the implementation can raise 20003; calling
    // GetImpl() through the null pointer would be undefined behaviour.
    return typed()->meets_condition(feature != nullptr ? feature->GetImpl() : nullptr);
}

void DbFeatureApplicationFilterC::SetApplication(DbApplicationRefC application)
{
    typed()->setApplication(application.GetReference());
}

DbApplicationRefC DbFeatureApplicationFilterC::GetApplication() const
{
    return refHandleOf<DbApplicationRefC>(typed()->getApplication());
}

}  // namespace ODM
