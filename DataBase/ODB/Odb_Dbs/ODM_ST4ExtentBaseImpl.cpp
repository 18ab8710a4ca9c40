/*
 * Runs selections and counts on stored records in a fixed order: take the storage mutex, enlist
 * the database in the current transaction, then build an iterator or ask the record layer. The
 * family's createIterator supplies the iterator, and the code here decides when it may be called
 * and who owns the result.
 */
#include "ODB/Odb_Dbs/ODM_ST4ExtentBaseImpl.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_IteratorImplI.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

namespace ODM {

namespace {

constexpr const char* kST4ExtentBaseImplSource = "DataBase/ODB/Odb_Dbs/ODM_ST4ExtentBaseImpl";

}  // namespace

ST4StorageC& st4StorageOf(const DatabaseRefC& database)
{
    // The pointer form of the cast gives null for a storage of another kind, so the caller gets
    // error 20038 and not a std::bad_cast.
    auto* storage = dynamic_cast<ST4StorageC*>(&d_DatabaseC::openStorageOf(database, __LINE__));
    if (storage == nullptr) {
        DbErrorC::throwSpecializedError(20038, "", "", kST4ExtentBaseImplSource, __LINE__);
    }
    return *storage;
}

[[gnu::hot]] d_TransactionC& enlistInCurrentTransaction(const DatabaseRefC& database)
{
    d_TransactionC* transaction = d_TransactionC::current();
    // A transaction object that exists but is no longer active counts as none; the test comes
    // first, so nothing is enlisted in it.
    if (transaction == nullptr || !transaction->is_active()) {
        DbErrorC::throwSpecializedError(20047, "", "", kST4ExtentBaseImplSource, __LINE__);
    }
    transaction->enlist_database(database);
    return *transaction;
}

void ST4ExtentBaseImplC::checkTransaction() const
{
    enlistInCurrentTransaction(m_database);
    // Handle 0 is the same for the global set of every storage, so the current work directory
    // decides which set is read. It must be set before the first record call.
    if (m_projectHandle == 0) {
        storage().activateWorkDB();
    }
}

std::uint32_t ST4ExtentBaseImplC::cardinality()
{
    return count(nullptr, nullptr, nullptr);
}

IteratorImplI* ST4ExtentBaseImplC::select(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                          DbAbortTesterI* abort)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkTransaction();
    // The caller takes ownership. The mutex is released on return, so the iterator outlives the
    // lock it was made under.
    return createIterator(filter, sort, abort).release();
}

std::uint32_t ST4ExtentBaseImplC::count(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                        DbAbortTesterI* abort)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkTransaction();
    // Declared after the lock, so the iterator is destroyed while the mutex is still held. It
    // already stands on its first object, hence the loop counts before it advances, and an empty
    // selection gives 0.
    const std::unique_ptr<IteratorImplI> iterator = createIterator(filter, sort, abort);
    std::uint32_t objects = 0;
    for (; iterator->not_done(); iterator->advance()) {
        ++objects;
    }
    return objects;
}

std::uint32_t ST4ExtentBaseImplC::countRecords(ST4_RECTYPE type)
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    checkTransaction();
    std::uint32_t records = 0;
    const short result = ST4_GetNumRec(m_projectHandle, type, records);
    if (result != ST4_OK) {
        getRet(result, ": Call to ST4_GetNumRec() failed!", 30000, kST4ExtentBaseImplSource, __LINE__);
    }
    return records;
}

void ST4ExtentBaseImplC::throwReadError(short code, const std::string& message, unsigned long line) const
{
    // The caller's text comes first: a failed index selection on features reads
    // "ST4FeatureExtentImplC::selectIndex", then this sentence on the next line. The line number
    // is the caller's too.
    getRet(code, message + "An attempt to access the database for reading data failed\n", 20000, kST4ExtentBaseImplSource, line);
}

}  // namespace ODM
