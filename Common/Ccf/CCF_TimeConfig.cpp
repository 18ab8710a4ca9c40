#include "Ccf/CCF_TimeConfig.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Ccf/CCF_CommonConfigImpl.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"

namespace CCF {

static_assert(TimeConfigC::SERIAL_SIZE == 4, "time zone record of 4 bytes");

template class CommonConfigC<SYS::CommonSystemConfigSetC, TimeConfigC>;

TimeConfigC::TimeConfigC() : CommonConfigC(&SYS::CommonSystemConfigSetC::m_oTimeConfig) {}

long TimeConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < SERIAL_SIZE) {
        return CPI::RC_IVPARAM;
    }
    unsigned char* cursor = buffer;
    BSS::BIO::outUint8_t(cursor, 0);
    BSS::BIO::outUint8_t(cursor, 1);
    BSS::BIO::outUint16_t(cursor, m_uiTimeZone);
    length = SERIAL_SIZE;
    return CPI::RC_OK;
}

long TimeConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < SERIAL_SIZE) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != 1) {
        return CPI::RC_NOTOK;
    }
    const unsigned char* cursor = buffer + 2;
    m_uiTimeZone = BSS::BIO::inUint16_t(cursor);
    return CPI::RC_OK;
}

long TimeConfigC::activateInSystem(SYS::CommonSystemConfigSetC* set)
{
    // A value beyond the zone table would wrap into a valid zone when narrowed.
    if (m_uiTimeZone >= BSS::TIM::TimeZoneC::ZONE_COUNT) {
        return CPI::RC_IVPARAM;
    }
    return set->getSystemTimeZone()->setTimeZone(static_cast<BSS::TIM::TimeZoneC::TimeZoneT>(m_uiTimeZone));
}

} // namespace CCF
