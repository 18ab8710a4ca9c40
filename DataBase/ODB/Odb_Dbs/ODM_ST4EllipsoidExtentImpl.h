#pragma once
// The extent of ellipsoids: ordered by unique id (sort key 0, the storage
// order) or name (1). Ellipsoids have no filters: a selection given one
// walks every ellipsoid.
#include "ODB/Odb_Dbs/ODM_ST4EllipsoidMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4ObjectIteratorImpl.h"

namespace ODM {

using ST4EllipsoidIteratorImplC = ST4ObjectIteratorImplT<ST4EllipsoidMapperC>;

struct ST4EllipsoidFamilyT {
    using IteratorImplT = ST4EllipsoidIteratorImplC;
    static constexpr ST4_RECTYPE c_recordType = ST4EllipsoidRecordTraitsT::c_recordType;
    static constexpr const char* c_name = "ST4EllipsoidExtentImplC";

    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
    [[nodiscard]] static std::unique_ptr<ST4RecordIteratorC> recordIterator(short projectHandle,
                                                                            const AnyFilterC* filter);
    [[nodiscard]] static std::unique_ptr<IteratorImplT> iteratorImpl(const DatabaseRefC& database,
                                                                     SortorderEnumT order, DbAbortTesterI* abort,
                                                                     std::int32_t sortKey, const AnyFilterC* filter);
};

using ST4EllipsoidExtentImplC = ST4FamilyExtentImplT<ST4EllipsoidFamilyT>;

}  // namespace ODM
