/*
 * Stores the receiver's power settings and hands them to the EFI controller. fields() fixes the
 * order of the record for reading and writing, while activateInSystem() walks from the
 * configuration set to the hardware controller and sets wake-up sources, power-failure recovery
 * and preferred battery in that order, stopping at the first refused wake-up source.
 */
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
constexpr unsigned char POWER_CONFIG_RECORD_VERSION = 1;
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

void PowerConfigC::fields(CCF::RecordArchiveC& archive)
{
    for (bool& source : m_abWakeupSource) {
        archive.field(source);
    }
    archive.field(m_ucExtPowerFailureRecovery);
    archive.field(m_ucPreferredBattery);
}

const REC::ItemFormatT PowerConfigC::RECORD_FORMAT{{POWER_CONFIG_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

long PowerConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    BSS::HAL::HardwareControllerC* hardware =
        set != nullptr && set->getCorvoSystemController() != nullptr ? set->getHardwareController() : nullptr;
    // Without a set, system controller or hardware controller there is nothing to program, and
    // that counts as success.
    if (hardware == nullptr) {
        return CPI::RC_OK;
    }
    BSS::HAL::EFIControllerC* power = hardware->getEFIController();
    for (unsigned i = 0; i < WAKE_UP_SOURCES; ++i) {
        // Loop index 0 is device 1, so the three flags go to devices 1 to 3; a refusal on device 2
        // leaves device 1 already set.
        if (power->SetWakeupConfig(static_cast<BSS::HAL::EFI_WAKE_UP_DEVICES>(i + 1), m_abWakeupSource[i]) !=
            CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
    }
    // The stored value is inverted: 0 passes true, 1 passes false.
    power->SetPowerFailureRecovery(m_ucExtPowerFailureRecovery == 0);
    // Stored values other than 1 and 2, for example 5, select 0, the automatic choice.
    const BSS::HAL::EFI_BAT_TYPE battery = m_ucPreferredBattery == 1 || m_ucPreferredBattery == 2 ? m_ucPreferredBattery : 0;
    return power->SetPreferentialBattery(battery) == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace QCF
