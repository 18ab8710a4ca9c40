#pragma once
// Runs a command on a command task's thread at given times: periodically
// aligned to GPS time, periodically on the millisecond tick, once after a
// delay, or once at a GPS time. The periodic timer thread only queues the
// command's run to the task's thread, where it runs between two commands.
// Requests aligned to GPS time observe the current-time subject, so setting
// the clock reschedules them.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace BSS::TIM {
class RateC;
}

namespace BSS::TSK {

class CommandTaskC;

class TimeServiceRequestC : public ObserverC {
public:
    enum RequestTypeT : uint8_t { GPS_ALIGNED = 0, PERIODIC = 1, DELAY = 2, AT_GPS_TIME = 3, UNSET = 255 };

    TimeServiceRequestC();
    TimeServiceRequestC(const BSS::TIM::RateC& rate, unsigned long offset, Param0T param0, CommandC* client,
                        bool gpsAligned);
    TimeServiceRequestC(unsigned long delay, Param0T param0, CommandC* client);
    TimeServiceRequestC(const BSS::TIM::GpsC& time, Param0T param0, CommandC* client);
    ~TimeServiceRequestC() override;

    // Replace the fields only; an attached request keeps its pending event
    // until it is attached again.
    void setProperties(const BSS::TIM::RateC& rate, unsigned long offset, Param0T param0, CommandC* client,
                       bool gpsAligned);
    void setProperties(unsigned long delay, Param0T param0, CommandC* client);
    void setProperties(const BSS::TIM::GpsC& time, Param0T param0, CommandC* client);

    RequestTypeT getType() const;
    // Schedules the request on `task`. RC_OK; RC_IVPARAM for a request
    // aligned to GPS time without a cycle; RC_NOTOK when the timer refused
    // the event (the request then does not fire until attached again).
    [[nodiscard]] virtual long attach(CommandTaskC* task);
    void detach() override;
    void update(unsigned short event, unsigned long param) override;
    virtual void acknowledge();
    virtual void execute(unsigned short count);

    // Prints the request's fields to standard output; nothing for null.
    static void show(const TimeServiceRequestC* request);
    // The firing routine of the timer thread.
    static void c_requestTimeExecution(TimeServiceRequestC* request);

private:
    using ObserverC::attach;
    struct TokenT;
    void fireLocked();
    [[nodiscard]] long scheduleLocked();
    void computeAlignedLocked(const BSS::TIM::GpsC& now, uint32_t tick, uint32_t minimum);
    // Cancels the pending event without holding the mutex; false when it is
    // firing or has fired.
    [[nodiscard]] bool cancelPending();

    mutable std::mutex m_mutex;
    CommandTaskC* m_attachedAt = nullptr;
    RequestTypeT m_type = UNSET;
    uint32_t m_cycle = 0;
    uint32_t m_offset = 0;
    BSS::TIM::GpsC m_gpsTime;
    Param0T m_param0;
    CommandC* m_client = nullptr;
    uint32_t m_wdogId = 0;
    uint32_t m_nextTime = 0;
    uint32_t m_slotTime = 0;
    int32_t m_lastTick = 0;
    uint16_t m_overTime = 1;
    // Lets calls already queued to the task's thread find out that the
    // request is gone.
    std::shared_ptr<TokenT> m_token;
};

} // namespace BSS::TSK
