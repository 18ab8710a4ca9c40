/*
 * Chooses the record key for a pair sort order and builds the iterators, with a filtering one only
 * when a filter is given.
 */
#include "ODB/Odb_Dbs/ODM_ST4ControlPointPairExtentImpl.h"

#include "ODB/Odb_Ool/ODM_Transformation.h"

namespace ODM {

ST4_KEYTYPE ST4ControlPointPairFamilyT::toKeyType(std::int32_t sortKey)
{
    // Any sort key but 1 gives unique id order.
    return sortKey == 1 ? ST4_KEY_TRF_NUMBER : ST4_KEY_TRFCONTROL_NUMBER;
}

std::unique_ptr<ST4RecordIteratorC> ST4ControlPointPairFamilyT::recordIterator(short projectHandle,
                                                                               const AnyFilterC* /*filter*/)
{
    return std::make_unique<ST4ControlPointPairIteratorC>(projectHandle);
}

std::unique_ptr<ST4ControlPointPairIteratorImplC> ST4ControlPointPairFamilyT::iteratorImpl(
    const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort, std::int32_t sortKey,
    const AnyFilterC* filter)
{
    // Without a filter the plain iterator is enough, and the sort key is not passed to it.
    if (filter == nullptr) {
        return std::make_unique<ST4ControlPointPairIteratorImplC>(database, order, abort);
    }
    auto filtered = std::make_unique<ST4ControlPointPairFilteredIteratorImplC>(database, order, abort, sortKey);
    // The filter is set before the iterator is returned, since the caller receives it as the plain
    // iterator type.
    filtered->setFilter(*filter);
    return filtered;
}

}  // namespace ODM
