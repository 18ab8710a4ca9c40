/*
 * Fills a GGA record from a position and its measurement data, with flag bits marking the fields
 * that hold a usable value. The order matters: the position part sets the flag and quality that
 * the station part reads, and the finished record is saved last. With holding enabled, a receiver
 * that has hardly moved repeats the saved coordinates, while time, satellites and station data
 * come from the current measurement. A second option skips requests while no real-time input is
 * active.
 */
#include "Owi/Nmea/OWI_NMEA_MsgGGA.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"
#include "Qcf/QCF_RtmeConfig.h"

#include <algorithm>
#include <cmath>

namespace OWI::NMEA {

namespace {

// Keeps the low 13 bits, 0 to 8191; an id of 8200 becomes 8.
constexpr uint16_t STATION_ID_MASK = 0x1FFF;
// How far the receiver moves before a held position is given up.
constexpr double HOLD_DISTANCE_M = 50.0;
// The flags a held record inherits. The satellite, HDOP, station and age flags are left out
// because those fields must come from the current measurement.
constexpr uint8_t HELD_FLAGS = GgaRecordT::POSITION | GgaRecordT::SEPARATION | GgaRecordT::QUALITY;
constexpr uint8_t CASTER_DIRECT = 0;
constexpr uint8_t CASTER_NTRIP = 1;

// Results above 1 also open the station fields in fillStation, so changing a value here affects
// more than the quality field.
uint32_t ggaQuality(SolutionT solution)
{
    switch (solution) {
    case SolutionT::FIXED:
        return 4;
    case SolutionT::DIFFERENTIAL:
        return hasNetworkInput() ? 3 : 2;
    case SolutionT::NAVIGATED:
        return 1;
    default:
        return 0;
    }
}

// An enabled real-time input on a direct link, or on an NTRIP link while
// its client is online.
bool hasActiveInput(CSC::CommonStatusControllerC* status)
{
    QCF::RtmeInConfigC config;
    if (config.get() != CPI::RC_OK) {
        return false;
    }
    // Without a status controller an NTRIP item cannot count as online, but a direct one still
    // counts. An empty list gives false.
    return std::any_of(config.m_vecItems.begin(), config.m_vecItems.end(), [status](const QCF::RtmeInConfigItemC& item) {
        return item.isActive() && (item.m_ucCasterType == CASTER_DIRECT ||
                                   (item.m_ucCasterType == CASTER_NTRIP && status != nullptr &&
                                    status->isNtripClientOnline()));
    });
}

// Counts entries whether active or not, unlike hasActiveInput; a configuration that cannot be read
// counts as having none.
bool hasRtmeInEntries()
{
    QCF::RtmeInConfigC config;
    return config.get() == CPI::RC_OK && !config.m_vecItems.empty();
}

} // namespace

MsgGGAC::MsgGGAC(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active,
                 bool holdLastPosition, bool requireActiveInput)
    : MsgRecordSentenceC(msgId, rate, subController, active), m_holdLastPosition(holdLastPosition),
      m_requireActiveInput(requireActiveInput)
{
}

// A sentence set up from a configuration entry neither holds its position nor depends on an active
// input.
MsgGGAC::MsgGGAC(unsigned char msgId, unsigned char rate, SubControllerC* subController,
                 const QCF::NmeaMessageCfgT& entry, const char* talker)
    : MsgRecordSentenceC(msgId, rate, subController, entry, talker), m_holdLastPosition(false),
      m_requireActiveInput(false)
{
}

long MsgGGAC::request(unsigned short event, unsigned long param)
{
    // A skipped request answers RC_OK, so the caller does not see it as a failure.
    if (m_requireActiveInput && !hasActiveInput(getStatusController())) {
        return CPI::RC_OK;
    }
    return MsgNMEAPositionBaseC::request(event, param);
}

void MsgGGAC::fillRecord(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
{
    utcTimeOfDay(meas.time, m_record.time);
    // When holding succeeds, holdLastPosition has already filled the position fields, and running
    // fillPosition as well would overwrite them.
    if (!(m_holdLastPosition && holdLastPosition(position))) {
        fillPosition(position);
    }
    m_record.satellites = satellitesUsed(meas);
    if (m_record.satellites != 0) {
        m_record.flags |= GgaRecordT::SATELLITES;
    }
    SDI::GPSDOPsImplC dops;
    if (meas.getDOPs(dops) && dops.hdop != SDI::GPSDOPsImplC::kNotAvailable) {
        m_record.hdop = dopValue(dops.hdop);
        m_record.flags |= GgaRecordT::HDOP;
    }
    fillStation(meas);
    // Saving also happens while holding: the copied coordinates are stored again, so they last
    // over any number of records. A record without a position leaves the saved one untouched.
    if (m_holdLastPosition && (m_record.flags & GgaRecordT::POSITION) != 0) {
        m_lastRecord = m_record;
    }
}

void MsgGGAC::fillPosition(const POS::PositionC& position)
{
    CoordinatesT wgs84;
    if (toWgs84(position, wgs84)) {
        m_record.latitude = wgs84.first;
        m_record.longitude = wgs84.second;
        m_record.height = wgs84.height;
        m_record.flags |= GgaRecordT::POSITION | GgaRecordT::QUALITY;
        if (wgs84.separationValid) {
            m_record.separation = wgs84.separation;
            m_record.flags |= GgaRecordT::SEPARATION;
        }
        m_record.quality = ggaQuality(solutionOf(position));
    }
    CoordinatesT local;
    // Done after the WGS84 part so that the local height replaces the WGS84 one; latitude and
    // longitude stay WGS84.
    if (toLocalHeight(position, local)) {
        m_record.height = local.height;
        if (local.separationValid) {
            m_record.separation = local.separation;
            m_record.flags |= GgaRecordT::SEPARATION;
        }
    }
}

// Compares the current position with the one where the hold began, and copies the saved position
// fields if it is still near. That starting point stays fixed during a hold, so slow drift adds
// up: at 20 m a step, 20 and 40 m are held, and 60 m gives up the hold and starts a new one there.
bool MsgGGAC::holdLastPosition(const POS::PositionC& position)
{
    CoordinatesT now;
    if (!toWgs84(position, now)) {
        // Losing the position ends the hold, so the next valid position is reported as it is,
        // however close it lies to the old one.
        m_haveLast = false;
        return false;
    }
    if (m_haveLast) {
        const POS_COORDS from{{m_lastPosition.first, m_lastPosition.second, m_lastPosition.height}};
        const POS_COORDS to{{now.first, now.second, now.height}};
        POS_PNT_HORZ_OFFSET offset{};
        float rise = 0.0f;
        if (POS_UTI_CalcOffsets(from, to, &offset, &rise) == CPI::RC_OK) {
            double moved = std::hypot(static_cast<double>(offset.east), static_cast<double>(offset.north));
            moved = std::max(moved, static_cast<double>(rise));
            if (moved < HOLD_DISTANCE_M) {
                m_record.latitude = m_lastRecord.latitude;
                m_record.longitude = m_lastRecord.longitude;
                m_record.quality = m_lastRecord.quality;
                m_record.height = m_lastRecord.height;
                m_record.separation = m_lastRecord.separation;
                m_record.flags |= m_lastRecord.flags & HELD_FLAGS;
                return true;
            }
        }
    }
    // Reached for the first position, after a large enough move, or when the offsets cannot be
    // computed. The caller then fills and saves a new record, which later holds copy from.
    m_lastPosition = now;
    m_haveLast = true;
    return false;
}

void MsgGGAC::fillStation(const POS::GPSMeasDataC& meas)
{
    CSC::CommonStatusControllerC* status = getStatusController();
    // Quality 0 or 1 leaves station and age unset. During a hold the saved quality is the one
    // tested.
    if (status == nullptr || (m_record.flags & GgaRecordT::POSITION) == 0 || m_record.quality <= 1) {
        return;
    }
    unsigned short id = 0;
    if (status->getRtmeInReferenceId(&id) != CPI::RC_OK) {
        return;
    }
    m_record.stationId = id & STATION_ID_MASK;
    m_record.flags |= GgaRecordT::STATION;
    BSS::TIM::GpsC last;
    // The age is filled only once a station id has been read. The difference is absolute, so it is
    // not negative whichever time is later; 2500 ms gives 2.5.
    if (hasRtmeInEntries() && status->getRtmeInTimeLastReferenceObservation(&last) == CPI::RC_OK) {
        m_record.age = static_cast<float>(SDI::GPSTimeC::absDiff(last, meas.time).getAsMilliseconds() * 0.001);
        m_record.flags |= GgaRecordT::AGE;
    }
}

} // namespace OWI::NMEA
