/*
 * Chooses how an extent of code attribute descriptors is walked: which record key a sort key
 * stands for, and whether an iteration needs the variant that tests filters on loaded objects.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorExtentImpl.h"

namespace ODM {

ST4_KEYTYPE ST4CodeAttributeDescriptorFamilyT::toKeyType(std::int32_t sortKey)
{
    // Any sort key other than 1, not just 0, gives unique id order.
    return sortKey == 1 ? ST4_KEY_ATTRDESCR_CODEDESCR : ST4_KEY_ATTRDESCR_NUMBER;
}

std::unique_ptr<ST4RecordIteratorC> ST4CodeAttributeDescriptorFamilyT::recordIterator(short projectHandle,
                                                                                      const AnyFilterC* /*filter*/)
{
    return std::make_unique<ST4CodeAttributeDescriptorIteratorC>(projectHandle);
}

std::unique_ptr<ST4CodeAttributeDescriptorIteratorImplC> ST4CodeAttributeDescriptorFamilyT::iteratorImpl(
    const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort, std::int32_t sortKey,
    const AnyFilterC* filter)
{
    if (filter == nullptr) {
        return std::make_unique<ST4CodeAttributeDescriptorIteratorImplC>(database, order, abort);
    }
    auto filtered = std::make_unique<ST4CodeAttributeDescriptorFilteredIteratorImplC>(database, order, abort, sortKey);
    // setFilter throws for a filter that cannot be tested; the unique pointer then frees the
    // iterator.
    filtered->setFilter(*filter);
    return filtered;
}

}  // namespace ODM
