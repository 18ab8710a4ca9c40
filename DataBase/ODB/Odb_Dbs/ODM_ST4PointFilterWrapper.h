#pragma once
// The record filter of the point view that a selection of technical points
// maps its filters onto (ODM_ST4SharedRecordFilter.h), with the lists its
// pointers point into: the exact id, the id range, the time range, code
// group and code descriptor ids.
#include "ODB/Odb_Dbs/ODM_ST4SharedRecordFilter.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ODM {

struct ST4PointFilterBlockT {
    using PointIdT = std::array<char, sizeof(ST4_POINTID)>;

    ST4_PNTFILTER filter;
    std::vector<PointIdT> ids;
    // Start id, then end id.
    std::vector<std::array<PointIdT, 2>> idRanges;
    // Start time, then end time.
    std::vector<std::array<double, 2>> timeRanges;
    std::vector<std::uint32_t> codeGroupIds;
    std::vector<std::uint32_t> codeDescriptorIds;
};

class ST4PointFilterWrapperC
    : public ST4SharedRecordFilterT<ST4PointFilterWrapperC, ST4_PNTFILTER, ST4_PNTCOORD::c_recordType,
                                    ST4PointFilterBlockT> {};

}  // namespace ODM
