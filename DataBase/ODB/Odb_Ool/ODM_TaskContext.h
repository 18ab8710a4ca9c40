#pragma once
// What the object layer keeps per task (thread): its current transaction.
// Its own thread reads and sets it; another thread only takes a
// transaction it names out when that transaction is destroyed there
// (forget), so the transaction is held atomically, and taking one out never
// takes out a newer one its thread set meanwhile.
#include <atomic>

namespace ODM {

class d_TransactionC;

class TaskContextC {
public:
    TaskContextC() = default;
    TaskContextC(const TaskContextC&) = delete;
    TaskContextC& operator=(const TaskContextC&) = delete;

    // The thread's current transaction (not owned), null when it has none.
    d_TransactionC* getTransaction() const { return m_transaction.load(std::memory_order_acquire); }
    void setTransaction(d_TransactionC* transaction) { m_transaction.store(transaction, std::memory_order_release); }
    // The context names no transaction after, when it named `transaction`.
    void forget(const d_TransactionC* transaction)
    {
        d_TransactionC* expected = const_cast<d_TransactionC*>(transaction);
        (void)m_transaction.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }

private:
    std::atomic<d_TransactionC*> m_transaction{nullptr};
};

}  // namespace ODM
