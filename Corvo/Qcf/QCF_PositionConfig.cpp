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
constexpr unsigned char RECORD_VERSION = 2;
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

long PositionConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    BSS::BIO::outUint32_t(cursor, m_ulPositionRate);
    BSS::BIO::outUint8_t(cursor, m_ucEngineMode);
    BSS::BIO::outFloat(cursor, m_fModeThreshold);
    REC::outFlag(cursor, m_bEngineFlag);
    BSS::BIO::outDouble(cursor, m_dValue);
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long PositionConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != RECORD_VERSION) {
        return CPI::RC_NOTOK;
    }
    const unsigned char* cursor = buffer + 2;
    m_ulPositionRate = BSS::BIO::inUint32_t(cursor);
    m_ucEngineMode = *cursor++;
    m_fModeThreshold = BSS::BIO::inFloat(cursor);
    m_bEngineFlag = REC::inFlag(cursor);
    m_dValue = BSS::BIO::inDouble(cursor);
    return CPI::RC_OK;
}

long PositionConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    if (QSC::CorvoSystemControllerC* system = set->getCorvoSystemController()) {
        system->getRateController()->setUserPosRate(m_ulPositionRate);
    }
    POS_CTL_CONFIG config{};
    if (POS_CTL_GetConfig(&config) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    config.pos_mode = m_ucEngineMode <= MAX_ENGINE_MODE ? m_ucEngineMode : 0;
    config.pos_param = m_fModeThreshold;
    config.pos_option = m_bEngineFlag ? 1 : 0;
    return POS_CTL_SetConfig(config) == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace QCF
