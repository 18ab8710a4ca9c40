/*
 * Drives a group of components through their life cycle as if they were one. init and start walk
 * the children from first to last; stop, kill, cleanup and waitForStop walk from last to first, so
 * what came up last goes down first. Each walk holds m_walkLock if it is set. With m_bManage set,
 * manageAdd() brings a joining component up to the container's state, and manageRemove() takes a
 * leaving one down.
 */
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include "Bss/Bss_Tsk/BSS_TSK_ComponentLog.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/Clock.h"

#include <algorithm>

namespace BSS::TSK {

namespace {
// The wait that manageRemove() grants a component to stop before stopWithin() kills it.
constexpr long c_removeStopTimeoutMs = 3000;
}

// The next child is always fetched before the current child's phase runs, so
// a child may remove itself (removeWhileTraversing) during its phase.

void SysComponentContainerC::init(StartModeT mode)
{
    CondGuardC walk(m_walkLock);
    setState(STATE_INITIALISED);
    traceComponent("init component container begin", this);
    for (SysComponentC* child = getFirst(); child != nullptr;) {
        SysComponentC* next = getNext(child);
        traceComponent("init component ", child);
        child->init(mode);
        child = next;
    }
    traceComponent("init component container end", this);
}

void SysComponentContainerC::start(StartModeT mode)
{
    CondGuardC walk(m_walkLock);
    // Set before the walk, so with m_bManage a component added from within a child's start() is
    // started by manageAdd().
    setState(STATE_STARTED);
    traceComponent("start component container begin", this);
    for (SysComponentC* child = getFirst(); child != nullptr;) {
        SysComponentC* next = getNext(child);
        traceComponent("start component ", child);
        child->start(mode);
        child = next;
    }
    traceComponent("start component container end", this);
}

void SysComponentContainerC::runBackwards(PhaseT phase, StopModeT mode)
{
    static const char* const begin[] = {"stop component container begin", "kill component container begin",
                                        "cleanup component container begin"};
    static const char* const each[] = {"stop component ", "kill component ", "cleanup component "};
    static const char* const end[] = {"stop component container end", "kill component container end",
                                      "cleanup component container end"};
    // The phase value picks the trace texts, so the three tables must keep the order of PhaseT's
    // values.
    const auto index = static_cast<unsigned>(phase);
    CondGuardC walk(m_walkLock);
    traceComponent(begin[index], this);
    for (SysComponentC* child = getLast(); child != nullptr;) {
        SysComponentC* previous = getPrevious(child);
        traceComponent(each[index], child);
        switch (phase) {
        case PhaseT::Stop: child->stop(mode); break;
        case PhaseT::Kill: child->kill(mode); break;
        case PhaseT::Cleanup: child->cleanup(mode); break;
        }
        child = previous;
    }
    // Changes only after the last child is through; until then getState() gives the old state.
    setState(phase == PhaseT::Cleanup ? STATE_CLEAN : STATE_INITIALISED);
    traceComponent(end[index], this);
}

void SysComponentContainerC::stop(StopModeT mode)
{
    runBackwards(PhaseT::Stop, mode);
}

void SysComponentContainerC::kill(StopModeT mode)
{
    runBackwards(PhaseT::Kill, mode);
}

void SysComponentContainerC::cleanup(StopModeT mode)
{
    runBackwards(PhaseT::Cleanup, mode);
}

bool SysComponentContainerC::waitForStop(long milliseconds)
{
    CondGuardC walk(m_walkLock);
    traceComponent("waitForStop component container begin", this);
    // -1 and 0 reach the children unchanged; any other value is one budget shared by the whole
    // container.
    const bool withDeadline = milliseconds != -1 && milliseconds != 0;
    const int64_t deadline = OS::monotonicMs() + milliseconds;
    for (SysComponentC* child = getLast(); child != nullptr;) {
        SysComponentC* previous = getPrevious(child);
        traceComponent("waitForStop component ", child);
        // With 3000 ms and a first child that took 1000, the next gets 2000. A used-up budget
        // gives 0 and not a negative value, as -1 would wait without limit.
        const long wait =
            withDeadline ? static_cast<long>(std::max<int64_t>(0, deadline - OS::monotonicMs())) : milliseconds;
        if (!child->waitForStop(wait)) {
            BSS::DBG::DbgLogFileC& log = componentLog();
            if (log.isLogging()) {
                log.logPrintf("%08lX\twaitForStop-timeout (%ld) for component \t%s\r\n", traceAddress(child),
                              milliseconds, typeid(*child).name());
            }
            // The first child that runs out of time ends the walk; those before it in the list are
            // not asked.
            return false;
        }
        child = previous;
    }
    traceComponent("wait4Stop component container end", this);
    return true;
}

void SysComponentContainerC::logKillAfterTimeOut(long)
{
    // waitForStop() has already logged the child that ran out of time, so only the kill is traced
    // here.
    traceComponent("killed", this);
}

long SysComponentContainerC::test(TestModeT)
{
    return CPI::RC_OK;
}

void SysComponentContainerC::addComponent(SysComponentC* component)
{
    m_children.add(component);
    // Runs after add() has given back the list lock, so the component's init and start may use the
    // list.
    manageAdd(component);
}

void SysComponentContainerC::insertBefore(SysComponentC* reference, SysComponentC* component)
{
    m_children.insertBefore(reference, component);
    manageAdd(component);
}

void SysComponentContainerC::insertAfter(SysComponentC* reference, SysComponentC* component)
{
    m_children.insertAfter(reference, component);
    manageAdd(component);
}

void SysComponentContainerC::removeComponent(SysComponentC* component)
{
    manageRemove(component);
    m_children.remove(component);
}

void SysComponentContainerC::removeWhileTraversing(SysComponentC* component)
{
    manageRemove(component);
    // For a caller walking under the list's read lock, where remove() would wait for that very
    // read.
    m_children.removeWhileTraversing(component);
}

// Every node of the child list is a SysComponentC: only the typed
// operations above put nodes into it.
SysComponentC* SysComponentContainerC::getFirst()
{
    return static_cast<SysComponentC*>(m_children.getFirst());
}

SysComponentC* SysComponentContainerC::getNext(SysComponentC* component)
{
    return static_cast<SysComponentC*>(m_children.getNext(component));
}

SysComponentC* SysComponentContainerC::getLast()
{
    return static_cast<SysComponentC*>(m_children.getLast());
}

SysComponentC* SysComponentContainerC::getPrevious(SysComponentC* component)
{
    return static_cast<SysComponentC*>(m_children.getPrevious(component));
}

uint32_t SysComponentContainerC::getNumOfNodes()
{
    return m_children.getNumOfNodes();
}

void SysComponentContainerC::manageAdd(SysComponentC* component)
{
    if (!m_bManage || component == nullptr) {
        return;
    }
    const int32_t state = getState();
    // A clean component (0) joining a started container (2) gets init, which in the base class
    // raises it to 1, and then start. One already at 2 is left alone.
    if (state >= STATE_INITIALISED && component->getState() < STATE_INITIALISED) {
        component->init(StartModeT{});
    }
    if (state == STATE_STARTED && component->getState() < STATE_STARTED) {
        component->start(StartModeT{});
    }
}

void SysComponentContainerC::manageRemove(SysComponentC* component)
{
    if (!m_bManage || component == nullptr) {
        return;
    }
    if (getState() >= STATE_INITIALISED && component->getState() >= STATE_INITIALISED) {
        component->stopWithin(c_removeStopTimeoutMs);
        // Runs whether the component stopped by itself or had to be killed.
        component->cleanup(StopModeT{});
    }
}

} // namespace BSS::TSK
