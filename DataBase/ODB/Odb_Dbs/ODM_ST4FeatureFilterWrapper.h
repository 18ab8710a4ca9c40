#pragma once
// The record filter of feature records that a selection of features maps
// its filters onto (ODM_ST4SharedRecordFilter.h), with the id lists of its
// code group and code descriptor conditions.
#include "ODB/Odb_Dbs/ODM_ST4SharedRecordFilter.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstdint>
#include <vector>

namespace ODM {

// The filter and the lists its id pointers point into.
struct ST4FeatureFilterBlockT {
    ST4_FEATUREFILTER filter;
    std::vector<std::uint32_t> codeGroupIds;
    std::vector<std::uint32_t> codeDescriptorIds;
};

class ST4FeatureFilterWrapperC
    : public ST4SharedRecordFilterT<ST4FeatureFilterWrapperC, ST4_FEATUREFILTER, ST4_FEATURE::c_recordType,
                                    ST4FeatureFilterBlockT> {};

}  // namespace ODM
