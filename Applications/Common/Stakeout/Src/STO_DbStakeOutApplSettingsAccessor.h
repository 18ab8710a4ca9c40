#pragma once
// The stake-out's settings record in the job ("StakeOutApplSettings", in the
// settings of the stake-out's application record): the terrain-model job
// and layer the stake-out used.
#include "Api/ODM_DbGenericResultAccessor.h"

namespace STO {

class DbStakeOutApplSettingsAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* KEY_DTM_JOB = "_DTM_JobName";
    static constexpr const char* KEY_DTM_LAYER = "_DTM_LayerName";

    explicit DbStakeOutApplSettingsAccessorC(ODM::DbGenericResultC* block = nullptr)
        : ODM::DbGenericResultAccessorC(block)
    {
    }

    // "StakeOutApplSettings".
    const char* GetAccessorName() const override;
    // Both names empty.
    void InitDefaults() override;

    void SetDtmJobName(const char16_t* name);
    void SetDtmLayerName(const char16_t* name);
};

} // namespace STO
