#include "Owi/OWI_MsgUserDefined.h"

#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/Nmea/OWI_NMEA_PositionFields.h"
#include "Owi/OWI_MsgRtmeFormats.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Pos/Pos_Ctl/POS_Position.h"

#include <cstdio>

namespace OWI {

namespace {

// The last position of any kind.
constexpr unsigned char ANY_POSITION = 2;
constexpr unsigned short NO_POSITION_HANDLE = 0xFFFF;
// Framing byte of a definition that sends the whole sentence.
constexpr uint8_t WHOLE_SENTENCE = 1;
// Definition factors: height, angle.
constexpr unsigned HEIGHT_FACTOR = 0;
constexpr unsigned ANGLE_FACTOR = 1;

CSC::RateControllerC* rateControllerOf(SubControllerC* subController)
{
    return subController != nullptr ? subController->getContainer().getRateController() : nullptr;
}

// Appends printf-style text to the body.
template <class... ArgsT>
void append(std::string& body, const char* format, ArgsT... args)
{
    char field[512]; // room for three factors of any size
    const int length = std::snprintf(field, sizeof field, format, args...);
    if (length > 0) {
        body.append(field, static_cast<size_t>(length) < sizeof field ? static_cast<size_t>(length) : sizeof field - 1);
    }
}

} // namespace

MsgUserDefinedC::MsgUserDefinedC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                                 const UsrRequestT& definition, bool active)
    : MsgBaseC(binary, msgId, rate, subController, active), PositionRateControllerC(rate, rateControllerOf(subController)),
      m_definition(definition)
{
    scheduleNextOutput();
}

std::unique_ptr<MsgBaseC> MsgUserDefinedC::create(const MsgSetupT& setup)
{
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
    const unsigned short handle = status->getPositionHandleLast(ANY_POSITION);
    BSS::TIM::YmdhmsC now = BSS::TIM::YmdhmsC::getCurrentTime();
    now.toTimeBase(BSS::TIM::TB_UTC);
    if (handle == NO_POSITION_HANDLE) {
        return CPI::RC_NA;
    }
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    const bool fetched = status->getPosition(handle, &position, &meas) == CPI::RC_OK;
    NMEA::CoordinatesT wgs84;
    const bool usable = fetched && static_cast<int32_t>(position.getCoordinateClass()) != CSC::CLASS_NONE &&
                        NMEA::toWgs84(position, wgs84);

    m_body.clear();
    if (usable) {
        const double angle = m_definition.factors[ANGLE_FACTOR];
        append(m_body, "%.12f,%.12f,%.4f,%d,%u,%u,%u,%u,%u.%02u", wgs84.first * angle, wgs84.second * angle,
               wgs84.height * m_definition.factors[HEIGHT_FACTOR], static_cast<int>(now.year), unsigned(now.month),
               unsigned(now.day), unsigned(now.hour), unsigned(now.minute), unsigned(now.second),
               unsigned(now.hundredths));
    } else {
        m_body += ",,,,,,,,";
    }
    unsigned char seen = 0;
    unsigned char used = 0;
    if (fetched && meas.getSatInfo(seen, used)) {
        append(m_body, ",%u", unsigned(used));
    } else {
        m_body += ",";
    }
    SDI::GPSDOPsImplC dops;
    if (fetched && meas.getDOPs(dops) && dops.getGDOP() >= 0.0 && dops.getPDOP() >= 0.0) {
        append(m_body, ",%.1f,%.1f", dops.getGDOP(), dops.getPDOP());
    } else {
        m_body += ",,";
    }
    return output();
}

long MsgUserDefinedC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    return sentenceResult(getSubController()->getTextEncoder().encodeUserDefined(
        m_body.c_str(), m_definition.number, m_definition.framing == WHOLE_SENTENCE));
}

} // namespace OWI
