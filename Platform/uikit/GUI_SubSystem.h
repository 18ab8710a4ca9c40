#pragma once
// The toolkit's state as the host sees it: the window it shows the screen
// in, the platform, whether it runs, the screen's frame buffer and the
// remote port switch.
//
// Decisions of this stand-in:
// - The window is the host's SimWindowI (no native window handle); the
//   toolkit draws into the frame buffer and asks the window to show it.
// - The toolkit runs from the moment the system has started until it has
//   been switched off; the one who runs the firmware reports both through
//   SetRunning. Switching off posts UM_SYSTEM_OFF to the window once.
// - IsPegRunning is also the application framework's answer to
//   ABL::IsSystemRunning: the two cannot disagree.
// - The remote port switch is kept here for the terminal the firmware
//   reserves with the debug file's "PORT GUI" line; the toolkit reads no
//   port of its own.
// - The host state above may be read and set from any thread.
//
// The object is the presentation task: its thread runs the presentation
// loop (GUI_PresentationLoop.h) with the real clock from start to stop.
// OnLoopStart runs on the task once the loop is bound and the desktop is
// fresh, OnLoopEnd once the loop has quit, while the screens still exist.
// Starting returns once OnLoopStart has run, so that what is started after
// the task finds the screens ready; a task that ends before (OnLoopStart
// failed) releases its starter as it ends.
// Stopping quits the loop; as the task ends, the running applications are
// deleted (without their close hooks; PrepareForStop is the orderly way)
// and the loop is unbound. The task's id, and so its row of the task table,
// is its owner's choice.
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace GUI {

class FrameBufferC;
class SimWindowI;
class StopFirmwareI;

class SubSystemC : public BSS::TSK::TaskC {
public:
    static constexpr long PLATFORM_SIMULATOR = 1;

    explicit SubSystemC(unsigned char taskId);
    ~SubSystemC() override;

    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    void main() override;

    // The one stop handler (null when none is set); the toolkit does not
    // own it.
    static void SetStopFirmwareHandler(StopFirmwareI* handler);
    static StopFirmwareI* GetStopFirmwareHandler();

    static void SetSimWindowHandle(SimWindowI* window);
    static SimWindowI* GetSimWindowHandle();
    static void SetPlatform(long platform);
    static long GetPlatform();

    static bool IsPegRunning();
    // Starting clears the screen to white.
    static void SetRunning(bool running);

    static FrameBufferC& GetFrameBuffer();
    // Tells the window that the frame buffer changed.
    static void ScreenChanged();

    static void SetRemotePort(bool enabled, unsigned short index);
    static bool IsRemotePortEnabled();
    static unsigned short GetRemotePortIndex();

protected:
    virtual void OnLoopStart() {}
    virtual void OnLoopEnd() {}

private:
    // Lets start() return: the loop has begun, or the task ends without.
    void ReleaseStarter();

    std::atomic<bool> m_stopping{false};
    std::mutex m_startMutex;
    std::condition_variable m_startSignal;
    bool m_starterReleased = true;
};

} // namespace GUI
