#include "Qcf/QCF_RawDataLogConfig.h"

#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Owi/Qdv/QDV_DeviceDataController.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"

namespace QCF {

static_assert(RawDataLogConfigC::RECORD_SIZE <= RawDataLogConfigC::MIN_ROOM);

template class CorvoConfigC<USR::CorvoUserConfigSetC, RawDataLogConfigC>;

namespace {
constexpr unsigned char RECORD_VERSION = 4;
}

RawDataLogConfigC::RawDataLogConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oRawDataLogConfig);
}

long RawDataLogConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    using namespace BSS::BIO;
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    outUint8_t(cursor, m_data.mdbType);
    outUint8_t(cursor, m_data.logMode);
    REC::outDuration(cursor, m_data.logAfterTime);
    REC::outDuration(cursor, m_data.logForMinimum);
    outUint32_t(cursor, m_data.staticRate);
    outUint32_t(cursor, m_data.kinematicRate);
    outUint8_t(cursor, m_data.timeOrSize);
    outUint16_t(cursor, m_data.maxFileSize);
    REC::outDuration(cursor, m_data.maxLogTime);
    outUint8_t(cursor, m_data.storageMedium);
    REC::outFlag(cursor, m_data.rinexFormat);
    REC::outFlag(cursor, m_data.obsSmoothing);
    REC::outFlag(cursor, m_data.splitFiles);
    REC::outDuration(cursor, m_data.fileSplitTime);
    REC::outFlag(cursor, m_data.deleteFiles);
    REC::outDuration(cursor, m_data.deleteFilesAfter);
    REC::outFlag(cursor, m_data.splitTracks);
    std::memcpy(cursor, m_data.text, TEXT_SIZE);
    cursor += TEXT_SIZE;
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long RawDataLogConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != RECORD_VERSION) {
        return CPI::RC_NOTOK;
    }
    using namespace BSS::BIO;
    const unsigned char* cursor = buffer + 2;
    m_data.mdbType = *cursor++;
    m_data.logMode = *cursor++;
    m_data.logAfterTime = REC::inDuration(cursor);
    m_data.logForMinimum = REC::inDuration(cursor);
    m_data.staticRate = inUint32_t(cursor);
    m_data.kinematicRate = inUint32_t(cursor);
    m_data.timeOrSize = *cursor++;
    m_data.maxFileSize = inUint16_t(cursor);
    m_data.maxLogTime = REC::inDuration(cursor);
    m_data.storageMedium = *cursor++;
    m_data.rinexFormat = REC::inFlag(cursor);
    m_data.obsSmoothing = REC::inFlag(cursor);
    m_data.splitFiles = REC::inFlag(cursor);
    m_data.fileSplitTime = REC::inDuration(cursor);
    m_data.deleteFiles = REC::inFlag(cursor);
    m_data.deleteFilesAfter = REC::inDuration(cursor);
    m_data.splitTracks = REC::inFlag(cursor);
    std::memcpy(m_data.text, cursor, TEXT_SIZE);
    return CPI::RC_OK;
}

long RawDataLogConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    DAT::DatManagerC* manager = set != nullptr ? set->getDatManager() : nullptr;
    if (manager == nullptr) {
        return CPI::RC_NA;
    }
    if (m_poDeviceDataController != nullptr) {
        m_poDeviceDataController->setLoggingRate(m_data.staticRate);
        m_poDeviceDataController->setMemoryDevice(static_cast<BSS::HAL::MemDeviceType>(m_data.storageMedium));
    }
    DAT::MDB::MdbConfigRecorderC recorder;
    recorder.setDefaultParams();
    recorder.setMdbType(m_data.mdbType);
    recorder.setMdbLogMode(m_data.logMode);
    recorder.setMdbLogAfterTime(m_data.logAfterTime);
    recorder.setMdbLogForMinimum(m_data.logForMinimum);
    recorder.setLoggingRateStatic(m_data.staticRate);
    recorder.setLoggingRateKinematic(m_data.kinematicRate);
    recorder.setTimeOrSize(m_data.timeOrSize);
    recorder.setMaxFileSize(m_data.maxFileSize);
    recorder.setMaxLogTime(m_data.maxLogTime);
    recorder.setStorageMedia(static_cast<BSS::HAL::MemDeviceType>(m_data.storageMedium));
    recorder.setIsRinexFormat(m_data.rinexFormat);
    recorder.setObsSmoothing(m_data.obsSmoothing);
    recorder.setSplitFilesOn(m_data.splitFiles);
    recorder.setFileSplitTime(m_data.fileSplitTime);
    recorder.setDeleteFilesOn(m_data.deleteFiles);
    recorder.setDeleteFilesAfter(m_data.deleteFilesAfter);
    recorder.setTracksSplitOn(m_data.splitTracks);
    // The control reports its own trouble; the settings are taken over whatever it answers.
    manager->getMultiMDBControl()->setLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, recorder);
    return CPI::RC_OK;
}

} // namespace QCF
