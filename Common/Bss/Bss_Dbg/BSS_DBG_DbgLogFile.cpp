/*
 * Passes traces on to DbgLogMgrC, which decides whether a file takes them.
 */
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"

#include <cstring>

namespace BSS::DBG {

DbgLogFileC::DbgLogFileC(const char* idName)
{
    if (idName) {
        // Copies at most 15 characters; the zero-filled m_id keeps its terminator.
        std::strncpy(m_id, idName, ID_SIZE - 1);
    }
}

bool DbgLogFileC::isLogging()
{
    return DbgLogMgrC::isLogging(this);
}

void DbgLogFileC::logPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    DbgLogMgrC::logPrintf(this, format, args);
    va_end(args);
}

} // namespace BSS::DBG
