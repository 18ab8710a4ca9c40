/*
 * Prints a comma-separated body from the last position and passes it to the port's text encoder.
 * request() fetches the position with its measurement data and prints three groups: position with
 * time, satellites used, and the two DOP values. A group that cannot be had is replaced by its
 * bare commas, so a reader can rely on twelve fields in fixed places. The finished body is kept in
 * m_body, and output() sends whatever the last successful request() left there.
 */
#include "Owi/OWI_MsgUserDefined.h"

#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/Nmea/OWI_NMEA_Format.h"
#include "Owi/Nmea/OWI_NMEA_PositionFields.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Pos/Pos_Ctl/POS_Position.h"

namespace OWI {

namespace {

// The last position of any kind.
constexpr unsigned char MSG_USER_DEFINED_ANY_POSITION = 2;
constexpr unsigned short NO_POSITION_HANDLE = 0xFFFF;
// Framing byte of a definition that sends the whole sentence.
constexpr uint8_t WHOLE_SENTENCE = 1;
// Definition factors: height, angle.
constexpr unsigned HEIGHT_FACTOR = 0;
constexpr unsigned ANGLE_FACTOR = 1;

// Called from the constructor's initialiser list, before any body code could test the pointer, so
// a null sub-controller is caught here and gives a null rate controller.
CSC::RateControllerC* rateControllerOf(SubControllerC* subController)
{
    return subController != nullptr ? subController->getContainer().getRateController() : nullptr;
}

} // namespace

// The definition is copied into the message, so the setup it came from need not outlive it.
MsgUserDefinedC::MsgUserDefinedC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                                 const UsrRequestT& definition, bool active)
    : MsgBaseC(binary, msgId, rate, subController, active), PositionRateControllerC(rate, rateControllerOf(subController)),
      m_definition(definition)
{
    scheduleNextOutput();
}

std::unique_ptr<MsgBaseC> MsgUserDefinedC::create(const MsgSetupT& setup)
{
    // The definition is dereferenced below, so a setup without one yields no message, and the
    // caller has to test for null.
    if (setup.definition == nullptr) {
        return nullptr;
    }
    return std::make_unique<MsgUserDefinedC>(setup.binary, setup.msgId, setup.rate, setup.subController,
                                             *setup.definition, setup.active);
}

long MsgUserDefinedC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    CSC::CommonStatusControllerC* status = getSubController()->getContainer().getStatusController();
    if (status == nullptr) {
        return CPI::RC_FATAL;
    }
    const unsigned short handle = status->getPositionHandleLast(MSG_USER_DEFINED_ANY_POSITION);
    BSS::TIM::YmdhmsC now = BSS::TIM::YmdhmsC::getCurrentTime();
    now.toTimeBase(BSS::TIM::TB_UTC);
    // Only a missing position ends the request, with m_body unchanged. A position that exists but
    // cannot be fetched or converted still goes out, with empty fields.
    if (handle == NO_POSITION_HANDLE) {
        return CPI::RC_NA;
    }
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    const bool fetched = status->getPosition(handle, &position, &meas) == CPI::RC_OK;
    NMEA::CoordinatesT wgs84;
    // The order matters: the class is read only from a position that was fetched, and wgs84 holds
    // values only when the conversion, tried last, succeeds.
    const bool usable = fetched && static_cast<int32_t>(position.getCoordinateClass()) != CSC::CLASS_NONE &&
                        NMEA::toWgs84(position, wgs84);

    char text[NMEA::EncoderC::BUFFER_SIZE + 1];
    NMEA::BodyPrinterC body(text, text + sizeof text);
    if (usable) {
        const double angle = m_definition.factors[ANGLE_FACTOR];
        // Nine fields, as seconds and hundredths share one. The hundredths are padded to two
        // digits, so 7 s and 5 hundredths print as 7.05 and not 7.5; month, day and hour are not
        // padded.
        body.print("%.12f,%.12f,%.4f,%d,%u,%u,%u,%u,%u.%02u", wgs84.first * angle, wgs84.second * angle,
                   wgs84.height * m_definition.factors[HEIGHT_FACTOR], static_cast<int>(now.year),
                   unsigned(now.month), unsigned(now.day), unsigned(now.hour), unsigned(now.minute),
                   unsigned(now.second), unsigned(now.hundredths));
    } else {
        // Eight commas make nine empty fields. The time is left out together with the position.
        body.print(",,,,,,,,");
    }
    unsigned char seen = 0;
    unsigned char used = 0;
    if (fetched && meas.getSatInfo(seen, used)) {
        body.print(",%u", unsigned(used));
    } else {
        body.print(",");
    }
    SDI::GPSDOPsImplC dops;
    // A negative value counts as missing, and the pair stands or falls together: a GDOP of 2.1
    // with a PDOP of -1 prints two empty fields.
    if (fetched && meas.getDOPs(dops) && dops.getGDOP() >= 0.0 && dops.getPDOP() >= 0.0) {
        body.print(",%.1f,%.1f", dops.getGDOP(), dops.getPDOP());
    } else {
        body.print(",,");
    }
    // One test after the last print covers all groups. A body that failed is not sent, not even in
    // part.
    if (body.failed()) {
        return CPI::RC_OVERFLOW;
    }
    m_body.assign(text, body.end());
    return output();
}

long MsgUserDefinedC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    return sentResult(false, getSubController()->getTextEncoder().encodeUserDefined(
        m_body.c_str(), m_definition.number, m_definition.framing == WHOLE_SENTENCE));
}

} // namespace OWI
