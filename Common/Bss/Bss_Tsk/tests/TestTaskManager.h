#pragma once
// Installs one task manager for the whole test process, as the firmware
// core does before it constructs any task.
#include "Bss/Bss_Tsk/BSS_TSK_TaskMgr.h"

namespace BSS::TSK::TEST {

inline void ensureTaskManager()
{
    struct ManagerT : TaskMgrC {
        ManagerT() { setInstance(this); }
    };
    static ManagerT manager;
}

} // namespace BSS::TSK::TEST
