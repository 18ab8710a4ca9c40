#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"

#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/Clock.h"
#include "os/DeferredWakes.h"
#include "os/PeriodicTimer.h"

#include <cstdio>
#include <cstring>

namespace BSS::TSK {

using BSS::TIM::GpsC;

struct TimeServiceRequestC::TokenT {
    std::recursive_mutex mutex;
    TimeServiceRequestC* request;
};

namespace {

uint32_t tickCount()
{
    return static_cast<uint32_t>(OS::monotonicMs());
}

} // namespace

TimeServiceRequestC::TimeServiceRequestC() : m_token(std::make_shared<TokenT>())
{
    m_token->request = this;
}

TimeServiceRequestC::TimeServiceRequestC(const BSS::TIM::RateC& rate, unsigned long offset, Param0T param0,
                                         CommandC* client, bool gpsAligned)
    : TimeServiceRequestC()
{
    setProperties(rate, offset, param0, client, gpsAligned);
}

TimeServiceRequestC::TimeServiceRequestC(unsigned long delay, Param0T param0, CommandC* client) : TimeServiceRequestC()
{
    setProperties(delay, param0, client);
}

TimeServiceRequestC::TimeServiceRequestC(const GpsC& time, Param0T param0, CommandC* client) : TimeServiceRequestC()
{
    setProperties(time, param0, client);
}

TimeServiceRequestC::~TimeServiceRequestC()
{
    {
        std::lock_guard lock(m_mutex);
        m_attachedAt = nullptr; // a firing in progress stops rescheduling
    }
    (void)cancelPending(); // false only for a firing, which found m_attachedAt cleared
    ObserverC::detach();
    std::lock_guard lock(m_token->mutex);
    m_token->request = nullptr;
}

void TimeServiceRequestC::setProperties(const BSS::TIM::RateC& rate, unsigned long offset, Param0T param0,
                                        CommandC* client, bool gpsAligned)
{
    std::lock_guard lock(m_mutex);
    m_type = gpsAligned ? GPS_ALIGNED : PERIODIC;
    m_cycle = static_cast<uint32_t>(rate.getRate());
    m_offset = static_cast<uint32_t>(offset);
    m_param0 = param0;
    m_client = client;
}

void TimeServiceRequestC::setProperties(unsigned long delay, Param0T param0, CommandC* client)
{
    std::lock_guard lock(m_mutex);
    m_type = DELAY;
    m_offset = static_cast<uint32_t>(delay);
    m_param0 = param0;
    m_client = client;
}

void TimeServiceRequestC::setProperties(const GpsC& time, Param0T param0, CommandC* client)
{
    std::lock_guard lock(m_mutex);
    m_type = AT_GPS_TIME;
    m_gpsTime = time;
    m_param0 = param0;
    m_client = client;
}

TimeServiceRequestC::RequestTypeT TimeServiceRequestC::getType() const
{
    std::lock_guard lock(m_mutex);
    return m_type;
}

bool TimeServiceRequestC::cancelPending()
{
    // A firing that is running holds the mutex below while it queues its
    // call and schedules the next event, on the platform's waits; one may
    // be for a thread whose wake-up the caller holds back (os/DeferredWakes).
    // Those are made first, as the timer's cancel makes them before it waits.
    OS::DeferredWakesC::release();
    // The firing reschedules under the mutex; cancel until no event is left
    // or one could not be cancelled.
    for (;;) {
        uint32_t id = 0;
        {
            std::lock_guard lock(m_mutex);
            id = m_wdogId;
        }
        if (id == 0) {
            return true;
        }
        const bool cancelled = OS::PeriodicTimerC::instance().cancel(id);
        std::lock_guard lock(m_mutex);
        if (cancelled) {
            if (m_wdogId == id) {
                m_wdogId = 0;
            }
            return true;
        }
        if (m_wdogId == id || m_attachedAt != nullptr) {
            return false;
        }
    }
}

void TimeServiceRequestC::computeAlignedLocked(const GpsC& now, uint32_t tick, uint32_t minimum)
{
    m_lastTick = static_cast<int32_t>(tick);
    m_gpsTime = now;
    m_nextTime = m_offset + m_cycle - now.getMilliseconds() % m_cycle;
    m_slotTime = now.getMilliseconds() / m_cycle;
    if (m_nextTime < minimum) {
        m_nextTime = minimum;
    }
}

long TimeServiceRequestC::scheduleLocked()
{
    m_wdogId = OS::PeriodicTimerC::instance().schedule(m_nextTime, [this] { c_requestTimeExecution(this); });
    return m_wdogId != 0 ? CPI::RC_OK : CPI::RC_NOTOK;
}

long TimeServiceRequestC::attach(CommandTaskC* task)
{
    if (task == nullptr) {
        return CPI::RC_IVPARAM;
    }
    RequestTypeT type = UNSET;
    {
        std::lock_guard lock(m_mutex);
        if (m_type == GPS_ALIGNED && m_cycle == 0) {
            return CPI::RC_IVPARAM; // no period to align to
        }
        type = m_type;
    }
    detach();
    // Clock changes are watched before the time left is worked out: a change
    // in between would otherwise go unseen and the request fire late.
    if (type == GPS_ALIGNED || type == AT_GPS_TIME) {
        GpsC::getCurrentTimeSubject()->attach(this);
    }
    std::lock_guard lock(m_mutex);
    switch (m_type) {
    case GPS_ALIGNED:
        computeAlignedLocked(GpsC::getCurrentTime(), tickCount(), 2);
        break;
    case PERIODIC:
        m_nextTime = m_cycle;
        m_slotTime = tickCount() + m_nextTime;
        break;
    case DELAY:
        m_nextTime = m_offset;
        break;
    case AT_GPS_TIME: {
        const int64_t ahead = m_gpsTime.getTotalMs() - GpsC::getCurrentTime().getTotalMs();
        if (ahead <= 0) {
            m_attachedAt = task;
            fireLocked();
            return CPI::RC_OK;
        }
        m_nextTime = static_cast<uint32_t>(ahead);
        break;
    }
    default:
        return CPI::RC_OK;
    }
    m_attachedAt = task;
    return scheduleLocked();
}

void TimeServiceRequestC::detach()
{
    // False only for a firing in progress: it waits for the mutex and then
    // finds m_attachedAt cleared below.
    (void)cancelPending();
    RequestTypeT type = UNSET;
    {
        std::lock_guard lock(m_mutex);
        m_attachedAt = nullptr;
        type = m_type;
    }
    if (type == GPS_ALIGNED || type == AT_GPS_TIME) {
        ObserverC::detach();
    }
}

void TimeServiceRequestC::update(unsigned short, unsigned long)
{
    // A firing the cancel met has ended when it fails. An aligned request's
    // firing scheduled its next event from the clock before the change: that
    // event is cancelled in turn and the next one worked out below. A one-shot
    // request that fired is done.
    while (!cancelPending()) {
        std::lock_guard lock(m_mutex);
        if (m_attachedAt == nullptr || m_type != GPS_ALIGNED) {
            return;
        }
    }
    std::lock_guard lock(m_mutex);
    if (m_attachedAt == nullptr) {
        return;
    }
    if (m_type == GPS_ALIGNED) {
        computeAlignedLocked(GpsC::getCurrentTime(), tickCount(), 2);
    } else if (m_type == AT_GPS_TIME) {
        const int64_t ahead = m_gpsTime.getTotalMs() - GpsC::getCurrentTime().getTotalMs();
        if (ahead <= 0) {
            fireLocked();
            return;
        }
        m_nextTime = static_cast<uint32_t>(ahead);
    } else {
        return;
    }
    if (scheduleLocked() != CPI::RC_OK) {
        SYS_PANIC("TimeServiceRequestC(0x%lx): timer event not scheduled:%lx", reinterpret_cast<intptr_t>(this), 0);
    }
}

void TimeServiceRequestC::c_requestTimeExecution(TimeServiceRequestC* request)
{
    std::lock_guard lock(request->m_mutex);
    request->fireLocked();
}

void TimeServiceRequestC::fireLocked()
{
    m_wdogId = 0;
    if (m_attachedAt == nullptr || !m_attachedAt->isRunning()) {
        return;
    }
    const uint32_t tick = tickCount();
    if (m_type == PERIODIC) {
        m_overTime = 0;
        do {
            m_slotTime += m_cycle;
            ++m_overTime;
        } while (static_cast<int32_t>(m_slotTime - tick) < 0 && m_cycle != 0);
        m_nextTime = m_slotTime - tick;
    } else if (m_type == GPS_ALIGNED) {
        const uint32_t elapsed = tick - static_cast<uint32_t>(m_lastTick);
        const GpsC now = m_gpsTime + elapsed;
        const uint32_t previousSlot = m_slotTime;
        computeAlignedLocked(now, tick, 0);
        if (m_slotTime == previousSlot) {
            // Early within the slot that already fired: the next one is due.
            m_nextTime += m_cycle;
            m_slotTime += 1;
        }
        if (m_nextTime < 1) {
            m_nextTime = 1;
        }
    }
    std::shared_ptr<TokenT> token = m_token;
    const bool queued = m_attachedAt->queueCall([token] {
        std::lock_guard guard(token->mutex);
        if (token->request != nullptr) {
            CommandTaskC::c_signalHandler(token->request);
        }
    });
    if (!queued) {
        return; // its thread ended since the look above: as for a task that does not run
    }
    if ((m_type == PERIODIC || m_type == GPS_ALIGNED) && scheduleLocked() != CPI::RC_OK) {
        SYS_PANIC("TimeServiceRequestC(0x%lx): timer event not scheduled:%lx", reinterpret_cast<intptr_t>(this), 0);
    }
}

void TimeServiceRequestC::acknowledge()
{
    bool leaveSubject = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_type == DELAY || m_type == AT_GPS_TIME) {
            m_attachedAt = nullptr;
            leaveSubject = m_type == AT_GPS_TIME;
        }
    }
    if (leaveSubject) {
        ObserverC::detach();
    }
}

void TimeServiceRequestC::execute(unsigned short)
{
    Param0T param0;
    CommandC* client = nullptr;
    unsigned short event = 1;
    unsigned long param = 0;
    {
        std::lock_guard lock(m_mutex);
        param0 = m_param0;
        client = m_client;
        switch (m_type) {
        case GPS_ALIGNED:
        case AT_GPS_TIME:
            event = m_gpsTime.getWeek();
            param = m_gpsTime.getMilliseconds();
            break;
        case PERIODIC: param = m_slotTime; break;
        case DELAY: param = m_offset; break;
        default: break;
        }
    }
    if (client) {
        client->execute(param0, event, param);
    }
}

void TimeServiceRequestC::show(const TimeServiceRequestC* request)
{
    if (request == nullptr) {
        return;
    }
    std::lock_guard lock(request->m_mutex);
    unsigned long param0Word = 0;
    std::memcpy(&param0Word, &request->m_param0, sizeof param0Word);
    std::printf("Time-service-request at 0x%lx\n", reinterpret_cast<unsigned long>(request));
    std::printf("\nRequestType = %d\n", static_cast<int>(request->m_type));
    std::printf("AttachedAt  = 0x%lx\n", reinterpret_cast<unsigned long>(request->m_attachedAt));
    std::printf("Cycle    = %lu\n", static_cast<unsigned long>(request->m_cycle));
    std::printf("Offset   = %lu\n", static_cast<unsigned long>(request->m_offset));
    std::printf("GPS time = %u, %lu\n", static_cast<unsigned>(request->m_gpsTime.getWeek()),
                static_cast<unsigned long>(request->m_gpsTime.getMilliseconds()));
    std::printf("Param0    = 0x%lx\n", param0Word);
    std::printf("CmdClient = 0x%lx\n", reinterpret_cast<unsigned long>(request->m_client));
    std::printf("WDogId    = 0x%lx\n", static_cast<unsigned long>(request->m_wdogId));
    std::printf("NextTime = %lu\n", static_cast<unsigned long>(request->m_nextTime));
    std::printf("SlotTime = %lu\n", static_cast<unsigned long>(request->m_slotTime));
    std::printf("LastTick = %ld\n", static_cast<long>(request->m_lastTick));
    std::printf("OverTime = %u\n", static_cast<unsigned>(request->m_overTime));
}

} // namespace BSS::TSK
