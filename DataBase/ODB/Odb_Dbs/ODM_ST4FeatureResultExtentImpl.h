#pragma once
// The extent of feature results: ordered by unique id (sort key 0, the
// storage order), application and role name (1), application and time
// stamp (2) or feature (3). Every feature result filter becomes the record
// layer's feature result filter; any other filter is refused (20005).
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureResultMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

// The iterator implementation of a class without filters in memory; the
// keys and the record iterator are the family's own.
struct ST4FeatureResultFamilyT : ST4UnfilteredFamilyT<ST4FeatureResultMapperC, ST4_KEY_FEATURE_RES_APPL_ROLE> {
    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
    // With a filter that sets a condition the filtered record iterator.
    [[nodiscard]] static std::unique_ptr<ST4RecordIteratorC> recordIterator(short projectHandle,
                                                                            const AnyFilterC* filter);
};

using ST4FeatureResultIteratorImplC = ST4FeatureResultFamilyT::IteratorImplT;
using ST4FeatureResultExtentImplC = ST4FamilyExtentImplT<ST4FeatureResultFamilyT>;

}  // namespace ODM
