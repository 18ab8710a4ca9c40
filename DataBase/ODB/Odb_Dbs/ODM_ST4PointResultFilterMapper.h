#pragma once
// A selection's point result filters become one record filter of the
// point result records (ODM_ST4ResultFilterMapping.h): the role name, the
// positive and negative masks of the flag word and the application.
#include "ODB/Odb_Dbs/ODM_ST4PointResultFilterWrapper.h"

#include <cstdint>
#include <memory>

namespace ODM {

class AnyFilterC;
class PointResParentFilterC;
class PointResRolenameFilterC;
class PointResStatusFilterC;

// The wrapper of the record filter, or null when no filter sets a
// condition (every result passes). `filter` is one point result filter or
// a list of them. 20003 null filter; 20005 a filter of another kind or a
// list inside the list; 20006 a flag mask bit other than 0x1 and 0x2.
[[nodiscard]] std::unique_ptr<ST4PointResultFilterWrapperC> mapPointResultFilter(const AnyFilterC* filter);

// The three parts, each filling its part of `wrapper` (made when it has
// something to set; the role name filter makes it even for the empty name).
void mapPointResRolenameFilter(const PointResRolenameFilterC& filter,
                               std::unique_ptr<ST4PointResultFilterWrapperC>& wrapper);
void mapPointResStatusFilter(const PointResStatusFilterC& filter,
                             std::unique_ptr<ST4PointResultFilterWrapperC>& wrapper);
void mapPointResParentFilter(const PointResParentFilterC& filter,
                             std::unique_ptr<ST4PointResultFilterWrapperC>& wrapper);

// The flag bits a record filter can test, 0x1 and 0x2 (20006 for any
// other bit).
[[nodiscard]] std::uint16_t mapPointResultStatusMask(std::uint16_t filterMask);

}  // namespace ODM
