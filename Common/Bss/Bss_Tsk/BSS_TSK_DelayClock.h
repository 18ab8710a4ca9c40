#pragma once
// The clock that a task's delay (TaskC::delay) waits on. It is the machine's
// clock unless a test makes it manual: a delay begun then ends only once the
// test has moved the manual clock to its end, so the firmware's fixed waits
// (a port's settling time, counting pulses for seconds) cost no wall time
// and still fall due in the order of their ends. Delays begun before a change of
// clock keep the clock they began on, except that making the clock real
// again ends every delay waiting on the manual one.
#include <chrono>

namespace BSS::TSK {

class DelayClockC {
public:
    // Waits `milliseconds` on the current clock; nothing for zero or less.
    static void sleep(long milliseconds);

    // Delays begun from now on wait for the manual clock.
    static void setManual();
    // Back to the machine's clock; the delays on the manual clock end now.
    static void setReal();
    static bool isManual();

    // Moves the manual clock on by `milliseconds`, ending the delays that
    // fall due; nothing on the machine's clock.
    static void advance(long milliseconds);
    // Waits up to `bound` until a delay waits on the manual clock and gives
    // the milliseconds to the end of the earliest one; false when none began
    // within the bound or the clock is not manual.
    [[nodiscard]] static bool waitForDelay(long& dueInMs, std::chrono::milliseconds bound);
};

} // namespace BSS::TSK
