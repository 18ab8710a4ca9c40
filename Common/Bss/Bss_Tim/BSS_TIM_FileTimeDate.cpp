/*
 * Packs a time, converted to local time first, into the two DOS words.
 */
#include "Bss/Bss_Tim/BSS_TIM_FileTimeDate.h"

#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"

namespace BSS::TIM {

FileTimeDateC::FileTimeDateC(const YmdhmsC& time)
{
    YmdhmsC local(time);
    local.toTimeBase(TB_LOCAL);
    // 13:45:31 gives 26624 + 1440 + 15 = 28079; the odd second is lost.
    m_time = static_cast<uint16_t>((local.hour << 11) | (local.minute << 5) | (local.second / 2));
    m_date = static_cast<uint16_t>(((local.year - YEAR_BASE) << 9) | (local.month << 5) | local.day);
}

FileTimeDateC::FileTimeDateC(const ModJulC& date) : FileTimeDateC(YmdhmsC(date)) {}

} // namespace BSS::TIM
