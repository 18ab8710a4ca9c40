/*
 * Chooses the record layer's key for a requested order, and the filtered or plain record iterator
 * that walks one project's point results.
 */
#include "ODB/Odb_Dbs/ODM_ST4PointResultExtentImpl.h"

#include "ODB/Odb_Dbs/ODM_ST4PointResultFilterMapper.h"

namespace ODM {

ST4_KEYTYPE ST4PointResultFamilyT::toKeyType(std::int32_t sortKey)
{
    switch (sortKey) {
    case 1: return ST4_KEY_PNTRES_POINT;
    case PointResultC::c_applicationRoleSortKey: return ST4_KEY_PNTRES_APPL_ROLE;
    case 3: return ST4_KEY_APPL_TIME;
    // Sort key 0 lands here, and so does an unknown one: 7 gives the storage order, not an error.
    default: return ST4_KEY_PNTRES_NUMBER;
    }
}

std::unique_ptr<ST4RecordIteratorC> ST4PointResultFamilyT::recordIterator(short projectHandle,
                                                                         const AnyFilterC* filter)
{
    std::unique_ptr<ST4PointResultFilterWrapperC> wrapper = filter != nullptr ? mapPointResultFilter(filter) : nullptr;
    // Tests the wrapper, not `filter`, since a filter without a condition also maps to null.
    if (wrapper) {
        return std::make_unique<ST4FilteredPointResultIteratorC>(projectHandle, std::move(wrapper));
    }
    return std::make_unique<ST4PointResultIteratorC>(projectHandle);
}

}  // namespace ODM
