/*
 * Fills a modified Julian date from local or UTC time and splits it into calendar fields. The
 * stored number does not tell which setter filled it; the caller must know.
 */
#include "Cpi/CPI_Modjul.h"

#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"

namespace CPI {

void ModjulC::SetFromLocalTime()
{
    m_dMjd = BSS::TIM::ModJulC().setFromLocalTime().getDate();
}

void ModjulC::SetFromUTCTime()
{
    m_dMjd = BSS::TIM::ModJulC().setFromUTCTime().getDate();
}

void ModjulC::GetYmdhms(YmdhmsT& time) const
{
    const BSS::TIM::YmdhmsC calendar{BSS::TIM::ModJulC(m_dMjd)};
    time = {calendar.year,   calendar.month,  calendar.day,        calendar.hour,
            calendar.minute, calendar.second, calendar.hundredths, calendar.dayOfWeek};
}

} // namespace CPI
