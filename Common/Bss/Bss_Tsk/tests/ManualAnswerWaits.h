#pragma once
// While a ManualAnswerWaitsC lives, the waits for a device's answer run out
// on the manual delay clock (DelayClockC::setManualAnswers): an answer ends
// its wait at once, however long a loaded machine takes to carry it across
// the line, and a time-out runs out only as the clock is moved. Every
// request the code waits on is then answered by the test's peer, or left
// unanswered on purpose with the time let pass for it
// (letTheAnswerWaitRunOut), or the test moves the clock itself.
#include "Bss/Bss_Tsk/BSS_TSK_DelayClock.h"

#include "TestSupport.h"

#include <atomic>

namespace BSS::TSK::TEST {

// Whether a ManualAnswerWaitsC lives.
inline std::atomic<bool> g_answerWaitsManual{false};

class ManualAnswerWaitsC {
public:
    ManualAnswerWaitsC()
    {
        DelayClockC::setManualAnswers();
        g_answerWaitsManual = true;
    }
    ~ManualAnswerWaitsC()
    {
        g_answerWaitsManual = false;
        DelayClockC::setReal();
    }
    ManualAnswerWaitsC(const ManualAnswerWaitsC&) = delete;
    ManualAnswerWaitsC& operator=(const ManualAnswerWaitsC&) = delete;
};

// For a peer that has just left a request unanswered which the code waits
// on: once the wait for its answer has begun, the manual clock goes to that
// wait's end, and it runs out as on a silent line. The code under test
// makes one exchange at a time with the peer, so the wait that begins is
// that request's. Nothing while the answer waits are the machine's, where
// the time passes of itself.
inline void letTheAnswerWaitRunOut()
{
    long due = 0;
    if (g_answerWaitsManual && DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND)) {
        DelayClockC::advance(due);
    }
}

} // namespace BSS::TSK::TEST
