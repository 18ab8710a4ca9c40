#pragma once
// What the object layer keeps per task (thread): its current transaction.
// Read and written only on behalf of its own thread.
namespace ODM {

class d_TransactionC;

class TaskContextC {
public:
    TaskContextC() = default;
    ~TaskContextC() { m_transaction = nullptr; }
    TaskContextC(const TaskContextC&) = delete;
    TaskContextC& operator=(const TaskContextC&) = delete;

    // The thread's current transaction (not owned), null when it has none.
    d_TransactionC* getTransaction() const { return m_transaction; }
    void setTransaction(d_TransactionC* transaction) { m_transaction = transaction; }

private:
    d_TransactionC* m_transaction = nullptr;
};

}  // namespace ODM
