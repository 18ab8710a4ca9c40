#pragma once
// A selection's total-station measurement filters become one record filter
// of the measurement records, which the record layer applies while it
// reads: the application, the result technical point and the positive and
// negative masks of the measurement status. Measurements have no test of
// loaded objects, so a filter that does not map (of another kind or
// class) is refused (20005) instead of being dropped, which would select
// more than was asked.
#include "ODB/Odb_Dbs/ODM_ST4RexaMeasurementFilterWrapper.h"

#include <cstdint>
#include <memory>

namespace ODM {

class AnyFilterC;
class RexaMeasParentFilterC;
class RexaMeasStatusFilterC;
class RexaMeasTechPointFilterC;

// The wrapper of the record filter, or null when no filter sets a
// condition (every measurement passes). `filter` is one measurement filter
// or a list of them. 20003 null filter; 20005 a filter of another kind;
// 20006 a status mask bit outside 0x7FE6.
[[nodiscard]] std::unique_ptr<ST4RexaMeasurementFilterWrapperC> mapRexaMeasFilter(const AnyFilterC* filter);

// The three parts, each filling its part of `wrapper` (made when it has
// something to set).
void mapRexaMeasStatusFilter(const RexaMeasStatusFilterC& filter,
                             std::unique_ptr<ST4RexaMeasurementFilterWrapperC>& wrapper);
void mapRexaMeasTechPointFilter(const RexaMeasTechPointFilterC& filter,
                                std::unique_ptr<ST4RexaMeasurementFilterWrapperC>& wrapper);
void mapRexaMeasParentFilter(const RexaMeasParentFilterC& filter,
                             std::unique_ptr<ST4RexaMeasurementFilterWrapperC>& wrapper);

// The status bits a record filter can test, those of 0x7FE6 (20006 for any
// other bit); the record keeps the status unchanged.
[[nodiscard]] std::uint32_t mapRexaMeasStatusMask(std::uint32_t filterMask);

}  // namespace ODM
