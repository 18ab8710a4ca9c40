#pragma once
// The output timer of a port's message table: the output queue, the time
// the timer is armed for and the one timer request that runs onOutputTimer
// in the port task when the earliest queued message is due. Every message
// due by then is sent in one pass, lowest message id first among equal
// times.
//
// The owner (the message table) calls insert, remove and reschedule under
// its lock; onOutputTimer and onClockSet take that lock themselves.
//
// A message falls due at the next multiple of its interval after the clock
// of the moment it was scheduled; a pass reads the clock once for all it
// sends, so that messages due together (a ZDA and the GGA of the same
// second) stay together when the pass runs late or a write waits. When the clock is set back, the queued
// times lie in what is now the future, far beyond one interval: the timer
// would stay silent until the clock came round to them. So every setting
// of the clock the clock's subject tells of runs onClockSet in the port
// task, which schedules each such message again from the new time.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Owi/OWI_MsgQueue.h"

namespace BSS::TSK {
class CommandTaskC;
class LockC;
} // namespace BSS::TSK

namespace OWI {

class OutputTimerC : public BSS::TSK::CommandC {
public:
    // The time that means "nothing scheduled".
    static constexpr unsigned short IDLE_WEEK = 5221;

    OutputTimerC(BSS::TSK::CommandTaskC* portTask, BSS::TSK::LockC& tableLock);
    virtual ~OutputTimerC();
    OutputTimerC(const OutputTimerC&) = delete;
    OutputTimerC& operator=(const OutputTimerC&) = delete;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    MsgQueueC& getQueue() { return m_queue; }
    // After every change of the queue: an empty queue cancels the timer
    // (scheduled time back to idle); a top time earlier than the scheduled
    // one re-arms the timer for it.
    void reschedule();
    // The timer fired (port task).
    void onOutputTimer(unsigned short, unsigned long);
    // The clock was set (port task): each queued message due more than its
    // interval after the new time is scheduled from it, and the timer is
    // armed for the earliest.
    void onClockSet(unsigned short, unsigned long);
    const BSS::TIM::GpsC& getScheduledTime() const { return m_scheduled; }

private:
    // Hands a setting of the clock on to the port task.
    class ClockObserverC : public BSS::TSK::ObserverC {
    public:
        explicit ClockObserverC(OutputTimerC& owner) : m_owner(owner) {}
        void update(unsigned short, unsigned long) override;

    private:
        OutputTimerC& m_owner;
    };

    void arm(const BSS::TIM::GpsC& time);

    BSS::TSK::CommandTaskC* m_portTask;
    BSS::TSK::LockC& m_tableLock;
    MsgQueueC m_queue;
    BSS::TIM::GpsC m_scheduled{IDLE_WEEK, 0};
    BSS::TSK::TimeServiceRequestC m_timer;
    // Runs onClockSet in the port task.
    BSS::TSK::TimeServiceRequestC m_clockSet;
    // Last, so that it is detached before the rest goes.
    ClockObserverC m_clockObserver{*this};
};

} // namespace OWI
