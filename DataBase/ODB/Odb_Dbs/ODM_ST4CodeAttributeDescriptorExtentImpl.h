#pragma once
// The extent of code attribute descriptors: ordered by unique id (sort key
// 0, the storage order) or code descriptor (1). The record layer has no
// filter for them: a selection's filters are tested on the loaded objects
// (ODM_ST4CodeAttributeDescriptorFilteredIteratorImpl.h).
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorFilteredIteratorImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"

namespace ODM {

struct ST4CodeAttributeDescriptorFamilyT {
    using IteratorImplT = ST4CodeAttributeDescriptorIteratorImplC;
    static constexpr ST4_RECTYPE c_recordType = ST4CodeAttributeDescriptorRecordTraitsT::c_recordType;
    static constexpr const char* c_name = "ST4CodeAttributeDescriptorExtentImplC";

    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
    [[nodiscard]] static std::unique_ptr<ST4RecordIteratorC> recordIterator(short projectHandle,
                                                                            const AnyFilterC* filter);
    // With a filter the filtered implementation (20005 for a filter of
    // another class).
    [[nodiscard]] static std::unique_ptr<IteratorImplT> iteratorImpl(const DatabaseRefC& database,
                                                                     SortorderEnumT order, DbAbortTesterI* abort,
                                                                     std::int32_t sortKey, const AnyFilterC* filter);
};

using ST4CodeAttributeDescriptorExtentImplC = ST4FamilyExtentImplT<ST4CodeAttributeDescriptorFamilyT>;

}  // namespace ODM
