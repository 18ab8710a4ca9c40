#pragma once
// The extent implementation (ODM_ST4FamilyExtentImpl.h) of a class whose
// selection filters split into a record filter the record layer applies
// while it reads and rest filters tested on each loaded candidate, and
// which has a spatial order (through a quadtree: ascending only, and only
// under a filter that restricts or orders by position, else 20030, then
// 20001 for the descending order).
// FamilyT derives from ST4SplitFilterFamilyT<FamilyT> and names what
// differs between the families:
//
//   using ObjectT;                                the class
//   using IteratorImplT;                          its iterator
//   using FilteredIteratorImplT;                  implementations, plain and
//                                                 with rest filters
//   using RecordIteratorT;                        its record iterators, plain
//   using FilteredRecordIteratorT;                and with a record filter
//   static constexpr ST4_RECTYPE c_recordType;    what the cardinality counts
//   static constexpr const char* c_name;          the extent in read errors
//   static constexpr std::int32_t c_spatialSortKey;
//   static constexpr const char* c_source;        the unit its errors name
//   static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
//   // The split of a selection's filter: `wrapper` (record filter) and
//   // `rest`, each null when it holds nothing.
//   static auto mapFilter(const AnyFilterC* filter);
//
// Included by the sources of the class families only.
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordIterator.h"
#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"
#include "ODB/Odb_Ool/ODM_Filter.h"

#include <memory>
#include <string>
#include <utility>

namespace ODM {

// What a family whose filters split (FamilyT, deriving from this) gives
// ODM_ST4FamilyExtentImpl.h: the record iterator with the record filter,
// the iterator implementation with the rest filters, each taking its part
// of the selection's one mapping.
template <class FamilyT>
struct ST4SplitFilterFamilyT {
    template <class MappingT>
    [[nodiscard]] static std::unique_ptr<ST4RecordIteratorC> recordIterator(short projectHandle, MappingT& mapping)
    {
        if (mapping.wrapper) {
            return std::make_unique<typename FamilyT::FilteredRecordIteratorT>(projectHandle,
                                                                               std::move(mapping.wrapper));
        }
        return std::make_unique<typename FamilyT::RecordIteratorT>(projectHandle);
    }
    // A pointer to the family's IteratorImplT.
    template <class MappingT>
    [[nodiscard]] static auto iteratorImpl(const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort,
                                           std::int32_t sortKey, MappingT& mapping)
    {
        std::unique_ptr<typename FamilyT::IteratorImplT> impl;
        if (mapping.rest) {
            auto filtered = std::make_unique<typename FamilyT::FilteredIteratorImplT>(database, order, abort, sortKey);
            filtered->setFilter(std::move(mapping.rest));
            impl = std::move(filtered);
        } else {
            impl = std::make_unique<typename FamilyT::IteratorImplT>(database, order, abort);
        }
        return impl;
    }
};

template <class FamilyT>
class ST4SpatialExtentImplT : public ST4FamilyExtentImplT<FamilyT> {
    using BaseT = ST4FamilyExtentImplT<FamilyT>;

public:
    using BaseT::BaseT;

    [[nodiscard]] ExtentImplI* clone() const override { return new ST4SpatialExtentImplT(*this); }
    // 20030 for the spatial order, else as every family.
    [[nodiscard]] bool find(IteratorImplI* iterator, d_ObjectC* object, const AnySortCriterionC* sort,
                            int comparison) override
    {
        if (sort != nullptr && sort->getSortKey() == FamilyT::c_spatialSortKey) {
            DbErrorC::throwSpecializedError(20030, "", "", FamilyT::c_source, __LINE__);
        }
        return BaseT::find(iterator, object, sort, comparison);
    }

protected:
    [[nodiscard]] std::unique_ptr<IteratorImplI> createIterator(const AnyFilterC* filter,
                                                                const AnySortCriterionC* sort,
                                                                DbAbortTesterI* abort) override
    {
        if (sort != nullptr && sort->getSortKey() == FamilyT::c_spatialSortKey) {
            const auto* typed = dynamic_cast<const FilterC<typename FamilyT::ObjectT>*>(filter);
            if (typed == nullptr || !typed->isSpatialFilter()) {
                DbErrorC::throwSpecializedError(20030, "", "", FamilyT::c_source, __LINE__);
            }
            if (sort->getSortOrder() == SO_Descending) {
                DbErrorC::throwSpecializedError(20001, "", "", FamilyT::c_source, __LINE__);
            }
        }
        return BaseT::createIterator(filter, sort, abort);
    }

private:
    ST4SpatialExtentImplT(const ST4SpatialExtentImplT&) = default;
};

}  // namespace ODM
