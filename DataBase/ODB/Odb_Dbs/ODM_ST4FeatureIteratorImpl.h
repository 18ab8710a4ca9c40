#pragma once
// The iterator implementations of features: the record-backed iteration
// over feature records, searching from a feature object; and the filtered
// one, which tests the filters the record layer cannot apply on each loaded
// candidate. With the filter of one application's features it finds the
// first and last of them through the index on creator application and
// creation time, iterates in that order from then on, and ends at the
// first feature of another application.
#include "ODB/Odb_Dbs/ODM_ST4IteratorBaseImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilter.h"

#include <cstdint>
#include <memory>

namespace ODM {

class ST4FeatureIteratorImplC : public ST4IteratorBaseImplC {
public:
    ST4FeatureIteratorImplC(const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort);
    [[nodiscard]] IteratorImplI* clone() const override { return new ST4FeatureIteratorImplC(*this); }
    // 20003 for a null object, 20005 for one that is not a feature.
    [[nodiscard]] bool FW_find(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison) override;

protected:
    ST4FeatureIteratorImplC(const ST4FeatureIteratorImplC&) = default;

    // The search from `object`; `test` as findRecord's.
    [[nodiscard]] bool findFeature(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison,
                                   const FoundTestT& test);
};

class ST4FeatureFilteredIteratorImplC : public ST4FeatureIteratorImplC {
public:
    // `sortKey` is the selection's; the rest filter comes with setFilter.
    ST4FeatureFilteredIteratorImplC(const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort,
                                    std::int32_t sortKey);
    [[nodiscard]] IteratorImplI* clone() const override { return new ST4FeatureFilteredIteratorImplC(*this); }

    // Takes the rest filter (a filter or list of filters of features) over.
    void setFilter(std::unique_ptr<AnyFilterC> rest);
    [[nodiscard]] bool FW_find(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison) override;

    // The filter of one application's features in `filter`, or null.
    [[nodiscard]] static const AnyFilterC* findApplicationFilter(const AnyFilterC& filter);

protected:
    void moveIterator(ST4_SEQUENCE sequence) override;

private:
    ST4FeatureFilteredIteratorImplC(const ST4FeatureFilteredIteratorImplC& other);

    // Steps until a candidate passes, the data ends, the abort tester stops
    // or, in application order, another application's features begin.
    void stepFiltered(ST4_SEQUENCE sequence);
    void positionByApplication(const AnyFilterC& application, ST4_SEQUENCE sequence);
    // Whether another application's features began: the candidate refused
    // was not of the positioning application, in its order.
    [[nodiscard]] bool pastApplication() const;

    std::int32_t m_sortKey;
    std::unique_ptr<ST4RestFilterC> m_rest;
};

}  // namespace ODM
