#pragma once
// The "Component" trace of components and tasks. Addresses are printed
// with at least eight upper-case hexadecimal digits.
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"

#include <cstdint>
#include <typeinfo>

namespace BSS::TSK {

BSS::DBG::DbgLogFileC& componentLog();

inline unsigned long traceAddress(const void* object)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(object));
}

// One line "<address>\t<what>\t<class name>\r\n".
template <class T>
void traceComponent(const char* what, const T* object)
{
    BSS::DBG::DbgLogFileC& log = componentLog();
    if (log.isLogging()) {
        log.logPrintf("%08lX\t%s\t%s\r\n", traceAddress(object), what, typeid(*object).name());
    }
}

} // namespace BSS::TSK
