/*
 * Supplies the hooks through which the family extent template builds an ellipsoid selection: the
 * index choice, the record iterator that reads along that index, and the object iterator that is
 * then put over it.
 */
#include "ODB/Odb_Dbs/ODM_ST4EllipsoidExtentImpl.h"

namespace ODM {

ST4_KEYTYPE ST4EllipsoidFamilyT::toKeyType(std::int32_t sortKey)
{
    // Sort key 1 gives the name index; 0 and every other value, negative ones included, fall back
    // to the number index, so no sort key fails here.
    return sortKey == 1 ? ST4_KEY_ELLIPSOID_NAME : ST4_KEY_ELLIPSOID_NUMBER;
}

std::unique_ptr<ST4RecordIteratorC> ST4EllipsoidFamilyT::recordIterator(short projectHandle,
                                                                        const AnyFilterC* /*filter*/)
{
    return std::make_unique<ST4EllipsoidIteratorC>(projectHandle);
}

std::unique_ptr<ST4EllipsoidIteratorImplC> ST4EllipsoidFamilyT::iteratorImpl(const DatabaseRefC& database,
                                                                              SortorderEnumT order,
                                                                              DbAbortTesterI* abort,
                                                                              std::int32_t /*sortKey*/,
                                                                              const AnyFilterC* /*filter*/)
{
    return std::make_unique<ST4EllipsoidIteratorImplC>(database, order, abort);
}

}  // namespace ODM
