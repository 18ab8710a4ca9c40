/*
 * Gives callers a handle on an application run's merged item walk, while an AllIteratorC object
 * holds the exclude mask and the position. Calls go through the checked GetImpl, and the elements
 * found come back wrapped as reference handles. Copying duplicates the implementation object, so
 * two handles do not share a position.
 */
#include "Api/ODM_DbAllIterator.h"

#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbRefValue.h"

namespace ODM {

namespace {

constexpr const char* kDbAllIteratorSource = "DataBase/Api/ODM_DbAllIterator";

}  // namespace

DbAllIteratorC::DbAllIteratorC() : DbIterator_Ref_BaseC(new AllIteratorC())
{
}

DbAllIteratorC::DbAllIteratorC(API::ImplObjectC* impl) : DbIterator_Ref_BaseC(impl)
{
}

// Builds a second AllIteratorC from the source's instead of sharing the pointer. A source without
// an iterator object raises 20003 here, before the new handle has anything to own.
DbAllIteratorC::DbAllIteratorC(const DbAllIteratorC& other)
    : DbIterator_Ref_BaseC(new AllIteratorC(*other.GetImpl()))
{
}

// Copies the state into the AllIteratorC this handle already has, so both handles must hold one.
DbAllIteratorC& DbAllIteratorC::operator=(const DbAllIteratorC& other)
{
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

// Hides the base's GetImpl, so the qualified call is needed: an unqualified one would call this
// method again without end.
AllIteratorC* DbAllIteratorC::GetImpl() const
{
    return checkedImpl<AllIteratorC>(API::BaseC::GetImpl(), kDbAllIteratorSource, __LINE__);
}

DbAllIteratorC::ItemTypeEnumT DbAllIteratorC::GetTypeOfCurrentItem() const
{
    return GetImpl()->getTypeOfCurrentItem();
}

unsigned long DbAllIteratorC::GetExcludeMask() const
{
    return GetImpl()->getExcludeMask();
}

// To leave out item type 3, set 1 << 2 = 4; a call with 4 in both arguments ends with the bit
// cleared, because clear is applied last.
void DbAllIteratorC::ModifyExcludeMask(unsigned long set, unsigned long clear)
{
    // The mask has a bit per item type; higher bits name no type.
    GetImpl()->modifyExcludeMask(static_cast<uint32_t>(set), static_cast<uint32_t>(clear));
}

DbApplicationRefC DbAllIteratorC::GetCreatorApplication() const
{
    return refHandleOf<DbApplicationRefC>(GetImpl()->getCreatorApplication());
}

DbInstrumentInfoRefC DbAllIteratorC::GetCurrentInstrumentInfo() const
{
    return refHandleOf<DbInstrumentInfoRefC>(GetImpl()->getCurrentInstrumentInfo());
}

DbRexaInstrumentSetupRefC DbAllIteratorC::GetCurrentRexaInstrumentSetup() const
{
    return refHandleOf<DbRexaInstrumentSetupRefC>(GetImpl()->getCurrentRexaInstrumentSetup());
}

DbRexaCalibrationRefC DbAllIteratorC::GetCurrentRexaCalibration() const
{
    return refHandleOf<DbRexaCalibrationRefC>(GetImpl()->getCurrentRexaCalibration());
}

DbRexaCorrectionRefC DbAllIteratorC::GetCurrentRexaCorrection() const
{
    return refHandleOf<DbRexaCorrectionRefC>(GetImpl()->getCurrentRexaCorrection());
}

DbRexaMeasurementRefC DbAllIteratorC::GetCurrentRexaMeasurement() const
{
    return refHandleOf<DbRexaMeasurementRefC>(GetImpl()->getCurrentRexaMeasurement());
}

DbPointResultRefC DbAllIteratorC::GetCurrentPointResult() const
{
    return refHandleOf<DbPointResultRefC>(GetImpl()->getCurrentPointResult());
}

DbFreeCodeRefC DbAllIteratorC::GetCurrentFreeCode() const
{
    return refHandleOf<DbFreeCodeRefC>(GetImpl()->getCurrentFreeCode());
}

DbFeatureResultRefC DbAllIteratorC::GetCurrentFeatureResult() const
{
    return refHandleOf<DbFeatureResultRefC>(GetImpl()->getCurrentFeatureResult());
}

}  // namespace ODM

// Leads from the implementation object back to its handle; it is defined here, where
// DbAllIteratorC is a complete type.
API::BaseC* ODM::AllIteratorC::GetApiBase() const
{
    return lazyApiBase<ODM::DbAllIteratorC>();
}
