/*
 * Creates each log channel on the first call as a function-local static, so a caller gets a
 * constructed channel whatever the order of static initialisation.
 */
#include "Cdv/Cdv_Com/CDV_COM_DeviceTrace.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"

namespace CDV::COM {

BSS::DBG::DbgLogFileC& deviceTrace()
{
    static BSS::DBG::DbgLogFileC channel("devtrc");
    return channel;
}

BSS::DBG::DbgLogFileC& bluetoothTrace()
{
    static BSS::DBG::DbgLogFileC channel("bluetrc");
    return channel;
}

BSS::DBG::DbgLogFileC& phoneTrace()
{
    static BSS::DBG::DbgLogFileC channel("phonetrc");
    return channel;
}

} // namespace CDV::COM
