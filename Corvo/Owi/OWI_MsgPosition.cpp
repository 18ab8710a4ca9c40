/*
 * Reports the receiver's last position, or its velocity and course, on a port in binary or text
 * form. The shared base class decides when: with rate 201 it attaches to the position subject,
 * with other rates it schedules the next output. Each message class then does its work in request,
 * which fetches the last position from the status controller, fills m_record and calls output to
 * encode it. Output by itself only encodes the record, so what it sends is as old as the last
 * request that filled it.
 */
#include "Owi/OWI_MsgPosition.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "CVT_ConverterImpl.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/Nmea/OWI_NMEA_PositionFields.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"
#include "Qcf/QCF_PositionConfig.h"

#include <algorithm>
#include <cstdint>

namespace OWI {

namespace {

// getPositionHandleLast: any position, and the handle of none.
constexpr unsigned char MSG_POSITION_ANY_POSITION = 2;
constexpr unsigned short MSG_POSITION_NO_POSITION = 0xFFFF;
// Velocities are reported for positions of this sub-class only.
constexpr int SUBCLASS_WITH_VELOCITY = 7;

// Position types of the report.
enum : uint8_t {
    // These values go into the record as they are. The two predicted types mirror the float and
    // fixed phase types for positions whose measurement data is marked as predicted.
    TYPE_NONE = 0,
    TYPE_PHASE_FLOAT = 1,
    TYPE_PHASE_FIXED = 2,
    TYPE_CODE_DIFFERENTIAL = 3,
    TYPE_PREDICTED_FLOAT = 253,
    TYPE_PREDICTED_FIXED = 254,
};

// Used in the base class's initializer list, where a null port must give null; request then
// answers RC_FATAL.
CSC::CommonStatusControllerC* statusOf(SubControllerC* port)
{
    return port != nullptr ? port->getContainer().getStatusController() : nullptr;
}

CSC::RateControllerC* ratesOf(SubControllerC* port)
{
    return port != nullptr ? port->getContainer().getRateController() : nullptr;
}

// The last position of the status controller with its data; false when
// there is none or it cannot be read.
bool lastPosition(CSC::CommonStatusControllerC& status, POS::PositionC& position, POS::GPSMeasDataC& meas)
{
    const unsigned short handle = status.getPositionHandleLast(MSG_POSITION_ANY_POSITION);
    // The handle is compared first, so the status controller is never asked for a position under
    // the handle that means none.
    return handle != MSG_POSITION_NO_POSITION && status.getPosition(handle, &position, &meas) == CPI::RC_OK;
}

// The class decides first, and only phase positions look further: fixed and predicted gives 254,
// fixed alone 2, neither 1. A code differential position is type 3 whatever its sub-class or
// prediction, and other classes give 0.
uint8_t positionType(const ODM::PositionC& position, const SDI::GPSMeasDataImplC& meas)
{
    const int coordClass = position.getCoordinateClass();
    if (coordClass == CSC::CLASS_CODE_DIFF) {
        return TYPE_CODE_DIFFERENTIAL;
    }
    if (coordClass != CSC::CLASS_PHASE) {
        return TYPE_NONE;
    }
    const bool fixed = static_cast<int>(position.getCoordinateSubClass()) == CSC::SUBCLASS_FIXED;
    if (meas.isPredicted()) {
        return fixed ? TYPE_PREDICTED_FIXED : TYPE_PREDICTED_FLOAT;
    }
    return fixed ? TYPE_PHASE_FIXED : TYPE_PHASE_FLOAT;
}

// The position in the asked coordinates into the record; false when it
// cannot be converted. Kinds other than the two leave the record's
// coordinates empty.
bool takeCoordinates(const POS::PositionC& position, unsigned char kind, PositionQualityRecT& record)
{
    NMEA::CoordinatesT c;
    if (kind == MsgPositionAndQualityC::WGS84_ELLIPSOIDAL) {
        if (!NMEA::toWgs84(position, c)) {
            return false;
        }
    } else if (kind == MsgPositionAndQualityC::LOCAL_GRID) {
        if (!NMEA::toLocalGrid(position, c)) {
            return false;
        }
        // A position that already was in the grid is not reported as converted.
        record.localGrid = position.getCRS().getSystemKind() == CVT::ConverterImplC::kGrid ? 0 : 1;
    } else {
        return true;
    }
    record.coordinates[0] = c.first;
    record.coordinates[1] = c.second;
    record.coordinates[2] = c.height;
    // Components are numbered from 1 but the record's array starts at 0, so component 3 fills
    // quality[2].
    for (unsigned short component = 1; component <= 3; ++component) {
        position.calculateCQ_1D(component, record.quality[component - 1]);
    }
    return true;
}

// Satellites, dilutions of precision, speed and course.
void takeQuality(CSC::CommonStatusControllerC& status, const POS::GPSMeasDataC& meas, PositionQualityRecT& record)
{
    // The count is signed; a negative one is reported as 0.
    record.satellitesVisible = static_cast<int8_t>(std::max<signed char>(status.getNumSatsVisible(), 0));
    signed char trackedL1 = 0;
    signed char trackedL2 = 0;
    status.getNumSatsTracked(trackedL1, trackedL2);
    // The larger of the two counts, not their sum: 9 on L1 and 7 on L2 gives 9. The inner limit
    // keeps the result at 0 when both are negative.
    record.satellitesTracked = static_cast<uint8_t>(std::max<int>(std::max<int>(trackedL1, 0), trackedL2));
    record.satellitesUsedL1 = meas.getNumSatsUsedL1();
    record.satellitesUsedL2 = meas.getNumSatsUsedL2();
    SDI::GPSDOPsImplC dops;
    // The values and their valid flag are set together, so a reader must test dopValid before
    // using the tenths.
    if (meas.getDOPs(dops)) {
        record.dopTenths[0] = dops.hdop;
        record.dopTenths[1] = dops.vdop;
        record.dopTenths[2] = dops.tdop;
        record.dopValid = true;
    }
    SDI::VelocityC velocity;
    POS_UTI_HOR_VERT_VELO motion{};
    // Both steps must succeed: there has to be a velocity, and the engine has to turn its three
    // components into speed and bearing. Otherwise velocityValid is not set.
    if (meas.getVelocity(velocity) &&
        POS_UTI_CalcHorVelocityAndBearing(POS_VELOCITY{static_cast<float>(velocity.get(0)),
                                                       static_cast<float>(velocity.get(1)),
                                                       static_cast<float>(velocity.get(2))},
                                          motion) == CPI::RC_OK) {
        record.horizontalSpeed = motion.hor;
        // The engine's bearing is in radians, the record's course in degrees.
        record.course = static_cast<float>(motion.bearing * POS::CAL::RAD_TO_DEG);
        record.velocityValid = true;
    }
}

// Milliseconds from the epoch to now, within what the record holds.
uint16_t latencyMs(const SDI::GPSTimeC& epoch)
{
    // The difference is taken in 64 bits and then limited to the 16-bit field: 70000 ms is
    // reported as 65535, and an epoch ahead of the current time as 0.
    const int64_t ms = BSS::TIM::GpsC::getCurrentTime().getTotalMs() - BSS::TIM::GpsC(epoch).getTotalMs();
    return static_cast<uint16_t>(std::clamp<int64_t>(ms, 0, UINT16_MAX));
}

// The position's quality matrix as the engine's cofactors.
POS_PNT_ERR cofactorsOf(const ODM::PositionC& position)
{
    const ODM::CoordinateQualityC& quality = position.getQuality();
    const ODM::QMatrixC& q = quality.getQMatrix();
    // The matrix is symmetric, so six elements describe it. The initializer is positional: the
    // mean error and the elements must stay in the member order of POS_PNT_ERR.
    return POS_PNT_ERR{quality.getMeanError(), q.getElem11(), q.getElem12(), q.getElem13(),
                       q.getElem22(),          q.getElem23(), q.getElem33()};
}

} // namespace

// --- MsgPositionOutputBaseC ------------------------------------------------

MsgPositionOutputBaseC::MsgPositionOutputBaseC(bool binary, unsigned char msgId, unsigned char rate,
                                               SubControllerC* subController, bool active)
    : MsgBaseC(binary, msgId, rate, subController, active), PositionRateControllerC(rate, ratesOf(subController)),
      m_status(statusOf(subController))
{
    // Needs m_status, which the initializer list has set by now, to attach for rate 201.
    startRate();
}

MsgPositionOutputBaseC::~MsgPositionOutputBaseC()
{
    detach();
}

void MsgPositionOutputBaseC::detach()
{
    // The flag makes a second call harmless, which matters because the destructor detaches again
    // after an explicit detach.
    if (m_onPositionSubject) {
        m_eventObserver.detach();
        m_onPositionSubject = false;
    }
}

void MsgPositionOutputBaseC::changeRate(unsigned char rate)
{
    PositionRateControllerC::setRate(rate);
    // getRate still gives the old code here, since setRateCode follows below. Going from 201 to
    // another rate therefore detaches, while 201 to 201 keeps the attachment. Setting the code
    // earlier would leave the observer attached.
    if (getRate() == RATE_ON_NEW_DATA && rate != RATE_ON_NEW_DATA) {
        detach();
    }
    setRateCode(rate);
    startRate();
}

void MsgPositionOutputBaseC::startRate()
{
    if (getRate() != RATE_ON_NEW_DATA) {
        scheduleNextOutput();
        return;
    }
    // The flag prevents a second attachment when the rate is set to 201 again. Without a status
    // controller there is no subject and nothing is attached.
    if (m_status != nullptr && !m_onPositionSubject) {
        m_eventObserver.attach(m_status->getPositionSubject());
        m_onPositionSubject = true;
    }
}

// --- MsgPositionAndQualityC ------------------------------------------------

MsgPositionAndQualityC::MsgPositionAndQualityC(bool binary, unsigned char msgId, unsigned char rate,
                                               SubControllerC* subController, bool active,
                                               unsigned char coordinateKind, bool withQuality)
    : MsgPositionOutputBaseC(binary, msgId, rate, subController, active), m_coordinateKind(coordinateKind),
      m_withQuality(withQuality)
{
}

std::unique_ptr<MsgBaseC> MsgPositionAndQualityC::create(const MsgSetupT& setup)
{
    // The setup's first parameter picks the coordinates, and a nonzero variant picks the form with
    // quality values.
    return std::make_unique<MsgPositionAndQualityC>(setup.binary, setup.msgId, setup.rate, setup.subController,
                                                    setup.active, setup.firstParameter(), setup.variant != 0);
}

void MsgPositionAndQualityC::rerate(MsgBaseC& message, const MsgSetupT& setup)
{
    static_cast<MsgPositionAndQualityC&>(message).setRate(setup.rate, setup.firstParameter());
}

void MsgPositionAndQualityC::setRate(unsigned char rate, unsigned char coordinateKind)
{
    // Set before the rate, so that an output caused by the new rate already uses the new
    // coordinates.
    m_coordinateKind = coordinateKind;
    changeRate(rate);
}

long MsgPositionAndQualityC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    CSC::CommonStatusControllerC* status = getStatusController();
    if (status == nullptr) {
        return CPI::RC_FATAL;
    }
    // Starts from an empty record, so that fields skipped below do not carry values from an
    // earlier position.
    m_record = PositionQualityRecT();
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    // Having no position yet is not an error: nothing is sent and the answer is RC_OK, unlike the
    // RC_FATAL for a missing status controller.
    if (!lastPosition(*status, position, meas)) {
        return CPI::RC_OK;
    }
    m_record.time = BSS::TIM::YmdhmsC(BSS::TIM::GpsC(meas.time));
    unsigned short confidence = 0;
    meas.getConfIndic(confidence);
    m_record.confidence = confidence;
    unsigned char seen = 0;
    unsigned char used = 0;
    meas.getSatInfo(seen, used);
    // Tells whether satellites were used, not merely seen.
    m_record.measurementPresent = used > 0 ? 1 : 0;
    m_record.positionType = positionType(position, meas);
    m_record.positionFlag = meas.isHeightFixed() ? 1 : 0;
    m_record.noPositionType = m_record.positionType == TYPE_NONE ? 1 : 0;
    // A position of type none is still reported, with time, confidence and latency but without
    // coordinates or quality.
    if (m_record.positionType != TYPE_NONE) {
        // A position that cannot be given in the asked coordinates is not
        // sent at all: neither as zeros nor in other coordinates.
        if (!takeCoordinates(position, m_coordinateKind, m_record)) {
            return CPI::RC_NOTOK;
        }
        // Coordinate kinds above LOCAL_GRID got no coordinates from takeCoordinates, so their
        // quality fields stay empty too.
        if (m_withQuality && m_coordinateKind <= LOCAL_GRID) {
            takeQuality(*status, meas, m_record);
        }
    }
    // Computed last, so that the time spent on converting the position is included.
    m_record.latencyMs = latencyMs(meas.time);
    return output();
}

long MsgPositionAndQualityC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    // Binary or text and with or without quality make four encodings of the same record.
    if (isBinary()) {
        return sentResult(isBinary(), m_withQuality ? port.getQX2Encoder().writePositionAndQuality(m_record)
                                                    : port.getQX2Encoder().writePositionOutput(m_record));
    }
    return sentResult(isBinary(), m_withQuality ? port.getTextEncoder().encodeTPV(m_record)
                                                : port.getTextEncoder().encodePOS(m_record));
}

// --- MsgVelocityAndDirectionC ----------------------------------------------

MsgVelocityAndDirectionC::MsgVelocityAndDirectionC(bool binary, unsigned char msgId, unsigned char rate,
                                                   SubControllerC* subController, bool active, bool geographic)
    : MsgPositionOutputBaseC(binary, msgId, rate, subController, active), m_geographic(geographic)
{
}

std::unique_ptr<MsgBaseC> MsgVelocityAndDirectionC::create(const MsgSetupT& setup)
{
    // A first parameter of 1 asks for courses from true north; any other value applies the
    // configured correction in request.
    return std::make_unique<MsgVelocityAndDirectionC>(setup.binary, setup.msgId, setup.rate, setup.subController,
                                                      setup.active, setup.firstParameter() == 1);
}

void MsgVelocityAndDirectionC::rerate(MsgBaseC& message, const MsgSetupT& setup)
{
    static_cast<MsgVelocityAndDirectionC&>(message).setRate(setup.rate, setup.firstParameter() == 1);
}

void MsgVelocityAndDirectionC::setRate(unsigned char rate, bool geographic)
{
    m_geographic = geographic;
    changeRate(rate);
}

long MsgVelocityAndDirectionC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    CSC::CommonStatusControllerC* status = getStatusController();
    if (status == nullptr) {
        return CPI::RC_FATAL;
    }
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    if (!lastPosition(*status, position, meas)) {
        return CPI::RC_OK;
    }
    SDI::VelocityC velocity;
    // Without a velocity, or for a position of another sub-class, nothing is sent and RC_OK is
    // returned, so the caller sees no failure.
    if (!meas.getVelocity(velocity) ||
        static_cast<int>(position.getCoordinateSubClass()) != SUBCLASS_WITH_VELOCITY) {
        return CPI::RC_OK;
    }
    POS_UTI_HOR_VERT_VELO_CQ motion{};
    // The position's cofactors go in with the velocity, because the engine also derives the
    // quality of speed, bearing and vertical velocity.
    if (POS_UTI_CalcVelBearingAndCQ(POS_VELOCITY{static_cast<float>(velocity.get(0)),
                                                 static_cast<float>(velocity.get(1)),
                                                 static_cast<float>(velocity.get(2))},
                                    cofactorsOf(position), &motion) != CPI::RC_OK) {
        return CPI::RC_FATAL;
    }
    // Replaced only once the calculation has succeeded; a request that stopped earlier leaves the
    // previous record in place.
    m_record = VelocityRecT();
    m_record.time = BSS::TIM::YmdhmsC(BSS::TIM::GpsC(meas.time));
    m_record.horizontalSpeed = motion.hor;
    m_record.speedQuality = motion.hor_cq;
    double bearing = motion.bearing;
    if (m_geographic) {
        m_record.trueNorth = 1;
    } else {
        QCF::PositionConfigC item;
        if (item.get() != CPI::RC_OK) {
            SYS_PANIC("rc == RC_OK:%lx, %lx", 0, 0);
            return CPI::RC_FATAL;
        }
        // The configured value is subtracted while the bearing is still in radians, so it must be
        // in radians as well: 1.0 less 0.1 gives 0.9, sent as about 51.6 degrees.
        bearing -= item.getValue();
        m_record.trueNorth = 0;
    }
    m_record.course = static_cast<float>(bearing * POS::CAL::RAD_TO_DEG);
    m_record.courseQuality = motion.bearing_cq;
    m_record.verticalVelocity = motion.vert;
    m_record.verticalQuality = motion.vert_cq;
    return output();
}

long MsgVelocityAndDirectionC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    return sentResult(isBinary(), isBinary() ? port.getQX2Encoder().writeVelocityAndDirection(m_record)
                                             : port.getTextEncoder().encodeVEL(m_record));
}

} // namespace OWI
