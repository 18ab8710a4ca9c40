/*
 * Stores the satellite settings as a versioned record and, on activation, hands the elevation mask
 * and the health choices to the positioning engine. Activation sets the mask first, then reads the
 * engine's present overrides, changes them and writes them back.
 */
#include "Qcf/QCF_SatSettingsConfig.h"

#include "Pos/Pos_Ctl/POS_Records.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"

namespace QCF {

static_assert(SatSettingsConfigC::RECORD_SIZE <= SatSettingsConfigC::MIN_ROOM);

template class CorvoConfigC<USR::CorvoUserConfigSetC, SatSettingsConfigC>;

namespace {
constexpr unsigned char SAT_SETTINGS_CONFIG_RECORD_VERSION = 3;
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
} // namespace

SatSettingsConfigC::SatSettingsConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oSatSettingsConfig);
}

void SatSettingsConfigC::setDefault()
{
    // Copying member by member from a fresh object takes the defaults from the header's
    // initialisers and leaves the base class state of this item alone.
    SatSettingsConfigC defaults;
    m_ucTrackingMode = defaults.m_ucTrackingMode;
    m_ucElevationMask = defaults.m_ucElevationMask;
    m_bHealthOverride = defaults.m_bHealthOverride;
    std::copy(std::begin(defaults.m_aucHealth), std::end(defaults.m_aucHealth), m_aucHealth);
    m_bSbasOn = defaults.m_bSbasOn;
    m_ucSbasSelection = defaults.m_ucSbasSelection;
    m_ucSbasValue = defaults.m_ucSbasValue;
    m_bFlag = defaults.m_bFlag;
}

// The order of these calls sets the record layout and differs from the declaration order, so
// reordering them changes the stored format.
void SatSettingsConfigC::fields(CCF::RecordArchiveC& archive)
{
    archive.field(m_ucTrackingMode);
    archive.field(m_ucElevationMask);
    archive.field(m_bSbasOn);
    archive.field(m_ucSbasSelection);
    archive.field(m_ucSbasValue);
    archive.field(m_bHealthOverride);
    archive.bytes(m_aucHealth, sizeof m_aucHealth);
    archive.flagBits({&m_bFlag});
}

const REC::ItemFormatT SatSettingsConfigC::RECORD_FORMAT{{SAT_SETTINGS_CONFIG_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

long SatSettingsConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    // Without a set or a system controller there is nothing to apply to, which counts as success.
    if (set == nullptr || set->getCorvoSystemController() == nullptr) {
        return CPI::RC_OK;
    }
    // The engine call gets radians: the default mask of 10 degrees becomes about 0.1745.
    const double mask = m_ucElevationMask / DEGREES_PER_RADIAN;
    if (POS_SAT_SetMinSatElevForPos(mask) != CPI::RC_OK) {
        SYS_panicRel("RetVal == RC_OK", SYS_PANIC_TYPE, 0, 0, "QCF_SatSettingsConfig", __LINE__);
    }
    POS_SAT_HEALTH_OVERRIDES overrides{};
    if (POS_SAT_GetHealthOverrideForPos(&overrides) != CPI::RC_OK) {
        overrides = POS_SAT_HEALTH_OVERRIDES{};
    }
    if (!m_bHealthOverride) {
        // The per-satellite choices stay as they were read, since the engine ignores them in
        // automatic mode.
        overrides.automatic = 1;
    } else {
        // The engine ignores every choice while its automatic flag is set.
        overrides.automatic = 0;
        for (unsigned i = 0; i < SATELLITES; ++i) {
            // Only 1 and 2 pass as forced choices; a stored 7, for instance, becomes 0, automatic.
            // Both entries of the satellite get the same choice.
            const uint8_t choice = m_aucHealth[i] == 1 || m_aucHealth[i] == 2 ? m_aucHealth[i] : 0;
            overrides.prn[i][0] = choice;
            overrides.prn[i][1] = choice;
        }
    }
    return POS_SAT_SetHealthOverrideForPos(overrides);
}

} // namespace QCF
