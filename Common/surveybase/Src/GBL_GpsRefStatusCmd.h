#pragma once
// What a rover's reference station last reported about its battery and its
// memory over the correction link. Each command reads the correction format
// of the current configuration set and asks the status controller for the
// report of that format: the maker's own format has a full report, the CMR
// formats a one-byte flag, the RTCM formats none.
#include "GBL_ConfigRealTimeModeModel.h"

#include "appframe/ABL_RefStatusCmd.h"
#include "utilkit/UTL_Command.h"

namespace GBL {

class GpsRefBatteryStatusCmdC : public ABL::RefBatteryStatusCmdC, public UTL::CommandI {
public:
    // RC_OK with the report in the results; the status controller's code
    // when it has no report; RC_IVRESULT when the format carries none or no
    // firmware runs. The results keep their cleared values on a failure.
    long Execute() override;

private:
    ConfigRealTimeModeModelC m_model;
};

class GpsRefMemoryStatusCmdC : public ABL::RefMemoryStatusCmdC, public UTL::CommandI {
public:
    // As GpsRefBatteryStatusCmdC::Execute, with the memory report.
    long Execute() override;

private:
    ConfigRealTimeModeModelC m_model;
};

} // namespace GBL
