/*
 * Writes the terrain-model job and layer names into the bound result block as wide-string
 * variants. Both setters call AssertPointer before they dereference the block, so bind one before
 * calling them or InitDefaults.
 */
#include "STO_DbStakeOutApplSettingsAccessor.h"

namespace STO {

namespace {

void putWide(ODM::DbGenericResultC& block, const char* key, const char16_t* text)
{
    // No length is passed: the text is taken up to its terminator.
    block.FW_setVariantIntern(key, ODM::DbVariantC(ODM::VariantC::VT_WString, text, ODM::VariantC::kUpToTerminator));
}

} // namespace

const char* DbStakeOutApplSettingsAccessorC::GetAccessorName() const
{
    return "StakeOutApplSettings";
}

void DbStakeOutApplSettingsAccessorC::InitDefaults()
{
    SetDtmJobName(u"");
    SetDtmLayerName(u"");
}

void DbStakeOutApplSettingsAccessorC::SetDtmJobName(const char16_t* name)
{
    AssertPointer("SetDtmJobName");
    putWide(*GetGenericResult(), KEY_DTM_JOB, name);
}

void DbStakeOutApplSettingsAccessorC::SetDtmLayerName(const char16_t* name)
{
    AssertPointer("SetDtmLayerName");
    putWide(*GetGenericResult(), KEY_DTM_LAYER, name);
}

} // namespace STO
