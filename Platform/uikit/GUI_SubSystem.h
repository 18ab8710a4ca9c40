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
// All of it may be called from any thread.
#include <cstdint>

namespace GUI {

class FrameBufferC;
class SimWindowI;

class SubSystemC {
public:
    static constexpr long PLATFORM_SIMULATOR = 1;

    SubSystemC() = delete;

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
};

} // namespace GUI
