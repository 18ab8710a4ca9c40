#pragma once
// What the firmware entry reports about the current or last run, readable
// from any thread (the host polls it for its running state and shows the
// reason of a failed start).
#include <cstdint>
#include <exception>
#include <string>

namespace QMN {

enum class FirmwareStateT : int32_t {
    NOT_STARTED = 0, // no run yet in this process
    STARTING = 1,    // main task up, system object being built and started
    RUNNING = 2,     // system object started
    STOPPING = 3,    // shutdown request being carried out
    SWITCHED_OFF = 4, // the run ended normally and the system is switched off
    FAILED = 5,      // the start or the run failed; see `failure`; the run has ended or is ending
};

struct FirmwareStatusT {
    FirmwareStateT state = FirmwareStateT::NOT_STARTED;
    // One-second checks of the current run that the main task passed (all
    // of them while supervision is off).
    uint32_t heartbeats = 0;
    // Why the start or the run failed; empty unless state is FAILED.
    std::string failure;
};

class FirmwareStatusC {
public:
    static FirmwareStatusT get();

    // A new run begins: state STARTING, no heartbeats, no failure.
    static void begin();
    // Moves to `state` unless the run has failed; FAILED is kept to the end.
    static void setState(FirmwareStateT state);
    // Records the failure of `what` with the reason the caught exception
    // gives (call inside a catch block).
    static void fail(const char* what, std::exception_ptr error);
    static void countHeartbeat();
};

} // namespace QMN
