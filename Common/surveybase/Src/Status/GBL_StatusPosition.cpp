/*
 * Turns the receiver's position events into the values of the position page. Activation notes
 * which real-time directions are configured and attaches the observer to the status controller's
 * user positions; OnRefreshDialog then either hands the position's handle to TakePosition or marks
 * the position as lost. TakePosition fetches the position, thins it to the display rate and leaves
 * time, position, reference and height in the members inherited from the framework's page before
 * it calls RefreshStatusPage.
 */
#include "Status/GBL_StatusPosition.h"

#include "GBL_Firmware.h"

#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/UTL_LogManagement.h"

#include <cstddef>

namespace GBL {

// The build stops when a change of the antenna record moves either height away from byte 132 or
// 144.
static_assert(offsetof(CDT::FIL::AntennaT, offset.height1) == StatusPositionControllerC::ANTENNA_VERTICAL_OFFSET_AT);
static_assert(offsetof(CDT::FIL::AntennaT, phaseCenter.constOffset.offset) ==
              StatusPositionControllerC::ANTENNA_PHASE_CENTRE_AT);

double StatusPositionControllerC::PhaseCentreHeight(double markHeight, const CDT::FIL::AntennaT& antenna,
                                                    float antennaHeight)
{
    // Metres throughout, and of the phase centre's offsets only element 0 counts. A mark at 400.0
    // with a phase centre offset of 0.05, a vertical offset of 0.36 and an antenna height of 2.0
    // gives 402.41.
    return markHeight + antenna.phaseCenter.constOffset.offset[0] + antenna.offset.height1 + antennaHeight;
}

void StatusPositionControllerC::OnControllerActivated()
{
    // Without a configurator both directions count as not configured, so TakePosition asks for no
    // reference and shows no height.
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    m_rtmeInConfigured = configurator != nullptr && configurator->isRtmeInConfigured() ? 1 : 0;
    m_rtmeOutConfigured = configurator != nullptr && configurator->isRtmeOutConfigured() ? 1 : 0;
    ABL::GPSStatusPositionControllerC::OnControllerActivated();
    if (CSC::CommonStatusControllerC* status = StatusController()) {
        m_positionObserver.AttachHandle(status->getUserPositionSubject());
    }
}

void StatusPositionControllerC::OnRefreshDialog(unsigned short event, unsigned long param)
{
    if (param == 0) {
        TakePosition(event);
    } else if (m_positionAvailable != 0) {
        // Only the first loss after a position refreshes the page; further ones find the flag at 0
        // and do nothing.
        m_positionAvailable = 0;
        RefreshStatusPage();
    }
}

void StatusPositionControllerC::TakePosition(unsigned short handle)
{
    CSC::CommonStatusControllerC* status = StatusController();
    if (status == nullptr) {
        return;
    }
    SDI::PositionC position;
    SDI::GPSMeasDataC meas;
    // The handle arrives as the event number. When the fetch fails, the page keeps what it showed
    // before.
    if (status->getPosition(handle, position.GetImpl(), meas.GetImpl()) != CPI::RC_OK) {
        return;
    }
    // The measurement data is the newest whatever the display rate takes.
    m_measData = meas;
    const SDI::GPSTimeC time = meas.GetTime() + meas.GetOccupationTime();
    // A sample that is not due ends here, so m_measData can be newer than m_position.
    if (!m_displayRate.isNextSample(time.getMilliseconds())) {
        return;
    }
    BSS::TIM::ModJulC localTime{BSS::TIM::GpsC(time)};
    if (!localTime.toTimeBase(BSS::TIM::TB_LOCAL)) {
        UTL::LogManagementC::Log(__FILE__, __LINE__, UTL::LogManagementC::LEVEL_ASSERT, "Assert with Expression: '%s'\n",
                                 "oLocalTime.toTimeBase( BSS::TIM::TIMEBASE_LOCAL )");
    }
    m_timeString = GUI::EditTimeCtrlC::Time2String(localTime.getDate(), true);

    // The reference of a rover; our status controller answers RC_OK only
    // for a reference whose coordinates are known. It is asked for the
    // reference's mark.
    bool referenceKnown = false;
    if (m_rtmeInConfigured != 0) {
        unsigned char kind = 0;
        POS::PositionC reference;
        // The coordinates are copied whatever the answer; m_refValid tells whether they count.
        referenceKnown = status->getRefPosition(kind, reference) == CPI::RC_OK;
        m_refValid = referenceKnown ? 1 : 0;
        *m_refPosition.GetImpl() = reference;
    }
    m_position = position;
    m_positionAvailable = 1;

    if (m_rtmeInConfigured != 0 && referenceKnown) {
        m_noHeight = 0;
        CDT::FIL::AntennaT antenna;
        status->getActiveAntenna(antenna);
        float antennaHeight = 0.0f;
        bool vertical = false;
        // The receiver holds one antenna height for static and one for moving use, and the static
        // flag picks between them.
        if (status->getStaticFlag()) {
            status->getStaticAntennaHeight(antennaHeight, vertical);
        } else {
            status->getMovingAntennaHeight(antennaHeight, vertical);
        }
        m_computedHeight = PhaseCentreHeight(position.GetCoords().GetOrd3(), antenna, antennaHeight);
    } else {
        m_noHeight = 1;
    }
    RefreshStatusPage();
}

} // namespace GBL
