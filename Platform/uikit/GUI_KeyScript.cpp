/*
 * Replays a loaded key list through the presentation loop and reports the screen after each key.
 */
#include "uikit/GUI_KeyScript.h"

#include "uikit/GUI_KeyMacro.h"
#include "uikit/GUI_PresentationLoop.h"

namespace GUI {

bool KeyScriptC::Load(const char* path, std::string& reason)
{
    return KeyMacroC::readFile(path, m_keys, reason);
}

bool KeyScriptC::Run(const StepT& afterStep) const
{
    if (!PresentationLoopC::IsBound() || !PresentationLoopC::IsLoopThread()) {
        return false;
    }
    for (std::size_t step = 0; step < m_keys.size(); ++step) {
        const uint16_t key = m_keys[step];
        PresentationLoopC::PostKey(key);
        // Queued behind its key so that it sees that key's effect. It holds afterStep by
        // reference, so it has to run before Run returns.
        PresentationLoopC::Post([&afterStep, step, key] { afterStep(step, key, DesktopC::Instance()->GetScreenText()); });
    }
    PresentationLoopC::ProcessPending();
    return true;
}

} // namespace GUI
