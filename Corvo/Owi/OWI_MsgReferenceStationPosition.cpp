/*
 * Reports the position of the reference station in WGS84 or in the local grid. A request checks
 * that corrections are configured in at least one direction, takes the position from the status
 * controller, converts it and fills the record that output() sends as text. The checks come before
 * the record is touched, so a failed request returns its code and leaves the last record as it
 * was.
 */
#include "Owi/OWI_MsgReferenceStationPosition.h"

#include "CVT_ActiveCoordSysImpl.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Qcf/QCF_CorvoConfigurator.h"

#include <exception>

namespace OWI {

namespace {

// The status controller's reference kinds 0, 1, 2 as the message reports them.
constexpr uint32_t REFERENCE_KINDS[] = {1, 2, 0};

// The position in WGS84 or in the local grid of the active coordinate
// system; false when the conversion fails.
bool convert(const ODM::PositionC& position, bool grid, ODM::PositionC& result)
{
    // The converter reports failure by throwing; catching it here turns that into a plain result,
    // so that request() can answer with a code.
    try {
        CVT::ActiveCoordSysImplC converter;
        if (grid) {
            converter.convert2LocalGridPosition(position, result);
        } else {
            converter.convert2WGS84EllipsoidalPosition(position, result);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

MsgReferenceStationPositionC::MsgReferenceStationPositionC(bool binary, unsigned char msgId, unsigned char rate,
                                                           SubControllerC* subController, bool active,
                                                           unsigned char coordinateKind)
    : MsgBaseC(binary, msgId, rate, subController, active), m_coordinateKind(coordinateKind)
{
    scheduleNextOutput();
}

std::unique_ptr<MsgBaseC> MsgReferenceStationPositionC::create(const MsgSetupT& setup)
{
    return std::make_unique<MsgReferenceStationPositionC>(setup.binary, setup.msgId, setup.rate, setup.subController,
                                                          setup.active, setup.firstParameter());
}

long MsgReferenceStationPositionC::request(unsigned short, unsigned long)
{
    const SubControllerContainerC& container = getSubController()->getContainer();
    QCF::CorvoConfiguratorC* configurator = container.getConfigurator();
    if (configurator == nullptr) {
        return CPI::RC_FATAL;
    }
    const bool sending = configurator->isRtmeOutConfigured();
    // With corrections configured neither out nor in there is no reference station, which is told
    // apart from a failure by RC_NA.
    if (!sending && !configurator->isRtmeInConfigured()) {
        return CPI::RC_NA;
    }
    CSC::CommonStatusControllerC* const status = container.getStatusController();
    if (status == nullptr) {
        return CPI::RC_FATAL;
    }
    // The output position when corrections are sent, else the received one.
    unsigned char referenceKind = 0;
    unsigned long pointNumber = 0;
    POS::PositionC position;
    // The received position is also tried when corrections are sent but the output position cannot
    // be had. Whichever call succeeds sets referenceKind.
    const bool found =
        (sending &&
         status->getRefOutPosition(referenceKind, position, &pointNumber, nullptr, nullptr, nullptr) == CPI::RC_OK) ||
        status->getRefPosition(referenceKind, position) == CPI::RC_OK;
    // Any kind other than 0 means the grid, while the record reports the kind as it was asked for.
    const bool grid = m_coordinateKind != 0;
    ODM::PositionC converted;
    // Coordinates that could not be found or converted are never sent as if
    // they were a position.
    if (!found || !convert(position, grid, converted)) {
        return CPI::RC_NOTOK;
    }
    m_record = ReferenceStationPositionRecT();
    // The bound check keeps the index inside the table: kind 0 is reported as 1, kind 1 as 2 and
    // kind 2 as 0, and so is anything above.
    m_record.referenceKind = referenceKind < 3 ? REFERENCE_KINDS[referenceKind] : 0;
    m_record.coordinateKind = m_coordinateKind;
    m_record.gridFlag = grid ? 1 : 0;
    const ODM::CoordinatePointC& c = converted.getCoords();
    if (grid) {
        // The meaning of the first two ordinates depends on the conversion: northing and easting
        // in the grid, latitude and longitude in WGS84. The height is the third in both.
        m_record.northing = c.getOrd1();
        m_record.easting = c.getOrd2();
    } else {
        m_record.latitude = c.getOrd1();
        m_record.longitude = c.getOrd2();
    }
    m_record.height = c.getOrd3();
    return output();
}

// Sent as text whatever the form of the request.
long MsgReferenceStationPositionC::output()
{
    // Tested last, so a disabled message still returns the error codes of request() and merely
    // sends nothing.
    if (!isActive()) {
        return CPI::RC_OK;
    }
    return sentResult(false, getSubController()->getTextEncoder().encodeRTP(m_record));
}

} // namespace OWI
