/*
 * Chooses the record key for a code group sort order and builds the iterators for it; a filter
 * passed in is ignored, so the walk still covers every code group.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeGroupExtentImpl.h"

namespace ODM {

ST4_KEYTYPE ST4CodeGroupFamilyT::toKeyType(std::int32_t sortKey)
{
    // Only 1 selects name order; 0 and any other value, such as 5, fall back to unique id order.
    return sortKey == 1 ? ST4_KEY_CODEGROUP_NAME : ST4_KEY_CODEGROUP_NUMBER;
}

std::unique_ptr<ST4RecordIteratorC> ST4CodeGroupFamilyT::recordIterator(short projectHandle,
                                                                        const AnyFilterC* /*filter*/)
{
    return std::make_unique<ST4CodeGroupIteratorC>(projectHandle);
}

std::unique_ptr<ST4CodeGroupIteratorImplC> ST4CodeGroupFamilyT::iteratorImpl(const DatabaseRefC& database,
                                                                              SortorderEnumT order,
                                                                              DbAbortTesterI* abort,
                                                                              std::int32_t /*sortKey*/,
                                                                              const AnyFilterC* /*filter*/)
{
    return std::make_unique<ST4CodeGroupIteratorImplC>(database, order, abort);
}

}  // namespace ODM
