/*
 * Derives a session's next start and end from its first start, its interval and the count of
 * started executions, and packs the session into its file record and back.
 */
#include "Wup/WUP_WakeUpSession.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"

namespace WUP {

namespace {
constexpr double WAKE_UP_SESSION_SECONDS_PER_DAY = 86400.0;

BSS::TIM::ModJulC shifted(const BSS::TIM::ModJulC& date, double seconds)
{
    BSS::TIM::ModJulC result(date.getDate() + seconds / WAKE_UP_SESSION_SECONDS_PER_DAY);
    result.setTimeBase(date.getTimeBase());
    return result;
}
} // namespace

double gpsDays(BSS::TIM::ModJulC date)
{
    date.toTimeBase(BSS::TIM::TB_GPS);
    return date.getDate();
}

BSS::TIM::ModJulC WakeUpSessionC::getNextStart() const
{
    // With an interval of 3600 s and two executions started, the next start lies 7200 s, a twelfth
    // of a day, after the first.
    return shifted(m_info.start, static_cast<double>(m_info.interval) * m_executionCount);
}

BSS::TIM::ModJulC WakeUpSessionC::getNextEnd() const
{
    return shifted(getNextStart(), m_info.duration);
}

double WakeUpSessionC::getNextStartGpsDays() const
{
    return gpsDays(getNextStart());
}

void WakeUpSessionC::store(unsigned char* out) const
{
    m_info.store(out);
    // These two fields follow the info record, and load must read them in the same order.
    unsigned char* c = out + InfoC::SIZE;
    BSS::BIO::outUint16_t(c, m_executionCount);
    BSS::BIO::outUint32_t(c, m_reserved);
}

void WakeUpSessionC::load(const unsigned char* in)
{
    m_info.load(in);
    const unsigned char* c = in + InfoC::SIZE;
    m_executionCount = BSS::BIO::inUint16_t(c);
    m_reserved = BSS::BIO::inUint32_t(c);
}

} // namespace WUP
