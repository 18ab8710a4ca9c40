#pragma once
// A selection's feature result filters become one record filter of the
// feature result records (ODM_ST4ResultFilterMapping.h): the role name,
// the positive and negative masks of the flag word and the application.
#include "ODB/Odb_Dbs/ODM_ST4FeatureResultFilterWrapper.h"

#include <cstdint>
#include <memory>

namespace ODM {

class AnyFilterC;
class FeatureResParentFilterC;
class FeatureResRolenameFilterC;
class FeatureResStatusFilterC;

// The wrapper of the record filter, or null when no filter sets a
// condition (every result passes). `filter` is one feature result filter
// or a list of them. 20003 null filter; 20005 a filter of another kind;
// 20006 a flag mask bit other than 0x1 and 0x2.
[[nodiscard]] std::unique_ptr<ST4FeatureResultFilterWrapperC> mapFeatureResultFilter(const AnyFilterC* filter);

// The three parts, each filling its part of `wrapper` (made when it has
// something to set; the role name filter makes it even for the empty name).
void mapFeatureResultRolenameFilter(const FeatureResRolenameFilterC& filter,
                                    std::unique_ptr<ST4FeatureResultFilterWrapperC>& wrapper);
void mapFeatureResultStatusFilter(const FeatureResStatusFilterC& filter,
                                  std::unique_ptr<ST4FeatureResultFilterWrapperC>& wrapper);
void mapFeatureResultParentFilter(const FeatureResParentFilterC& filter,
                                  std::unique_ptr<ST4FeatureResultFilterWrapperC>& wrapper);

// The flag bits a record filter can test, 0x1 and 0x2 (20006 for any
// other bit).
[[nodiscard]] std::uint16_t mapFeatureResultStatusMask(std::uint16_t filterMask);

}  // namespace ODM
