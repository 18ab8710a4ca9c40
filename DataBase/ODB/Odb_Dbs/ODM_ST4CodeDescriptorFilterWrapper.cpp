/*
 * Puts the code descriptor filter on a project, or clears the project's filter when no condition
 * is set, and keeps the group ids together with the record that points to them.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorFilterWrapper.h"

#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <cstring>
#include <utility>

namespace ODM {

namespace {

constexpr ST4_RECTYPE kCodeDescriptorRecords = 15;

}  // namespace

ST4CodeDescriptorFilterWrapperC::ST4CodeDescriptorFilterWrapperC() : m_shared(std::make_shared<SharedFilterT>()) {}

short ST4CodeDescriptorFilterWrapperC::apply(short projectHandle) const
{
    static const ST4_CODEDESCRFILTER empty{};
    if (std::memcmp(&m_shared->filter, &empty, sizeof empty) == 0) {
        return ST4_ClearFilter(projectHandle, kCodeDescriptorRecords);
    }
    return ST4_SetFilter(projectHandle, m_shared->filter);
}

void ST4CodeDescriptorFilterWrapperC::setGroups(std::vector<std::uint32_t> groups, std::int32_t mode)
{
    // The list is moved in before its address is taken, since pulGroupNums must point into the
    // stored vector. Changing that vector later requires setting pointer and count again.
    m_shared->groups = std::move(groups);
    ST4_CODEDESCRFILTER& filter = m_shared->filter;
    filter.ulGroupCount = std::uint32_t(m_shared->groups.size());
    filter.pulGroupNums = m_shared->groups.data();
    filter.lGroupMode = mode;
}

}  // namespace ODM
