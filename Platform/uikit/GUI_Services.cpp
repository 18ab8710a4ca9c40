/*
 * Helpers that change desktop or lock state on construction and undo it on destruction.
 * ModalDelayC differs: its constructor does the whole wait, so it belongs on the loop thread. The
 * nested loop keeps running until the timer's notification, or Abort called from something the
 * loop runs, sets m_done.
 */
#include "uikit/GUI_Services.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_PresentationLoop.h"

#include <atomic>

namespace GUI {

HourGlasC::HourGlasC(bool show)
{
    if (show) {
        Continue();
    }
}

HourGlasC::~HourGlasC()
{
    Pause();
}

void HourGlasC::Pause()
{
    // m_shown pairs each SetBusy(true) with one SetBusy(false), so the destructor after a Pause,
    // or a second Pause, does nothing.
    if (m_shown) {
        m_shown = false;
        DesktopC::Instance()->SetBusy(false);
        DesktopC::Instance()->RepaintIfChanged();
    }
}

void HourGlasC::Continue()
{
    if (!m_shown) {
        m_shown = true;
        DesktopC::Instance()->SetBusy(true);
        // Shown at once: the work it marks keeps the loop from repainting.
        DesktopC::Instance()->RepaintIfChanged();
    }
}

ModalDelayC::ModalDelayC(long seconds, bool lockFunctionKeys) : m_observer(&ModalDelayC::OnTick, this)
{
    m_observer.Attach(m_timer.GetSubject());
    m_timer.SetTimer(seconds * 1000 / TimerC::lMS_PER_TICK, 0);
    if (lockFunctionKeys) {
        DesktopC::Instance()->LockSoftKeys(true);
    }
    (void)PresentationLoopC::RunUntil([this] { return m_done; }); // a loop quit first ends the delay early
    if (lockFunctionKeys) {
        DesktopC::Instance()->LockSoftKeys(false);
    }
}

ModalDelayC::~ModalDelayC() = default;

void ModalDelayC::OnTick(unsigned short, unsigned long)
{
    m_done = true;
}

BeginEndDrawC::BeginEndDrawC()
{
    DesktopC::Instance()->BeginDraw();
}

BeginEndDrawC::~BeginEndDrawC()
{
    DesktopC::Instance()->EndDraw(1);
}

namespace {

// A count rather than a flag: with two holders alive, the first to go leaves 1 and the lock stays.
std::atomic<int> g_coordSysLocks{0};

} // namespace

LockCoordSysCmdExecuteC::LockCoordSysCmdExecuteC()
{
    ++g_coordSysLocks;
}

LockCoordSysCmdExecuteC::~LockCoordSysCmdExecuteC()
{
    --g_coordSysLocks;
}

bool LockCoordSysCmdExecuteC::IsLocked()
{
    return g_coordSysLocks > 0;
}

} // namespace GUI
