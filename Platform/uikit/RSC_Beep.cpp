/*
 * Holds two atomic switches, the host's and the user's, both on at start, and passes a beep to the
 * simulator's window only while both are on and such a window exists.
 */
#include "uikit/RSC_Beep.h"

#include "uikit/GUI_SimWindow.h"
#include "uikit/GUI_SubSystem.h"

#include <atomic>

namespace RSC {

namespace {
std::atomic<bool> g_beepEnabled{true};
std::atomic<bool> g_beepOn{true};
} // namespace

void SIMEnableBeep(bool enable)
{
    g_beepEnabled = enable;
}

bool SIMIsBeepEnabled()
{
    return g_beepEnabled;
}

void SetBeepOn(bool on)
{
    g_beepOn = on;
}

bool IsBeepOn()
{
    return g_beepOn;
}

void Beep(int /*type*/)
{
    if (!g_beepEnabled || !g_beepOn) {
        return;
    }
    if (GUI::SimWindowI* window = GUI::SubSystemC::GetSimWindowHandle()) {
        window->beep();
    }
}

} // namespace RSC
