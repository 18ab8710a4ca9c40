#pragma once
// The extent of features: ordered by unique id (sort key 0, the storage
// order), feature id (1), creation time (2), modification time (3),
// creator application and creation time (4), geometry type, feature type
// and id (5), or spatially (6: through the feature quadtree, ascending
// only, with a rectangle or distance filter). Filters the record layer can
// apply become its feature filter; the others are tested on each loaded
// candidate.
#include "ODB/Odb_Dbs/ODM_ST4ExtentBaseImpl.h"

namespace ODM {

class ST4FeatureExtentImplC : public ST4ExtentBaseImplC {
public:
    ST4FeatureExtentImplC(short projectHandle, const DatabaseRefC& database)
        : ST4ExtentBaseImplC(projectHandle, database)
    {
    }

    [[nodiscard]] ExtentImplI* clone() const override { return new ST4FeatureExtentImplC(*this); }
    // The number of feature records.
    [[nodiscard]] std::uint32_t cardinality() override;
    // 20003 without sort criterion, 20030 for the spatial order, 20009 for
    // an iterator this extent did not make.
    [[nodiscard]] bool find(IteratorImplI* iterator, d_ObjectC* object, const AnySortCriterionC* sort,
                            int comparison) override;

    // The record index of a sort key (any other key: the storage order).
    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);

protected:
    // The spatial order: 20030 without a filter that restricts or orders by
    // position, then 20001 for the descending order.
    [[nodiscard]] std::unique_ptr<IteratorImplI> createIterator(const AnyFilterC* filter,
                                                                const AnySortCriterionC* sort,
                                                                DbAbortTesterI* abort) override;

private:
    ST4FeatureExtentImplC(const ST4FeatureExtentImplC&) = default;
};

}  // namespace ODM
