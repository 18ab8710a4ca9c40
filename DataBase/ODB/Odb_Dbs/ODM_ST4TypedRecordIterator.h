#pragma once
// The record iterator of one record struct, and its filtered form, built
// from the struct's traits:
//
//   using RecordT;                              the record struct
//   static constexpr ST4_RECTYPE c_recordType;  its record type
//   static std::uint32_t key(const RecordT&);   its primary key
//   // Whether `found` carries the key of `search` under `key` (any key
//   // type the traits do not know never matches).
//   static bool matchesKey(ST4_KEYTYPE key, const RecordT& found, const RecordT& search);
//   static bool hasBlobs(const RecordT&);       parts are attached
//   static void clearBlobs(RecordT&);           forgets them (no free)
//   static constexpr bool c_hasRecordFilter;    optional: false for a
//                                               type the record layer
//                                               keeps no filter for
//
// A record struct that owns more than its parts (a feature's geometry part)
// and is copied by its own copy operations adds:
//
//   static RecordT withoutBlobs(const RecordT&); a copy without the parts
//   static constexpr bool c_cacheCopiesBlobs;    the cache copies an image's
//                                                parts: they stay the
//                                                iterator's
//
// one whose records include rows that stand for no element of the class
// (a view's rows without the class's part), which steps and searches pass
// over in their direction:
//
//   static bool isElement(const RecordT&);
//
// and one whose iterations the record layer must end (spatial queries):
//
//   static constexpr ST4_KEYTYPE c_spatialKey;   answered from the filter:
//                                                the filter is put on the
//                                                project before it is chosen
//
// Such an iteration is ended (ST4_FinalizeIteration) when a read or the
// choice of the index fails and when the iterator goes, and the end of the
// data keeps the state (the query stays the record layer's).
//
// Included by the sources of the class families only.
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace ODM {

// Frees the parts the record layer allocated for `record` and forgets them;
// a record type without parts has nothing to free.
template <class TraitsT>
void freeRecordBlobs(short projectHandle, typename TraitsT::RecordT& record)
{
    if constexpr (requires(typename TraitsT::RecordT& r) { ST4_FreeBlobMemory(projectHandle, r); }) {
        if (TraitsT::hasBlobs(record)) {
            // A record without one of its parts answers 3334; the others are freed.
            (void)ST4_FreeBlobMemory(projectHandle, record);
            TraitsT::clearBlobs(record);
        }
    }
}

template <class TraitsT>
class ST4TypedRecordIteratorT : public ST4RecordIteratorC {
public:
    using RecordT = typename TraitsT::RecordT;

    explicit ST4TypedRecordIteratorT(short projectHandle) : ST4RecordIteratorC(projectHandle) {}
    ST4TypedRecordIteratorT(const ST4TypedRecordIteratorT& other)
        : ST4RecordIteratorC(other), m_current(withoutBlobs(other.m_current))
    {
    }
    ~ST4TypedRecordIteratorT() override
    {
        finalize();
        freeBlobs(m_current);
    }

    ST4RecordIteratorC* clone() const override { return new ST4TypedRecordIteratorT(*this); }

    short findFirst(ST4_KEYTYPE key) override
    {
        replaceCurrent(RecordT{});
        m_state = ST4_ITERATORSTATE{};
        if constexpr (c_spatial) {
            if (key == TraitsT::c_spatialKey) {
                // The record layer answers the spatial key from the filter:
                // without it the search would run on another's, or none.
                const short filtered = applyFilter();
                if (filtered != ST4_OK) {
                    m_positioned = false;
                    return filtered;
                }
            }
        }
        RecordT probe{};
        const short result = ST4_Find(m_projectHandle, probe, m_state, key, ST4_COMP_EQUAL, 0);
        freeBlobs(probe);
        if (result != ST4_OK && result != ST4_ERR_NOT_FOUND) {
            finalize();
            m_state = ST4_ITERATORSTATE{};
            m_positioned = false;
            return result;
        }
        m_positioned = true;
        return ST4_OK;
    }

    std::uint32_t currentKey() const override { return TraitsT::key(m_current); }
    const void* currentImage() const override { return &m_current; }
    std::uint16_t currentImageSize() const override { return sizeof(RecordT); }
    void forgetCurrentBlobs() override
    {
        if constexpr (!c_cacheCopiesBlobs) {
            TraitsT::clearBlobs(m_current);
        }
    }

protected:
    // Puts the iterator's record filter on the project; the plain iterator
    // clears the type's filter (a type without filter has none to clear),
    // unless no filter was set anywhere since it cleared it last: the read
    // that follows makes the project current itself.
    [[nodiscard]] virtual short applyFilter()
    {
        if constexpr (requires { requires !TraitsT::c_hasRecordFilter; }) {
            return ST4_OK;
        } else {
            const std::uint64_t sets = ST4_FilterSetCount();
            if (m_filterClearedAt == sets) {
                return ST4_OK;
            }
            const short cleared = ST4_ClearFilter(m_projectHandle, TraitsT::c_recordType);
            if (cleared == ST4_OK) {
                m_filterClearedAt = sets;
            }
            return cleared;
        }
    }

    short readRecord(ST4_SEQUENCE sequence, unsigned long budget) override
    {
        if (!m_positioned) {
            replaceCurrent(RecordT{});
            return ST4_ERR_BAD_INDEX;
        }
        // Without a current record (key 0) there is nothing to step from.
        if (TraitsT::key(m_current) == 0 && (sequence == ST4_SEQ_NEXT || sequence == ST4_SEQ_PREVIOUS)) {
            DbErrorC::throwSpecializedError(20011, "", "", TraitsT::c_source, __LINE__);
        }
        const short filtered = applyFilter();
        if (filtered != ST4_OK) {
            return filtered;
        }
        // The step reads over the current record, whose parts go first (the
        // record layer takes the struct without them); a struct that owns
        // more than its parts is read into a copy without them.
        short result = ST4_OK;
        if constexpr (c_readsInPlace) {
            freeBlobs(m_current);
            result = readOn(m_current, sequence, budget);
            if (result != ST4_OK && result != ST4_ERR_BUDGET) {
                TraitsT::clearBlobs(m_current);  // a failed read hands over no parts
            }
        } else {
            RecordT record = withoutBlobs(m_current);
            result = readOn(record, sequence, budget);
            if (result == ST4_OK || result == ST4_ERR_BUDGET) {
                replaceCurrent(std::move(record));
            }
        }
        if (result == ST4_ERR_BUDGET) {
            freeBlobs(m_current);  // its parts stay only when it is the result (for the cache)
        } else if (result == ST4_ERR_NO_DATA) {
            replaceCurrent(RecordT{});
            if constexpr (!c_spatial) {
                m_state.recordNumber = 0;
            }
        } else if (result != ST4_OK) {
            lose();
        }
        return result;
    }

    short findByKey(const void* search, ST4_KEYTYPE key, int comparison, unsigned long budget,
                    bool continued) override
    {
        const RecordT& wanted = *static_cast<const RecordT*>(search);
        if (comparison == c_compareSameRecord && TraitsT::key(wanted) == 0) {
            DbErrorC::throwSpecializedError(20014, "", "", TraitsT::c_source, __LINE__);
        }
        const short filtered = applyFilter();
        if (filtered != ST4_OK) {
            return filtered;
        }
        RecordT record = withoutBlobs(continued ? m_current : wanted);
        const bool backwards = comparison == ST4_COMP_LESS || comparison == ST4_COMP_LESS_EQUAL;
        const ST4_SEQUENCE searchOn = backwards ? ST4_SEQ_PREVIOUS : ST4_SEQ_NEXT;
        short result;
        if (continued) {
            result = ST4_Read(m_projectHandle, record, m_state, searchOn, budget);
        } else {
            const auto recordComparison =
                ST4_COMPTYPE(comparison == c_compareSameRecord ? int(ST4_COMP_EQUAL) : comparison);
            result = ST4_Find(m_projectHandle, record, m_state, key, recordComparison, budget);
            if (result != ST4_OK && result != ST4_ERR_NOT_FOUND && result != ST4_ERR_BUDGET) {
                m_positioned = false;
            }
        }
        while (result == ST4_OK && !isElement(record)) {
            freeBlobs(record);
            result = ST4_Read(m_projectHandle, record, m_state, searchOn, budget);
            if (result == ST4_ERR_NO_DATA) {
                result = ST4_ERR_NOT_FOUND;
            }
        }
        if (result == ST4_OK && (comparison == ST4_COMP_EQUAL || comparison == c_compareSameRecord)) {
            if (!TraitsT::matchesKey(key, record, wanted)) {
                result = ST4_ERR_NOT_FOUND;
            } else if (comparison == c_compareSameRecord && TraitsT::key(record) != TraitsT::key(wanted)) {
                result = ST4_ERR_BUDGET;  // another record of the key: go on searching
            }
        }
        takeRecord(record, result == ST4_OK);
        return result;
    }

private:
    static constexpr bool c_spatial = requires { TraitsT::c_spatialKey; };
    static constexpr bool c_cacheCopiesBlobs = [] {
        if constexpr (requires { TraitsT::c_cacheCopiesBlobs; }) {
            return TraitsT::c_cacheCopiesBlobs;
        } else {
            return false;
        }
    }();

    static constexpr bool c_readsInPlace = !requires(const RecordT& r) { TraitsT::withoutBlobs(r); };

    // The step into `record`, on over the rows that are no element.
    short readOn(RecordT& record, ST4_SEQUENCE sequence, unsigned long budget)
    {
        short result = ST4_Read(m_projectHandle, record, m_state, sequence, budget);
        while (result == ST4_OK && !isElement(record)) {
            freeBlobs(record);
            result = ST4_Read(m_projectHandle, record, m_state, onward(sequence), budget);
        }
        return result;
    }

    static bool isElement(const RecordT& record)
    {
        if constexpr (requires { TraitsT::isElement(record); }) {
            return TraitsT::isElement(record);
        } else {
            return true;
        }
    }
    // The step that passes over a row that is no element: on in the
    // direction of `sequence` (the first and next rows forwards).
    static ST4_SEQUENCE onward(ST4_SEQUENCE sequence)
    {
        return sequence == ST4_SEQ_FIRST || sequence == ST4_SEQ_NEXT ? ST4_SEQ_NEXT : ST4_SEQ_PREVIOUS;
    }

    static RecordT withoutBlobs(const RecordT& record)
    {
        if constexpr (requires { TraitsT::withoutBlobs(record); }) {
            return TraitsT::withoutBlobs(record);
        } else {
            RecordT copy = record;
            TraitsT::clearBlobs(copy);
            return copy;
        }
    }

    // Ends a spatial iteration in the record layer.
    void finalize()
    {
        if constexpr (c_spatial) {
            // Any other iteration answers 3334: nothing to end.
            (void)ST4_FinalizeIteration(m_projectHandle, TraitsT::c_recordType, m_state);
        }
    }

    void freeBlobs(RecordT& record) { freeRecordBlobs<TraitsT>(m_projectHandle, record); }

    // Moved in: the record's parts get no second owner.
    void replaceCurrent(RecordT&& record)
    {
        freeBlobs(m_current);
        m_current = std::move(record);
    }

    // The record read becomes the current one; its parts stay only when it
    // is the result (for the cache).
    void takeRecord(RecordT& record, bool result)
    {
        if (!result) {
            freeBlobs(record);
        }
        replaceCurrent(std::move(record));
    }

    void lose()
    {
        finalize();
        replaceCurrent(RecordT{});
        m_state = ST4_ITERATORSTATE{};
        m_positioned = false;
    }

    RecordT m_current{};
    // The filter set count at the plain iterator's last clear; a clone
    // clears again.
    std::uint64_t m_filterClearedAt = c_neverCleared;
    static constexpr std::uint64_t c_neverCleared = ~std::uint64_t{0};
};

// The record iterator that puts a record filter on the project before each
// step. WrapperT holds the filter, shared by the iterator's clones:
// `apply(projectHandle)` sets or clears it, `clone()` shares it.
template <class TraitsT, class WrapperT>
class ST4FilteredRecordIteratorT : public ST4TypedRecordIteratorT<TraitsT> {
public:
    ST4FilteredRecordIteratorT(short projectHandle, std::unique_ptr<WrapperT> wrapper)
        : ST4TypedRecordIteratorT<TraitsT>(projectHandle), m_wrapper(std::move(wrapper))
    {
    }
    ST4FilteredRecordIteratorT(const ST4FilteredRecordIteratorT& other)
        : ST4TypedRecordIteratorT<TraitsT>(other), m_wrapper(other.m_wrapper ? other.m_wrapper->clone() : nullptr)
    {
    }

    ST4RecordIteratorC* clone() const override { return new ST4FilteredRecordIteratorT(*this); }

protected:
    short applyFilter() override
    {
        return m_wrapper ? m_wrapper->apply(this->m_projectHandle)
                         : ST4TypedRecordIteratorT<TraitsT>::applyFilter();
    }

private:
    std::unique_ptr<WrapperT> m_wrapper;
};

}  // namespace ODM
