/*
 * Serves the fixed properties of each task by id and remembers which task a thread belongs to.
 * TaskC's constructor copies its priority, options, stack size and name from the installed
 * manager, so one has to be installed before tasks are built. Constructing a manager sets the
 * process's terminate handler but does not install the manager: that takes a call to setInstance.
 */
#include "Bss/Bss_Tsk/BSS_TSK_TaskMgr.h"

#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"

#include "os/ThreadLocalSlot.h"

#include <exception>

namespace BSS::TSK {

// Not owned: the destructor clears it, but nothing here deletes the manager.
TaskMgrC* TaskMgrC::c_pMgr = nullptr;

// clang-format off
const TaskMgrC::TaskOptionsT TaskMgrC::aTaskOptions[TASK_COUNT] = {
    { -1, -1,     -1, "tDUMMY" },
    { 10,  0,  50000, "tC_SerPort0" },
    { 10,  0,  50000, "tC_SerPort1" },
    { 10,  0,  50000, "tC_SerPort2" },
    { 10,  0,  50000, "tC_SerPort3" },
    { 10,  0,  50000, "tC_SerPort4" },
    { 10,  0,  50000, "tC_SerPort5" },
    { 10,  0,  50000, "tC_SerPort6" },
    {  9,  0,  50000, "tC_UsbPort0" },
    {230,  0,  50000, "tC_Ordex" },
    {250,  0,  50000, "tC_AppEvtMgr" },
    {250,  0, 100000, "tC_Application" },
    {250,  0, 100000, "tC_AppRemote" },
    {147,  0,  20480, "tC_Win32SioSim" },
    {165,  0,  50000, "tC_EfiCtrl" },
    {250,  0,  50000, "tC_HwCtrl" },
    {200,  0,  50000, "tC_Configurator" },
    { -1,  0,     -1, "tDUMMY" },          // id 17 is not assigned
    {250,  0,  50000, "tC_SysMonitor" },
    { 90,  0,  76800, "tC_Position" },
    {250,  0,  30000, "tC_Orbit" },
    {250,  0,  50000, "tC_RizUziv" },
    {250,  0,  50000, "tC_DevCtrl0" },
    {250,  0,  50000, "tC_DevCtrl1" },
    {250,  0,  50000, "tC_DevCtrl2" },
    {250,  0,  50000, "tC_DevCtrl3" },
    {250,  0,  50000, "tC_DevCtrl4" },
    {250,  0,  50000, "tC_DevCtrl5" },
    {250,  0,  50000, "tC_DevCtrl6" },
    {250,  0,  50000, "tC_DevCtrl7" },
    {225,  0,  50000, "tC_CdvMec" },
    { 95,  0,  50000, "tC_RtmeOut" },
    { 95,  0,  50000, "tC_NtripClient" },
    {250,  0,  50000, "tC_NetPort1" },
    {250,  0,  50000, "tC_NetPort2" },
    {250,  0,  50000, "tC_NetPort3" },
};
// clang-format on

TaskMgrC::TaskMgrC() : m_slot(std::make_unique<OS::ThreadLocalSlotC>())
{
    // The runtime has no unexpected-exception handler any more; the
    // terminate handler is the only one installed.
    std::set_terminate(&TaskC::handleTerminate);
    // Rows left out of the initialiser are zero-filled, so with 35 rows for 36 ids the last name
    // would be null.
    if (aTaskOptions[TASK_COUNT - 1].name == nullptr) {
        SYS_PANIC("aTaskOptions init [%ld] vs. [%ld]", TASK_COUNT, TASK_COUNT);
    }
    if (!m_slot->isValid()) {
        SYS_PANIC("TlsAlloc() failed", 0, 0);
    }
    // The periodic timer of this platform ticks every millisecond.
    m_timerResolution = 1;
}

TaskMgrC::~TaskMgrC()
{
    // A manager already replaced through setInstance must leave its successor installed.
    if (c_pMgr == this) {
        c_pMgr = nullptr;
    }
}

// TaskC::threadPriorityOf divides the value by 37: 90 gives 2, above normal; 250 gives 6, idle.
long TaskMgrC::getPriority(unsigned char id)
{
    return id < TASK_COUNT ? aTaskOptions[id].priority : -1;
}

long TaskMgrC::getOptions(unsigned char id)
{
    return id < TASK_COUNT ? aTaskOptions[id].options : -1;
}

// TaskC::start passes a size of 0 to the thread for -1.
long TaskMgrC::getStackSize(unsigned char id)
{
    return id < TASK_COUNT ? aTaskOptions[id].stackSize : -1;
}

const char* TaskMgrC::getName(unsigned char id)
{
    // An id past the table gets row 0's name, not null.
    return id < TASK_COUNT ? aTaskOptions[id].name : aTaskOptions[0].name;
}

TaskMgrC* TaskMgrC::getInstance()
{
    if (c_pMgr == nullptr) {
        SYS_PANIC("TaskMgrC::c_pMgr not set", 0, 0);
    }
    return c_pMgr;
}

void TaskMgrC::setInstance(TaskMgrC* manager)
{
    c_pMgr = manager;
}

// Applies to the calling thread, so TaskC::c_main calls it on the new thread before main().
void TaskMgrC::setCurrentTask(TaskC* task)
{
    m_slot->set(task);
}

TaskC* TaskMgrC::getCurrentTask() const
{
    return static_cast<TaskC*>(m_slot->get());
}

} // namespace BSS::TSK
