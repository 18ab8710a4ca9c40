#pragma once
// The record-backed iterator implementation: walks a class's records with
// its record iterator in the order of one index, ascending or descending,
// and stands on the object of the record read last.
//
// Slices. A step or a search reads in slices of at most 10,000 examined
// records (the record layer stops a filtered read there and answers 3368).
// Between slices the abort tester (if any) is asked: when it answers true
// the iterator stands on nothing and no error is raised. When the calling
// task's transaction was begun allowing dirty reads only, both the storage
// and the transaction mutex are given up between slices, so other tasks
// get at the job in the middle of a long scan; the scan then goes on from
// the record where the slice stopped.
//
// The cache. Each record a step stands on goes, as its image with its
// variable-length parts, into the storage's cache under its object id: the
// mapper's read of the element takes it from there instead of reading the
// record again.
//
// Every operation but not_done and get_element takes the storage mutex and
// needs an active transaction of the calling task (20047), in which the
// iterator's database is enlisted.
#include "ODB/Odb_Dbs/ODM_IteratorImplI.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"
#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"

#include <functional>
#include <memory>
#include <string>

namespace ODM {

class DbAbortTesterI;
class ST4RecordIteratorC;
class ST4StorageC;
class d_ObjectC;

class ST4IteratorBaseImplC : public IteratorImplI {
public:
    ~ST4IteratorBaseImplC() override;

    // Takes `records` over (positioned on the index of the iteration).
    void setRecordIterator(std::unique_ptr<ST4RecordIteratorC> records);

    // To the first element of the iteration order, or with `toEnd` to the
    // last.
    void reset(bool toEnd) override;
    [[nodiscard]] bool not_done() const override { return m_hasElement; }
    void advance() override;
    void stepBack() override;
    // A reference to the element's object id; `out` unchanged without one.
    void get_element(d_Ref_AnyC& out) override;

    // Stands on the record of `object` under `key` by `comparison` (the
    // record layer's 1 to 5, or 6 for the very record); from then on the
    // iteration goes in `order`. False when there is none.
    [[nodiscard]] virtual bool FW_find(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison) = 0;

protected:
    // What a search makes of a record it found (see findRecord).
    enum class FoundT { Take, SearchOn, Stop };
    using FoundTestT = std::function<FoundT(const ObjectIdC&)>;

    // `className` names the implementation in read errors.
    ST4IteratorBaseImplC(const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort,
                         DomainClassIDEnumT classId, const char* className);
    ST4IteratorBaseImplC(const ST4IteratorBaseImplC& other);

    // One step in `sequence`: stands on the record read (its image in the
    // cache) or on nothing at the end or when the abort tester stopped it.
    virtual void moveIterator(ST4_SEQUENCE sequence);
    // The search of FW_find from `search` (a record of the record
    // iterator's struct). With `test`, each record found (its image already
    // in the cache) is taken, searched on from, or ends the search with
    // nothing found.
    [[nodiscard]] bool findRecord(const void* search, ST4_KEYTYPE key, SortorderEnumT order, int comparison,
                                  const FoundTestT& test = {});
    [[nodiscard]] ST4StorageC& storage() const { return *m_storage; }
    [[nodiscard]] const DatabaseRefC& database() const { return m_database; }
    [[nodiscard]] const ObjectIdC& currentId() const { return m_currentId; }
    [[nodiscard]] SortorderEnumT order() const { return m_order; }
    [[nodiscard]] DbAbortTesterI* abortTester() const { return m_abort; }
    // The iterator stands on nothing.
    void dropElement() { m_hasElement = false; }
    // The step that goes on after `sequence`: backwards after a backward
    // step or the last element, else forwards.
    [[nodiscard]] static ST4_SEQUENCE continuationSequence(ST4_SEQUENCE sequence);
    // The calling task's transaction was begun allowing dirty reads only.
    [[nodiscard]] static bool transactionAllowsDirtyReadsOnly();

private:
    // Once per step or search, under the storage mutex: enlists the
    // database in the calling task's transaction and activates the work
    // database; whether the locks are yielded between slices (the
    // transaction allows dirty reads only).
    [[nodiscard]] bool beginRead();
    // Calls `slice(continued)` under `lock` until it answers anything but
    // 3368 (3365 when the abort tester stops the scan).
    template <class SliceT>
    [[nodiscard]] short readInSlices(class ObjectLayerLockC& lock, bool yields, SliceT slice);
    // Between two slices: whether the abort tester stops the scan; else
    // the locks are yielded when the transaction allows dirty reads only.
    [[nodiscard]] bool betweenSlices(class ObjectLayerLockC& lock, bool yields);
    void cacheRecord();
    [[noreturn]] void throwReadError(short code, const std::string& message, unsigned long line) const;

    DatabaseRefC m_database;
    bool m_hasElement = false;
    ObjectIdC m_currentId;
    SortorderEnumT m_order;
    std::unique_ptr<ST4RecordIteratorC> m_records;
    ST4StorageC* m_storage = nullptr;
    DbAbortTesterI* m_abort = nullptr;
    DomainClassIDEnumT m_classId;
    const char* m_className;
};

}  // namespace ODM
