#pragma once
// The output timer of a port's message table: the output queue, the time
// the timer is armed for and the one timer request that runs onOutputTimer
// in the port task when the earliest queued message is due. Every message
// due by then is sent in one pass, lowest message id first among equal
// times.
//
// The owner (the message table) calls insert, remove and reschedule under
// its lock; onOutputTimer takes that lock itself.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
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
    const BSS::TIM::GpsC& getScheduledTime() const { return m_scheduled; }

private:
    void arm(const BSS::TIM::GpsC& time);

    BSS::TSK::CommandTaskC* m_portTask;
    BSS::TSK::LockC& m_tableLock;
    MsgQueueC m_queue;
    BSS::TIM::GpsC m_scheduled{IDLE_WEEK, 0};
    BSS::TSK::TimeServiceRequestC m_timer;
};

} // namespace OWI
