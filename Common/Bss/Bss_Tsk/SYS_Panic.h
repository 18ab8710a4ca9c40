#pragma once
// The panic report of broken invariants. It is written to standard output
// and returns; the caller goes on or leaves its operation undone.

// The type every caller passes.
constexpr unsigned long SYS_PANIC_TYPE = 18874369;

void SYS_panicRel(const char* format, unsigned long type, long value1, long value2, const char* file, long line);
void SYS_panicDbg(const char* format, unsigned long type, long value1, long value2, const char* file, long line);

// Reports the panic with the calling source file's name and line.
#define SYS_PANIC(format, value1, value2) \
    SYS_panicRel((format), SYS_PANIC_TYPE, static_cast<long>(value1), static_cast<long>(value2), __FILE_NAME__, __LINE__)

// The check of a result code that cannot fail short of a broken invariant
// (0 is success); the caller goes on either way.
#define SYS_PANIC_UNLESS_OK(rc)                                  \
    do {                                                         \
        const long sysPanicRc = static_cast<long>(rc);           \
        if (sysPanicRc != 0) {                                   \
            SYS_PANIC("rc == RC_OK:%lx, %lx", sysPanicRc, 0);    \
        }                                                        \
    } while (false)

namespace BSS::ERR {

// Routing the panic report to serial ports does nothing in this system.
void enablePanicMessageForPort(unsigned char port);
void setPanicVersionInfo(unsigned long versionInfo);

} // namespace BSS::ERR
