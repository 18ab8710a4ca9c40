#pragma once
// The record filter of point result records that a selection of point
// results maps its filters onto (ODM_ST4SharedRecordFilter.h).
#include "ODB/Odb_Dbs/ODM_ST4SharedRecordFilter.h"

namespace ODM {

class ST4PointResultFilterWrapperC
    : public ST4SharedRecordFilterT<ST4PointResultFilterWrapperC, ST4_PNTRESFILTER, 41> {};

}  // namespace ODM
