#include "Bss/Bss_Tsk/SYS_Panic.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_panicOutput; // keeps the three pieces of one report together
}

void SYS_panicRel(const char* format, unsigned long type, long value1, long value2, const char* file, long line)
{
    std::lock_guard lock(g_panicOutput);
    std::printf("\r\n<<PANIC %s(%d) \r\n", file ? file : "", static_cast<int>(line));
    if (format) {
        // Formats are the callers' constant texts with at most two long values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
        std::printf(format, value1, value2);
#pragma GCC diagnostic pop
    }
    std::printf("\r\n  PANIC (SYS_Err_EXP/SYS_WIN32) type 0x%lx>>\r\n", type);
    std::fflush(stdout);
}

void SYS_panicDbg(const char* format, unsigned long type, long value1, long value2, const char* file, long line)
{
    SYS_panicRel(format, type, value1, value2, file, line);
}

namespace BSS::ERR {

void enablePanicMessageForPort(unsigned char) {}

void setPanicVersionInfo(unsigned long) {}

} // namespace BSS::ERR
