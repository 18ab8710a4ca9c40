#pragma once
// The record filter of application records that a selection of
// applications maps its filters onto (ODM_ST4SharedRecordFilter.h).
#include "ODB/Odb_Dbs/ODM_ST4SharedRecordFilter.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

class ST4ApplicationFilterWrapperC
    : public ST4SharedRecordFilterT<ST4ApplicationFilterWrapperC, ST4_APPLFILTER, ST4_APPLICATION::c_recordType> {};

}  // namespace ODM
