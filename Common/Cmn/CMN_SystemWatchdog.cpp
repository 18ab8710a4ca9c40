/*
 * Defines the process-wide supervision switch, which starts out switched on.
 */
#include "Cmn/CMN_SystemWatchdog.h"

namespace CMN {

std::atomic<bool> SystemWatchdogC::c_bEnabled{true};

} // namespace CMN
