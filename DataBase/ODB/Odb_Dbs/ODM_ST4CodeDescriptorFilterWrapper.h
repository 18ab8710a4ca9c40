#pragma once
// The record filter of code descriptor records that a selection of code
// descriptors maps its filters onto (ODM_ST4SharedRecordFilter.h): code
// groups (listed or excluded, by unique id) and intended uses, with the
// list of code group ids the filter points into.
#include "ODB/Odb_Dbs/ODM_ST4SharedRecordFilter.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstdint>
#include <vector>

namespace ODM {

// The filter and the list its group pointer points into.
struct ST4CodeDescriptorFilterBlockT {
    ST4_CODEDESCRFILTER filter;
    std::vector<std::uint32_t> groups;
};

class ST4CodeDescriptorFilterWrapperC
    : public ST4SharedRecordFilterT<ST4CodeDescriptorFilterWrapperC, ST4_CODEDESCRFILTER,
                                    ST4_CODE_DESCRIPTOR::c_recordType, ST4CodeDescriptorFilterBlockT> {};

}  // namespace ODM
