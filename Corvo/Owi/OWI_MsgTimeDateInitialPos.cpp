/*
 * Collects one record on request and sends it through the port's binary or text encoder. request()
 * starts from a fresh record, fills it from the clock, the stored configuration and the status
 * controller, and ends in output(), which only chooses the encoder. The record stays in the
 * object, so calling output() on its own sends what the last request collected.
 */
#include "Owi/OWI_MsgTimeDateInitialPos.h"

#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Ccf/CCF_InstIdConfig.h"
#include "Ccf/CCF_TimeConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "ODM_Position.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_CorvoConfigurator.h"

namespace OWI {

namespace {

// Parts of the record: time (1), initial position (2), instrument id (4).
constexpr uint8_t TIME_PART = 0x01;
constexpr uint8_t POSITION_PART = 0x02;
constexpr uint8_t INSTRUMENT_PART = 0x04;

} // namespace

MsgTimeDateInitialPosC::MsgTimeDateInitialPosC(bool binary, unsigned char msgId, unsigned char rate,
                                               SubControllerC* subController, bool active)
    : MsgBaseC(binary, msgId, rate, subController, active)
{
    // The output queue sorts messages by their next output time, so that time is set before the
    // message can be queued.
    scheduleNextOutput();
}

long MsgTimeDateInitialPosC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    // A fresh record keeps values of the previous request from going out again when a source below
    // has nothing to give.
    m_record = IniRequestT();
    m_record.binary = isBinary() ? 1 : 0;
    m_record.flags = TIME_PART | POSITION_PART | INSTRUMENT_PART;

    BSS::TIM::YmdhmsC now = BSS::TIM::YmdhmsC::getCurrentTime();
    // The conversion changes the object in place, so it has to come before the date and time
    // fields are copied.
    now.toTimeBase(BSS::TIM::TB_UTC);
    m_record.day = now.day;
    m_record.month = now.month;
    // Only the last two digits fit the record's format: 2024 is stored as 24.
    m_record.year = static_cast<uint8_t>(now.year % 100);
    m_record.hour = now.hour;
    m_record.minute = now.minute;
    m_record.second = now.second;
    m_record.subSecond = now.hundredths;

    const SubControllerContainerC& container = getSubController()->getContainer();
    const bool configured = container.getConfigurator() != nullptr;
    CCF::TimeConfigC time;
    // Without a configurator the stored item is not read at all, and the time setting keeps its
    // initial value.
    if (configured && time.get() == CPI::RC_OK) {
        m_record.timeSetting = decodeTimeZone(static_cast<unsigned char>(time.getTimeZone()));
    }

    CSC::CommonStatusControllerC* status = container.getStatusController();
    ODM::CoordinatePointC initial;
    if (status != nullptr && status->getInitCoords(initial) == CPI::RC_OK) {
        m_record.initialPosition[0] = initial.getOrd1();
        m_record.initialPosition[1] = initial.getOrd2();
        m_record.initialPosition[2] = initial.getOrd3();
    } else {
        m_record.flags &= static_cast<uint8_t>(~POSITION_PART);
    }

    CCF::InstIdConfigC instrument;
    if (configured && instrument.get() == CPI::RC_OK) {
        instrument.getInstrumentId(m_record.instrumentId, sizeof m_record.instrumentId);
    }
    return output();
}

long MsgTimeDateInitialPosC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    if (isBinary()) {
        return sentResult(true, getSubController()->getQX2Encoder().writeTimeDateInitialPosition(m_record));
    }
    return sentResult(false, getSubController()->getTextEncoder().encodeINI(m_record));
}

} // namespace OWI
