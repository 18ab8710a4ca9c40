#include "Api/ODM_DbTransaction.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbHandleError.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <string>

namespace ODM {

namespace {

constexpr unsigned long kDirtyReadWrite = 20049;
constexpr unsigned long kOutOfMemory = 10001;

// Runs a commit or checkpoint of `transaction`. A write the storage could
// not make ends the transaction; its caller learns it as `code` with the
// storage's text after it. What failed before anything was written (the
// transaction is still active), a change in a dirty-read transaction and
// an observer out of memory after the commit pass unchanged.
template <class Write>
void writeReporting(d_TransactionC& transaction, unsigned long code, Write write)
{
    try {
        write();
    } catch (const DbErrorC& failure) {
        const unsigned long kind = failure.GetKind();
        if (transaction.is_active() || kind == kDirtyReadWrite || kind == kOutOfMemory || kind == code) {
            throw;
        }
        raiseHandleError(code, failure.what(), "DataBase/Api/ODM_DbTransaction", __LINE__);
    }
}

}  // namespace

DbTransactionC::DbTransactionC() : API::BaseC(new d_TransactionC())
{
}

d_TransactionC* DbTransactionC::GetImpl() const
{
    return checkedImpl<d_TransactionC>(API::BaseC::GetImpl(), "DataBase/Api/ODM_DbTransaction", __LINE__);
}

void DbTransactionC::Begin(bool write, bool allowDirtyReadOnly)
{
    GetImpl()->begin(write, allowDirtyReadOnly);
}

void DbTransactionC::Commit()
{
    d_TransactionC& transaction = *GetImpl();
    writeReporting(transaction, 10005, [&] { transaction.commit(); });
}

void DbTransactionC::Checkpoint()
{
    d_TransactionC& transaction = *GetImpl();
    writeReporting(transaction, 40007, [&] { transaction.checkpoint(); });
}

void DbTransactionC::Abort()
{
    GetImpl()->abort();
}

bool DbTransactionC::Is_active() const
{
    return GetImpl()->is_active();
}

bool DbTransactionC::GetAllowDirtyReadOnly() const
{
    return GetImpl()->getAllowDirtyReadOnly();
}

DbTransactionC* DbTransactionC::Current()
{
    d_TransactionC* transaction = d_TransactionC::current();
    if (transaction == nullptr) {
        return nullptr;
    }
    if (API::BaseC* handle = transaction->GetApiBase()) {
        return dynamic_cast<DbTransactionC*>(handle);
    }
    // A transaction begun inside the library gets its handle now; the
    // transaction owns it.
    return new DbTransactionC(transaction);
}

}  // namespace ODM
