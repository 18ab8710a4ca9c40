/*
 * Turns a selection's sort key into a record key and picks the plain or the filtered record
 * iterator.
 */
#include "ODB/Odb_Dbs/ODM_ST4RexaMeasurementExtentImpl.h"

#include "ODB/Odb_Dbs/ODM_ST4RexaMeasurementFilterMapper.h"

namespace ODM {

ST4_KEYTYPE ST4RexaMeasurementFamilyT::toKeyType(std::int32_t sortKey)
{
    switch (sortKey) {
    case 1: return ST4_KEY_REXAMEAS_POINT;
    case RexaMeasurementC::c_applicationTimeSortKey: return ST4_KEY_APPL_TIME;
    default: return ST4_KEY_REXAMEAS_NUMBER;
    }
}

std::unique_ptr<ST4RecordIteratorC> ST4RexaMeasurementFamilyT::recordIterator(short projectHandle,
                                                                             const AnyFilterC* filter)
{
    // The null test is needed because mapRexaMeasFilter refuses a null filter with 20003, while
    // here null just means an unfiltered selection.
    std::unique_ptr<ST4RexaMeasurementFilterWrapperC> wrapper =
        filter != nullptr ? mapRexaMeasFilter(filter) : nullptr;
    if (wrapper) {
        return std::make_unique<ST4FilteredRexaMeasurementIteratorC>(projectHandle, std::move(wrapper));
    }
    // Also reached with a filter that sets no condition.
    return std::make_unique<ST4RexaMeasurementIteratorC>(projectHandle);
}

}  // namespace ODM
