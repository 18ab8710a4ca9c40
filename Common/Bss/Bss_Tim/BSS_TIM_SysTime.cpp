/*
 * Scales the host's 100 ns count to milliseconds and keeps 32 bits.
 */
#include "Bss/Bss_Tim/BSS_TIM_SysTime.h"

#include "os/Clock.h"

namespace BSS::TIM {

unsigned long SysTimeC::getSysTime()
{
    return static_cast<unsigned long>((OS::utcNow100ns() / 10000) & 0xFFFFFFFFLL);
}

} // namespace BSS::TIM
