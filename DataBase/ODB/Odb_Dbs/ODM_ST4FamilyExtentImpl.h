#pragma once
// The extent implementation of a class family (ODM_ST4ExtentBaseImpl.h):
// FamilyT names what differs between the families:
//
//   using IteratorImplT;                        the family's iterator
//                                               implementation
//   static constexpr ST4_RECTYPE c_recordType;  its records
//   static constexpr const char* c_name;        the extent in read errors
//   static ST4_KEYTYPE toKeyType(std::int32_t sortKey);
//   // The record iterator of a selection and the iterator implementation
//   // over it (null filter: all objects).
//   static std::unique_ptr<ST4RecordIteratorC> recordIterator(short projectHandle, const AnyFilterC* filter);
//   static std::unique_ptr<IteratorImplT> iteratorImpl(const DatabaseRefC&, SortorderEnumT, DbAbortTesterI*,
//                                                      std::int32_t sortKey, const AnyFilterC* filter);
//
// A family whose filters split into a record filter and rest filters
// (ODM_ST4SpatialExtentImpl.h) has `mapFilter(filter)` instead: a selection
// maps its filter once and hands the mapping (null filter: an empty one) to
// both functions in place of the filter, each taking its part.
//
// Included by the sources of the class families only.
#include "ODB/Odb_Dbs/ODM_ST4ExtentBaseImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordIterator.h"

#include <memory>
#include <string>
#include <utility>

namespace ODM {

template <class FamilyT>
class ST4FamilyExtentImplT : public ST4ExtentBaseImplC {
public:
    ST4FamilyExtentImplT(short projectHandle, const DatabaseRefC& database)
        : ST4ExtentBaseImplC(projectHandle, database)
    {
    }

    [[nodiscard]] ExtentImplI* clone() const override { return new ST4FamilyExtentImplT(*this); }
    // The number of the family's records.
    [[nodiscard]] std::uint32_t cardinality() override { return countRecords(FamilyT::c_recordType); }
    // 20003 without sort criterion, 20009 for an iterator this extent did
    // not make.
    [[nodiscard]] bool find(IteratorImplI* iterator, d_ObjectC* object, const AnySortCriterionC* sort,
                            int comparison) override
    {
        return findWith<typename FamilyT::IteratorImplT>(iterator, object, sort, comparison, &FamilyT::toKeyType);
    }

protected:
    [[nodiscard]] std::unique_ptr<IteratorImplI> createIterator(const AnyFilterC* filter,
                                                                const AnySortCriterionC* sort,
                                                                DbAbortTesterI* abort) override
    {
        const SortorderEnumT order = sort != nullptr ? sort->getSortOrder() : SO_Ascending;
        const std::int32_t sortKey = sort != nullptr ? sort->getSortKey() : 0;
        if constexpr (requires(const AnyFilterC* f) { FamilyT::mapFilter(f); }) {
            decltype(FamilyT::mapFilter(filter)) mapping;
            if (filter != nullptr) {
                mapping = FamilyT::mapFilter(filter);
            }
            return started(FamilyT::recordIterator(m_projectHandle, mapping), sortKey,
                           [&] { return FamilyT::iteratorImpl(m_database, order, abort, sortKey, mapping); });
        } else {
            return started(FamilyT::recordIterator(m_projectHandle, filter), sortKey,
                           [&] { return FamilyT::iteratorImpl(m_database, order, abort, sortKey, filter); });
        }
    }

    ST4FamilyExtentImplT(const ST4FamilyExtentImplT&) = default;

private:
    // The implementation `makeImpl` makes, over `records` once they have
    // selected the index of `sortKey` (the record layer's failure raised).
    template <class MakeImplT>
    [[nodiscard]] std::unique_ptr<IteratorImplI> started(std::unique_ptr<ST4RecordIteratorC> records,
                                                         std::int32_t sortKey, MakeImplT makeImpl)
    {
        const short selected = records->findFirst(FamilyT::toKeyType(sortKey));
        if (selected != ST4_OK) {
            throwReadError(selected, std::string(FamilyT::c_name) + "::selectIndex\n", __LINE__);
        }
        auto impl = makeImpl();
        impl->setRecordIterator(std::move(records));
        impl->reset(false);
        return impl;
    }
};

}  // namespace ODM
