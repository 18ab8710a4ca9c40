/*
 * Turns a feature sort key into the record index that a selection walks.
 */
#include "ODB/Odb_Dbs/ODM_ST4FeatureExtentImpl.h"

namespace ODM {

ST4_KEYTYPE ST4FeatureFamilyT::toKeyType(std::int32_t sortKey)
{
    if (sortKey == c_spatialSortKey) {
        return ST4_KEY_AREA;
    }
    if (sortKey > 0 && sortKey < c_spatialSortKey) {
        // Relies on consecutive key values: sort key 3 gives ST4_KEY_FEATURE_NUMBER + 3.
        return ST4_KEYTYPE(ST4_KEY_FEATURE_NUMBER + sortKey);
    }
    return ST4_KEY_FEATURE_NUMBER;
}

}  // namespace ODM
