/*
 * Answers two questions about the receiver: whether it is static or kinematic, and which reference
 * position it sends corrections from. Each request fills a member from the status controller and
 * passes it to output(), which picks the binary or the text encoder by the form of the message.
 * The reference answer goes out even when there is nothing to report, with its set mark not
 * raised.
 */
#include "Owi/OWI_MsgReceiverState.h"

#include "CVT_ConverterImpl.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Qcf/QCF_CorvoConfigurator.h"

#include <cmath>
#include <cstring>

namespace OWI {

namespace {

constexpr unsigned short MSG_RECEIVER_STATE_FIRST_OUTPUT = 0;
enum : uint8_t { GEODETIC = 0, CARTESIAN = 1 };

} // namespace

// --- MsgCurrentDynamicsC ---------------------------------------------------

MsgCurrentDynamicsC::MsgCurrentDynamicsC(bool binary, unsigned char msgId, unsigned char rate,
                                         SubControllerC* subController, bool active)
    : MsgBaseC(binary, msgId, rate, subController, active)
{
    scheduleNextOutput();
}

long MsgCurrentDynamicsC::request(unsigned short, unsigned long)
{
    CSC::CommonStatusControllerC* status = getSubController()->getContainer().getStatusController();
    if (status == nullptr) {
        return CPI::RC_FATAL;
    }
    m_dynamics = status->getStaticFlag() ? STATIC : KINEMATIC;
    return output();
}

long MsgCurrentDynamicsC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    return sentResult(isBinary(), isBinary() ? port.getQX2Encoder().writeDynamics(m_dynamics)
                                             : port.getTextEncoder().encodeDYN(m_dynamics));
}

// --- MsgPostProcessingRefC -------------------------------------------------

MsgPostProcessingRefC::MsgPostProcessingRefC(bool binary, unsigned char msgId, unsigned char rate,
                                             SubControllerC* subController, bool active)
    : MsgBaseC(binary, msgId, rate, subController, active)
{
    scheduleNextOutput();
}

unsigned char MsgPostProcessingRefC::qualityClass(double quality)
{
    // The limits are exclusive, so 0.5 is class 1 and 100 is class 0. As a float, 0.01 is slightly
    // less than the double, so a quality of exactly 0.01 gives class 2. A NaN fails all three
    // comparisons and ends as class 0.
    if (quality < static_cast<double>(0.01f)) {
        return 3;
    }
    if (quality < 0.5) {
        return 2;
    }
    return quality < 100.0 ? 1 : 0;
}

long MsgPostProcessingRefC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    // Starts from a fresh record, so that no point or coordinates of an earlier request show up in
    // an answer without a reference.
    m_record = PprRequestT();
    m_record.binary = isBinary() ? 1 : 0;
    const SubControllerContainerC& container = getSubController()->getContainer();
    QCF::CorvoConfiguratorC* configurator = container.getConfigurator();
    CSC::CommonStatusControllerC* status = container.getStatusController();
    if (configurator == nullptr || status == nullptr || !configurator->isRtmeOutConfigured()) {
        return output();
    }
    char pointId[POINT_ID_SIZE] = {};
    unsigned char kind = 0;
    unsigned long pointNumber = 0;
    POS::PositionC position;
    // Both the id and the position must be had before the record is touched; a position without
    // its id is answered as no reference.
    if (status->getRtmeOutPointId(MSG_RECEIVER_STATE_FIRST_OUTPUT, pointId) != CPI::RC_OK ||
        status->getRefOutPosition(kind, position, &pointNumber, nullptr, nullptr, nullptr) != CPI::RC_OK) {
        return output();
    }
    m_record.set = 1;
    // Copies one byte less than the field holds, so the last byte stays as the fresh record had
    // it.
    std::memcpy(m_record.pointId, pointId, sizeof m_record.pointId - 1);
    const ODM::CoordinatePointC& c = position.getCoords();
    const bool cartesian = position.getCRS().getSystemKind() == CVT::ConverterImplC::kCartesian;
    m_record.coordinateKind = cartesian ? CARTESIAN : GEODETIC;
    // The three ordinates go into the array that matches coordinateKind; the other array keeps its
    // initial values.
    double* coordinates = cartesian ? m_record.cartesian : m_record.geodetic;
    coordinates[0] = c.getOrd1();
    coordinates[1] = c.getOrd2();
    coordinates[2] = c.getOrd3();
    const ODM::CoordinateQualityC& quality = position.getQuality();
    const ODM::QMatrixC& q = quality.getQMatrix();
    // The three-dimensional quality is the root of the summed diagonal elements times the mean
    // error. With 4, 4 and 1 and a mean error of 0.01 it is 3 * 0.01 = 0.03, which is class 2.
    m_record.accuracyClass = qualityClass(
        std::sqrt(static_cast<double>(q.getElem11()) + q.getElem22() + q.getElem33()) * quality.getMeanError());
    return output();
}

long MsgPostProcessingRefC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    return sentResult(isBinary(), isBinary() ? port.getQX2Encoder().writePostProcessingRef(m_record)
                                             : port.getTextEncoder().encodePPR(m_record));
}

} // namespace OWI
