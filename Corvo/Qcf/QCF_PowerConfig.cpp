#include "Qcf/QCF_PowerConfig.h"

#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"

namespace QCF {

template class CorvoConfigC<USR::CorvoUserConfigSetC, PowerConfigC>;

namespace {
constexpr unsigned char RECORD_VERSION = 1;
static_assert(PowerConfigC::RECORD_SIZE <= PowerConfigC::MIN_ROOM);
} // namespace

PowerConfigC::PowerConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oPowerConfig);
}

void PowerConfigC::setDefault()
{
    for (bool& source : m_abWakeupSource) {
        source = true;
    }
    m_ucExtPowerFailureRecovery = 0;
    m_ucPreferredBattery = 0;
}

long PowerConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    for (bool source : m_abWakeupSource) {
        REC::outFlag(cursor, source);
    }
    BSS::BIO::outUint8_t(cursor, m_ucExtPowerFailureRecovery);
    BSS::BIO::outUint8_t(cursor, m_ucPreferredBattery);
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long PowerConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != RECORD_VERSION) {
        return CPI::RC_NOTOK;
    }
    const unsigned char* cursor = buffer + 2;
    for (bool& source : m_abWakeupSource) {
        source = REC::inFlag(cursor);
    }
    m_ucExtPowerFailureRecovery = *cursor++;
    m_ucPreferredBattery = *cursor;
    return CPI::RC_OK;
}

long PowerConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    BSS::HAL::HardwareControllerC* hardware =
        set != nullptr && set->getCorvoSystemController() != nullptr ? set->getHardwareController() : nullptr;
    if (hardware == nullptr) {
        return CPI::RC_OK;
    }
    BSS::HAL::EFIControllerC* power = hardware->getEFIController();
    for (unsigned i = 0; i < WAKE_UP_SOURCES; ++i) {
        if (power->SetWakeupConfig(static_cast<BSS::HAL::EFI_WAKE_UP_DEVICES>(i + 1), m_abWakeupSource[i]) !=
            CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
    }
    power->SetPowerFailureRecovery(m_ucExtPowerFailureRecovery == 0);
    const BSS::HAL::EFI_BAT_TYPE battery = m_ucPreferredBattery == 1 || m_ucPreferredBattery == 2 ? m_ucPreferredBattery : 0;
    return power->SetPreferentialBattery(battery) == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace QCF
