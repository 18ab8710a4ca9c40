/*
 * Answers two queries about the reference station, its battery and its memory, for the correction
 * format in use. Both commands take one path: clear the results, load the configuration into the
 * command's own model, turn the format into a report kind, and pass the status controller an empty
 * record of that kind. The record is copied into the results only when the call returns RC_OK.
 */
#include "GBL_GpsRefStatusCmd.h"

#include "GBL_Firmware.h"

#include "Cdv/Cdv_Rel/CDV_REL_RtmeRecords.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"

namespace GBL {

namespace {

using DataT = ConfigRealTimeModeModelC::RealTimeDataT;

enum class ReportT { None, Arvena, Cmr };

// Which report of the reference a correction format carries.
ReportT ReportOf(DataT data)
{
    switch (data) {
    case ConfigRealTimeModeModelC::RTD_Arvena:
        return ReportT::Arvena;
    case ConfigRealTimeModeModelC::RTD_Cmr:
    case ConfigRealTimeModeModelC::RTD_CmrPlus:
    case ConfigRealTimeModeModelC::RTD_CmrCmrPlus:
        return ReportT::Cmr;
    default:
        // A format without a case above ends here and makes Execute return RC_IVRESULT, so a new
        // format needs its own case to get a report.
        return ReportT::None;
    }
}

// The report kind of the configured format, with the format stored in
// `dataFormat`; None without a status controller, which `status` answers.
ReportT ConfiguredReport(ConfigRealTimeModeModelC& model, int32_t& dataFormat, CSC::CommonStatusControllerC*& status)
{
    status = StatusController();
    // Leaving here keeps `dataFormat` at the 0 that Execute put there. Any kind other than None
    // therefore means `status` is not null, and the cases in Execute rely on that.
    if (status == nullptr) {
        return ReportT::None;
    }
    (void)model.LoadConfigData(); // always true: a failed read is logged and leaves the defaults
    const DataT data = model.GetRealTimeData();
    dataFormat = data;
    return ReportOf(data);
}

} // namespace

long GpsRefBatteryStatusCmdC::Execute()
{
    m_dataFormat = 0;
    m_arvenaValue = 0;
    m_arvenaLevels = {};
    // The cleared value is 1 here but 0 in the memory command. A failed query leaves it standing,
    // so check the result code before using the value.
    m_cmrValue = 1;
    CSC::CommonStatusControllerC* status = nullptr;
    switch (ConfiguredReport(m_model, m_dataFormat, status)) {
    case ReportT::Arvena: {
        CDV::REL::BatteryStatusArvenaReferenceT report{};
        const long result = status->getRtmeInReferenceBatteryStatus(&report);
        if (result == CPI::RC_OK) {
            m_arvenaValue = report.uiPowerSource;
            m_arvenaLevels = {report.uiCharge[0], report.uiCharge[1], report.uiCharge[2]};
        }
        return result;
    }
    case ReportT::Cmr: {
        CDV::REL::BatteryStatusCMRReferenceT report{};
        const long result = status->getRtmeInReferenceBatteryStatus(&report);
        if (result == CPI::RC_OK) {
            m_cmrValue = report.bLowBattery;
        }
        return result;
    }
    case ReportT::None:
        break;
    }
    return CPI::RC_IVRESULT;
}

long GpsRefMemoryStatusCmdC::Execute()
{
    m_dataFormat = 0;
    m_arvenaValue = 0;
    m_arvenaMinutes = {};
    m_cmrValue = 0;
    CSC::CommonStatusControllerC* status = nullptr;
    switch (ConfiguredReport(m_model, m_dataFormat, status)) {
    case ReportT::Arvena: {
        CDV::REL::MemoryStatusArvenaReferenceT report{};
        const long result = status->getRtmeInReferenceMemoryStatus(&report);
        if (result == CPI::RC_OK) {
            m_arvenaValue = report.bMemDevice;
            m_arvenaMinutes = {report.unLoggingMinutes, report.unSecondMinutes};
        }
        return result;
    }
    case ReportT::Cmr: {
        CDV::REL::MemoryStatusCMRReferenceT report{};
        const long result = status->getRtmeInReferenceMemoryStatus(&report);
        if (result == CPI::RC_OK) {
            m_cmrValue = report.bLowMemory;
        }
        return result;
    }
    case ReportT::None:
        break;
    }
    return CPI::RC_IVRESULT;
}

} // namespace GBL
