#pragma once
// The heartbeat flag of a task: the task sets it, a supervisor on another
// thread reads and clears it. The class-wide switch turns supervision off
// (debug configuration "DISABLE WATCHDOG").
#include <atomic>

namespace CMN {

class SystemWatchdogC {
public:
    SystemWatchdogC() = default;

    void setAlive() { m_bAlive.store(true, std::memory_order_relaxed); }
    void resetAliveFlag() { m_bAlive.store(false, std::memory_order_relaxed); }
    // True while the flag is set or supervision is off.
    bool isAlive() const { return m_bAlive.load(std::memory_order_relaxed) || !isEnabled(); }
    static void disable() { c_bEnabled.store(false, std::memory_order_relaxed); }
    // Supervision on again, as at the start of the process.
    static void enable() { c_bEnabled.store(true, std::memory_order_relaxed); }
    static bool isEnabled() { return c_bEnabled.load(std::memory_order_relaxed); }

private:
    // One writer and one reader on different threads; a lost update only
    // delays the next check, so relaxed order is enough.
    static std::atomic<bool> c_bEnabled;
    std::atomic<bool> m_bAlive{true};
};

} // namespace CMN
