/*
 * Forwards transaction control to the d_TransactionC behind the handle, which holds the state. A
 * new handle creates an inactive one; work then runs between Begin and Commit or Abort, with
 * Checkpoint possible in between.
 */
#include "Api/ODM_DbTransaction.h"

#include "Api/ODM_DbHandleError.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

namespace ODM {

DbTransactionC::DbTransactionC() : API::BaseC(new d_TransactionC())
{
}

d_TransactionC* DbTransactionC::GetImpl() const
{
    // Each forwarding call comes through here, so a copied handle, which has no transaction,
    // raises 20003 instead of using a null pointer.
    return checkedImpl<d_TransactionC>(API::BaseC::GetImpl(), "DataBase/Api/ODM_DbTransaction", __LINE__);
}

void DbTransactionC::Begin(bool write, bool allowDirtyReadOnly)
{
    GetImpl()->begin(write, allowDirtyReadOnly);
}

void DbTransactionC::Commit()
{
    GetImpl()->commit();
}

void DbTransactionC::Checkpoint()
{
    GetImpl()->checkpoint();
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
    return handleOf<DbTransactionC>(d_TransactionC::current());
}

}  // namespace ODM

API::BaseC* ODM::d_TransactionC::GetApiBase() const
{
    return lazyApiBase<ODM::DbTransactionC>();
}
