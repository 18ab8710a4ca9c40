#pragma once
// Installs one task manager for the whole test process, as the firmware
// core does before it constructs any task. A firmware run in the process
// installs a manager of its own and leaves none when it ends, so each call
// puts this one back when no manager is installed: the tasks a later
// fixture constructs and starts find a manager.
#include "Bss/Bss_Tsk/BSS_TSK_TaskMgr.h"

namespace BSS::TSK::TEST {

inline void ensureTaskManager()
{
    struct ManagerT : TaskMgrC {
        void reinstall()
        {
            if (!hasInstance()) {
                setInstance(this);
            }
        }
    };
    static ManagerT manager;
    manager.reinstall();
}

} // namespace BSS::TSK::TEST
