/*
 * Moves satellite data from the firmware into the satellite screen's model and builds the summary
 * text from it. The controller reads the satellite status and the L1 and L2 use masks of the last
 * position, and the model's Fill spreads both over one record per satellite. The summary is
 * counted from those records, so it is as old as the last successful fill. The real-time flag and
 * reference token are settled once, when the model is constructed.
 */
#include "Status/GBL_GpsStatusTabbed.h"

#include "GBL_Firmware.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_SatelliteStatus.h"
#include "Pos/Pos_Ctl/POS_Position.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/UTL_LogManagement.h"

#include <bit>
#include <string>

namespace GBL {

namespace {

constexpr const char* GPS_STATUS_TABBED_SOURCE = "GBL_GpsStatusTabbed";
constexpr unsigned long GPS_STATUS_TABBED_TRACE = 4;

constexpr unsigned short TOK_SATELLITES_ON = 6378;
constexpr unsigned short TOK_TRACKED = 6377;
constexpr unsigned short TOK_ABOVE_MASK = 6375;
constexpr unsigned short TOK_REFERENCE = 6379;
constexpr unsigned short TOK_REFERENCE_VRS = 7666;
constexpr unsigned short TOK_REFERENCE_FKP = 7667;
// Ten degrees, when the position engine has no mask.
constexpr double DEFAULT_MASK = 0.17453293;
constexpr std::size_t LABEL_WIDTH = 15;

// A text of 15 or more characters is returned uncut, so its colon moves right; one of 7 characters
// gets 8 spaces.
std::u16string Label(unsigned short token)
{
    std::u16string label(StringC(0, token).View());
    if (label.size() < LABEL_WIDTH) {
        label.append(LABEL_WIDTH - label.size(), u' ');
    }
    return label;
}

std::u16string Count(int count)
{
    // Decimal digits are ASCII, so copying each char into a char16_t gives the right text: 12
    // becomes ": 12".
    const std::string digits = std::to_string(count);
    return u": " + std::u16string(digits.begin(), digits.end());
}

} // namespace

SatModelC::SatModelC()
{
    QCF::RtmeInConfigC input;
    if (input.get() != CPI::RC_OK) {
        return;
    }
    // The first active entry decides and ends the search. If the configuration cannot be read or
    // has no active entry, the flag and token keep their initial values.
    for (const QCF::RtmeInConfigItemC& item : input.m_vecItems) {
        if (item.isActive()) {
            m_realTime = 1;
            m_referenceToken = item.m_ucService == QCF::SERVICE_VRS   ? TOK_REFERENCE_VRS
                               : item.m_ucService == QCF::SERVICE_FKP ? TOK_REFERENCE_FKP
                                                                      : TOK_REFERENCE;
            return;
        }
    }
}

bool SatModelC::GetElevationMask(double* radians)
{
    return POS_SAT_GetMinSatElev(radians) == CPI::RC_OK;
}

StringC SatModelC::GetSummaryText()
{
    double mask = DEFAULT_MASK;
    (void)GetElevationMask(&mask); // without a mask of the engine's ten degrees stand
    int tracked = 0;
    int aboveMask = 0;
    for (const SatelliteT& sat : m_satellites) {
        // A satellite at or below the horizon counts in neither sum, even if it is flagged as
        // tracked. With the default mask, one at 0.10 rad can count as tracked but not as above
        // the mask; one at 0.20 rad counts as above it.
        if (sat.elevation > 0.0f) {
            aboveMask += sat.elevation > mask ? 1 : 0;
            tracked += (sat.flags & FLAG_ROVER_TRACKED) != 0 ? 1 : 0;
        }
    }
    const BSS::TIM::YmdhmsC today(BSS::TIM::GpsC::getCurrentTime());
    std::u16string text(StringC(0, TOK_SATELLITES_ON).View());
    text += u": ";
    text += GUI::EditDateCtrlC::Date2String(BSS::TIM::ModJulC(today).getDate(), true).View();
    text += u"\n\n";
    text += Label(TOK_TRACKED) + Count(tracked) + u"\n";
    text += Label(TOK_ABOVE_MASK) + Count(aboveMask);
    return StringC(text);
}

void SatModelC::Fill(const CSC::SatelliteStatusT& status, uint32_t usedL1, uint32_t usedL2)
{
    for (unsigned i = 0; i < SATELLITES; ++i) {
        const CSC::SatStatT& from = status.sats[i];
        SatelliteT& to = m_satellites[i];
        to.flags = from.flags;
        to.value = from.status;
        // The status carries the bit pattern of a float. A numeric cast would turn 0x3F800000 into
        // 1065353216 instead of 1.0.
        to.elevation = std::bit_cast<float>(from.elevation);
        to.azimuth = std::bit_cast<float>(from.azimuth);
        to.roverStrength[0] = from.roverCN0[0];
        to.roverStrength[1] = from.roverCN0[1];
        // The shift binds tighter than the AND, so this tests bit i: a mask of 0x5 marks indexes 0
        // and 2, satellites 1 and 3. The masks have 32 bits, so SATELLITES must not exceed 32.
        to.usedL1 = (usedL1 >> i & 1u) != 0 ? 1 : 0;
        to.usedL2 = (usedL2 >> i & 1u) != 0 ? 1 : 0;
        to.referenceStrength[0] = from.referenceCN0[0];
        to.referenceStrength[1] = from.referenceCN0[1];
        m_order[i] = status.prnByElevation[i];
    }
    m_almanacTimeKnown = status.valid;
    m_almanacTime[0] = status.almanacTime.getWeek();
    m_almanacTime[1] = static_cast<uint32_t>(status.almanacTime.getMilliseconds());
}

SatelliteControllerC::SatelliteControllerC() : ABL::GPSSatelliteControllerC(new SatModelC) {}

bool SatelliteControllerC::FillSatelliteStatus()
{
    CSC::CommonStatusControllerC* status = StatusController();
    CSC::SatelliteStatusT satellites;
    // Leaving here skips Fill, so the model keeps the satellites of the previous fill.
    if (status == nullptr || status->getSatelliteStatus(satellites) != CPI::RC_OK) {
        UTL::LogManagementC::Log(GPS_STATUS_TABBED_SOURCE, __LINE__, GPS_STATUS_TABBED_TRACE, "No satellite status\n");
        return false;
    }
    // Without a position both masks stay 0: the satellites are still filled in, but none is marked
    // as used.
    uint32_t usedL1 = 0;
    uint32_t usedL2 = 0;
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    if (status->getPosition(status->getPositionHandleLast(0), &position, &meas) == CPI::RC_OK) {
        usedL1 = meas.m_ulSatsL1;
        usedL2 = meas.m_ulSatsL2;
    }
    // The cast is unchecked and relies on the constructor having handed a SatModelC to the base
    // class.
    static_cast<SatModelC*>(GetSatModel())->Fill(satellites, usedL1, usedL2);
    UTL::LogManagementC::Log(GPS_STATUS_TABBED_SOURCE, __LINE__, GPS_STATUS_TABBED_TRACE, "Satellite status got\n");
    return true;
}

} // namespace GBL
