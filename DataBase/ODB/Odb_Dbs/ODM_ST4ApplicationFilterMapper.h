#pragma once
// A selection's application filters become one record filter of the
// application records, which the record layer applies while it reads: the
// type filter (up to 64 types, listed or excluded) and the domain filter
// (domain kinds 0 to 3 as mask bits). Application records have no test of
// loaded objects, so a filter that does not map is refused (20005) instead
// of being dropped, which would select more than was asked.
#include "ODB/Odb_Dbs/ODM_ST4ApplicationFilterWrapper.h"

#include <memory>

namespace ODM {

class AnyFilterC;
class ApplDomainFilterC;
class ApplTypeFilterC;

// The wrapper of the record filter, or null when no filter sets a
// condition (every application passes). `filter` is one application filter
// or a list of them. 20003 null filter; 20005 a filter of another kind;
// 20012 more than 64 types; 20006 a domain bit above bit 3.
[[nodiscard]] std::unique_ptr<ST4ApplicationFilterWrapperC> mapApplicationFilter(const AnyFilterC* filter);

// The two parts, each filling its part of `wrapper` (made when still null).
void mapApplTypeFilter(const ApplTypeFilterC& filter, std::unique_ptr<ST4ApplicationFilterWrapperC>& wrapper);
void mapDomainKind(const ApplDomainFilterC& filter, std::unique_ptr<ST4ApplicationFilterWrapperC>& wrapper);

}  // namespace ODM
