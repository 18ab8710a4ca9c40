#pragma once
// The extent of code groups: ordered by unique id (sort key 0, the storage
// order) or name (1). Code groups have no filters: a selection given one
// walks every code group.
#include "ODB/Odb_Dbs/ODM_ST4CodeGroupMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4ObjectIteratorImpl.h"

namespace ODM {

using ST4CodeGroupIteratorImplC = ST4ObjectIteratorImplT<ST4CodeGroupMapperC>;

struct ST4CodeGroupFamilyT {
    using IteratorImplT = ST4CodeGroupIteratorImplC;
    static constexpr ST4_RECTYPE c_recordType = ST4CodeGroupRecordTraitsT::c_recordType;
    static constexpr const char* c_name = "ST4CodeGroupExtentImplC";

    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
    [[nodiscard]] static std::unique_ptr<ST4RecordIteratorC> recordIterator(short projectHandle,
                                                                            const AnyFilterC* filter);
    [[nodiscard]] static std::unique_ptr<IteratorImplT> iteratorImpl(const DatabaseRefC& database,
                                                                     SortorderEnumT order, DbAbortTesterI* abort,
                                                                     std::int32_t sortKey, const AnyFilterC* filter);
};

using ST4CodeGroupExtentImplC = ST4FamilyExtentImplT<ST4CodeGroupFamilyT>;

}  // namespace ODM
