/*
 * Keeps one application record filter in shared storage and puts it on a project. A filter whose
 * bytes are all zero sets no condition, so applying it clears the project's application filter
 * instead.
 */
#include "ODB/Odb_Dbs/ODM_ST4ApplicationFilterWrapper.h"

#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <cstring>

namespace ODM {

namespace {

constexpr ST4_RECTYPE kApplicationRecords = 42;

}  // namespace

ST4ApplicationFilterWrapperC::ST4ApplicationFilterWrapperC() : m_filter(std::make_shared<ST4_APPLFILTER>()) {}

short ST4ApplicationFilterWrapperC::apply(short projectHandle) const
{
    static const ST4_APPLFILTER empty{};
    if (std::memcmp(m_filter.get(), &empty, sizeof empty) == 0) {
        return ST4_ClearFilter(projectHandle, kApplicationRecords);
    }
    return ST4_SetFilter(projectHandle, *m_filter);
}

}  // namespace ODM
