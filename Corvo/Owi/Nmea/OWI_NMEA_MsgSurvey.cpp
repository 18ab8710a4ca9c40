/*
 * Fills the records of the GGQ, GGK, LLQ and LLK sentences from a position and its measurement
 * data. Time, date and satellites go in first, then the converted coordinates with their solution
 * quality, then a coordinate quality or a dilution of precision. Where a conversion or a value is
 * not available the helpers leave the fields alone, so fillRecord relies on a record that was
 * cleared beforehand. MsgGGKC also encodes its own record, because its header form is chosen per
 * object.
 */
#include "Owi/Nmea/OWI_NMEA_MsgSurvey.h"

#include "Owi/Nmea/OWI_NMEA_PositionFields.h"

namespace OWI::NMEA {

namespace {

constexpr unsigned short MSG_SURVEY_CQ_3D = 3;
// GGK with the "$PTNL" header reports a float solution as 4.
constexpr uint32_t PTNL_FLOAT_QUALITY = 4;

// Quality codes shared by the four sentences; the "$PTNL" form of GGK replaces the one for
// DIFFERENTIAL.
uint32_t surveyQuality(SolutionT solution)
{
    switch (solution) {
    case SolutionT::FIXED:
        return 3;
    case SolutionT::DIFFERENTIAL:
        return 2;
    case SolutionT::NAVIGATED:
        return 1;
    default:
        return 0;
    }
}

// Time, date and satellites of every survey sentence.
void fillCommon(const POS::GPSMeasDataC& meas, SurveyRecordT& record)
{
    utcTimeOfDay(meas.time, record.time, &record.date);
    record.satellites = satellitesUsed(meas);
}

void fillCoordinateQuality(const POS::PositionC& position, SurveyRecordT& record)
{
    float quality = 0.0f;
    // Without three dimensions, or when the calculation fails, the field is left as it was and is
    // not marked valid.
    if (position.getNumOfDimensions() == 3 && position.calculateCQ(MSG_SURVEY_CQ_3D, quality)) {
        record.dopOrQuality = quality;
        record.dopOrQualityValid = true;
    }
}

// A dilution of precision of the data (PDOP or GDOP) when it is known.
void fillDop(const POS::GPSMeasDataC& meas, double (SDI::GPSDOPsImplC::*dop)() const, SurveyRecordT& record)
{
    SDI::GPSDOPsImplC dops;
    // A negative value means not known; 0.0 still counts as known.
    if (meas.getDOPs(dops) && (dops.*dop)() >= 0.0) {
        record.dopOrQuality = (dops.*dop)();
        record.dopOrQualityValid = true;
    }
}

// The local grid position; quality by the solution when it converted.
void fillGrid(const POS::PositionC& position, SurveyRecordT& record)
{
    CoordinatesT grid;
    if (toLocalGrid(position, grid)) {
        record.first = grid.first;
        record.second = grid.second;
        record.height = grid.height;
        record.quality = surveyQuality(solutionOf(position));
    }
    // Set even when the conversion failed: the record then has its time, date and satellites,
    // while coordinates and quality keep their earlier values.
    record.valid = true;
}

} // namespace

void MsgGGQC::fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    fillCommon(meas, m_record);
    CoordinatesT wgs84;
    // Time, date and satellites stay in the record on this exit, but it is not marked valid,
    // unlike in the other three sentences.
    if (!toWgs84(position, wgs84)) {
        return;
    }
    m_record.valid = true;
    m_record.first = wgs84.first;
    m_record.second = wgs84.second;
    m_record.height = wgs84.height;
    m_record.quality = surveyQuality(solutionOf(position));
    fillCoordinateQuality(position, m_record);
    CoordinatesT local;
    // Only the height is replaced; latitude and longitude remain the WGS84 ones.
    if (m_preferGridHeight ? toLocalHeight(position, local) : toLocalEllipsoidal(position, local)) {
        m_record.height = local.height;
    }
}

MsgGGKC::MsgGGKC(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active, bool ptnlHeader)
    : MsgNMEAPositionBaseC(msgId, rate, subController, active), m_ptnlHeader(ptnlHeader)
{
}

MsgGGKC::MsgGGKC(unsigned char msgId, unsigned char rate, SubControllerC* subController,
                 const QCF::NmeaMessageCfgT& entry, const char* talker, bool ptnlHeader)
    : MsgNMEAPositionBaseC(msgId, rate, subController, entry, talker), m_ptnlHeader(ptnlHeader)
{
}

std::unique_ptr<MsgBaseC> MsgGGKC::create(const MsgSetupT& setup)
{
    const bool ptnlHeader = setup.variant == 1;
    // With a configuration entry the setup's active flag is not passed on; the entry and the
    // talker take its place.
    if (setup.entry != nullptr) {
        return std::make_unique<MsgGGKC>(setup.msgId, setup.rate, setup.subController, *setup.entry, setup.talker,
                                         ptnlHeader);
    }
    return std::make_unique<MsgGGKC>(setup.msgId, setup.rate, setup.subController, setup.active, ptnlHeader);
}

void MsgGGKC::fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    fillCommon(meas, m_record);
    CoordinatesT wgs84;
    if (toWgs84(position, wgs84)) {
        m_record.first = wgs84.first;
        m_record.second = wgs84.second;
        m_record.height = wgs84.height;
        const SolutionT solution = solutionOf(position);
        // A differential solution gives 4 with the "$PTNL" header and 2 without; a fixed one gives
        // 3 in both forms.
        m_record.quality = m_ptnlHeader && solution == SolutionT::DIFFERENTIAL ? PTNL_FLOAT_QUALITY
                                                                                : surveyQuality(solution);
        CoordinatesT local;
        // No grid height is tried here, unlike in GGQ.
        if (toLocalEllipsoidal(position, local)) {
            m_record.height = local.height;
        }
    }
    // Kept outside the conversion branch, so a known dilution of precision is reported even
    // without coordinates.
    fillDop(meas, m_ptnlHeader ? &SDI::GPSDOPsImplC::getPDOP : &SDI::GPSDOPsImplC::getGDOP, m_record);
    m_record.valid = true;
}

long MsgGGKC::output()
{
    // An inactive message reports success without encoding anything.
    return isActive() ? sentResult(false, encodeGGK(getTextEncoder(), m_record, getTalker(), m_ptnlHeader))
                      : CPI::RC_OK;
}

void MsgLLQC::fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    fillCommon(meas, m_record);
    fillGrid(position, m_record);
    fillCoordinateQuality(position, m_record);
}

void MsgLLKC::fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    fillCommon(meas, m_record);
    fillGrid(position, m_record);
    fillDop(meas, &SDI::GPSDOPsImplC::getGDOP, m_record);
}

} // namespace OWI::NMEA
