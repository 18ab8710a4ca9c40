/*
 * Chooses how feature results are read: which record key a sort key stands for, and whether the
 * record iterator carries a filter.
 */
#include "ODB/Odb_Dbs/ODM_ST4FeatureResultExtentImpl.h"

#include "ODB/Odb_Dbs/ODM_ST4FeatureResultFilterMapper.h"

namespace ODM {

ST4_KEYTYPE ST4FeatureResultFamilyT::toKeyType(std::int32_t sortKey)
{
    // Sort key 0 and unknown values both end in unique id order; no error is raised.
    switch (sortKey) {
    case FeatureResultC::c_applicationRoleSortKey: return ST4_KEY_FEATURE_RES_APPL_ROLE;
    case 2: return ST4_KEY_APPL_TIME;
    case 3: return ST4_KEY_FEATURE_RES_FEATURE;
    default: return ST4_KEY_FEATURE_RES_NUMBER;
    }
}

std::unique_ptr<ST4RecordIteratorC> ST4FeatureResultFamilyT::recordIterator(short projectHandle,
                                                                           const AnyFilterC* filter)
{
    // The mapper refuses a null filter with 20003, so it is called only when there is one. It may
    // still return null, when no condition is set, and the plain iterator then serves.
    std::unique_ptr<ST4FeatureResultFilterWrapperC> wrapper =
        filter != nullptr ? mapFeatureResultFilter(filter) : nullptr;
    if (wrapper) {
        return std::make_unique<ST4FilteredFeatureResultIteratorC>(projectHandle, std::move(wrapper));
    }
    return std::make_unique<ST4FeatureResultIteratorC>(projectHandle);
}

}  // namespace ODM
