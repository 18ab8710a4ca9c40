/*
 * Runs the presentation loop as a task and keeps the host's state in atomics that other threads
 * can read and set. start() blocks on a condition variable until main() has run OnLoopStart or has
 * ended. stop() raises m_stopping and quits the loop, and main() checks that flag before it enters
 * Run.
 */
#include "uikit/GUI_SubSystem.h"

#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_FrameBuffer.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/GUI_SimWindow.h"

#include <atomic>

namespace GUI {

namespace {

std::atomic<SimWindowI*> g_window{nullptr};
std::atomic<StopFirmwareI*> g_stopHandler{nullptr};
std::atomic<long> g_platform{0};
std::atomic<bool> g_running{false};
std::atomic<bool> g_remotePortEnabled{false};
std::atomic<unsigned short> g_remotePortIndex{0};

} // namespace

SubSystemC::SubSystemC(unsigned char taskId) : TaskC(taskId) {}

SubSystemC::~SubSystemC()
{
    stopWithin(-1);
}

void SubSystemC::start(BSS::TSK::StartModeT mode)
{
    m_stopping = false;
    {
        const std::lock_guard<std::mutex> lock(m_startMutex);
        // Cleared before the thread is started; clearing it afterwards could wipe out a release
        // main() had already made and leave the starter waiting for ever.
        m_starterReleased = false;
    }
    try {
        TaskC::start(mode);
    } catch (...) {
        // No thread runs: nobody else would release the starter.
        ReleaseStarter();
        throw;
    }
    std::unique_lock<std::mutex> lock(m_startMutex);
    // The predicate covers a release that came before this wait began, as well as spurious
    // wake-ups.
    m_startSignal.wait(lock, [this] { return m_starterReleased; });
}

void SubSystemC::ReleaseStarter()
{
    {
        const std::lock_guard<std::mutex> lock(m_startMutex);
        // Set under the mutex so that the change cannot fall between the starter's test and its
        // sleep. A second call, as when main() ends normally, changes nothing.
        m_starterReleased = true;
    }
    m_startSignal.notify_all();
}

void SubSystemC::stop(BSS::TSK::StopModeT mode)
{
    m_stopping = true;
    PresentationLoopC::Quit();
    TaskC::stop(mode);
}

void SubSystemC::main()
{
    // However main ends, the applications go, the loop is unbound and the
    // starter is released (at once after OnLoopStart when it returns).
    struct TaskEndT {
        SubSystemC& task;
        ~TaskEndT()
        {
            // The applications go first, while the loop is still bound. The starter comes last, so
            // after a failed start it resumes only once both are gone.
            AppMgntC::Instance()->DestroyAll();
            PresentationLoopC::Unbind();
            task.ReleaseStarter();
        }
    } end{*this};
    PresentationLoopC::Bind(PresentationLoopC::ClockT::Real);
    DesktopC::Instance()->Reset();
    OnLoopStart();
    ReleaseStarter();
    // A stop that came before the loop was bound must not be lost.
    if (!m_stopping) {
        PresentationLoopC::Run();
    }
    OnLoopEnd();
}

void SubSystemC::SetStopFirmwareHandler(StopFirmwareI* handler)
{
    g_stopHandler = handler;
}

StopFirmwareI* SubSystemC::GetStopFirmwareHandler()
{
    return g_stopHandler;
}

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
    // The exchange lets only the caller that turns true into false go on, so repeated or
    // concurrent calls post a single message.
    if (!g_running.exchange(false)) {
        return;
    }
    // One load into a local: the null test and the call use the same pointer even if another
    // thread changes g_window between them.
    if (SimWindowI* window = g_window) {
        window->postUserMessage(UM_SYSTEM_OFF);
    }
}

FrameBufferC& SubSystemC::GetFrameBuffer()
{
    // Built at the first call, which the language makes thread-safe; every caller shares this one
    // buffer.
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
