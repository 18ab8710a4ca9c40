/*
 * Reads the raw-data logging setup back to the client. request() gathers the configuration items
 * and the survey information, converts them into one LogRequestT and calls output(), which sends
 * that record through the binary or text encoder. output() reads nothing anew, so on its own it
 * repeats the record of the last successful gathering.
 */
#include "Owi/OWI_MsgLogRawObservPos.h"

#include "Ccf/CCF_InstIdConfig.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/DAT_DatManager.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SettingsItems.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_RawDataAutoLogConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"

#include <cstdio>

namespace OWI {

MsgLogRawObservPosC::MsgLogRawObservPosC(bool binary, unsigned char msgId, unsigned char rate,
                                         SubControllerC* subController, bool active)
    : MsgBaseC(binary, msgId, rate, subController, active)
{
    // Done at construction so that a message with a rate is scheduled without a first request.
    scheduleNextOutput();
}

// The settings request writes the memory device into the mode flag; read
// back, the flag is 1 for memory device 1 and 0 for any other. The height
// kind is 0 for a vertical height.
long MsgLogRawObservPosC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    QCF::RawDataLogConfigC log;
    readItem(log);
    QCF::RawDataAutoLogConfigC autoLog;
    readItem(autoLog);
    QCF::AntennaConfigC antenna;
    readItem(antenna);
    CCF::InstIdConfigC instrument;
    readItem(instrument);

    DAT::DatManagerC* logging = getSubController()->getContainer().getDatManager();
    DAT::MDB::SurveyInfoDataT survey;
    // The record is filled only after this succeeds, so a failure leaves the previous one whole.
    if (logging == nullptr || logging->getMultiMDBControl()->getSurveyInfoData(survey) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    const QCF::RawDataLogConfigC::DataT& data = log.getData();
    m_record = LogRequestT();
    m_record.binary = isBinary() ? 1 : 0;
    // Rates travel as codes, not as times; all three pass through the same encoder, the automatic
    // one after its time is turned into milliseconds.
    m_record.rate1 = CIO::QX2::encodeOutputRate(data.staticRate);
    m_record.rate2 = CIO::QX2::encodeOutputRate(data.kinematicRate);
    m_record.autoRate =
        CIO::QX2::encodeOutputRate(static_cast<unsigned long>(autoLog.getData().criteriaTime.getTotalMs()));
    m_record.memDevice = data.storageMedium == 1 ? 1 : 0;
    // Sent in whole seconds: 3600000 ms becomes 3600, and 90500 ms becomes 90. Zero stands for
    // logging without file splitting, whatever split time is configured.
    m_record.sessionLength = data.splitFiles ? static_cast<uint32_t>(data.fileSplitTime.getTotalMs() / 1000) : 0;
    // The message carries the first 30 characters.
    std::snprintf(m_record.jobName, sizeof m_record.jobName, "%.*s", static_cast<int>(sizeof m_record.jobName - 1),
                  survey.jobName);
    // The buffer's size goes along as the limit for the id.
    instrument.getInstrumentId(m_record.instrumentId, sizeof m_record.instrumentId);
    // Both height fields come from the static height; the kinematic rate above has no height of
    // its own in this record.
    m_record.antennaHeight = antenna.getStaticHeight().height;
    m_record.heightKind = antenna.getStaticHeight().vertical ? 0 : 1;
    return output();
}

long MsgLogRawObservPosC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    if (isBinary()) {
        return sentResult(true, port.getQX2Encoder().writeRawDataLogging(m_record));
    }
    return sentResult(false, port.getTextEncoder().encodeLOG(m_record));
}

} // namespace OWI
