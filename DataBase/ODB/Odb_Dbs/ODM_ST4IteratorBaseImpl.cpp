/*
 * Moves a position over a class's records and hands each record it lands on to the storage's
 * cache. The public steps translate the iteration order into a record layer sequence and end in
 * moveIterator; searches go through findRecord. Both take the storage mutex, call beginRead once
 * and then read through readInSlices, which repeats the read until it gives a final result. A
 * success ends in cacheRecord, which sets the current id; get_element later gives out that id
 * without reading again. A record iterator has to be set before the first step or search.
 */
#include "ODB/Odb_Dbs/ODM_ST4IteratorBaseImpl.h"

#include "Api/ODM_DbAbortTesterI.h"
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4ExtentBaseImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

namespace ODM {

namespace {

constexpr const char* kST4IteratorBaseImplSource = "DataBase/ODB/Odb_Dbs/ODM_ST4IteratorBaseImpl";

}  // namespace

ST4_SEQUENCE ST4IteratorBaseImplC::continuationSequence(ST4_SEQUENCE sequence)
{
    // A slice that ran out of budget during "last" has to go on with "previous": asking for "last"
    // again would start over at the end of the index and use up the same budget without getting
    // further.
    return sequence == ST4_SEQ_PREVIOUS || sequence == ST4_SEQ_LAST ? ST4_SEQ_PREVIOUS : ST4_SEQ_NEXT;
}

bool ST4IteratorBaseImplC::transactionAllowsDirtyReadsOnly()
{
    const d_TransactionC* transaction = d_TransactionC::current();
    // Without a current transaction the answer is false.
    return transaction != nullptr && transaction->getAllowDirtyReadOnly();
}

ST4IteratorBaseImplC::ST4IteratorBaseImplC(const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort,
                                           DomainClassIDEnumT classId, const char* className)
    : m_database(database), m_order(order),
      m_storage(&st4StorageOf(database)), m_abort(abort), m_classId(classId), m_className(className)
{
}

// The record iterator is cloned so that the copy moves independently of the original, while the
// storage and the abort tester are shared. A source without a record iterator gives a copy without
// one.
ST4IteratorBaseImplC::ST4IteratorBaseImplC(const ST4IteratorBaseImplC& other)
    : IteratorImplI(other), m_database(other.m_database), m_hasElement(other.m_hasElement),
      m_currentId(other.m_currentId), m_order(other.m_order),
      m_records(other.m_records ? other.m_records->clone() : nullptr), m_storage(other.m_storage),
      m_abort(other.m_abort), m_classId(other.m_classId), m_className(other.m_className)
{
}

// Defined here because the header only forward-declares the record iterator, and destroying the
// unique_ptr needs its full type.
ST4IteratorBaseImplC::~ST4IteratorBaseImplC() = default;

void ST4IteratorBaseImplC::setRecordIterator(std::unique_ptr<ST4RecordIteratorC> records)
{
    m_records = std::move(records);
}

void ST4IteratorBaseImplC::reset(bool toEnd)
{
    // Ascending to the start and descending to the end both give the first record of the index;
    // the other two cases give the last. Descending with toEnd false, for instance, compares false
    // with false and so picks the last.
    const bool fromFirst = (m_order == SO_Ascending) != toEnd;
    moveIterator(fromFirst ? ST4_SEQ_FIRST : ST4_SEQ_LAST);
}

[[gnu::hot]] void ST4IteratorBaseImplC::advance()
{
    moveIterator(m_order == SO_Ascending ? ST4_SEQ_NEXT : ST4_SEQ_PREVIOUS);
}

void ST4IteratorBaseImplC::stepBack()
{
    moveIterator(m_order == SO_Ascending ? ST4_SEQ_PREVIOUS : ST4_SEQ_NEXT);
}

[[gnu::hot]] void ST4IteratorBaseImplC::get_element(d_Ref_AnyC& out)
{
    if (m_hasElement) {
        out.clear();
        out.set_object_id(m_currentId);
    }
}

bool ST4IteratorBaseImplC::beginRead()
{
    // Checked before the database is enlisted, so a call without a record iterator leaves the
    // transaction as it was.
    if (!m_records) {
        DbErrorC::throwSpecializedError(20009, "", "", kST4IteratorBaseImplSource, __LINE__);
    }
    const d_TransactionC& transaction = enlistInCurrentTransaction(m_database);
    if (m_storage->getProjectHandle() == 0) {
        m_storage->activateWorkDB();
    }
    return transaction.getAllowDirtyReadOnly();
}

// The first call gets false, later ones true, so the slice can tell a fresh start from going on.
// If the first match of a filter is the 25,000th record, two slices of 10,000 end on the budget,
// the third returns the match, and betweenSlices has run twice.
template <class SliceT>
short ST4IteratorBaseImplC::readInSlices(ObjectLayerLockC& lock, bool yields, SliceT slice)
{
    for (bool continued = false;; continued = true) {
        const short result = slice(continued);
        if (result != ST4_ERR_BUDGET) {
            return result;
        }
        if (betweenSlices(lock, yields)) {
            return ST4_ERR_ABORTED;
        }
    }
}

[[gnu::hot]] void ST4IteratorBaseImplC::moveIterator(ST4_SEQUENCE sequence)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    // beginRead runs as an argument, thus once, after the lock is taken and before the first
    // slice.
    const short result = readInSlices(lock, beginRead(), [&](bool continued) {
        return m_records->move(continued ? continuationSequence(sequence) : sequence, c_sliceBudget);
    });
    // Set before an error is raised, so after a failed read the iterator stands on nothing. The
    // end of the index and an abort both end quietly here and look the same to the caller.
    m_hasElement = result == ST4_OK;
    if (m_hasElement) {
        cacheRecord();
    } else if (result != ST4_ERR_NO_DATA && result != ST4_ERR_ABORTED) {
        throwReadError(result, std::string(m_className) + "::moveIterator(SequenceEnumT)\n", __LINE__);
    }
}

bool ST4IteratorBaseImplC::findRecord(const void* search, ST4_KEYTYPE key, SortorderEnumT order, int comparison,
                                      const FoundTestT& test)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    const bool yields = beginRead();
    // `searchedOn`: on from the record found last.
    const auto searchFrom = [&](bool searchedOn) {
        return readInSlices(lock, yields, [&](bool continued) {
            const bool goesOn = searchedOn || continued;
            const short found = m_records->moveEx(search, key, comparison, c_sliceBudget, goesOn);
            // The end of the index after a search went on: nothing found.
            return goesOn && found == ST4_ERR_NO_DATA ? short(ST4_ERR_NOT_FOUND) : found;
        });
    };
    short result = searchFrom(false);
    while (result == ST4_OK && test) {
        // Cached before the test runs, because the test gets the current id and may read the
        // object behind it.
        cacheRecord();
        const FoundT found = test(m_currentId);
        if (found == FoundT::Take) {
            break;
        }
        // Stop becomes "not found", which ends the loop and makes the method return false without
        // an error.
        result = found == FoundT::Stop ? ST4_ERR_NOT_FOUND : searchFrom(true);
    }
    m_hasElement = result == ST4_OK;
    if (m_hasElement) {
        // The order changes on success alone; a failed search keeps the old one.
        m_order = order;
        // With a test the loop has already cached this record and given up its parts, so it must
        // not be cached a second time.
        if (!test) {
            cacheRecord();
        }
        return true;
    }
    if (result != ST4_ERR_NOT_FOUND && result != ST4_ERR_ABORTED) {
        throwReadError(result, std::string(m_className) + "::FW_find()\n", __LINE__);
    }
    return false;
}

bool ST4IteratorBaseImplC::betweenSlices(ObjectLayerLockC& lock, bool yields)
{
    // Asked before yielding, so an aborted scan returns without giving up the locks first.
    if (m_abort != nullptr && m_abort->AbortRequested()) {
        return true;
    }
    if (yields) {
        lock.yield(NamedMutexC::getTransactionMutex());
    }
    return false;
}

[[gnu::hot]] void ST4IteratorBaseImplC::cacheRecord()
{
    m_currentId.assign(m_database, m_classId, m_records->currentKey());
    // A put that fails leaves the parts with the record iterator, which
    // frees them.
    m_storage->getCache()->put(m_currentId, m_records->currentImage(), m_records->currentImageSize(),
                               m_storage->getProjectHandle());
    // After a successful put the parts belong to the cache; the record iterator has to let go of
    // them, or both would free the same memory.
    m_records->forgetCurrentBlobs();
}

void ST4IteratorBaseImplC::throwReadError(short code, const std::string& message, unsigned long line) const
{
    // The method is declared noreturn, so callers pass failure codes only; both have ruled out
    // ST4_OK before.
    getRet(code, message + "An attempt to acces database for reading data failed\n", 20000, kST4IteratorBaseImplSource, line);
}

}  // namespace ODM
