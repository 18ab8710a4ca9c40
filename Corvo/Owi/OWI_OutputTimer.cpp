#include "Owi/OWI_OutputTimer.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_Message.h"

#include <cstdint>
#include <vector>

namespace OWI {

OutputTimerC::OutputTimerC(BSS::TSK::CommandTaskC* portTask, BSS::TSK::LockC& tableLock)
    : m_portTask(portTask), m_tableLock(tableLock)
{
    m_clockObserver.attach(BSS::TIM::GpsC::getCurrentTimeSubject());
}

OutputTimerC::~OutputTimerC()
{
    m_clockObserver.detach();
    m_clockSet.detach();
    m_timer.detach();
}

void OutputTimerC::ClockObserverC::update(unsigned short, unsigned long)
{
    // The table's lock is not taken here: the clock's subject is telling its
    // observers, and the table arms its timer (an observer of the same
    // subject) under that lock.
    m_owner.m_clockSet.setProperties(1UL, BSS::TSK::Param0T(&OutputTimerC::onClockSet), &m_owner);
    SYS_PANIC_UNLESS_OK(m_owner.m_clockSet.attach(m_owner.m_portTask));
}

void OutputTimerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void OutputTimerC::arm(const BSS::TIM::GpsC& time)
{
    m_scheduled = time;
    m_timer.setProperties(time, BSS::TSK::Param0T(&OutputTimerC::onOutputTimer), this);
    SYS_PANIC_UNLESS_OK(m_timer.attach(m_portTask));
}

void OutputTimerC::reschedule()
{
    BSS::TIM::GpsC top;
    if (!m_queue.getTopTime(top)) {
        m_timer.detach();
        m_scheduled = BSS::TIM::GpsC(IDLE_WEEK, 0);
        return;
    }
    if (top < m_scheduled) {
        m_timer.detach();
        arm(top);
    }
}

void OutputTimerC::onOutputTimer(unsigned short, unsigned long)
{
    BSS::TSK::GuardC guard(m_tableLock);
    if (m_queue.isEmpty()) {
        reschedule();
        return;
    }
    m_timer.detach();
    const BSS::TIM::GpsC due = m_scheduled;
    // One instant for the whole pass: messages due together fall due
    // together again, however late the pass runs or long a write takes.
    const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
    BSS::TIM::GpsC top;
    while (m_queue.getTopTime(top) && !(due < top)) {
        MsgBaseC* message = m_queue.pop();
        message->request(0, 0); // a message without data reports it; the timer goes on
        message->scheduleNextOutputAfter(now);
        m_queue.insert(message);
    }
    arm(top);
}

void OutputTimerC::onClockSet(unsigned short, unsigned long)
{
    BSS::TSK::GuardC guard(m_tableLock);
    const int64_t now = BSS::TIM::GpsC::getCurrentTime().getTotalMs();
    // A message's time is its key in the queue: all are taken out first.
    std::vector<MsgBaseC*> queued;
    while (MsgBaseC* message = m_queue.pop()) {
        queued.push_back(message);
    }
    bool movedBack = false;
    for (MsgBaseC* message : queued) {
        const int64_t due = BSS::TIM::GpsC(message->getNextOutputWeek(), message->getNextOutputMs()).getTotalMs();
        if (due - now > static_cast<int64_t>(decodeOutputRate(message->getRate()))) {
            message->scheduleNextOutput();
            movedBack = true;
        }
        m_queue.insert(message);
    }
    // A clock set forward, or back by less than an interval, leaves every
    // message where it was: the armed timer stands, and a pass it is about
    // to make for the new time is not disturbed.
    if (!movedBack) {
        return;
    }
    m_timer.detach();
    m_scheduled = BSS::TIM::GpsC(IDLE_WEEK, 0);
    reschedule();
}

} // namespace OWI
