/*
 * Passes a caller's record to another task and makes the caller wait until it is filled in. Nine
 * request methods share one template, which stores a pointer to the record, notifies the event and
 * waits on the semaphore. Nine getters share another, which takes the lock and returns that
 * pointer. Records are not copied, so the answer is written straight into the caller's object.
 */
#include "Csc/CSC_AXC_AblExchangeController.h"

#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CSC::AXC {

AblExchangeControllerC::AblExchangeControllerC() = default;

AblExchangeControllerC::~AblExchangeControllerC() = default;

// The reference to the member pointer lets one body serve every kind, and lets it clear the member
// when it gives up.
template <class RecordT>
long AblExchangeControllerC::request(RecordT*& pending, RecordT& record, EventT event, long timeoutMs)
{
    try {
        BSS::TSK::GuardC guard(m_lock);
        // An answer to a request that was given up may still be pending.
        try {
            // Polls without waiting. The exception is the normal case here and means that no old
            // signal was left.
            m_answer.wait(0);
        } catch (const BSS::TSK::LockingExceptionC&) {
        }
        // Stored before the event goes out, so an observer that reacts at once finds the record.
        pending = &record;
        m_subject.notify(event, 0);
    } catch (const BSS::TSK::LockingExceptionC&) {
        return CPI::RC_TIME_OUT;
    }
    try {
        // Waits outside the guard's block, since a getter in another task needs the lock to
        // answer.
        m_answer.wait(timeoutMs);
        return CPI::RC_OK;
    } catch (const BSS::TSK::LockingExceptionC&) {
    }
    // An answer under way holds the lock until it has signalled.
    BSS::TSK::GuardC guard(m_lock);
    // With a timeout of 100 ms, a getter called at 90 and signalAnswer at 120, the wait above
    // fails at 100, the guard gets the lock at 120 and this poll still returns RC_OK.
    try {
        m_answer.wait(0);
        return CPI::RC_OK;
    } catch (const BSS::TSK::LockingExceptionC&) {
    }
    // Withdraws only its own record, as another request may have replaced it.
    if (pending == &record) {
        pending = nullptr;
    }
    return CPI::RC_TIME_OUT;
}

// The lock stays held on return, even when the result is null, so signalAnswer must follow each
// getter. The pointer comes in by reference so that it is read after the lock is taken, not
// before.
template <class RecordT>
RecordT* AblExchangeControllerC::lockedPending(RecordT* const& pending)
{
    m_lock.acquire(-1);
    return pending;
}

long AblExchangeControllerC::requestSystemInformationData(ExchangeSystemInformationC& info, long timeoutMs)
{
    // Member and event must be of the same kind, or the observer calls a getter that finds another
    // record.
    return request(m_pSystemInformation, info, EVENT_SYSTEM_INFORMATION, timeoutMs);
}

long AblExchangeControllerC::requestLoad(ExchangeLoadInformationC& info, long timeoutMs)
{
    return request(m_pLoad, info, EVENT_LOAD, timeoutMs);
}

long AblExchangeControllerC::requestUnload(ExchangeUnloadInformationC& info, long timeoutMs)
{
    return request(m_pUnload, info, EVENT_UNLOAD, timeoutMs);
}

long AblExchangeControllerC::requestJobFileList(ExchangeJobFileListC& list, long timeoutMs)
{
    return request(m_pJobFileList, list, EVENT_JOB_FILE_LIST, timeoutMs);
}

long AblExchangeControllerC::requestPointOccupation(ExchangePointOccupationC& occupation, long timeoutMs)
{
    return request(m_pPointOccupation, occupation, EVENT_POINT_OCCUPATION, timeoutMs);
}

long AblExchangeControllerC::requestDatabaseAction(ExchangeDatabaseActionC& action, long timeoutMs)
{
    return request(m_pDatabaseAction, action, EVENT_DATABASE_ACTION, timeoutMs);
}

long AblExchangeControllerC::requestActivate(ExchangeActivateInformationC& info, long timeoutMs)
{
    return request(m_pActivate, info, EVENT_ACTIVATE, timeoutMs);
}

long AblExchangeControllerC::requestFormat(ExchangeFormatMemoryDeviceC& format, long timeoutMs)
{
    return request(m_pFormat, format, EVENT_FORMAT, timeoutMs);
}

long AblExchangeControllerC::requestDatabaseInfoRefresh(ExchangeDatabaseInfoRefreshC& refresh, long timeoutMs)
{
    return request(m_pDatabaseInfoRefresh, refresh, EVENT_DATABASE_INFO_REFRESH, timeoutMs);
}

ExchangeSystemInformationC* AblExchangeControllerC::getSystemInformation()
{
    return lockedPending(m_pSystemInformation);
}

ExchangeLoadInformationC* AblExchangeControllerC::getLoad()
{
    return lockedPending(m_pLoad);
}

ExchangeUnloadInformationC* AblExchangeControllerC::getUnload()
{
    return lockedPending(m_pUnload);
}

ExchangeJobFileListC* AblExchangeControllerC::getJobFileList()
{
    return lockedPending(m_pJobFileList);
}

ExchangePointOccupationC* AblExchangeControllerC::getPointOccupation()
{
    return lockedPending(m_pPointOccupation);
}

ExchangeDatabaseActionC* AblExchangeControllerC::getDatabaseAction()
{
    return lockedPending(m_pDatabaseAction);
}

ExchangeActivateInformationC* AblExchangeControllerC::getActivateInformation()
{
    return lockedPending(m_pActivate);
}

ExchangeFormatMemoryDeviceC* AblExchangeControllerC::getFormatMemoryDevice()
{
    return lockedPending(m_pFormat);
}

ExchangeDatabaseInfoRefreshC* AblExchangeControllerC::getDataBaseInfoRefresh()
{
    return lockedPending(m_pDatabaseInfoRefresh);
}

// Signals before it releases the lock. A requester that has timed out and is waiting for the lock
// then finds the signal when it polls again.
void AblExchangeControllerC::signalAnswer(unsigned short)
{
    m_answer.signal();
    m_lock.release();
}

} // namespace CSC::AXC
