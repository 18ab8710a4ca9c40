/*
 * Translates a selection's filters into one record filter for code descriptors. Each single filter
 * is dispatched by its dynamic type to the group or the intended-use part, and both write into the
 * same wrapper. The wrapper is created by the first part that has a condition to set, so a null
 * result means that nothing restricts the selection.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorFilterMapper.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FilterMembers.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptorFilters.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"

#include <algorithm>
#include <iterator>

namespace ODM {

namespace {

constexpr const char* kST4CodeDescriptorFilterMapperSource = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeDescriptorFilterMapper";
constexpr std::uint8_t kIntendedUses = 7;
// An intended use no code descriptor has: a filter that excludes every use.
constexpr std::uint8_t kNoIntendedUse = 99;

[[noreturn]] void refuseCodeDescriptorFilter(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", kST4CodeDescriptorFilterMapperSource, line);
}

void mapSingleCodeDescriptorFilter(const AnyFilterC& filter, std::unique_ptr<ST4CodeDescriptorFilterWrapperC>& wrapper)
{
    if (const auto* use = dynamic_cast<const CodeDescrIntendedUseFilterC*>(&filter)) {
        mapCodeDescrIntendedUseFilter(*use, wrapper);
    } else if (const auto* group = dynamic_cast<const CodeDescrGroupFilterC*>(&filter)) {
        mapCodeDescrGroupFilter(*group, wrapper);
    } else {
        refuseCodeDescriptorFilter(20005, __LINE__);
    }
}

}  // namespace

std::unique_ptr<ST4CodeDescriptorFilterWrapperC> mapCodeDescriptorFilter(const AnyFilterC* filter)
{
    if (filter == nullptr) {
        refuseCodeDescriptorFilter(20003, __LINE__);
    }
    std::unique_ptr<ST4CodeDescriptorFilterWrapperC> wrapper;
    // The lambda passes the same wrapper for every filter of the list, so a group filter and a use
    // filter end up in one record and both conditions apply.
    mapEachFilter<FilterListC<CodeDescriptorC, FT_CodeDescriptorList>>(
        *filter, kST4CodeDescriptorFilterMapperSource, [&wrapper](const AnyFilterC& single) { mapSingleCodeDescriptorFilter(single, wrapper); });
    return wrapper;
}

void mapCodeDescrGroupFilter(const CodeDescrGroupFilterC& filter,
                             std::unique_ptr<ST4CodeDescriptorFilterWrapperC>& wrapper)
{
    const int count = filter.getCount();
    // An empty group list sets no condition in either mode and leaves the wrapper as it was,
    // possibly null.
    if (count <= 0) {
        return;
    }
    // The ids are kept in the block's own list because the record filter holds just a count and a
    // pointer into it.
    mapIdList(wrapper, count, [&](int i) { return filter.getCodeGroupAt(i).get_object_id().get_unique_id(); },
              &ST4CodeDescriptorFilterBlockT::groups, &ST4_CODEDESCRFILTER::ulGroupCount,
              &ST4_CODEDESCRFILTER::pulGroupNums);
    // Mode 1 keeps the listed groups, mode 2 excludes them; lUseMode below uses the same values.
    editMade(wrapper).filter.lGroupMode = filter.getExclusionMode() ? 2 : 1;
}

void mapCodeDescrIntendedUseFilter(const CodeDescrIntendedUseFilterC& filter,
                                   std::unique_ptr<ST4CodeDescriptorFilterWrapperC>& wrapper)
{
    const std::uint32_t mask = filter.getIntendedUse();
    if (mask == 0) {
        return;
    }
    const std::vector<std::uint8_t> uses = mapIntendedUseKind(mask);
    // Mask 0x7F yields all seven uses. Listing them all restricts nothing, whereas excluding them
    // all must select nothing and is handled further down.
    if (uses.size() == kIntendedUses && !filter.getExclusionMode()) {
        return;  // every use: no condition
    }
    ST4_CODEDESCRFILTER& record = editMade(wrapper).filter;
    // The wrapper may already hold uses from an earlier filter of the list, so the whole array is
    // cleared before the new ones are copied in.
    std::fill(std::begin(record.aucUses), std::end(record.aucUses), std::uint8_t(0));
    if (uses.size() == kIntendedUses) {
        // Every use excluded: keep only a use no code descriptor has.
        record.aucUses[0] = kNoIntendedUse;
        record.ulUseCount = 1;
        record.lUseMode = 1;
        return;
    }
    std::copy(uses.begin(), uses.end(), record.aucUses);
    record.ulUseCount = std::uint32_t(uses.size());
    record.lUseMode = filter.getExclusionMode() ? 2 : 1;
}

std::vector<std::uint8_t> mapIntendedUseKind(std::uint32_t mask)
{
    // Only bits 0 to 6 may be set: 0x7F >> 7 is 0 and passes, 0x80 >> 7 is 1 and is refused. This
    // also bounds the result to seven entries.
    if ((mask >> kIntendedUses) != 0) {
        refuseCodeDescriptorFilter(20006, __LINE__);
    }
    std::vector<std::uint8_t> uses;
    // Mask 0x05 has bits 0 and 2 set and gives the uses 0 and 2.
    for (std::uint8_t use = 0; use < kIntendedUses; ++use) {
        if ((mask & (1u << use)) != 0) {
            uses.push_back(use);
        }
    }
    return uses;
}

}  // namespace ODM
