#include "uikit/RSC_Beep.h"

#include "uikit/GUI_SimWindow.h"
#include "uikit/GUI_SubSystem.h"

#include <atomic>

namespace RSC {

namespace {
std::atomic<bool> g_beepEnabled{true};
}

void SIMEnableBeep(bool enable)
{
    g_beepEnabled = enable;
}

bool SIMIsBeepEnabled()
{
    return g_beepEnabled;
}

void Beep(int /*type*/)
{
    if (!g_beepEnabled) {
        return;
    }
    if (GUI::SimWindowI* window = GUI::SubSystemC::GetSimWindowHandle()) {
        window->beep();
    }
}

} // namespace RSC
