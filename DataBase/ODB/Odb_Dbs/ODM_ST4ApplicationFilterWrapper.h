#pragma once
// The record filter of application records that a selection of
// applications maps its filters onto (ODM_ST4SharedRecordFilter.h).
#include "ODB/Odb_Dbs/ODM_ST4SharedRecordFilter.h"

namespace ODM {

class ST4ApplicationFilterWrapperC
    : public ST4SharedRecordFilterT<ST4ApplicationFilterWrapperC, ST4_APPLFILTER, 42> {};

}  // namespace ODM
