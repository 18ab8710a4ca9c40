#include "uikit/GUI_SubSystem.h"

#include "uikit/GUI_FrameBuffer.h"
#include "uikit/GUI_SimWindow.h"

#include <atomic>

namespace GUI {

namespace {

std::atomic<SimWindowI*> g_window{nullptr};
std::atomic<long> g_platform{0};
std::atomic<bool> g_running{false};
std::atomic<bool> g_remotePortEnabled{false};
std::atomic<unsigned short> g_remotePortIndex{0};

} // namespace

void SubSystemC::SetSimWindowHandle(SimWindowI* window)
{
    g_window = window;
}

SimWindowI* SubSystemC::GetSimWindowHandle()
{
    return g_window;
}

void SubSystemC::SetPlatform(long platform)
{
    g_platform = platform;
}

long SubSystemC::GetPlatform()
{
    return g_platform;
}

bool SubSystemC::IsPegRunning()
{
    return g_running;
}

void SubSystemC::SetRunning(bool running)
{
    if (running) {
        GetFrameBuffer().fill(FrameBufferC::WHITE);
        g_running = true;
        ScreenChanged();
        return;
    }
    if (!g_running.exchange(false)) {
        return;
    }
    if (SimWindowI* window = g_window) {
        window->postUserMessage(UM_SYSTEM_OFF);
    }
}

FrameBufferC& SubSystemC::GetFrameBuffer()
{
    static FrameBufferC buffer;
    return buffer;
}

void SubSystemC::ScreenChanged()
{
    if (SimWindowI* window = g_window) {
        window->screenChanged();
    }
}

void SubSystemC::SetRemotePort(bool enabled, unsigned short index)
{
    g_remotePortEnabled = enabled;
    g_remotePortIndex = index;
}

bool SubSystemC::IsRemotePortEnabled()
{
    return g_remotePortEnabled;
}

unsigned short SubSystemC::GetRemotePortIndex()
{
    return g_remotePortIndex;
}

} // namespace GUI
