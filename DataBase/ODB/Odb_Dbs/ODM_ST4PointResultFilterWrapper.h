#pragma once
// The record filter of point result records that a selection of point
// results maps its filters onto (ODM_ST4SharedRecordFilter.h).
#include "ODB/Odb_Dbs/ODM_ST4SharedRecordFilter.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

class ST4PointResultFilterWrapperC
    : public ST4SharedRecordFilterT<ST4PointResultFilterWrapperC, ST4_PNTRESFILTER, ST4_PNT_RESULTS::c_recordType> {};

}  // namespace ODM
