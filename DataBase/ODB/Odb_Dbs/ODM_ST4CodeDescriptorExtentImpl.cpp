/*
 * Chooses key types and iterators for selections of code descriptors. Filtering happens entirely
 * in the record iterator, so the object iterator is built without the filter or the sort key.
 */
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorExtentImpl.h"

#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorFilterMapper.h"

namespace ODM {

ST4_KEYTYPE ST4CodeDescriptorFamilyT::toKeyType(std::int32_t sortKey)
{
    switch (sortKey) {
    case 1: return ST4_KEY_CODEDESCR_CODE;
    case 2: return ST4_KEY_CODEDESCR_DESCRIPTION;
    case 3: return ST4_KEY_CODEDESCR_USAGE_TIME;
    case 4: return ST4_KEY_CODEDESCR_SHORTCUT;
    case 5: return ST4_KEY_CODEDESCR_GROUP;
    default: return ST4_KEY_CODEDESCR_NUMBER;
    }
}

std::unique_ptr<ST4RecordIteratorC> ST4CodeDescriptorFamilyT::recordIterator(short projectHandle,
                                                                             const AnyFilterC* filter)
{
    // The mapper refuses a null filter, so null is sorted out here first. It also returns null
    // when no filter sets a condition, for instance a lone intended-use mask of 0, and then the
    // unfiltered iterator below serves.
    std::unique_ptr<ST4CodeDescriptorFilterWrapperC> wrapper =
        filter != nullptr ? mapCodeDescriptorFilter(filter) : nullptr;
    if (wrapper) {
        return std::make_unique<ST4FilteredCodeDescriptorIteratorC>(projectHandle, std::move(wrapper));
    }
    return std::make_unique<ST4CodeDescriptorIteratorC>(projectHandle);
}

std::unique_ptr<ST4CodeDescriptorIteratorImplC> ST4CodeDescriptorFamilyT::iteratorImpl(
    const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort, std::int32_t /*sortKey*/,
    const AnyFilterC* /*filter*/)
{
    return std::make_unique<ST4CodeDescriptorIteratorImplC>(database, order, abort);
}

}  // namespace ODM
