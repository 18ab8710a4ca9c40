#pragma once
// Milliseconds of the host clock for intervals of the firmware.

namespace BSS::TIM {

class SysTimeC {
public:
    // Milliseconds since 1970-01-01 UTC by the host clock, modulo 2^32.
    static unsigned long getSysTime();
    static unsigned long getElapsedSysTime(unsigned long start) { return (getSysTime() - start) & 0xFFFFFFFFUL; }
    // Does nothing in this system.
    static void resetSysTime() {}

private:
    SysTimeC() = default;
};

} // namespace BSS::TIM
