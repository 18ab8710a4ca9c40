#pragma once
// The wait of the tests that run the firmware (mainFirmware on a thread of
// their own): until it runs and its first heartbeat has come.
#include "Qmn/QMN_FirmwareStatus.h"
#include "TestSupport.h"

namespace QMN::TEST {

// False when the firmware did not get there within the tests' wait.
inline bool firmwareRunsEventually()
{
    return TestSupport::eventually([] {
        const FirmwareStatusT status = FirmwareStatusC::get();
        return status.state == FirmwareStateT::RUNNING && status.heartbeats > 0;
    });
}

} // namespace QMN::TEST
