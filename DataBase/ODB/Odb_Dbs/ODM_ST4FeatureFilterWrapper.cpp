/*
 * Puts a feature filter on a project or clears it: the constructor zeroes the shared filter block,
 * so apply can tell by a byte comparison whether a condition was ever set and choose
 * ST4_ClearFilter or ST4_SetFilter.
 */
#include "ODB/Odb_Dbs/ODM_ST4FeatureFilterWrapper.h"

#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <cstring>

namespace ODM {

namespace {

constexpr ST4_RECTYPE kFeatureRecords = 9;

}  // namespace

ST4FeatureFilterWrapperC::ST4FeatureFilterWrapperC() : m_shared(std::make_shared<SharedFilterT>())
{
    // Every byte zero, padding included: apply compares the bytes.
    std::memset(&m_shared->filter, 0, sizeof m_shared->filter);
}

short ST4FeatureFilterWrapperC::apply(short projectHandle) const
{
    static const ST4_FEATUREFILTER empty{};
    if (std::memcmp(&m_shared->filter, &empty, sizeof empty) == 0) {
        return ST4_ClearFilter(projectHandle, kFeatureRecords);
    }
    return ST4_SetFilter(projectHandle, m_shared->filter);
}

}  // namespace ODM
