#pragma once
// A job-database transaction of the calling task, held on the stack around
// the reads and writes of one operation: Begin, the work, Checkpoint where
// a new record's unique id is read, Commit. A job-database error caught by
// the operation goes to HandleError, which ends the work without writing.
//
// Decisions of this stand-in:
// - Begin(lock, readOnly) begins a transaction with the job database's
//   flags: (true, false) writes and holds the job's lock until it ends;
//   (false, true) reads without the lock and may not write.
// - When the task has an active transaction already, Begin joins it
//   instead of failing: the manager then neither checkpoints nor ends it;
//   Checkpoint, Commit, HandleError and the destructor leave it to the one
//   that began it. So a helper may run its own manager inside a caller's
//   transaction, no transaction is ended twice, and the helper's work is
//   the caller's: written at the caller's commit with the rest of it, whole,
//   or not at all when the caller aborts or dies first. A checkpoint there
//   would write the caller's work so far for good, outside its unit.
//   Hence a joined store does not learn the numbers of the records it
//   made before the caller's commit: a reference made from a new object
//   follows it and takes its number then (IsJoined tells the store).
// - A transaction the manager began and did not commit is aborted by
//   HandleError and by the destructor: nothing of it since its last
//   checkpoint reaches the job (a checkpoint writes for good).
// - HandleError(error, report): with report set the error is shown in an
//   error box (number 9997, the error's text); without, the caller has
//   logged or handled it itself. The error is not raised again.
// - Begin, Checkpoint and Commit raise the job database's errors
//   (ODM::DbErrorC) for the operation to catch; Begin a second time on one
//   manager, or Checkpoint and Commit without Begin, raise 20047/20048 as
//   the transaction itself does.
#include <memory>

namespace ODM {
class DbErrorC;
class DbTransactionC;
}

namespace ABL {

class TransactionManagerC {
public:
    TransactionManagerC();
    TransactionManagerC(const TransactionManagerC&) = delete;
    TransactionManagerC& operator=(const TransactionManagerC&) = delete;
    // Aborts a transaction this manager began and did not end (errors of
    // that abort are dropped: nothing is left to undo).
    ~TransactionManagerC();

    void Begin(bool lock, bool readOnly);
    // Writes the work so far for good in a transaction this manager began;
    // nothing in a joined one.
    void Checkpoint();
    // Writes and ends a transaction this manager began; a joined one is
    // committed by its owner.
    void Commit();
    void HandleError(const ODM::DbErrorC& error, bool report);

    // Whether the manager works in an active transaction (its own or one
    // it joined).
    [[nodiscard]] bool IsActive() const;
    // Whether Begin joined a transaction begun elsewhere.
    [[nodiscard]] bool IsJoined() const { return m_joined != nullptr; }

private:
    // The transaction this manager began; 20047 from `call` when it began none.
    [[nodiscard]] ODM::DbTransactionC& own(const char* call);
    void abortOwn();

    std::unique_ptr<ODM::DbTransactionC> m_own;
    ODM::DbTransactionC* m_joined = nullptr;
};

} // namespace ABL
