/*
 * Keeps the settings of ten ring buffers and applies each to the logging slot given by its number.
 * setDefault() numbers the buffers 0 to 9; the number travels through the record and later picks
 * the slot in activateInSystem(). fields() also reads an older record version and fills in the
 * three values it lacks. A failing buffer does not keep the others from being applied.
 */
#include "Qcf/QCF_RawDataRingBufferConfig.h"

#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"

namespace QCF {

static_assert(RawDataRingBufferConfigC::RECORD_SIZE <= RawDataRingBufferConfigC::MIN_ROOM);

template class CorvoConfigC<USR::CorvoUserConfigSetC, RawDataRingBufferConfigC>;

namespace {
constexpr unsigned char RAW_DATA_RING_BUFFER_CONFIG_RECORD_VERSION = 4;
// Without continue flag, number of files and file split time.
constexpr unsigned char OLD_RECORD_VERSION = 3;
} // namespace

RawDataRingBufferConfigC::RawDataRingBufferConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oRawDataRingBufferConfig);
    // Needed because the member initialisers give each buffer number 0; this call turns them into
    // 0 to 9. Without it, ten fresh buffers would be applied to slot 0 one after the other.
    setDefault();
}

void RawDataRingBufferConfigC::setDefault()
{
    for (unsigned i = 0; i < BUFFERS; ++i) {
        m_buffers[i] = RingBuffConfigDataT();
        m_buffers[i].number = static_cast<uint8_t>(i);
    }
}

void RawDataRingBufferConfigC::fields(CCF::RecordArchiveC& archive)
{
    for (RingBuffConfigDataT& b : m_buffers) {
        archive.field(b.mdbType);
        archive.field(b.number);
        archive.field(b.on);
        archive.field(b.staticRate);
        archive.field(b.kinematicRate);
        REC::durationField(archive, b.dataIntervalTime);
        // A version 3 record goes straight from the interval to dynamicMode. Reading the three
        // fields there would take the bytes of the following ones and shift the remaining buffers.
        if (archive.version() != OLD_RECORD_VERSION) {
            archive.field(b.continueFlag);
            archive.field(b.numberOfFiles);
            REC::durationField(archive, b.fileSplitTime);
        } else if (archive.isReading()) {
            // An old record gets 1, 0 and a default-constructed time here, not the 2, 2 and preset
            // split time of a new buffer.
            b.continueFlag = 1;
            b.numberOfFiles = 0;
            b.fileSplitTime = BSS::TIM::GpsC();
        }
        archive.field(b.dynamicMode);
        archive.field(b.obsSmoothing);
        archive.field(b.storageMedium);
    }
}

const REC::ItemFormatT RawDataRingBufferConfigC::RECORD_FORMAT{{RAW_DATA_RING_BUFFER_CONFIG_RECORD_VERSION, OLD_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

long RawDataRingBufferConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    DAT::DatManagerC* manager = set != nullptr ? set->getDatManager() : nullptr;
    if (manager == nullptr) {
        return CPI::RC_NA;
    }
    // Every buffer is applied; too little space on the medium wins over any
    // other failure, otherwise the last one is the result.
    long result = CPI::RC_OK;
    bool noSpace = false;
    for (const RingBuffConfigDataT& b : m_buffers) {
        DAT::MDB::MdbConfigRecorderC recorder;
        recorder.setDefaultParams();
        recorder.setMdbType(b.mdbType);
        recorder.setRingBufferNo(b.number);
        recorder.setRingBufferStatus(b.on);
        recorder.setLoggingRateStatic(b.staticRate);
        recorder.setLoggingRateKinematic(b.kinematicRate);
        recorder.setDataIntervalTime(b.dataIntervalTime);
        recorder.setRingBuffContFlag(b.continueFlag);
        recorder.setNoOfRingBuffFiles(b.numberOfFiles);
        recorder.setFileSplitTime(b.fileSplitTime);
        recorder.setDynamicMode(b.dynamicMode);
        recorder.setObsSmoothing(b.obsSmoothing);
        recorder.setStorageMedia(static_cast<BSS::HAL::MemDeviceType>(b.storageMedium));
        // The slot comes from the stored number, not from the loop position: a buffer at index 3
        // with number 7 configures slot 7.
        const long rc = manager->getMultiMDBControl()->setLogConfig(b.number, recorder);
        // Once set, the flag stays set. If one buffer finds no space, the next succeeds and a
        // third fails with another code, RC_NO_SPACE is still returned.
        noSpace = noSpace || rc == DAT::MDB::MultiMDBControlC::RC_NO_SPACE;
        if (rc != CPI::RC_OK) {
            result = rc;
        }
    }
    return noSpace ? DAT::MDB::MultiMDBControlC::RC_NO_SPACE : result;
}

} // namespace QCF
