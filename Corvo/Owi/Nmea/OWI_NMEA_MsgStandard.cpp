/*
 * Fills the records of the GLL, GNS, VTG, GSA, GSV and ZDA sentences. Records are cleared before
 * filling, so a fillRecord that returns early or skips a value leaves the defaults in place. GLL,
 * GNS, VTG and GSA draw on the position and its measurement data, GSV on the status controller and
 * ZDA on the clock. GSV and ZDA also replace the base's request: GSV drops the event filter, and
 * ZDA drops the position, the due check and the delay as well.
 */
#include "Owi/Nmea/OWI_NMEA_MsgStandard.h"

#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Owi/Nmea/OWI_NMEA_PositionFields.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"
#include "Qcf/QCF_PositionConfig.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace OWI::NMEA {

namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr double KMH_PER_MPS = 3.6;
constexpr uint16_t MSG_STANDARD_STATION_ID_MASK = 0x1FFF;
constexpr unsigned MASK_BITS = 32;

// Modes by solution: fixed, differential, navigated, none.
struct ModesT {
    char fixed;
    char differential;
    char navigated;
    char none;
};
// Only GNS tells a fixed solution ('R') from a differential one; GLL and VTG give 'D' for both.
constexpr ModesT GNS_MODES{'R', 'D', 'A', 'N'};
constexpr ModesT GLL_MODES{'D', 'D', 'A', 'A'};
constexpr ModesT VTG_MODES{'D', 'D', 'A', 'N'};

char modeOf(const ModesT& modes, SolutionT solution)
{
    switch (solution) {
    case SolutionT::FIXED:
        return modes.fixed;
    case SolutionT::DIFFERENTIAL:
        return modes.differential;
    case SolutionT::NAVIGATED:
        return modes.navigated;
    default:
        return modes.none;
    }
}

constexpr unsigned NMEA_MSG_STANDARD_FULL_TURN_DEGREES = 360;

// An angle of the engine (radians, a float's bits) in whole degrees.
unsigned wholeDegrees(uint32_t bits)
{
    // Adding 0.5 before the cast rounds to the nearest degree, so 44.6 gives 45. The angle must
    // not be negative, as the result is unsigned.
    return static_cast<unsigned>(std::bit_cast<float>(bits) * DEGREES_PER_RADIAN + 0.5);
}

// Degrees in [0, 360).
double normalisedDegrees(double radians)
{
    // fmod keeps the sign of its dividend, so a negative angle needs a turn added: -10 degrees
    // becomes 350, and 370 becomes 10.
    double degrees = std::fmod(radians * DEGREES_PER_RADIAN, 360.0);
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

double magneticDeclination()
{
    QCF::PositionConfigC config;
    // An unreadable configuration counts as no declination, which makes the magnetic course equal
    // to the true one.
    return config.get() == CPI::RC_OK ? config.getValue() : 0.0;
}

} // namespace

void MsgGLLC::fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    utcTimeOfDay(meas.time, m_record.time);
    CoordinatesT wgs84;
    // If the position cannot be given in WGS84, status 'V' and mode 'N' remain from the cleared
    // record, while the time is still reported.
    if (toWgs84(position, wgs84)) {
        m_record.latitude = wgs84.first;
        m_record.longitude = wgs84.second;
        m_record.status = 'A';
        m_record.mode = modeOf(GLL_MODES, solutionOf(position));
    }
    m_record.valid = true;
}

void MsgGNSC::fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    utcTimeOfDay(meas.time, m_record.time);
    CoordinatesT wgs84;
    if (toWgs84(position, wgs84)) {
        m_record.latitude = wgs84.first;
        m_record.longitude = wgs84.second;
        m_record.height = wgs84.height;
        m_record.separation = wgs84.separation;
        m_record.separationValid = wgs84.separationValid;
        const SolutionT solution = solutionOf(position);
        m_record.mode = modeOf(GNS_MODES, solution);
        CSC::CommonStatusControllerC* status = getStatusController();
        unsigned short id = 0;
        // Station and age belong to solutions that use corrections, so a navigated one leaves both
        // fields empty. The age is asked for only once the station is known.
        if ((solution == SolutionT::FIXED || solution == SolutionT::DIFFERENTIAL) && status != nullptr &&
            status->getRtmeInReferenceId(&id) == CPI::RC_OK) {
            // Keeps the low 13 bits of the station number: 0x2005 becomes 5.
            m_record.stationId = id & MSG_STANDARD_STATION_ID_MASK;
            m_record.stationValid = true;
            BSS::TIM::GpsC last;
            if (status->getRtmeInTimeLastReferenceObservation(&last) == CPI::RC_OK) {
                // The absolute difference keeps the age from going negative when the reference
                // observation is later than the position; 1500 ms gives 1.5 s.
                m_record.age = static_cast<float>(SDI::GPSTimeC::absDiff(last, meas.time).getAsMilliseconds() * 0.001);
                m_record.ageValid = true;
            }
        }
    }
    CoordinatesT local;
    // Comes after the WGS84 step because a local height replaces that height. The separation is
    // replaced only if the local one is valid; otherwise the WGS84 separation stays.
    if (toLocalHeight(position, local)) {
        m_record.height = local.height;
        if (local.separationValid) {
            m_record.separation = local.separation;
            m_record.separationValid = true;
        }
    }
    m_record.satellites = satellitesUsed(meas);
    SDI::GPSDOPsImplC dops;
    if (meas.getDOPs(dops) && dops.hdop != SDI::GPSDOPsImplC::kNotAvailable) {
        m_record.hdop = static_cast<float>(dopValue(dops.hdop));
        m_record.hdopValid = true;
    }
}

void MsgVTGC::fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    SDI::VelocityC velocity;
    POS_UTI_HOR_VERT_VELO motion{};
    // Without a velocity, or if the calculation below fails, the record keeps mode 'N' and zero
    // values.
    if (!meas.getVelocity(velocity)) {
        return;
    }
    const POS_VELOCITY enu{static_cast<float>(velocity.get(0)), static_cast<float>(velocity.get(1)),
                           static_cast<float>(velocity.get(2))};
    if (POS_UTI_CalcHorVelocityAndBearing(enu, motion) != CPI::RC_OK) {
        return;
    }
    // The horizontal speed is in metres per second: 10 gives about 19.44 knots and 36 km/h.
    m_record.knots = static_cast<float>(motion.hor * KNOTS_PER_MPS);
    m_record.kmh = static_cast<float>(motion.hor * KMH_PER_MPS);
    m_record.trueCourse = static_cast<float>(normalisedDegrees(motion.bearing));
    // The declination is subtracted in radians, before normalising, so a difference below zero
    // still comes out as a positive course.
    m_record.magneticCourse = static_cast<float>(normalisedDegrees(motion.bearing - magneticDeclination()));
    m_record.mode = modeOf(VTG_MODES, solutionOf(position));
}

void MsgGSAC::fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    SDI::GPSDOPsImplC dops;
    if (meas.getDOPs(dops)) {
        m_record.pdop = static_cast<float>(dops.getPDOP());
        m_record.hdop = static_cast<float>(dopValue(dops.hdop));
        m_record.vdop = static_cast<float>(dopValue(dops.vdop));
    }
    const unsigned short dimensions = position.getNumOfDimensions();
    // Anything other than two or three dimensions is reported as 1, the record's value for no fix.
    m_record.fix = static_cast<uint8_t>(dimensions == 2 || dimensions == 3 ? dimensions : 1);
    // A satellite counts as used when it appears in either mask. Bit 0 is number 1, and the scan
    // stops at twelve entries, so the lowest numbers win when more are used.
    const uint32_t used = meas.m_ulSatsL1 | meas.m_ulSatsL2;
    for (unsigned bit = 0; bit < MASK_BITS && m_record.count < GsaRecordT::SATELLITES; ++bit) {
        if ((used & (1u << bit)) != 0) {
            m_record.satellites[m_record.count++] = static_cast<uint16_t>(bit + 1);
        }
    }
    m_record.valid = true;
}

long MsgGSVC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    const unsigned char flags = getPosition(position, meas);
    // The record is cleared only after this test, so a call that is not due or fails the quality
    // limit leaves a record awaiting its delayed output untouched.
    if ((flags & (DUE | ACCEPTED)) != (DUE | ACCEPTED)) {
        return CPI::RC_OK;
    }
    clearRecord();
    fillRecord(position, meas);
    scheduleOutput((flags & POSITION_READ) != 0 ? &meas.time : nullptr);
    return CPI::RC_OK;
}

void MsgGSVC::fillRecord(const POS::PositionC&, const POS::GPSMeasDataC&)
{
    CSC::CommonStatusControllerC* status = getStatusController();
    CSC::SatelliteStatusT satellites;
    if (status == nullptr || status->getSatelliteStatus(satellites) != CPI::RC_OK) {
        return;
    }
    for (unsigned i = 0; i < CSC::SatelliteStatusT::SATELLITES; ++i) {
        const CSC::SatStatT& sat = satellites.sats[i];
        // Satellites without a known direction or below the horizon are left out; this also keeps
        // negative elevations away from the unsigned rounding in wholeDegrees.
        if ((sat.flags & CSC::SatStatT::ELEV_AZIMUTH) == 0 || std::bit_cast<float>(sat.elevation) < 0.0f) {
            continue;
        }
        // Entries are packed without gaps, while the number comes from the table index: index 4 is
        // reported as 5 even if it is the first entry.
        GsvRecordT::EntryT& entry = m_record.entries[m_record.count++];
        entry.number = static_cast<uint16_t>(i + 1);
        entry.elevation = static_cast<uint8_t>(wholeDegrees(sat.elevation));
        // An azimuth just short of a full turn rounds to north (0), not to 360.
        entry.azimuth = static_cast<uint16_t>(wholeDegrees(sat.azimuth) % NMEA_MSG_STANDARD_FULL_TURN_DEGREES);
        // A signal that is not measured or is zero leaves signalValid false, so its field prints
        // empty. Otherwise it is rounded, 41.6 to 42.
        if ((sat.flags & CSC::SatStatT::ROVER_MEASURED) != 0 && sat.roverCN0[0] > 0.0f) {
            entry.signal = static_cast<uint8_t>(sat.roverCN0[0] + 0.5f);
            entry.signalValid = true;
        }
    }
}

long MsgZDAC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    clearRecord();
    // fillRecord ignores both arguments here, so empty objects are enough to meet its signature.
    fillRecord(POS::PositionC(), POS::GPSMeasDataC());
    return output();
}

void MsgZDAC::fillRecord(const POS::PositionC&, const POS::GPSMeasDataC&)
{
    BSS::TIM::YmdhmsC now = BSS::TIM::YmdhmsC::getCurrentTime();
    // The conversion must precede the reads below, which copy the fields as UTC.
    now.toTimeBase(BSS::TIM::TB_UTC);
    m_record.time = {now.hour, now.minute, now.second, now.hundredths};
    m_record.day = now.day;
    m_record.month = now.month;
    m_record.year = now.year;
    m_record.valid = true;
    const int shift = BSS::TIM::TimeZoneC::getSystemTimeZone().getTimeShift();
    // Division and remainder both carry the shift's sign, so each part is made positive and
    // zoneNotPositive keeps the direction. A shift of -210 minutes gives 3 hours, 30 minutes and
    // true.
    m_record.zoneHours = static_cast<uint8_t>(std::abs(shift / 60));
    m_record.zoneMinutes = static_cast<uint8_t>(std::abs(shift % 60));
    m_record.zoneNotPositive = shift <= 0;
}

} // namespace OWI::NMEA
