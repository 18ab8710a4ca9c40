#pragma once
// The record filter of total-station measurement records that a selection
// of measurements maps its filters onto (ODM_ST4SharedRecordFilter.h).
#include "ODB/Odb_Dbs/ODM_ST4SharedRecordFilter.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

class ST4RexaMeasurementFilterWrapperC
    : public ST4SharedRecordFilterT<ST4RexaMeasurementFilterWrapperC, ST4_REXAMEASFILTER,
                                    ST4_REXA_MEASUREMENT::c_recordType> {};

}  // namespace ODM
