#pragma once
// Walks the records of one record type along one index of the record layer
// (the index of a key type), one step or one slice of a step at a time. It
// keeps the iteration state and the current record, from whose key every
// step starts. A class's record iterator reads its own record struct
// (ODM_ST4TypedRecordIterator.h); the iterator implementation above it
// slices the steps and hands each record read to the storage's cache.
//
// The record layer keeps one record filter per project and record type.
// Every step first puts the iterator's own filter on the project (a plain
// iterator clears it), so iterators of one project stepped in turn each see
// only their own records.
//
// Blob memory of the current record: the record layer allocates the
// variable-length parts of each record it reads. The iterator owns them
// until the iterator implementation has handed the record's image to the
// cache, which takes them over (forgetCurrentBlobs); a record it only
// passes (a slice that ended on a record the filter refuses, a search that
// found another record) has its parts freed at once, and so has the
// current record when it is replaced or the iterator goes before the hand
// over. The current record never points at parts the cache may free.
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <cstdint>

namespace ODM {

// The comparison of a search that asks for the very record given: equal
// key and the same record number. Beyond the record layer's comparisons.
constexpr int c_compareSameRecord = 6;
// Records one slice of a step examines at most: 100 × 100.
constexpr unsigned long c_sliceBudget = 100;

class ST4RecordIteratorC {
public:
    virtual ~ST4RecordIteratorC() = default;
    ST4RecordIteratorC& operator=(const ST4RecordIteratorC&) = delete;

    // A copy with the same state and current record (without its parts).
    [[nodiscard]] virtual ST4RecordIteratorC* clone() const = 0;
    // Selects the index of `key`: 0, also for an index without records;
    // another code leaves the iterator not positioned.
    [[nodiscard]] virtual short findFirst(ST4_KEYTYPE key) = 0;
    // One slice of a step in `sequence`: 0 a record read, 3368 the budget
    // ran out (continue with the continuation sequence), 3346 no further
    // record, 3336 not positioned, or another failure (then not
    // positioned). Next or previous without a current record: 20011.
    [[nodiscard]] short move(ST4_SEQUENCE sequence, unsigned long budget) { return readRecord(sequence, budget); }
    // One slice of a search from the key of `search` (a record of the
    // iterator's struct): 0 found, 3347 not found, 3368 go on with
    // `continued` set. Comparisons 1 and 6 accept only a record with the
    // searched key; 6 only the very record (a key of 0: 20014).
    [[nodiscard]] short moveEx(const void* search, ST4_KEYTYPE key, int comparison, unsigned long budget,
                               bool continued)
    {
        return findByKey(search, key, comparison, budget, continued);
    }

    // The current record: its primary key (0 when there is none), its image
    // and the image's size.
    [[nodiscard]] virtual std::uint32_t currentKey() const = 0;
    [[nodiscard]] virtual const void* currentImage() const = 0;
    [[nodiscard]] virtual std::uint16_t currentImageSize() const = 0;
    // The current record's parts went to the cache with its image.
    virtual void forgetCurrentBlobs() = 0;

protected:
    explicit ST4RecordIteratorC(short projectHandle) : m_projectHandle(projectHandle) {}
    ST4RecordIteratorC(const ST4RecordIteratorC&) = default;

    [[nodiscard]] virtual short readRecord(ST4_SEQUENCE sequence, unsigned long budget) = 0;
    [[nodiscard]] virtual short findByKey(const void* search, ST4_KEYTYPE key, int comparison, unsigned long budget,
                                          bool continued) = 0;

    short m_projectHandle;
    bool m_positioned = false;
    ST4_ITERATORSTATE m_state{};
};

}  // namespace ODM
