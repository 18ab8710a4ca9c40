#pragma once
// The extent of code descriptors: ordered by unique id (sort key 0, the
// storage order), code id (1), description (2), last usage time (3),
// shortcut (4) or code group (5); filtered by code group and intended use
// through the record layer's code descriptor filter.
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4ObjectIteratorImpl.h"

namespace ODM {

using ST4CodeDescriptorIteratorImplC = ST4ObjectIteratorImplT<ST4CodeDescriptorMapperC>;

struct ST4CodeDescriptorFamilyT {
    using IteratorImplT = ST4CodeDescriptorIteratorImplC;
    static constexpr ST4_RECTYPE c_recordType = ST4CodeDescriptorRecordTraitsT::c_recordType;
    static constexpr const char* c_name = "ST4CodeDescriptorExtentImplC";

    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
    // The filtered record iterator when the filter sets a condition
    // (mapCodeDescriptorFilter).
    [[nodiscard]] static std::unique_ptr<ST4RecordIteratorC> recordIterator(short projectHandle,
                                                                            const AnyFilterC* filter);
    [[nodiscard]] static std::unique_ptr<IteratorImplT> iteratorImpl(const DatabaseRefC& database,
                                                                     SortorderEnumT order, DbAbortTesterI* abort,
                                                                     std::int32_t sortKey, const AnyFilterC* filter);
};

using ST4CodeDescriptorExtentImplC = ST4FamilyExtentImplT<ST4CodeDescriptorFamilyT>;

}  // namespace ODM
