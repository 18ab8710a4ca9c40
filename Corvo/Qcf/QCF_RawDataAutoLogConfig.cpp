/*
 * Carries the automatic point-logging settings between the stored record and the survey's logging
 * slot. fields() moves the data through an archive, and activateInSystem() copies the same twelve
 * values into a temporary recorder that it passes to the multi-MDB control. The recorder is not
 * kept between activations, so the slot receives the complete set each time.
 */
#include "Qcf/QCF_RawDataAutoLogConfig.h"

#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"

namespace QCF {

// Stops the build if RECORD_SIZE, a constant kept by hand, outgrows the room; at present 36 fits
// into 72.
static_assert(RawDataAutoLogConfigC::RECORD_SIZE <= RawDataAutoLogConfigC::MIN_ROOM);

template class CorvoConfigC<USR::CorvoUserConfigSetC, RawDataAutoLogConfigC>;

namespace {
constexpr unsigned char RAW_DATA_AUTO_LOG_CONFIG_RECORD_VERSION = 1;
}

RawDataAutoLogConfigC::RawDataAutoLogConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oRawDataAutoLogConfig);
}

void RawDataAutoLogConfigC::fields(CCF::RecordArchiveC& archive)
{
    // The order of these calls is the record's layout. Inserting or swapping a field changes how
    // stored records are read and needs a new record version.
    archive.field(m_data.autoLoggingOn);
    archive.field(m_data.criteria);
    REC::durationField(archive, m_data.criteriaTime);
    archive.field(m_data.criteriaDistance);
    archive.field(m_data.criteriaHeightDiff);
    archive.field(m_data.stopAndGoPosition);
    REC::durationField(archive, m_data.stopAndGoTime);
    archive.field(m_data.pointStorageType);
    archive.field(m_data.startCriteria);
    archive.field(m_data.cqMonitorOn);
    archive.field(m_data.cqLimit);
    archive.field(m_data.beepCriteria);
}

const REC::ItemFormatT RawDataAutoLogConfigC::RECORD_FORMAT{{RAW_DATA_AUTO_LOG_CONFIG_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

long RawDataAutoLogConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    DAT::DatManagerC* manager = set != nullptr ? set->getDatManager() : nullptr;
    // Without a data manager there is no slot to configure, and the caller gets RC_NA instead of
    // success.
    if (manager == nullptr) {
        return CPI::RC_NA;
    }
    DAT::MDB::MdbConfigRecorderC recorder;
    // The defaults come first, because the setters below would otherwise be overwritten by them.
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
    // Refused only for a slot that does not exist; the survey log's always does.
    (void)manager->getMultiMDBControl()->setAutoLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, recorder);
    return CPI::RC_OK;
}

} // namespace QCF
