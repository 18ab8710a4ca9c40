/*
 * Turns a selection's sort key and filter into iterators over code attribute instances. The record
 * iterator ignores the filter; the object iterator carries it instead, together with the sort key.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeInstanceExtentImpl.h"

namespace ODM {

ST4_KEYTYPE ST4CodeAttributeInstanceFamilyT::toKeyType(std::int32_t sortKey)
{
    // Any sort key other than 1 falls back to unique id order.
    return sortKey == 1 ? ST4_KEY_ATTRINST_CODEINST : ST4_KEY_ATTRINST_NUMBER;
}

std::unique_ptr<ST4RecordIteratorC> ST4CodeAttributeInstanceFamilyT::recordIterator(short projectHandle,
                                                                                    const AnyFilterC* /*filter*/)
{
    return std::make_unique<ST4CodeAttributeInstanceIteratorC>(projectHandle);
}

std::unique_ptr<ST4CodeAttributeInstanceIteratorImplC> ST4CodeAttributeInstanceFamilyT::iteratorImpl(
    const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort, std::int32_t sortKey,
    const AnyFilterC* filter)
{
    if (filter == nullptr) {
        return std::make_unique<ST4CodeAttributeInstanceIteratorImplC>(database, order, abort);
    }
    auto filtered =
        std::make_unique<ST4CodeAttributeInstanceFilteredIteratorImplC>(database, order, abort, sortKey);
    // Set while the pointer still has the filtered type; the caller receives only the base type.
    filtered->setFilter(*filter);
    return filtered;
}

}  // namespace ODM
