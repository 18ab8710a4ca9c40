#pragma once
// Installs one task manager for the whole test process, as the firmware
// core does before it constructs any task. A firmware run in the process
// installs a manager of its own and leaves none when it ends, so each call
// puts this one back when no manager is installed: the tasks a later
// fixture constructs and starts find a manager. Beside it, how long the
// tests give a stopped task to end.
#include "Bss/Bss_Tsk/BSS_TSK_TaskMgr.h"

namespace BSS::TSK::TEST {

// How long a test waits for a stopped task to end (waitForStop): far beyond
// what a task that ends at once takes on a loaded machine, so that only a
// task that does not end runs into it.
constexpr long kStopWaitMs = 30000;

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
