/*
 * Stores the zone number as a 4-byte record and puts it in force through the system set's time
 * zone object. Reading checks the length and the two leading bytes but not the zone, so a number
 * outside the zone table loads and is refused at activation.
 */
#include "Ccf/CCF_TimeConfig.h"

#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Ccf/CCF_CommonConfigImpl.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_RecordArchive.h"

namespace CCF {

static_assert(TimeConfigC::SERIAL_SIZE == 4, "time zone record of 4 bytes");

template class CommonConfigC<SYS::CommonSystemConfigSetC, TimeConfigC>;

TimeConfigC::TimeConfigC() : CommonConfigC(&SYS::CommonSystemConfigSetC::m_oTimeConfig) {}

void TimeConfigC::fields(RecordArchiveC& archive)
{
    archive.field(m_uiTimeZone);
}

long TimeConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    return writeRecord(*this, 0, 1, SERIAL_SIZE, length, buffer);
}

long TimeConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < SERIAL_SIZE) {
        return CPI::RC_IVPARAM;
    }
    // These are the values serialize2Buffer hands to writeRecord. The length test above has to
    // come first, since it makes both bytes readable.
    if (buffer[0] != 0 || buffer[1] != 1) {
        return CPI::RC_NOTOK;
    }
    return readFields(*this, length, buffer);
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
