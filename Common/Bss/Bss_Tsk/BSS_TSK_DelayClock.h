#pragma once
// The clock that a task's delay (TaskC::delay) waits on. It is the machine's
// clock unless a test makes it manual: a delay begun then ends only once the
// test has moved the manual clock to its end, so the firmware's fixed waits
// (a port's settling time, counting pulses for seconds) cost no wall time
// and still fall due in the order of their ends. Delays begun before a change of
// clock keep the clock they began on, except that making the clock real
// again ends every delay waiting on the manual one.
//
// A test may put the waits for a device's answer (waitForAnswer, which every
// exchange on a port waits in) on the manual clock as well, apart from the
// delays: their time-outs then run out only as the test moves the clock,
// while an answer ends its wait at once.
#include <chrono>

namespace OS {
class SemaphoreC;
}

namespace BSS::TSK {

class DelayClockC {
public:
    // Waits `milliseconds` on the current clock; nothing for zero or less.
    static void sleep(long milliseconds);

    // Delays begun from now on wait for the manual clock.
    static void setManual();
    // Answer waits begun from now on run out on the manual clock; the
    // delays keep their clock.
    static void setManualAnswers();
    // Back to the machine's clock, for the delays and the answer waits; the
    // delays on the manual clock end now, and so do the answer waits (with
    // what they have: an answer or a time-out).
    static void setReal();
    // Whether the delays wait on the manual clock.
    static bool isManual();

    // Takes a count of `answered` once there is one, or gives up when
    // `milliseconds` have passed (-1: never) on the answer waits' clock;
    // true when a count was taken.
    [[nodiscard]] static bool waitForAnswer(OS::SemaphoreC& answered, long milliseconds);
    // Tells an answer wait on the manual clock that its semaphore was
    // signalled; nothing while the answer waits are the machine's.
    static void answerSignalled();

    // Moves the manual clock on by `milliseconds`, ending the delays and
    // answer waits that fall due; nothing on the machine's clock.
    static void advance(long milliseconds);
    // Waits up to `bound` until a delay or an answer wait waits on the
    // manual clock and gives the milliseconds to the end of the earliest one;
    // false when none began within the bound or the clock is not manual.
    [[nodiscard]] static bool waitForDelay(long& dueInMs, std::chrono::milliseconds bound);
    // Waits up to `bound` until a delay or an answer wait on the manual
    // clock ends `dueInMs` from now, whichever others wait beside it; false
    // when none did within the bound or the clock is not manual.
    [[nodiscard]] static bool waitForDelayEndingIn(long dueInMs, std::chrono::milliseconds bound);
};

} // namespace BSS::TSK
