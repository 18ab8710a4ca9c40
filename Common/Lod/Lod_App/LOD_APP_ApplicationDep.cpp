/*
 * Stores a dependency's short name, cutting one that is too long and keeping the old one after a
 * null.
 */
#include "Lod/Lod_App/LOD_APP_ApplicationDep.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

#include <cstdio>

namespace LOD::APP {

void ApplicationDepC::setShortName(const char* name)
{
    if (!name) {
        SYS_panicDbg("Wrong parameter", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return;
    }
    std::snprintf(m_shortName, sizeof m_shortName, "%s", name);
}

} // namespace LOD::APP
