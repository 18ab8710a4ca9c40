/*
 * Reads the raw-data log settings back as a CMD record. request() turns the flags into 0 or 1 and
 * the times into table indexes, then output() encodes the record in the port's binary or text
 * form. A time that the tables cannot express stops request() before anything is sent.
 */
#include "Owi/OWI_MsgConfigMeasurement.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SettingsItems.h"
#include "Owi/OWI_SubController.h"
#include "Qcf/QCF_RawDataLogConfig.h"

namespace OWI {

MsgConfigMeasurementDataC::MsgConfigMeasurementDataC(bool binary, unsigned char msgId, unsigned char rate,
                                                     SubControllerC* subController, bool active)
    : MsgBaseC(binary, msgId, rate, subController, active)
{
    scheduleNextOutput();
}

long MsgConfigMeasurementDataC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    QCF::RawDataLogConfigC item;
    readItem(item);
    const QCF::RawDataLogConfigC::DataT& data = item.getData();
    // The last byte is always 1.
    constexpr uint8_t LAST_OPTION = 1;
    m_record = CmdRequestT();
    m_record.binary = isBinary() ? 1 : 0;
    m_record.splitOn = data.splitFiles ? 1 : 0;
    m_record.deletionOn = data.deleteFiles ? 1 : 0;
    m_record.splitInterval = encodeSplitInterval(static_cast<unsigned long>(data.fileSplitTime.getTotalMs()));
    m_record.splitOption = data.splitTracks ? 1 : 0;
    m_record.deletionAge = encodeDeletionAge(static_cast<unsigned long>(data.deleteFilesAfter.getTotalMs()));
    m_record.options[0] = data.rinexFormat ? 1 : 0;
    m_record.options[1] = LAST_OPTION;
    // Index 0 stands for a time outside the table, which matters only while its function is on:
    // splitting off with index 0 passes, splitting on with index 0 ends here. The record is
    // already filled by then, so getRecord() shows values that were not sent.
    if ((data.splitFiles && m_record.splitInterval == 0) || (data.deleteFiles && m_record.deletionAge == 0)) {
        return CPI::RC_NOTOK;
    }
    return output();
}

long MsgConfigMeasurementDataC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    if (isBinary()) {
        return sentResult(true, port.getQX2Encoder().writeMeasurementConfig(m_record));
    }
    return sentResult(false, port.getTextEncoder().encodeCMD(m_record));
}

} // namespace OWI
