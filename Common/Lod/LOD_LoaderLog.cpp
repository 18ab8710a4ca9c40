/*
 * Creates the shared log on the first call; later calls return that object.
 */
#include "Lod/LOD_LoaderLog.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"

namespace LOD {

BSS::DBG::DbgLogFileC& loaderLog()
{
    static BSS::DBG::DbgLogFileC log("loader");
    return log;
}

} // namespace LOD
