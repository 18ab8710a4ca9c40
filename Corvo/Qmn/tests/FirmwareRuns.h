#pragma once
// The waits of the tests that run the firmware (mainFirmware on a thread of
// their own): until it runs and its first heartbeat has come, and until it
// has stopped; the supervision they run it without; and the record of its
// message log.
#include "Bss/Bss_Tsk/tests/DelaysFallDue.h"
#include "Cdt/tests/MessageLogRecord.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cmn/CMN_SystemWatchdog.h"
#include "Qmn/QMN_FirmwareStatus.h"
#include "TestSupport.h"

#include <thread>

namespace QMN::TEST {

// False when the firmware did not get there within the tests' wait.
inline bool firmwareRunsEventually()
{
    return TestSupport::eventually([] {
        const FirmwareStatusT status = FirmwareStatusC::get();
        return status.state == FirmwareStateT::RUNNING && status.heartbeats > 0;
    });
}

// While it lives, the firmware runs with the system watchdog's supervision
// off, as the debug configuration's DISABLE WATCHDOG runs it. The watchdog
// switches the system off once the main task has missed ten of its
// one-second checks in a row: a test process starved by a loaded machine
// misses them while the main task starts the system, without any fault. A
// fixture that runs the firmware holds one, declared before the firmware's
// thread so that supervision comes back once the thread has been joined.
class SupervisionOffC {
public:
    SupervisionOffC() { CMN::SystemWatchdogC::disable(); }
    ~SupervisionOffC() { CMN::SystemWatchdogC::enable(); }
    SupervisionOffC(const SupervisionOffC&) = delete;
    SupervisionOffC& operator=(const SupervisionOffC&) = delete;
};

// The record of the running firmware's message log: one for the process, as
// the firmware runs once at a time. A fixture that reads the log watches the
// firmware's logger once the firmware runs.
inline CDT::LOG::TEST::MessageLogRecordC& firmwareLog()
{
    static CDT::LOG::TEST::MessageLogRecordC record;
    return record;
}

// Stops the firmware and waits for its thread to end. The fixed waits of
// its way down (ports settling, the power controller's pause) fall due at
// once: what a test checks after the stop does not depend on them.
inline void stopFirmwareAndJoin(std::thread& firmware)
{
    BSS::TSK::TEST::DelaysFallDueC delays;
    stopFirmware();
    firmware.join();
}

} // namespace QMN::TEST
