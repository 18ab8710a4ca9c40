#include "Api/ODM_DbAllIterator.h"

#include "Api/ODM_DbHandleError.h"

namespace ODM {

namespace {

constexpr const char* kAllIteratorSource = "DataBase/Api/ODM_DbAllIterator";

// A reference handle of `Ref`'s kind holding a copy of `reference`.
template <class Ref, class Impl>
Ref refOf(const d_RefC<Impl>& reference)
{
    return Ref(new d_RefC<Impl>(reference));
}

}  // namespace

DbAllIteratorC::DbAllIteratorC() : DbIterator_Ref_BaseC(new AllIteratorC())
{
}

DbAllIteratorC::DbAllIteratorC(API::ImplObjectC* impl) : DbIterator_Ref_BaseC(impl)
{
}

DbAllIteratorC::DbAllIteratorC(const DbAllIteratorC& other)
    : DbIterator_Ref_BaseC(new AllIteratorC(*other.GetImpl()))
{
}

DbAllIteratorC& DbAllIteratorC::operator=(const DbAllIteratorC& other)
{
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

AllIteratorC* DbAllIteratorC::GetImpl() const
{
    return checkedImpl<AllIteratorC>(API::BaseC::GetImpl(), kAllIteratorSource, __LINE__);
}

DbAllIteratorC::ItemTypeEnumT DbAllIteratorC::GetTypeOfCurrentItem() const
{
    return GetImpl()->getTypeOfCurrentItem();
}

unsigned long DbAllIteratorC::GetExcludeMask() const
{
    return GetImpl()->getExcludeMask();
}

void DbAllIteratorC::ModifyExcludeMask(unsigned long set, unsigned long clear)
{
    // The mask has a bit per item type; higher bits name no type.
    GetImpl()->modifyExcludeMask(static_cast<uint32_t>(set), static_cast<uint32_t>(clear));
}

DbApplicationRefC DbAllIteratorC::GetCreatorApplication() const
{
    return refOf<DbApplicationRefC>(GetImpl()->getCreatorApplication());
}

DbInstrumentInfoRefC DbAllIteratorC::GetCurrentInstrumentInfo() const
{
    return refOf<DbInstrumentInfoRefC>(GetImpl()->getCurrentInstrumentInfo());
}

DbRexaInstrumentSetupRefC DbAllIteratorC::GetCurrentRexaInstrumentSetup() const
{
    return refOf<DbRexaInstrumentSetupRefC>(GetImpl()->getCurrentRexaInstrumentSetup());
}

DbRexaCalibrationRefC DbAllIteratorC::GetCurrentRexaCalibration() const
{
    return refOf<DbRexaCalibrationRefC>(GetImpl()->getCurrentRexaCalibration());
}

DbRexaCorrectionRefC DbAllIteratorC::GetCurrentRexaCorrection() const
{
    return refOf<DbRexaCorrectionRefC>(GetImpl()->getCurrentRexaCorrection());
}

DbRexaMeasurementRefC DbAllIteratorC::GetCurrentRexaMeasurement() const
{
    return refOf<DbRexaMeasurementRefC>(GetImpl()->getCurrentRexaMeasurement());
}

DbFreeCodeRefC DbAllIteratorC::GetCurrentFreeCode() const
{
    return refOf<DbFreeCodeRefC>(GetImpl()->getCurrentFreeCode());
}

DbFeatureResultRefC DbAllIteratorC::GetCurrentFeatureResult() const
{
    return refOf<DbFeatureResultRefC>(GetImpl()->getCurrentFeatureResult());
}

}  // namespace ODM

API::BaseC* ODM::AllIteratorC::GetApiBase() const
{
    return lazyApiBase<ODM::DbAllIteratorC>();
}
