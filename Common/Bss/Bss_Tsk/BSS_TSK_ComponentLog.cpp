/*
 * Holds the one shared trace log, built on first use.
 */
#include "Bss/Bss_Tsk/BSS_TSK_ComponentLog.h"

namespace BSS::TSK {

BSS::DBG::DbgLogFileC& componentLog()
{
    static BSS::DBG::DbgLogFileC log("Component");
    return log;
}

} // namespace BSS::TSK
