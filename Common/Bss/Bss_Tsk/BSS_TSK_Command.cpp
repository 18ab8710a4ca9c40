/*
 * Runs one command on its receiver: a mismatched inheritance level is reported and nothing is
 * called.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

namespace BSS::TSK {

void CommandC::dispatch(const Param0T& param0, unsigned short event, unsigned long param)
{
    if (param0.uiInheritanceLevel != COMMAND_INHERITANCE_LEVEL) {
        SYS_PANIC("Param0.uiInheritanceLevel == COMMAND_INHERITANCE_LEVEL:%lx, %lx",
                  static_cast<long>(param0.uiInheritanceLevel) << 8, reinterpret_cast<intptr_t>(this));
        return;
    }
    // An empty handler has no thunk to call, so the command does nothing.
    if (param0.handler.isSet()) {
        param0.handler(*this, event, param);
    }
}

} // namespace BSS::TSK
