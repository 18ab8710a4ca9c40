#include "Qcf/QCF_SatSettingsConfig.h"

#include "Pos/Pos_Ctl/POS_Records.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"

namespace QCF {

static_assert(SatSettingsConfigC::RECORD_SIZE <= SatSettingsConfigC::MIN_ROOM);

template class CorvoConfigC<USR::CorvoUserConfigSetC, SatSettingsConfigC>;

namespace {
constexpr unsigned char RECORD_VERSION = 3;
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
} // namespace

SatSettingsConfigC::SatSettingsConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oSatSettingsConfig);
}

void SatSettingsConfigC::setDefault()
{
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

long SatSettingsConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    BSS::BIO::outUint8_t(cursor, m_ucTrackingMode);
    BSS::BIO::outUint8_t(cursor, m_ucElevationMask);
    REC::outFlag(cursor, m_bSbasOn);
    BSS::BIO::outUint8_t(cursor, m_ucSbasSelection);
    BSS::BIO::outUint8_t(cursor, m_ucSbasValue);
    REC::outFlag(cursor, m_bHealthOverride);
    for (uint8_t choice : m_aucHealth) {
        BSS::BIO::outUint8_t(cursor, choice);
    }
    REC::outFlag(cursor, m_bFlag);
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long SatSettingsConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != RECORD_VERSION) {
        return CPI::RC_NOTOK;
    }
    const unsigned char* cursor = buffer + 2;
    m_ucTrackingMode = *cursor++;
    m_ucElevationMask = *cursor++;
    m_bSbasOn = REC::inFlag(cursor);
    m_ucSbasSelection = *cursor++;
    m_ucSbasValue = *cursor++;
    m_bHealthOverride = REC::inFlag(cursor);
    for (uint8_t& choice : m_aucHealth) {
        choice = *cursor++;
    }
    m_bFlag = (*cursor++ & 0x1) != 0;
    return CPI::RC_OK;
}

long SatSettingsConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    if (set == nullptr || set->getCorvoSystemController() == nullptr) {
        return CPI::RC_OK;
    }
    const double mask = m_ucElevationMask / DEGREES_PER_RADIAN;
    if (POS_SAT_SetMinSatElevForPos(mask) != CPI::RC_OK) {
        SYS_panicRel("RetVal == RC_OK", SYS_PANIC_TYPE, 0, 0, "QCF_SatSettingsConfig", __LINE__);
    }
    POS_SAT_HEALTH_OVERRIDES overrides{};
    if (POS_SAT_GetHealthOverrideForPos(&overrides) != CPI::RC_OK) {
        overrides = POS_SAT_HEALTH_OVERRIDES{};
    }
    if (!m_bHealthOverride) {
        overrides.automatic = 1;
    } else {
        // The engine ignores every choice while its automatic flag is set.
        overrides.automatic = 0;
        for (unsigned i = 0; i < SATELLITES; ++i) {
            const uint8_t choice = m_aucHealth[i] == 1 || m_aucHealth[i] == 2 ? m_aucHealth[i] : 0;
            overrides.prn[i][0] = choice;
            overrides.prn[i][1] = choice;
        }
    }
    return POS_SAT_SetHealthOverrideForPos(overrides);
}

} // namespace QCF
