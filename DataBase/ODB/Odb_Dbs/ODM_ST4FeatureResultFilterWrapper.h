#pragma once
// The record filter of feature result records that a selection of feature
// results maps its filters onto (ODM_ST4SharedRecordFilter.h).
#include "ODB/Odb_Dbs/ODM_ST4SharedRecordFilter.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

class ST4FeatureResultFilterWrapperC
    : public ST4SharedRecordFilterT<ST4FeatureResultFilterWrapperC, ST4_FEATURE_RESULT_FILTER,
                                    ST4_FEATURE_RESULTS::c_recordType> {};

}  // namespace ODM
