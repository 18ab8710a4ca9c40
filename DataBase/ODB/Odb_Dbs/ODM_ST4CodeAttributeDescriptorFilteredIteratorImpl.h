#pragma once
// The iterator implementations of code attribute descriptors. The record
// layer has no filter for them, so the filtered one tests the selection's
// filters on each loaded candidate (from the cache its step has just
// filled) and stands only on those that pass.
//
// The parent filter (the descriptors of one code descriptor) is also a
// shortcut: positioned on the first or last element, the iteration jumps to
// that code descriptor's records and goes on in code descriptor order,
// ending at the first candidate of another code descriptor.
//
// Candidates are counted per step: with an abort tester, it is asked at
// every tenth candidate (the 9th, 19th, ...), and an answer of true leaves
// the iterator on no element. When the transaction allows dirty reads
// only, the storage and transaction mutex are given up once per candidate.
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4ObjectIteratorImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilter.h"

#include <cstdint>
#include <memory>

namespace ODM {

using ST4CodeAttributeDescriptorIteratorImplC = ST4ObjectIteratorImplT<ST4CodeAttributeDescriptorMapperC>;

class ST4CodeAttributeDescriptorFilteredIteratorImplC : public ST4CodeAttributeDescriptorIteratorImplC {
public:
    // Without a filter until setFilter; `sortKey` is the selection's.
    ST4CodeAttributeDescriptorFilteredIteratorImplC(const DatabaseRefC& database, SortorderEnumT order,
                                                    DbAbortTesterI* abort, std::int32_t sortKey);

    [[nodiscard]] IteratorImplI* clone() const override;
    // Takes a copy of `filter`: a filter of attribute descriptors or a list
    // of such filters. A filter of another class can be tested on no
    // attribute descriptor: 20005.
    void setFilter(const AnyFilterC& filter);
    // The first record from the search that passes the filters; searching
    // in code descriptor order ends at the first one the parent filter
    // refuses.
    [[nodiscard]] bool FW_find(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison) override;

protected:
    void moveIterator(ST4_SEQUENCE sequence) override;

private:
    ST4CodeAttributeDescriptorFilteredIteratorImplC(const ST4CodeAttributeDescriptorFilteredIteratorImplC& other);

    // Steps in `sequence` until a candidate passes.
    void stepLoop(ST4_SEQUENCE sequence);
    // First (3) or last (4) element through the parent filter.
    void positionByParent(ST4_SEQUENCE sequence);
    // The candidate the parent filter refused stands outside the parent's
    // records in code descriptor order: no later one can pass.
    [[nodiscard]] bool pastTheParent() const;

    std::int32_t m_sortKey;
    std::unique_ptr<ST4RestFilterC> m_rest;
};

}  // namespace ODM
