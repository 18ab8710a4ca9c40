/*
 * Answers what a task needs to know about its id: priority, options, stack size and name. Each
 * getter first passes ids below FIRST_ID to the base class, then looks in the firmware's rows, and
 * falls back to a fixed answer beyond them. The constructor installs the object as the process's
 * task manager, so it has to exist before tasks that take their values from these rows.
 */
#include "Qmn/Qmn_Tsk/QMN_TSK_TaskMgr.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

namespace QMN::TSK {

namespace {
constexpr long UNKNOWN_ID = -2;
const char* const UNKNOWN_NAME = "tP_DUMMY";
} // namespace

// clang-format off
const TaskMgrC::TaskOptionsT TaskMgrC::aP_TaskOptions[TASK_COUNT] = {
    {  5, 0, 102400, "tP_Main" },
    {250, 0,  50000, "tP_SensorTest" },
    {200, 0,  50000, "tP_DatMdb" },
    {253, 0,  50000, "tP_TestReplay" },
    { 95, 0,  50000, "tP_OwiPerOut0" },
    { 95, 0,  50000, "tP_OwiPerOut1" },
    { 95, 0,  50000, "tP_OwiPerOut2" },
    { 95, 0,  50000, "tP_OwiPerOut3" },
    { 95, 0,  50000, "tP_OwiPerOut4" },
    { 95, 0,  50000, "tP_OwiPerOut5" },
    { 95, 0,  50000, "tP_OwiPerOut6" },
    { 95, 0,  50000, "tP_OwiPerOut7" },
    { 98, 0,  50000, "tP_SysControl" },
    {250, 0,  50000, "tP_Owi" },
    {250, 0,  50000, "tP_WakeUp" },
    {250, 0,  50000, "tP_EthPort0" },
    {250, 0,  50000, "tP_EthPort1" },
    {250, 0,  50000, "tP_EthPort2" },
};
// clang-format on

TaskMgrC::TaskMgrC()
{
    // Rows missing from the initialiser would be zero-filled at the end of the array, so a null
    // name for the last id, 36 + 18 - 1 = 53, reveals a table that is too short.
    if (getName(FIRST_ID + TASK_COUNT - 1) == nullptr) {
        SYS_panicRel("aP_TaskOptions init [%ld] vs. [%ld]", SYS_PANIC_TYPE, TASK_COUNT, TASK_COUNT,
                     "QMN_TSK_SysTask", __LINE__);
    }
    setInstance(this);
}

TaskMgrC::~TaskMgrC() = default;

const TaskMgrC::TaskOptionsT* TaskMgrC::row(unsigned char id)
{
    // The position in the table is the id less 36: id 40 reads row 4, "tP_OwiPerOut0". Inserting
    // or reordering rows therefore renumbers tasks.
    return id >= FIRST_ID && id < FIRST_ID + TASK_COUNT ? &aP_TaskOptions[id - FIRST_ID] : nullptr;
}

long TaskMgrC::getPriority(unsigned char id)
{
    // Has to come before row(), which returns null for common ids too and would turn them into -2.
    if (id < FIRST_ID) {
        return BSS::TSK::TaskMgrC::getPriority(id);
    }
    const TaskOptionsT* options = row(id);
    return options ? options->priority : UNKNOWN_ID;
}

long TaskMgrC::getOptions(unsigned char id)
{
    if (id < FIRST_ID) {
        return BSS::TSK::TaskMgrC::getOptions(id);
    }
    const TaskOptionsT* options = row(id);
    return options ? options->options : UNKNOWN_ID;
}

long TaskMgrC::getStackSize(unsigned char id)
{
    if (id < FIRST_ID) {
        return BSS::TSK::TaskMgrC::getStackSize(id);
    }
    const TaskOptionsT* options = row(id);
    return options ? options->stackSize : UNKNOWN_ID;
}

const char* TaskMgrC::getName(unsigned char id)
{
    if (id < FIRST_ID) {
        return BSS::TSK::TaskMgrC::getName(id);
    }
    const TaskOptionsT* options = row(id);
    return options ? options->name : UNKNOWN_NAME;
}

} // namespace QMN::TSK
