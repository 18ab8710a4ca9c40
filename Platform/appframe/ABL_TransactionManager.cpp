#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTransaction.h"
#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_ShowMessage.h"

namespace ABL {

namespace {

// The box a reported job-database error is shown in.
constexpr long c_errorBoxType = 3;
constexpr unsigned long c_dbErrorMessage = 9997;

// Raised as the transaction raises it for a call outside an active one.
constexpr unsigned long c_errNotActive = 20047;

} // namespace

TransactionManagerC::TransactionManagerC() = default;

// The held transaction aborts itself when it is still active.
TransactionManagerC::~TransactionManagerC() = default;

void TransactionManagerC::Begin(bool lock, bool readOnly)
{
    if (!IsActive()) {
        ODM::DbTransactionC* current = ODM::DbTransactionC::Current();
        if (current != nullptr && current->Is_active()) {
            m_joined = current;
            return;
        }
    }
    if (!m_own) {
        m_own = std::make_unique<ODM::DbTransactionC>();
    }
    // Raises 20048 while this manager, or one it joined, is active.
    m_own->Begin(lock, readOnly);
}

void TransactionManagerC::Checkpoint()
{
    if (m_joined != nullptr) {
        // The owner's commit writes this work with its own.
        return;
    }
    own("TransactionManagerC::Checkpoint").Checkpoint();
}

void TransactionManagerC::Commit()
{
    if (m_joined != nullptr) {
        // The owner commits; this manager is done with it.
        m_joined = nullptr;
        return;
    }
    own("TransactionManagerC::Commit").Commit();
}

void TransactionManagerC::HandleError(const ODM::DbErrorC& error, bool report)
{
    if (m_joined != nullptr) {
        m_joined = nullptr;
    } else {
        abortOwn();
    }
    if (report) {
        // The box's answer (acknowledge) changes nothing.
        (void)ShowMessageBox(c_errorBoxType, c_dbErrorMessage, DBErrorMsgInfoC(error));
    }
}

bool TransactionManagerC::IsActive() const
{
    if (m_joined != nullptr) {
        return m_joined->Is_active();
    }
    return m_own && m_own->Is_active();
}

ODM::DbTransactionC& TransactionManagerC::own(const char* call)
{
    if (!m_own) {
        ODM::DbErrorC::throwSpecializedError(c_errNotActive, "no transaction begun", call, __FILE__, __LINE__);
    }
    return *m_own;
}

void TransactionManagerC::abortOwn()
{
    if (!m_own || !m_own->Is_active()) {
        return;
    }
    try {
        m_own->Abort();
    } catch (const ODM::DbErrorC&) {
        // An abort that fails has written nothing; the transaction is over.
    }
}

} // namespace ABL
