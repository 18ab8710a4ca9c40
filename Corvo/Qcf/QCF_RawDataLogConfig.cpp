/*
 * Applies the survey's raw-data logging settings to two places: the external sensors' data store,
 * if one is connected, and the survey slot of the multi-MDB control. The static rate and the
 * storage medium go to both, so that sensor data and raw data follow the same settings. The
 * recorder for the slot is built afresh at each activation, from its defaults and then from this
 * item's data.
 */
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
constexpr unsigned char RAW_DATA_LOG_CONFIG_RECORD_VERSION = 4;
}

RawDataLogConfigC::RawDataLogConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oRawDataLogConfig);
}

void RawDataLogConfigC::fields(CCF::RecordArchiveC& archive)
{
    // The calls run in record order, which differs from the order of members in DataT: text stands
    // last here. Keep this order when editing the struct.
    archive.field(m_data.mdbType);
    archive.field(m_data.logMode);
    REC::durationField(archive, m_data.logAfterTime);
    REC::durationField(archive, m_data.logForMinimum);
    archive.field(m_data.staticRate);
    archive.field(m_data.kinematicRate);
    archive.field(m_data.timeOrSize);
    archive.field(m_data.maxFileSize);
    REC::durationField(archive, m_data.maxLogTime);
    archive.field(m_data.storageMedium);
    archive.field(m_data.rinexFormat);
    archive.field(m_data.obsSmoothing);
    archive.field(m_data.splitFiles);
    REC::durationField(archive, m_data.fileSplitTime);
    archive.field(m_data.deleteFiles);
    REC::durationField(archive, m_data.deleteFilesAfter);
    archive.field(m_data.splitTracks);
    // Goes through the record as raw bytes of fixed length, and activateInSystem() does not pass
    // it on.
    archive.bytes(m_data.text, TEXT_SIZE);
}

const REC::ItemFormatT RawDataLogConfigC::RECORD_FORMAT{{RAW_DATA_LOG_CONFIG_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

long RawDataLogConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    DAT::DatManagerC* manager = set != nullptr ? set->getDatManager() : nullptr;
    // This test comes before the sensor store is touched, so without a data manager neither
    // destination changes.
    if (manager == nullptr) {
        return CPI::RC_NA;
    }
    // The pointer is shared by the whole class and stays null until connect() has set it; the
    // recorder is set up even without it.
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
    (void)manager->getMultiMDBControl()->setLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, recorder);
    return CPI::RC_OK;
}

} // namespace QCF
