/*
 * Stores the position rate and engine settings and applies them on activation. The rate goes to
 * the system's rate controller when the set has one; the mode, threshold and flag go to the
 * position engine through its global configuration functions.
 */
#include "Qcf/QCF_PositionConfig.h"

#include "Csc/CSC_RateController.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qsc/QSC_CorvoSystemController.h"

namespace QCF {

static_assert(PositionConfigC::RECORD_SIZE <= PositionConfigC::MIN_ROOM);

template class CorvoConfigC<USR::CorvoUserConfigSetC, PositionConfigC>;

namespace {
constexpr unsigned char POSITION_CONFIG_RECORD_VERSION = 2;
}

PositionConfigC::PositionConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oPositionConfig);
}

void PositionConfigC::setDefault()
{
    PositionConfigC defaults;
    m_ulPositionRate = defaults.m_ulPositionRate;
    m_ucEngineMode = defaults.m_ucEngineMode;
    m_fModeThreshold = defaults.m_fModeThreshold;
    m_bEngineFlag = defaults.m_bEngineFlag;
    m_dValue = defaults.m_dValue;
}

void PositionConfigC::fields(CCF::RecordArchiveC& archive)
{
    archive.field(m_ulPositionRate);
    archive.field(m_ucEngineMode);
    archive.field(m_fModeThreshold);
    archive.field(m_bEngineFlag);
    archive.field(m_dValue);
}

const REC::ItemFormatT PositionConfigC::RECORD_FORMAT{{POSITION_CONFIG_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

long PositionConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    // The rate is set before the engine is asked, so it stays changed even if activation then
    // returns RC_NOTOK.
    if (QSC::CorvoSystemControllerC* system = set->getCorvoSystemController()) {
        system->getRateController()->setUserPosRate(m_ulPositionRate);
    }
    POS_CTL_CONFIG config{};
    // Reads the current configuration first because the whole structure is written back: fields
    // not assigned below keep the engine's values.
    if (POS_CTL_GetConfig(&config) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // A stored mode above MAX_ENGINE_MODE is passed as 0 rather than refused.
    config.pos_mode = m_ucEngineMode <= MAX_ENGINE_MODE ? m_ucEngineMode : 0;
    config.pos_param = m_fModeThreshold;
    config.pos_option = m_bEngineFlag ? 1 : 0;
    return POS_CTL_SetConfig(config) == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace QCF
