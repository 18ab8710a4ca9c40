/*
 * Builds three satellite messages: the tracking settings, the visible satellites, and the stored
 * almanac and ephemeris data. A request fills the message's own record from the configuration, the
 * measurement engine, the status controller or the satellite store, then output() encodes it and
 * turns the encoder's answer into a result code. The data message can also run on notifications:
 * at the on-new-data rate it is attached to the almanac and ephemeris subjects instead of being
 * scheduled. Its requests and notifications share one record, which each of them clears before
 * filling.
 */
#include "Owi/OWI_MsgSatellite.h"

#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_SatSettingsConfig.h"

#include <cstring>
#include <numbers>

namespace OWI {

namespace {

// Bits of the tracking message's selection, which also go out as the record's flags.
enum : unsigned char {
    PART_SATELLITES = 0x01,
    PART_SET_A = 0x02,
    PART_ELEVATION_MASK = 0x04,
    PART_BYTE_B = 0x08,
    PART_SET_C = 0x10,
    PART_MODE = 0x20,
    PART_MINIMUM_ELEVATION = 0x40,
};

constexpr unsigned char DATA_ALMANAC = 0x01;
constexpr unsigned char DATA_EPHEMERIS = 0x02;
constexpr unsigned char DATA_IONO_UTC = 0x04;
constexpr unsigned char DATA_HEALTH_1 = 0x08;
constexpr unsigned char DATA_HEALTH_2 = 0x10;
// The five data bits together; it replaces a selection of 0.
constexpr unsigned char DATA_ALL = 0x1F;
// The parts sent from the almanac, one message each. Ephemerides are missing because they are
// fetched and sent separately.
constexpr unsigned char ALMANAC_PARTS[] = {DATA_ALMANAC, DATA_IONO_UTC, DATA_HEALTH_1, DATA_HEALTH_2};

constexpr unsigned char STATE_VISIBLE = 1;
constexpr unsigned char STATE_TRACKED = 3;
constexpr unsigned char STATE_USED = 7;
constexpr unsigned char LAST_POSITION = 1;
constexpr unsigned short MSG_SATELLITE_NO_POSITION = 0xFFFF;
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

// A failed read panics, so callers use the settings without checking.
QCF::SatSettingsConfigC readSatSettings()
{
    QCF::SatSettingsConfigC item;
    if (item.get() != CPI::RC_OK) {
        SYS_PANIC("rc == RC_OK:%lx, %lx", 0, 0);
    }
    return item;
}

// The status holds floats as raw 32-bit patterns. Copying the bytes keeps the pattern, where a
// cast would convert the number: 0x3F800000 has to become 1.0, not 1065353216.
float engineFloat(uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

MsgSatelliteTrackingCtrlC::MsgSatelliteTrackingCtrlC(bool binary, unsigned char msgId, unsigned char rate,
                                                     SubControllerC* subController, bool active,
                                                     unsigned char selection)
    : MsgBaseC(binary, msgId, rate, subController, active), m_selection(selection)
{
    scheduleNextOutput();
}

void MsgSatelliteTrackingCtrlC::setRate(unsigned char rate, unsigned char selection)
{
    m_selection = selection;
    setRateCode(rate);
    scheduleNextOutput();
}

long MsgSatelliteTrackingCtrlC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    m_record = CutRequestT{};
    m_record.binary = isBinary() ? 1 : 0;
    // The text form ignores the selection and reports only the elevation mask.
    if (!isBinary()) {
        m_record.flags = PART_ELEVATION_MASK;
        // The mask is doubled to keep half steps in a whole number: 10 goes out as 20.
        m_record.cutOff = static_cast<uint8_t>(readSatSettings().getElevationMask() * 2);
        return output();
    }
    m_record.flags = m_selection;
    // The engine is asked only when one of its three parts is selected, but then all three are
    // copied; the flags still name just the selected ones.
    if (m_selection & (PART_SET_A | PART_BYTE_B | PART_SET_C)) {
        CDV::MEC::MeQX2TrackingCtrlT tracking;
        if (CDV::MEC::MeasEngControllerC* engine = CDV::MEC::MeasEngControllerC::getInstance()) {
            engine->getTrackingCtrl(tracking, nullptr);
        }
        std::memcpy(m_record.trackingBlock, tracking.setA, sizeof m_record.trackingBlock);
        m_record.trackingByte = tracking.byteB;
        std::memcpy(m_record.trackingBlock2, tracking.setC, sizeof m_record.trackingBlock2);
    }
    if (m_selection & PART_MINIMUM_ELEVATION) {
        double radians = 0;
        POS_SAT_GetMinSatElev(&radians);
        // Radians become half degrees and the fraction is cut: 0.2 rad is about 11.46 degrees,
        // doubled 22.9, and goes out as 22.
        m_record.option = static_cast<uint8_t>(radians / std::numbers::pi * 180.0 * 2.0);
    }
    const QCF::SatSettingsConfigC settings = readSatSettings();
    // Mode, mask and satellite settings are filled whatever the selection says.
    m_record.mode = settings.getTrackingMode();
    m_record.cutOff = static_cast<uint8_t>(settings.getElevationMask() * 2);
    // Satellite numbers start at 1 and the array at 0, hence the shift by one.
    for (unsigned prn = 1; prn <= QCF::SatSettingsConfigC::SATELLITES; ++prn) {
        m_record.satellites[prn - 1] = settings.getSatelliteHealth(prn);
    }
    return output();
}

long MsgSatelliteTrackingCtrlC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    return sentResult(isBinary(), isBinary() ? port.getQX2Encoder().writeSatelliteTracking(m_record)
                                             : port.getTextEncoder().encodeCUT(m_record));
}

// The status controller is looked up once and kept, so it has to outlive the message. It may be
// null, which request() answers with RC_NOTOK.
MsgSatelliteVisibilityC::MsgSatelliteVisibilityC(bool binary, unsigned char msgId, unsigned char rate,
                                                 SubControllerC* subController, bool active)
    : MsgBaseC(binary, msgId, rate, subController, active), m_status(subController->getContainer().getStatusController())
{
    scheduleNextOutput();
}

void MsgSatelliteVisibilityC::setRate(unsigned char rate)
{
    setRateCode(rate);
    scheduleNextOutput();
}

std::unique_ptr<MsgBaseC> MsgSatelliteVisibilityC::create(const MsgSetupT& setup)
{
    return std::make_unique<MsgSatelliteVisibilityC>(setup.binary, setup.msgId, setup.rate, setup.subController,
                                                     setup.active);
}

void MsgSatelliteVisibilityC::rerate(MsgBaseC& message, const MsgSetupT& setup)
{
    // The cast is unchecked, so the message must be one of this class, as create() makes them.
    static_cast<MsgSatelliteVisibilityC&>(message).setRate(setup.rate);
}

long MsgSatelliteVisibilityC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    CSC::SatelliteStatusT status;
    if (m_status == nullptr || m_status->getSatelliteStatus(status) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    POS::GPSMeasDataC measurement;
    const unsigned short handle = m_status->getPositionHandleLast(LAST_POSITION);
    if (handle != MSG_SATELLITE_NO_POSITION) {
        POS::PositionC position;
        // A position gone from the ring meanwhile leaves the measurement empty: no satellite counts as used.
        (void)m_status->getPosition(handle, &position, &measurement);
    }
    // A satellite counts as used when either frequency contributed. Bit 0 stands for satellite 1,
    // so satellite 5 is bit 4, or 0x10.
    const uint32_t used = measurement.m_ulSatsL1 | measurement.m_ulSatsL2;
    m_record = SatelliteVisibilityRecT{};
    for (unsigned prn = 1; prn <= CSC::SatelliteStatusT::SATELLITES; ++prn) {
        const CSC::SatStatT& sat = status.sats[prn - 1];
        const float elevation = engineFloat(sat.elevation);
        // Satellites without a known direction or below the horizon are left out. This also keeps
        // the elevation from being negative in the rounding and unsigned cast below.
        if (!(sat.flags & CSC::SatStatT::ELEV_AZIMUTH) || elevation < 0) {
            continue;
        }
        // Entries are packed without gaps, so the index says nothing about the satellite and its
        // number is stored in the entry.
        SatelliteVisibilityRecT::EntryT& entry = m_record.entry[m_record.count++];
        entry.satellite = static_cast<uint8_t>(prn);
        entry.status = STATE_VISIBLE;
        // The tests run from weakest to strongest and the later one overwrites. A satellite used
        // in the last position is reported as used even when the rover has no signal strength for
        // it now.
        if ((sat.flags & CSC::SatStatT::ROVER_MEASURED) && sat.roverCN0[0] > 0) {
            entry.status = STATE_TRACKED;
        }
        if (used & (1u << (prn - 1))) {
            entry.status = STATE_USED;
        }
        const double azimuth = engineFloat(sat.azimuth) * DEGREES_PER_RADIAN;
        const double elevationDegrees = elevation * DEGREES_PER_RADIAN;
        // Adding 0.5 before the cast rounds to whole degrees, so 123.6 becomes 124; the float
        // fields keep the fraction.
        entry.azimuth = static_cast<uint16_t>(azimuth + 0.5);
        entry.elevation = static_cast<uint16_t>(elevationDegrees + 0.5);
        entry.azimuthDegrees = static_cast<float>(azimuth);
        entry.elevationDegrees = static_cast<float>(elevationDegrees);
    }
    return output();
}

long MsgSatelliteVisibilityC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    if (isBinary()) {
        return sentResult(true, port.getQX2Encoder().writeSatelliteVisibility(m_record));
    }
    // Only the text message gets a time. It is the UTC time of sending, not that of the
    // measurement.
    BSS::TIM::GpsTimeC now(BSS::TIM::GpsC::getCurrentTime());
    now.toTimeBase(BSS::TIM::TB_UTC);
    return sentResult(false, port.getTextEncoder().encodeSVP(m_record, MessageTimeT(now)));
}

MsgSatelliteDataC::MsgSatelliteDataC(bool binary, unsigned char msgId, unsigned char rate,
                                     SubControllerC* subController, bool active, unsigned char selection)
    : MsgBaseC(binary, msgId, rate, subController, active), m_selection(selection == 0 ? DATA_ALL : selection)
{
    // The observer gets its callback, task and object before attach() can hand it to the subject.
    m_ephemerisObserver.setProperties(BSS::TSK::Param0T(&MsgSatelliteDataC::onEphemeris),
                                      subController->getPortTask(), this);
    // At the on-new-data rate the notifications drive the output, so nothing is scheduled.
    if (rate == RATE_ON_NEW_DATA) {
        attach();
    } else {
        scheduleNextOutput();
    }
}

// The subjects were given pointers to observers of this object, so they must be released before it
// goes away.
MsgSatelliteDataC::~MsgSatelliteDataC()
{
    detach();
}

// A subject that does not exist is skipped, so the message may end up attached to one, both or
// neither.
void MsgSatelliteDataC::attach()
{
    if (BSS::TSK::SubjectC* almanac = POS::SAT::getAlmanacSubject()) {
        almanac->attach(&m_eventObserver);
    }
    if (BSS::TSK::SubjectC* ephemerides = POS::SAT::getEphemerisSubject()) {
        ephemerides->attach(&m_ephemerisObserver);
    }
}

void MsgSatelliteDataC::detach()
{
    // The current rate is the only record of being attached. For that reason detach() has to run
    // before the rate code changes.
    if (getRate() != RATE_ON_NEW_DATA) {
        return;
    }
    if (BSS::TSK::SubjectC* almanac = POS::SAT::getAlmanacSubject()) {
        almanac->detach(&m_eventObserver);
    }
    if (BSS::TSK::SubjectC* ephemerides = POS::SAT::getEphemerisSubject()) {
        ephemerides->detach(&m_ephemerisObserver);
    }
}

void MsgSatelliteDataC::setRate(unsigned char rate, unsigned char selection)
{
    m_selection = selection == 0 ? DATA_ALL : selection;
    if (getRate() == RATE_ON_NEW_DATA && rate != RATE_ON_NEW_DATA) {
        detach();
    }
    // Worked out before setRateCode(), after which getRate() would return the new rate. A message
    // that stays at the on-new-data rate is neither detached nor attached again, so it is not
    // registered twice.
    const bool attachNow = rate == RATE_ON_NEW_DATA && getRate() != RATE_ON_NEW_DATA;
    setRateCode(rate);
    if (attachNow) {
        attach();
    } else if (rate != RATE_ON_NEW_DATA) {
        scheduleNextOutput();
    }
}

std::unique_ptr<MsgBaseC> MsgSatelliteDataC::create(const MsgSetupT& setup)
{
    return std::make_unique<MsgSatelliteDataC>(setup.binary, setup.msgId, setup.rate, setup.subController, setup.active,
                                               setup.firstParameter());
}

void MsgSatelliteDataC::rerate(MsgBaseC& message, const MsgSetupT& setup)
{
    static_cast<MsgSatelliteDataC&>(message).setRate(setup.rate, setup.firstParameter());
}

// Reads the almanac once and sends one message for each selected part, with the flags naming just
// that part. The caller has to clear the record first.
long MsgSatelliteDataC::sendAlmanac()
{
    if (POS_SAT_GetAlmanac(&m_record.almanac) != CPI::RC_OK) {
        return CPI::RC_NA;
    }
    // Remains RC_NA when no almanac part is selected, for example with a selection of ephemerides
    // only.
    long result = CPI::RC_NA;
    for (unsigned char part : ALMANAC_PARTS) {
        if (m_selection & part) {
            m_record.flags = part;
            QX2::EncoderC::keepFirstRefusal(result, output());
        }
    }
    return result;
}

long MsgSatelliteDataC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    if (!isBinary()) {
        return CPI::RC_NA; // binary only
    }
    m_record = SatelliteDataRecT{};
    long result = sendAlmanac();
    if (m_selection & DATA_EPHEMERIS) {
        // Clears the almanac out of the record before the ephemerides go in.
        m_record = SatelliteDataRecT{};
        bool any = false;
        for (uint8_t prn = 1; prn <= 32; ++prn) {
            POS_SAT_EPHEMERIS& entry = m_record.ephemeris[prn - 1];
            // Asks with -1 for the issue, where onEphemeris() asks for the one it was notified of.
            if (POS_SAT_GetEphemeris(prn, -1, &entry) == CPI::RC_OK) {
                any = true;
            } else {
                // Blanks the slot so that nothing from a failed lookup is sent.
                entry = POS_SAT_EPHEMERIS{};
            }
        }
        // All ephemerides found go out in one message. With none, nothing is sent and the
        // almanac's result stands.
        if (any) {
            m_record.flags = DATA_EPHEMERIS;
            QX2::EncoderC::keepFirstRefusal(result, output());
        }
    }
    return result;
}

// Sends only the almanac parts; new ephemerides come through onEphemeris(), one satellite at a
// time.
long MsgSatelliteDataC::update(unsigned short, unsigned long)
{
    if (!isActive() || !isBinary()) {
        return CPI::RC_OK;
    }
    m_record = SatelliteDataRecT{};
    return sendAlmanac();
}

void MsgSatelliteDataC::onEphemeris(unsigned short satellite, unsigned long issue)
{
    // The range check protects the array index below, which is the satellite number less one.
    if (!isActive() || !isBinary() || !(m_selection & DATA_EPHEMERIS) || satellite < 1 || satellite > 32) {
        return;
    }
    m_record = SatelliteDataRecT{};
    POS_SAT_EPHEMERIS& entry = m_record.ephemeris[satellite - 1];
    // If the store does not give the announced issue, the notification is dropped without a
    // message.
    if (POS_SAT_GetEphemeris(static_cast<uint8_t>(satellite), static_cast<int16_t>(issue), &entry) != CPI::RC_OK) {
        return;
    }
    m_record.flags = DATA_EPHEMERIS;
    (void)output(); // a notification has nobody to tell; the next ephemeris is sent as it comes
}

long MsgSatelliteDataC::output()
{
    // There is no text form, so a text message counts as done with nothing sent; request() has
    // already answered RC_NA for it.
    if (!isActive() || !isBinary()) {
        return CPI::RC_OK;
    }
    // An almanac of no satellites has nothing to send: not a port fault.
    const long written = getSubController()->getQX2Encoder().writeSatelliteData(m_record);
    return written == CPI::RC_NA ? CPI::RC_NA : sentResult(true, written);
}

} // namespace OWI
