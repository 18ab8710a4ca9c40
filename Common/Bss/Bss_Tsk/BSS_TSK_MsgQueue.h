#pragma once
// The command queue of a command task.
#include "Bss/Bss_Tsk/BSS_TSK_BoundedQueue.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"

namespace BSS::TSK {

using MsgQueueC = BoundedQueueC<MsgT>;

} // namespace BSS::TSK
