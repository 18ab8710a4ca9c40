/*
 * Translates application filters into the record layer's ST4_APPLFILTER. Each single filter taken
 * from the given filter or list fills its own part of the record, either the types or the domain
 * kinds. The wrapper around the record starts out null and is passed along by reference; the
 * mapping functions call editMade only once they have a condition to store. A filter without any
 * condition therefore yields null, which callers must take as no restriction.
 */
#include "ODB/Odb_Dbs/ODM_ST4ApplicationFilterMapper.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FilterMembers.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace ODM {

namespace {

constexpr const char* kST4ApplicationFilterMapperSource = "DataBase/ODB/Odb_Dbs/ODM_ST4ApplicationFilterMapper";
// Measured on the record's own array, so the limit in mapApplTypeFilter follows its size.
constexpr std::size_t kMostTypes = std::size(ST4_APPLFILTER{}.aulTypes);
constexpr std::uint32_t kDomainKinds = 4;
// A domain kind no application has: a filter that excludes every kind.
constexpr std::uint8_t kNoDomainKind = 99;

[[noreturn]] void refuseFilter(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", kST4ApplicationFilterMapperSource, line);
}

void mapSingleApplicationFilter(const AnyFilterC& filter, std::unique_ptr<ST4ApplicationFilterWrapperC>& wrapper)
{
    if (const auto* type = dynamic_cast<const ApplTypeFilterC*>(&filter)) {
        mapApplTypeFilter(*type, wrapper);
    } else if (const auto* domain = dynamic_cast<const ApplDomainFilterC*>(&filter)) {
        mapDomainKind(*domain, wrapper);
    } else {
        // An unknown kind of filter is refused, since skipping it would silently select too many
        // applications.
        refuseFilter(20005, __LINE__);
    }
}

}  // namespace

std::unique_ptr<ST4ApplicationFilterWrapperC> mapApplicationFilter(const AnyFilterC* filter)
{
    if (filter == nullptr) {
        refuseFilter(20003, __LINE__);
    }
    std::unique_ptr<ST4ApplicationFilterWrapperC> wrapper;
    mapEachFilter<FilterListC<ApplicationC, FT_ApplicationList>>(
        *filter, kST4ApplicationFilterMapperSource, [&wrapper](const AnyFilterC& single) { mapSingleApplicationFilter(single, wrapper); });
    return wrapper;
}

void mapApplTypeFilter(const ApplTypeFilterC& filter, std::unique_ptr<ST4ApplicationFilterWrapperC>& wrapper)
{
    const auto count = std::size_t(filter.getCount());
    // An empty list sets no condition, even in exclusion mode. Leaving before editMade keeps the
    // wrapper as it was.
    if (count == 0) {
        return;
    }
    if (count > kMostTypes) {
        refuseFilter(20012, __LINE__);
    }
    ST4_APPLFILTER& record = editMade(wrapper);
    // Clearing the whole array leaves no older type in the entries beyond count.
    std::fill(std::begin(record.aulTypes), std::end(record.aulTypes), 0u);
    for (std::size_t i = 0; i < count; ++i) {
        record.aulTypes[i] = filter.getApplicationTypeAt(int(i));
    }
    record.usTypeCount = std::uint16_t(count);
    // Mode 1 keeps the listed types, mode 2 leaves them out.
    record.lTypeMode = filter.getExclusionMode() ? 2 : 1;
}

void mapDomainKind(const ApplDomainFilterC& filter, std::unique_ptr<ST4ApplicationFilterWrapperC>& wrapper)
{
    const std::uint32_t mask = filter.getApplicationDomain();
    if (mask == 0) {
        return;
    }
    // Only bits 0 to 3 stand for kinds: mask 0x10 shifted right by four leaves 1 and is refused
    // with 20006.
    if ((mask >> kDomainKinds) != 0) {
        refuseFilter(20006, __LINE__);
    }
    std::uint8_t kinds[kDomainKinds] = {};
    std::uint16_t count = 0;
    // Collects the positions of the set bits in ascending order: mask 0x0A gives kinds 1 and 3
    // with count 2.
    for (std::uint8_t kind = 0; kind < kDomainKinds; ++kind) {
        if ((mask & (1u << kind)) != 0) {
            kinds[count++] = kind;
        }
    }
    // Mask 0x0F without exclusion admits all four kinds, so it must leave before editMade creates
    // a condition.
    if (count == kDomainKinds && !filter.getExclusionMode()) {
        return;  // every kind: no condition
    }
    ST4_APPLFILTER& record = editMade(wrapper);
    std::fill(std::begin(record.aucDomains), std::end(record.aucDomains), std::uint8_t(0));
    if (count == kDomainKinds) {
        // Every kind excluded: keep only a kind no application has.
        record.aucDomains[0] = kNoDomainKind;
        record.usDomainCount = 1;
        record.lDomainMode = 1;
        return;
    }
    // Here count is 1 to 3, because an empty mask and a full one have returned above.
    std::copy(kinds, kinds + count, record.aucDomains);
    record.usDomainCount = count;
    record.lDomainMode = filter.getExclusionMode() ? 2 : 1;
}

}  // namespace ODM
