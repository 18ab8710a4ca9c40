#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"

#include "Bss/Bss_Tsk/BSS_TSK_MsgQueue.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

#include "os/Thread.h"

#include <mutex>
#include <vector>

namespace BSS::TSK {

// The mutex orders a kept post against the end of the overflow: a post
// refused before the end is in the list the end takes, one after it finds
// the overflow over. It orders it likewise against the end of a run: a post
// before it is dropped and counted, one after it finds the task not running
// and waits for the next run. A start and a stop are ordered against the end
// by it too.
struct CommandTaskC::KeptPostsT {
    std::mutex mutex;
    std::vector<MsgT> posts;
    // The posts the end of an overflow has taken and runs one by one: a
    // withdraw still reaches those it has not run yet.
    std::vector<MsgT> ending;
};

CommandTaskC::CommandTaskC(unsigned char id, unsigned short queueLength)
    : TaskC(id), m_queue(std::make_unique<MsgQueueC>(queueLength)), m_kept(std::make_unique<KeptPostsT>())
{
}

CommandTaskC::~CommandTaskC()
{
    if (!waitForStop(0)) {
        SYS_PANIC("W: ~CommandTaskC(this = 0x%lx): not stopped before destructor call\r\n",
                  reinterpret_cast<intptr_t>(this), 0);
        // The loop uses this object's queue: end it before it goes away.
        stopWithin(STOP_ON_DESTRUCTION_MS);
    }
}

void CommandTaskC::start(StartModeT mode)
{
    // Running before the thread exists, as a task's thread id says from its
    // start: neither its first command nor a caller asking meanwhile finds
    // it not running while it takes. A refused start leaves it as it was.
    // The new thread's first look at the stop is ordered behind it by the
    // lock: it ends an overflow or its run only under it.
    std::lock_guard lock(m_kept->mutex);
    const bool taking = m_taking.exchange(true);
    try {
        TaskC::start(mode);
    } catch (...) {
        m_taking = taking;
        throw;
    }
    m_stop = false;
}

void CommandTaskC::stop(StopModeT mode)
{
    std::lock_guard lock(m_kept->mutex);
    if (!m_taking) {
        return; // a marker queued now would end the next run at once
    }
    m_stop = true;
    // A full queue refuses the stop marker; the loop then ends once it has
    // worked the queue off, as m_stop says.
    (void)requestExecution(Param0T{}, nullptr, 0, 0);
    TaskC::stop(mode);
}

void CommandTaskC::kill(StopModeT mode)
{
    if (onOwnThread()) {
        endRun(m_runsEnded);
    }
    TaskC::kill(mode);
}

bool CommandTaskC::isRunning() const
{
    return m_taking;
}

long CommandTaskC::requestExecution(Param0T param0, CommandC* receiver, unsigned short event, unsigned long param)
{
    if (m_overflow) {
        return CPI::RC_NOTOK;
    }
    if (!m_queue->put(MsgT{param0, receiver, event, param})) {
        m_overflow = true;
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

unsigned long CommandTaskC::requestExecutionKept(Param0T param0, CommandC* receiver, unsigned short event,
                                                unsigned long param)
{
    std::lock_guard lock(m_kept->mutex);
    // Behind commands kept already, so as not to overtake them.
    if (!m_kept->posts.empty() || requestExecution(param0, receiver, event, param) != CPI::RC_OK) {
        m_kept->posts.push_back(MsgT{param0, receiver, event, param});
    }
    return m_runsEnded;
}

bool CommandTaskC::withdraw(const CommandC* receiver)
{
    // Its place in the queue keeps a record that runs nothing and is no stop
    // marker: the taker counts the records it takes.
    class WithdrawnC final : public CommandC {
    public:
        void execute(Param0T, unsigned short, unsigned long) override {}
    };
    static WithdrawnC withdrawn;
    if (receiver == nullptr) {
        return false; // the stop marker's: no receiver's commands
    }
    const auto forReceiver = [receiver](const MsgT& msg) { return msg.receiver == receiver; };
    std::lock_guard lock(m_kept->mutex);
    const auto kept = std::erase_if(m_kept->posts, forReceiver);
    bool ending = false;
    for (MsgT& msg : m_kept->ending) {
        if (forReceiver(msg)) {
            msg.receiver = nullptr; // in its place, so as not to move those not run yet
            ending = true;
        }
    }
    const bool queued = m_queue->replaceIf(forReceiver, MsgT{Param0T{}, &withdrawn, 0, 0});
    return kept != 0 || ending || queued;
}

void CommandTaskC::endOverflow()
{
    const unsigned long run = m_runsEnded;
    {
        std::lock_guard lock(m_kept->mutex);
        m_overflow = false;
        m_kept->ending.swap(m_kept->posts);
    }
    for (std::size_t next = 0;; ++next) {
        if (OS::ThisThread::stopRequested()) {
            return; // killed: the run's end drops the rest
        }
        MsgT msg;
        {
            std::lock_guard lock(m_kept->mutex);
            if (m_runsEnded != run) {
                return; // the run ended meanwhile (killed): its end dropped the rest
            }
            if (next >= m_kept->ending.size()) {
                m_kept->ending.clear();
                break;
            }
            msg = m_kept->ending[next];
        }
        if (msg.receiver) {
            msg.receiver->execute(msg.param0, msg.event, msg.param);
        }
    }
    m_overflowSubject.notify(0, 0);
}

void CommandTaskC::main()
{
    const unsigned long run = m_runsEnded;
    try {
        takeCommands();
    } catch (...) {
        endRun(run);
        throw;
    }
    endRun(run);
}

void CommandTaskC::endRun(unsigned long run)
{
    {
        std::lock_guard lock(m_kept->mutex);
        if (!m_taking || m_runsEnded != run) {
            return;
        }
        m_taking = false;
        m_queue->clear();
        m_kept->posts.clear();
        m_kept->ending.clear();
        m_overflow = false;
        ++m_runsEnded;
    }
    m_runEndSubject.notify(0, 0);
}

void CommandTaskC::takeCommands()
{
    for (;;) {
        MsgT msg;
        switch (m_queue->get(msg, m_overflow ? 0 : m_lQueueTimeout)) {
        case MsgQueueC::TakeT::StopRequested:
            return;
        case MsgQueueC::TakeT::Empty:
            if (m_overflow) {
                endOverflow();
                if (m_stop) {
                    return;
                }
            }
            commandQueueTimeout();
            break;
        case MsgQueueC::TakeT::Taken:
            if (msg.receiver) {
                msg.receiver->execute(msg.param0, msg.event, msg.param);
            }
            if (msg.isStopMarker()) {
                // The queue filled up behind the marker: what was kept
                // through that overflow still runs.
                if (m_overflow) {
                    endOverflow();
                }
                return;
            }
            break;
        }
    }
}

void CommandTaskC::commandQueueTimeout() {}

long CommandTaskC::attachTimeRequest(TimeServiceRequestC* request)
{
    return request->attach(this);
}

void CommandTaskC::detachTimeRequest(TimeServiceRequestC* request)
{
    request->detach();
}

void CommandTaskC::c_signalHandler(TimeServiceRequestC* request)
{
    request->acknowledge();
    request->execute(1);
}

} // namespace BSS::TSK
