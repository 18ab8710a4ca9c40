#pragma once
// The filtered iterator implementation of a class family the record layer
// keeps no filter for: the selection's filters are tested on each loaded
// candidate (from the cache its step has just filled), and the iterator
// stands only on those that pass.
//
// One filter of the family, the positioning filter (the objects of one
// parent), may also be a shortcut: positioned on the first or last element,
// the iteration jumps to the parent's records through the index on the
// parent and goes on in that order, ending at the first candidate of
// another parent. FilteringT names what differs between the families:
//
//   using MapperT;                  the family's mapper (what
//                                   ST4ObjectIteratorImplT needs of it)
//   static constexpr const char* c_source;   the unit its errors name
//
// and, for a family with a positioning filter:
//
//   using PositioningFilterT;       the positioning filter's class
//   using FilterListT;              the family's filter list
//   // The parent's order, index and first search for `filter`.
//   static ST4PositioningT positioning(const PositioningFilterT& filter);
//   // Gives `probe` the key of the parent's first record, or with `last`
//   // a key no record of the parent lies above.
//   static void aimProbe(MapperT::ObjectT& probe, const PositioningFilterT& filter, bool last);
//
// Candidates are counted per step: with an abort tester, it is asked at
// every tenth candidate (the 9th, 19th, ...), and an answer of true leaves
// the iterator on no element. When the transaction allows dirty reads
// only, the storage and transaction mutex are given up once per candidate.
//
// Included by the sources of the class families only.
#include "Api/ODM_DbAbortTesterI.h"
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4ObjectIteratorImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilter.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"
#include "ODB/Odb_Ool/ODM_AnyFilterList.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <cstdint>
#include <memory>

namespace ODM {

// How a positioning filter reaches its parent's records: the sort key of
// the parent's order, its index, and the comparison that searches the
// parent's first record.
struct ST4PositioningT {
    std::int32_t sortKey;
    ST4_KEYTYPE key;
    int firstComparison;
};

// Whether `filter` can be tested on an object of ObjectT: a filter of the
// class, or a list of such filters.
template <class ObjectT>
bool testsObjectsOf(const AnyFilterC& filter)
{
    if (dynamic_cast<const FilterC<ObjectT>*>(&filter) != nullptr) {
        return true;
    }
    const auto* list = dynamic_cast<const AnyFilterListC*>(&filter);
    if (list == nullptr) {
        return false;
    }
    for (const AnyFilterC* member : list->getMembers()) {
        if (member == nullptr || !testsObjectsOf<ObjectT>(*member)) {
            return false;
        }
    }
    return true;
}

// The positioning filter's class of a family (any filter for a family
// without one) and whether there is one.
template <class FilteringT>
struct ST4PositioningOfT {
    using FilterT = AnyFilterC;
    static constexpr bool c_positions = false;
};
template <class FilteringT>
    requires requires { typename FilteringT::PositioningFilterT; }
struct ST4PositioningOfT<FilteringT> {
    using FilterT = typename FilteringT::PositioningFilterT;
    static constexpr bool c_positions = true;
};

template <class FilteringT>
class ST4RestFilteredIteratorImplT : public ST4ObjectIteratorImplT<typename FilteringT::MapperT> {
    using MapperT = typename FilteringT::MapperT;
    using BaseT = ST4ObjectIteratorImplT<MapperT>;
    using FoundT = typename BaseT::FoundT;
    using PositioningFilterT = typename ST4PositioningOfT<FilteringT>::FilterT;
    static constexpr bool c_positions = ST4PositioningOfT<FilteringT>::c_positions;

public:
    // Without a filter until setFilter; `sortKey` is the selection's.
    ST4RestFilteredIteratorImplT(const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort,
                                 std::int32_t sortKey)
        : BaseT(database, order, abort), m_sortKey(sortKey)
    {
    }

    [[nodiscard]] IteratorImplI* clone() const override { return new ST4RestFilteredIteratorImplT(*this); }

    // Takes `filter` over: a filter of the family's class or a list of
    // such filters. A filter of another class can be tested on no object
    // of the family: 20005.
    void setFilter(std::unique_ptr<AnyFilterC> filter)
    {
        if (!testsObjectsOf<typename MapperT::ObjectT>(*filter)) {
            DbErrorC::throwSpecializedError(20005, "", "", FilteringT::c_source, __LINE__);
        }
        m_rest = std::make_unique<ST4RestFilterC>(*this->storage().createClassMapper(MapperT::c_classId),
                                                  std::move(filter), &findPositioning);
    }

    // The first record from the search that passes the filters; searching
    // in the parent's order ends at the first one the positioning filter
    // refuses.
    [[nodiscard]] bool FW_find(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison) override
    {
        if (!m_rest) {
            return BaseT::FW_find(object, key, order, comparison);
        }
        return this->findObject(object, key, order, comparison, [this](const ObjectIdC& id) {
            if (m_rest->acceptCurrent(id)) {
                return FoundT::Take;
            }
            return pastTheParent() ? FoundT::Stop : FoundT::SearchOn;
        });
    }

    // The positioning filter of `filter`: itself, or the first of a list's;
    // null for a family without one.
    [[nodiscard]] static const AnyFilterC* findPositioning(const AnyFilterC& filter)
    {
        if constexpr (c_positions) {
            if (const auto* positioning = dynamic_cast<const PositioningFilterT*>(&filter)) {
                return positioning;
            }
            if (const auto* list = dynamic_cast<const typename FilteringT::FilterListT*>(&filter)) {
                for (const AnyFilterC* member : list->members().getMembers()) {
                    if (const auto* positioning = dynamic_cast<const PositioningFilterT*>(member)) {
                        return positioning;
                    }
                }
            }
        }
        return nullptr;
    }

protected:
    void moveIterator(ST4_SEQUENCE sequence) override
    {
        if constexpr (c_positions) {
            if (m_rest && (sequence == ST4_SEQ_FIRST || sequence == ST4_SEQ_LAST)) {
                if (const auto* parent = positioningFilter()) {
                    const ST4PositioningT positioning = FilteringT::positioning(*parent);
                    if (m_sortKey == 0 || m_sortKey == positioning.sortKey) {
                        m_sortKey = positioning.sortKey;
                        positionByParent(*parent, positioning, sequence);
                        return;
                    }
                }
            }
        }
        stepLoop(sequence);
    }

private:
    ST4RestFilteredIteratorImplT(const ST4RestFilteredIteratorImplT& other)
        : BaseT(other), m_sortKey(other.m_sortKey),
          m_rest(other.m_rest ? std::make_unique<ST4RestFilterC>(*other.m_rest) : nullptr)
    {
    }

    // Steps in `sequence` until a candidate passes.
    void stepLoop(ST4_SEQUENCE sequence)
    {
        ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
        const bool yields = this->transactionAllowsDirtyReadsOnly();
        unsigned candidates = 0;
        for (;;) {
            BaseT::moveIterator(sequence);
            sequence = this->continuationSequence(sequence);
            if (!this->not_done()) {
                return;
            }
            if (DbAbortTesterI* abort = this->abortTester()) {
                ++candidates;
                if (candidates % kCandidatesPerAsk == kCandidatesPerAsk - 1 && abort->AbortRequested()) {
                    this->dropElement();
                    return;
                }
            }
            if (yields) {
                lock.yield(NamedMutexC::getTransactionMutex());
            }
            if (!m_rest || m_rest->acceptCurrent(this->currentId())) {
                return;
            }
            if (pastTheParent()) {
                this->dropElement();
                return;
            }
        }
    }

    // The rest filter's positioning filter, or null.
    [[nodiscard]] const PositioningFilterT* positioningFilter() const
    {
        return static_cast<const PositioningFilterT*>(m_rest->positioningFilter());
    }

    // First (3) or last (4) element through the positioning filter.
    void positionByParent(const PositioningFilterT& parent, const ST4PositioningT& positioning,
                          ST4_SEQUENCE sequence)
    {
        typename MapperT::ObjectT probe;
        FilteringT::aimProbe(probe, parent, sequence == ST4_SEQ_LAST);
        if (sequence == ST4_SEQ_FIRST) {
            // Stands on nothing when false.
            (void)FW_find(&probe, positioning.key, this->order(), positioning.firstComparison);
            return;
        }
        // Just past the parent's records, then back into them; without a
        // record past them, from the very last record.
        const bool past = BaseT::FW_find(&probe, positioning.key, this->order(), ST4_COMP_GREATER);
        stepLoop(past ? ST4_SEQ_PREVIOUS : ST4_SEQ_LAST);
    }

    // The candidate the positioning filter refused stands outside the
    // parent's records in the parent's order: no later one can pass.
    [[nodiscard]] bool pastTheParent() const
    {
        if constexpr (c_positions) {
            const auto* parent = positioningFilter();
            return parent != nullptr && m_sortKey == FilteringT::positioning(*parent).sortKey &&
                   !m_rest->positioningPassed();
        } else {
            return false;
        }
    }

    // The abort tester is asked at every tenth candidate.
    static constexpr unsigned kCandidatesPerAsk = 10;

    std::int32_t m_sortKey;
    std::unique_ptr<ST4RestFilterC> m_rest;
};

// The extent family (ODM_ST4FamilyExtentImpl.h) of a class filtered this
// way: as a class without filters (ODM_ST4UnfilteredFamily.h), but a
// selection with a filter gets the filtered implementation (20005 for a
// filter of another class). A family of more than two orders hides
// toKeyType with its own.
template <class FilteringT, ST4_KEYTYPE SecondKey>
struct ST4RestFilteredFamilyT : ST4UnfilteredFamilyT<typename FilteringT::MapperT, SecondKey> {
    using IteratorImplT = ST4ObjectIteratorImplT<typename FilteringT::MapperT>;

    [[nodiscard]] static std::unique_ptr<IteratorImplT> iteratorImpl(const DatabaseRefC& database,
                                                                     SortorderEnumT order, DbAbortTesterI* abort,
                                                                     std::int32_t sortKey, const AnyFilterC* filter)
    {
        if (filter == nullptr) {
            return std::make_unique<IteratorImplT>(database, order, abort);
        }
        auto filtered = std::make_unique<ST4RestFilteredIteratorImplT<FilteringT>>(database, order, abort, sortKey);
        filtered->setFilter(std::unique_ptr<AnyFilterC>(filter->clone()));
        return filtered;
    }
};

}  // namespace ODM
