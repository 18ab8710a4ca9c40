/*
 * Builds an id from the current GPS time and 16 random bits, so ids from the same millisecond can
 * differ. Callers share one generator, guarded by a mutex.
 */
#include "Bss/Bss_Uti/BSS_UTI_UniqueId.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

#include <mutex>
#include <random>

void BSS_UTI_generateUniqueId(unsigned long id[2])
{
    static std::mutex mutex;
    static std::minstd_rand random(std::random_device{}());
    const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
    unsigned long high = 0;
    {
        std::lock_guard lock(mutex);
        high = static_cast<unsigned long>(random() & 0xFFFF);
    }
    id[0] = (high << 16) | now.getWeek();
    id[1] = now.getMilliseconds();
}
