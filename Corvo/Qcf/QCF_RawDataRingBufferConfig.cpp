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
constexpr unsigned char RECORD_VERSION = 4;
// Without continue flag, number of files and file split time.
constexpr unsigned char OLD_RECORD_VERSION = 3;
} // namespace

RawDataRingBufferConfigC::RawDataRingBufferConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oRawDataRingBufferConfig);
    setDefault();
}

void RawDataRingBufferConfigC::setDefault()
{
    for (unsigned i = 0; i < BUFFERS; ++i) {
        m_buffers[i] = RingBuffConfigDataT();
        m_buffers[i].number = static_cast<uint8_t>(i);
    }
}

long RawDataRingBufferConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    using namespace BSS::BIO;
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    for (const RingBuffConfigDataT& b : m_buffers) {
        outUint8_t(cursor, b.mdbType);
        outUint8_t(cursor, b.number);
        REC::outFlag(cursor, b.on);
        outUint32_t(cursor, b.staticRate);
        outUint32_t(cursor, b.kinematicRate);
        REC::outDuration(cursor, b.dataIntervalTime);
        outUint8_t(cursor, b.continueFlag);
        outUint8_t(cursor, b.numberOfFiles);
        REC::outDuration(cursor, b.fileSplitTime);
        REC::outFlag(cursor, b.dynamicMode);
        REC::outFlag(cursor, b.obsSmoothing);
        outUint8_t(cursor, b.storageMedium);
    }
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long RawDataRingBufferConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    const unsigned char version = buffer[1];
    if (buffer[0] != 0 || (version != RECORD_VERSION && version != OLD_RECORD_VERSION)) {
        return CPI::RC_NOTOK;
    }
    using namespace BSS::BIO;
    const unsigned char* cursor = buffer + 2;
    for (RingBuffConfigDataT& b : m_buffers) {
        b.mdbType = *cursor++;
        b.number = *cursor++;
        b.on = REC::inFlag(cursor);
        b.staticRate = inUint32_t(cursor);
        b.kinematicRate = inUint32_t(cursor);
        b.dataIntervalTime = REC::inDuration(cursor);
        if (version == RECORD_VERSION) {
            b.continueFlag = *cursor++;
            b.numberOfFiles = *cursor++;
            b.fileSplitTime = REC::inDuration(cursor);
        } else {
            b.continueFlag = 1;
            b.numberOfFiles = 0;
            b.fileSplitTime = BSS::TIM::GpsC();
        }
        b.dynamicMode = REC::inFlag(cursor);
        b.obsSmoothing = REC::inFlag(cursor);
        b.storageMedium = *cursor++;
    }
    return CPI::RC_OK;
}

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
        const long rc = manager->getMultiMDBControl()->setLogConfig(b.number, recorder);
        noSpace = noSpace || rc == DAT::MDB::MultiMDBControlC::RC_NO_SPACE;
        if (rc != CPI::RC_OK) {
            result = rc;
        }
    }
    return noSpace ? DAT::MDB::MultiMDBControlC::RC_NO_SPACE : result;
}

} // namespace QCF
