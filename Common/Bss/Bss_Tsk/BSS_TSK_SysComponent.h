#pragma once
// A long-lived firmware object with one life cycle of phases, driven from
// outside: init, start, stop, wait for stop, kill and clean-up.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

#include <atomic>
#include <cstdint>

namespace BSS::TSK {

// Handed through the phases unchanged; the base classes ignore them.
enum StartModeT : int32_t {};
enum StopModeT : int32_t {};
enum TestModeT : int32_t {};

class SysComponentC : public NodeC {
public:
    enum StateT : int32_t { STATE_CLEAN = 0, STATE_INITIALISED = 1, STATE_STARTED = 2 };

    virtual void init(StartModeT mode);
    virtual void start(StartModeT mode);
    virtual void stop(StopModeT mode);
    // True once the component has stopped; false when the wait ran out.
    [[nodiscard]] virtual bool waitForStop(long milliseconds);
    virtual void kill(StopModeT mode);
    virtual void cleanup(StopModeT mode);
    virtual long test(TestModeT mode);

    // Stops the component when it is started and waits up to `milliseconds`
    // (-1: without limit) until it has stopped; one still running then is
    // killed, and the component log says which and after how long. True when
    // it had to be killed.
    bool stopWithin(long milliseconds);

    int32_t getState() const { return m_state; }

protected:
    void setState(int32_t state) { m_state = state; }
    // Logs stopWithin's kill of the component after its wait of
    // `milliseconds` ran out: the time-out and the kill in one line.
    virtual void logKillAfterTimeOut(long milliseconds);

private:
    // Read by containers on other threads while children are added.
    std::atomic<int32_t> m_state{STATE_CLEAN};
};

} // namespace BSS::TSK
