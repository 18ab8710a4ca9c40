#pragma once
// The extent of features: ordered by unique id (sort key 0, the storage
// order), feature id (1), creation time (2), modification time (3),
// creator application and creation time (4), geometry type, feature type
// and id (5), or spatially (6: through the feature quadtree, ascending only,
// with a rectangle or distance filter). Filters the record layer can apply become
// its feature filter; the others are tested on each loaded candidate.
#include "ODB/Odb_Dbs/ODM_ST4FeatureFilterMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureIteratorImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4SpatialExtentImpl.h"
#include "ODB/Odb_Ool/ODM_Feature.h"

namespace ODM {

struct ST4FeatureFamilyT : ST4SplitFilterFamilyT<ST4FeatureFamilyT> {
    using ObjectT = FeatureC;
    using IteratorImplT = ST4FeatureIteratorImplC;
    using FilteredIteratorImplT = ST4FeatureFilteredIteratorImplC;
    using RecordIteratorT = ST4FeatureIteratorC;
    using FilteredRecordIteratorT = ST4FilteredFeatureIteratorC;
    static constexpr ST4_RECTYPE c_recordType = ST4FeatureRecordTraitsT::c_recordType;
    static constexpr std::int32_t c_spatialSortKey = FeatureC::c_spatialSortKey;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureExtentImpl";
    static constexpr const char* c_name = "ST4FeatureExtentImplC";

    // The record index of a sort key (any other key: the storage order).
    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
    [[nodiscard]] static FeatureFilterMappingT mapFilter(const AnyFilterC* filter) { return mapFeatureFilter(filter); }
};

using ST4FeatureExtentImplC = ST4SpatialExtentImplT<ST4FeatureFamilyT>;

}  // namespace ODM
