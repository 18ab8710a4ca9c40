#include "Csc/CSC_AXC_AblExchangeController.h"

#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CSC::AXC {

AblExchangeControllerC::AblExchangeControllerC() = default;

AblExchangeControllerC::~AblExchangeControllerC() = default;

template <class RecordT>
long AblExchangeControllerC::request(RecordT*& pending, RecordT& record, EventT event)
{
    try {
        {
            BSS::TSK::GuardC guard(m_lock);
            pending = &record;
            m_subject.notify(event, 0);
        }
        m_answer.wait(-1);
    } catch (const BSS::TSK::LockingExceptionC&) {
        return CPI::RC_TIME_OUT;
    }
    return CPI::RC_OK;
}

template <class RecordT>
RecordT* AblExchangeControllerC::lockedPending(RecordT* const& pending)
{
    m_lock.acquire(-1);
    return pending;
}

long AblExchangeControllerC::requestSystemInformationData(ExchangeSystemInformationC& info)
{
    return request(m_pSystemInformation, info, EVENT_SYSTEM_INFORMATION);
}

long AblExchangeControllerC::requestLoad(ExchangeLoadInformationC& info)
{
    return request(m_pLoad, info, EVENT_LOAD);
}

long AblExchangeControllerC::requestUnload(ExchangeUnloadInformationC& info)
{
    return request(m_pUnload, info, EVENT_UNLOAD);
}

long AblExchangeControllerC::requestJobFileList(ExchangeJobFileListC& list)
{
    return request(m_pJobFileList, list, EVENT_JOB_FILE_LIST);
}

long AblExchangeControllerC::requestPointOccupation(ExchangePointOccupationC& occupation)
{
    return request(m_pPointOccupation, occupation, EVENT_POINT_OCCUPATION);
}

long AblExchangeControllerC::requestDatabaseAction(ExchangeDatabaseActionC& action)
{
    return request(m_pDatabaseAction, action, EVENT_DATABASE_ACTION);
}

long AblExchangeControllerC::requestActivate(ExchangeActivateInformationC& info)
{
    return request(m_pActivate, info, EVENT_ACTIVATE);
}

long AblExchangeControllerC::requestFormat(ExchangeFormatMemoryDeviceC& format)
{
    return request(m_pFormat, format, EVENT_FORMAT);
}

long AblExchangeControllerC::requestDatabaseInfoRefresh(ExchangeDatabaseInfoRefreshC& refresh)
{
    return request(m_pDatabaseInfoRefresh, refresh, EVENT_DATABASE_INFO_REFRESH);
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

void AblExchangeControllerC::signalAnswer(unsigned short)
{
    m_answer.signal();
    m_lock.release();
}

} // namespace CSC::AXC
