#pragma once
// Starting the firmware: the screen window and the simulated identity go to
// the libraries, then one thread rewrites the debug file's "PORT GUI" line
// and runs mainFirmware until the system has been switched off.
//
// The toolkit runs (and so ABL::IsSystemRunning answers true) from the call
// of mainFirmware until it returns; the survey application base runs its
// screens and application task with the system (GBL_SubSystem.h). A start that fails, whether the thread
// cannot be begun or the firmware reports a failed start, is shown to the
// user with its reason.
#include <QString>

#include <atomic>
#include <string>
#include <thread>

class CFirmwareThread {
public:
    static CFirmwareThread& instance();

    // StartFirmware; false with the reason when the thread could not begin.
    // While the thread of an earlier start still runs, nothing is done.
    // Otherwise the firmware status is the new run's when this returns
    // (STARTING, or FAILED when the thread could not begin).
    bool start(QString& reason);
    // Waits for the thread of the last start to end (at program exit).
    void join();
    // From the start until the thread of the run has finished.
    bool isActive() const { return m_active; }

    // Replaces every line beginning "PORT GUI" or ";ORT GUI" of the file
    // with "PORT GUI <n>" (enabled) or ";ORT GUI <n>" (disabled), n being
    // the port index + 1; without such a line an enabled port is appended
    // as "\nPORT GUI <n>\n". Creates the file when missing. False with the
    // reason when the file cannot be read or written.
    static bool rewriteGuiPortLine(const std::string& file, bool enabled, unsigned short index, std::string& reason);

private:
    CFirmwareThread() = default;
    void run(std::string pcCardPath, bool remotePortEnabled, unsigned short remotePortIndex);

    std::thread m_thread;
    std::atomic<bool> m_active{false};
};
