#include "Qcf/QCF_RawDataAutoLogConfig.h"

#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"

namespace QCF {

static_assert(RawDataAutoLogConfigC::RECORD_SIZE <= RawDataAutoLogConfigC::MIN_ROOM);

template class CorvoConfigC<USR::CorvoUserConfigSetC, RawDataAutoLogConfigC>;

namespace {
constexpr unsigned char RECORD_VERSION = 1;
}

RawDataAutoLogConfigC::RawDataAutoLogConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oRawDataAutoLogConfig);
}

long RawDataAutoLogConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    using namespace BSS::BIO;
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    REC::outFlag(cursor, m_data.autoLoggingOn);
    outUint8_t(cursor, m_data.criteria);
    REC::outDuration(cursor, m_data.criteriaTime);
    outFloat(cursor, m_data.criteriaDistance);
    outFloat(cursor, m_data.criteriaHeightDiff);
    outFloat(cursor, m_data.stopAndGoPosition);
    REC::outDuration(cursor, m_data.stopAndGoTime);
    outUint8_t(cursor, m_data.pointStorageType);
    outUint8_t(cursor, m_data.startCriteria);
    REC::outFlag(cursor, m_data.cqMonitorOn);
    outFloat(cursor, m_data.cqLimit);
    outUint8_t(cursor, m_data.beepCriteria);
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long RawDataAutoLogConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != RECORD_VERSION) {
        return CPI::RC_NOTOK;
    }
    using namespace BSS::BIO;
    const unsigned char* cursor = buffer + 2;
    m_data.autoLoggingOn = REC::inFlag(cursor);
    m_data.criteria = *cursor++;
    m_data.criteriaTime = REC::inDuration(cursor);
    m_data.criteriaDistance = inFloat(cursor);
    m_data.criteriaHeightDiff = inFloat(cursor);
    m_data.stopAndGoPosition = inFloat(cursor);
    m_data.stopAndGoTime = REC::inDuration(cursor);
    m_data.pointStorageType = *cursor++;
    m_data.startCriteria = *cursor++;
    m_data.cqMonitorOn = REC::inFlag(cursor);
    m_data.cqLimit = inFloat(cursor);
    m_data.beepCriteria = *cursor++;
    return CPI::RC_OK;
}

long RawDataAutoLogConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    DAT::DatManagerC* manager = set != nullptr ? set->getDatManager() : nullptr;
    if (manager == nullptr) {
        return CPI::RC_NA;
    }
    DAT::MDB::MdbConfigRecorderC recorder;
    recorder.setDefaultParams();
    recorder.setAutoLoggigOn(m_data.autoLoggingOn);
    recorder.setAutoLoggingCriteria(m_data.criteria);
    recorder.setCriteriaTime(m_data.criteriaTime);
    recorder.setCriteriaDistance(m_data.criteriaDistance);
    recorder.setCriteriaHeightDiff(m_data.criteriaHeightDiff);
    recorder.setCriteriaStopAndGoPosition(m_data.stopAndGoPosition);
    recorder.setCriteriaStopAndGoTime(m_data.stopAndGoTime);
    recorder.setPointStorageType(m_data.pointStorageType);
    recorder.setAutoLoggingStartCriteria(m_data.startCriteria);
    recorder.setCQMonitorOn(m_data.cqMonitorOn);
    recorder.setCQLimit(m_data.cqLimit);
    recorder.setBeepCriteria(m_data.beepCriteria);
    manager->getMultiMDBControl()->setAutoLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, recorder);
    return CPI::RC_OK;
}

} // namespace QCF
