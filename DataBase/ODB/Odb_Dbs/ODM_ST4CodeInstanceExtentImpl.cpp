#include "ODB/Odb_Dbs/ODM_ST4CodeInstanceExtentImpl.h"

namespace ODM {

ST4_KEYTYPE ST4CodeInstanceFamilyT::toKeyType(std::int32_t sortKey)
{
    switch (sortKey) {
    case 1: return ST4_KEY_CODEINST_DESCR;
    case 2: return ST4_KEY_CODEINST_OWNER;
    case 3: return ST4_KEY_CODEINST_EDIT_TIME;
    default: return ST4_KEY_CODEINST_NUMBER;
    }
}

std::unique_ptr<ST4RecordIteratorC> ST4CodeInstanceFamilyT::recordIterator(short projectHandle,
                                                                           const AnyFilterC* /*filter*/)
{
    return std::make_unique<ST4CodeInstanceIteratorC>(projectHandle);
}

std::unique_ptr<ST4CodeInstanceIteratorImplC> ST4CodeInstanceFamilyT::iteratorImpl(const DatabaseRefC& database,
                                                                                    SortorderEnumT order,
                                                                                    DbAbortTesterI* abort,
                                                                                    std::int32_t sortKey,
                                                                                    const AnyFilterC* filter)
{
    if (filter == nullptr) {
        return std::make_unique<ST4CodeInstanceIteratorImplC>(database, order, abort);
    }
    auto filtered = std::make_unique<ST4CodeInstanceFilteredIteratorImplC>(database, order, abort, sortKey);
    filtered->setFilter(*filter);
    return filtered;
}

}  // namespace ODM
