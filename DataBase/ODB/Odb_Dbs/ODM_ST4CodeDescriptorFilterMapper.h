#pragma once
// A selection's code descriptor filters become one record filter of the
// code descriptor records, which the record layer applies while it reads:
// the code group filter (groups listed or excluded) and the intended-use
// filter (kinds 0 to 6 as mask bits). Both filters only carry parameters
// (their own object test answers false), so code descriptors have no test
// of loaded objects: a filter that does not map is refused (20005) instead
// of being dropped, which would select more than was asked.
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorFilterWrapper.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ODM {

class AnyFilterC;
class CodeDescrGroupFilterC;
class CodeDescrIntendedUseFilterC;

// The wrapper of the record filter, or null when no filter sets a
// condition (every code descriptor passes). `filter` is one code descriptor
// filter or a list of them. 20003 null filter; 20005 a filter of another
// kind; 20006 an intended-use bit above bit 6.
[[nodiscard]] std::unique_ptr<ST4CodeDescriptorFilterWrapperC> mapCodeDescriptorFilter(const AnyFilterC* filter);

// The two parts, each filling its part of `wrapper` (made when still null).
void mapCodeDescrGroupFilter(const CodeDescrGroupFilterC& filter,
                             std::unique_ptr<ST4CodeDescriptorFilterWrapperC>& wrapper);
void mapCodeDescrIntendedUseFilter(const CodeDescrIntendedUseFilterC& filter,
                                   std::unique_ptr<ST4CodeDescriptorFilterWrapperC>& wrapper);
// The intended-use kinds of a mask in ascending order; 20006 for a bit
// above bit 6.
[[nodiscard]] std::vector<std::uint8_t> mapIntendedUseKind(std::uint32_t mask);

}  // namespace ODM
