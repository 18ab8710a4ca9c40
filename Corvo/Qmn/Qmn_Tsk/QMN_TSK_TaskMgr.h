#pragma once
// The firmware's task table: ids 36 to 53 from its own rows, ids 0 to 35
// from the common table. Constructed first by the firmware entry, it is the
// process's task manager for the whole run.
#include "Bss/Bss_Tsk/BSS_TSK_TaskMgr.h"

namespace QMN::TSK {

class TaskMgrC : public BSS::TSK::TaskMgrC {
public:
    static constexpr unsigned char FIRST_ID = 36;
    static constexpr unsigned TASK_COUNT = 18;
    static const TaskOptionsT aP_TaskOptions[TASK_COUNT];

    TaskMgrC();
    ~TaskMgrC() override;

    // Ids above 53: -2 and the name "tP_DUMMY".
    long getPriority(unsigned char id) override;
    long getOptions(unsigned char id) override;
    long getStackSize(unsigned char id) override;
    const char* getName(unsigned char id) override;

private:
    // The firmware row of an id, null for ids of the common table.
    static const TaskOptionsT* row(unsigned char id);
};

} // namespace QMN::TSK
