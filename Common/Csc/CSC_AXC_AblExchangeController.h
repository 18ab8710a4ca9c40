#pragma once
// Hands requests that only the application side can carry out (loading,
// listing job files, formatting, database actions, ...) from the firmware
// task that received them to the application framework, and blocks the
// requester until the framework has answered.
//
// The framework observes getXChangeSubject(); on event n (0 to 8, parameter
// 0) it calls the getter of kind n once, fills the record's answer and calls
// signalAnswer. The exchange lock is held from the getter to signalAnswer.
// One answer semaphore serves every kind, so callers issue one request at a
// time. A request waits for its answer as long as its caller allows (for
// ever by default); a request given up is withdrawn, so a late answer finds
// no record (the getter answers null) and wakes no later request.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Semaphore.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace CSC::AXC {

class ExchangeSystemInformationC;
class ExchangeLoadInformationC;
class ExchangeUnloadInformationC;
class ExchangeJobFileListC;
class ExchangePointOccupationC;
class ExchangeDatabaseActionC;
class ExchangeActivateInformationC;
class ExchangeFormatMemoryDeviceC;
class ExchangeDatabaseInfoRefreshC;

class AblExchangeControllerC : public BSS::TSK::SysComponentContainerC {
public:
    // The event with which each kind of request is notified.
    enum EventT : unsigned short {
        EVENT_SYSTEM_INFORMATION = 0,
        EVENT_LOAD = 1,
        EVENT_UNLOAD = 2,
        EVENT_JOB_FILE_LIST = 3,
        EVENT_POINT_OCCUPATION = 4,
        EVENT_DATABASE_ACTION = 5,
        EVENT_ACTIVATE = 6,
        EVENT_FORMAT = 7,
        EVENT_DATABASE_INFO_REFRESH = 8,
    };

    AblExchangeControllerC();
    ~AblExchangeControllerC() override;

    BSS::TSK::SubjectC& getXChangeSubject() { return m_subject; }

    static constexpr long WAIT_FOREVER = -1;

    // Requester side: RC_OK when answered (the answer is in the record), or
    // RC_TIME_OUT when locking failed or no answer came within `timeoutMs`.
    [[nodiscard]] long requestSystemInformationData(ExchangeSystemInformationC& info, long timeoutMs = WAIT_FOREVER);
    [[nodiscard]] long requestLoad(ExchangeLoadInformationC& info, long timeoutMs = WAIT_FOREVER);
    [[nodiscard]] long requestUnload(ExchangeUnloadInformationC& info, long timeoutMs = WAIT_FOREVER);
    [[nodiscard]] long requestJobFileList(ExchangeJobFileListC& list, long timeoutMs = WAIT_FOREVER);
    [[nodiscard]] long requestPointOccupation(ExchangePointOccupationC& occupation, long timeoutMs = WAIT_FOREVER);
    [[nodiscard]] long requestDatabaseAction(ExchangeDatabaseActionC& action, long timeoutMs = WAIT_FOREVER);
    [[nodiscard]] long requestActivate(ExchangeActivateInformationC& info, long timeoutMs = WAIT_FOREVER);
    [[nodiscard]] long requestFormat(ExchangeFormatMemoryDeviceC& format, long timeoutMs = WAIT_FOREVER);
    [[nodiscard]] long requestDatabaseInfoRefresh(ExchangeDatabaseInfoRefreshC& refresh, long timeoutMs = WAIT_FOREVER);

    // Answering side: each takes the exchange lock and keeps it until
    // signalAnswer, and returns the record of the last request of its kind
    // (null when there never was one).
    ExchangeSystemInformationC* getSystemInformation();
    ExchangeLoadInformationC* getLoad();
    ExchangeUnloadInformationC* getUnload();
    ExchangeJobFileListC* getJobFileList();
    ExchangePointOccupationC* getPointOccupation();
    ExchangeDatabaseActionC* getDatabaseAction();
    ExchangeActivateInformationC* getActivateInformation();
    ExchangeFormatMemoryDeviceC* getFormatMemoryDevice();
    ExchangeDatabaseInfoRefreshC* getDataBaseInfoRefresh();
    // Wakes the requester and releases the lock the getter took.
    void signalAnswer(unsigned short unused);

private:
    template <class RecordT>
    [[nodiscard]] long request(RecordT*& pending, RecordT& record, EventT event, long timeoutMs);
    template <class RecordT>
    RecordT* lockedPending(RecordT* const& pending);

    BSS::TSK::MutexC m_lock;
    BSS::TSK::SemaphoreC m_answer;
    BSS::TSK::SubjectC m_subject;
    ExchangeSystemInformationC* m_pSystemInformation = nullptr;
    ExchangeLoadInformationC* m_pLoad = nullptr;
    ExchangeUnloadInformationC* m_pUnload = nullptr;
    ExchangeJobFileListC* m_pJobFileList = nullptr;
    ExchangePointOccupationC* m_pPointOccupation = nullptr;
    ExchangeDatabaseActionC* m_pDatabaseAction = nullptr;
    ExchangeDatabaseInfoRefreshC* m_pDatabaseInfoRefresh = nullptr;
    ExchangeActivateInformationC* m_pActivate = nullptr;
    ExchangeFormatMemoryDeviceC* m_pFormat = nullptr;
};

} // namespace CSC::AXC
