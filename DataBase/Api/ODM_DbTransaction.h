#pragma once
// A transaction of the calling task: every record is created, loaded,
// changed and deleted inside one, and written at its commit. A writing
// transaction (Begin(true, false)) holds the transaction mutex from Begin
// to its end, so another task's writer, extent calls and iterator steps
// wait for it (at most 30000 ms, then 30010). A dirty-read transaction
// (Begin(false, true)) holds it only during single calls and may not write
// (20049 at commit, nothing stored).
#include "API_Base.h"

namespace ODM {

class d_TransactionC;

class DbTransactionC : public API::BaseC {
public:
    // Inactive.
    DbTransactionC();
    // Wraps `impl` and takes it over.
    explicit DbTransactionC(API::ImplObjectC* impl) : API::BaseC(impl) {}
    // A handle without transaction: every call on it raises 20003.
    DbTransactionC(const DbTransactionC& other) : API::BaseC(other) {}
    // Changes nothing.
    DbTransactionC& operator=(const DbTransactionC&) { return *this; }
    // An active transaction is aborted (errors ignored).
    ~DbTransactionC() override = default;

    // 20048 when active or when the task has another active transaction.
    void Begin(bool write, bool allowDirtyReadOnly);
    // 20047 when not active; a failed write ends the transaction with its
    // changes discarded: 10005 with the storage's text, or 20049 for a
    // dirty-read transaction.
    void Commit();
    // Writes and stays active; a failed write ends it as Commit's does,
    // with 40007.
    void Checkpoint();
    // 20047 when not active; the objects created in it go with their handles.
    void Abort();
    [[nodiscard]] bool Is_active() const;
    [[nodiscard]] bool GetAllowDirtyReadOnly() const;

    // The calling task's current transaction (possibly inactive), or null.
    // The handle belongs to the transaction.
    [[nodiscard]] static DbTransactionC* Current();

    // 20003 without transaction object.
    [[nodiscard]] d_TransactionC* GetImpl() const;
};

}  // namespace ODM
