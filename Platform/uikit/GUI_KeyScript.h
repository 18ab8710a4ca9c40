#pragma once
// Headless key scripts: a macro file (the host's "KEY <code>" lines) drives
// the screens without a window, and after each key the caller sees the
// screen as it then is.
//
// Decisions of this toolkit:
// - Run posts every key to the presentation loop, each followed by a look
//   at the screen, and handles them on the calling thread, which must be the
//   bound loop's thread. A key that opens a modal box is followed by its
//   look from inside the box's own loop, so the box is on screen; the keys
//   after it reach the box.
// - The look is the screen as text (DesktopC::GetScreenText) after the
//   repaint the key caused.
#include "uikit/GUI_Desktop.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace GUI {

class KeyScriptC {
public:
    using StepT = std::function<void(std::size_t step, uint16_t key, const ScreenTextT& screen)>;

    // False, with a reason, for a file that is not a key list.
    [[nodiscard]] bool Load(const char* path, std::string& reason);
    void SetKeys(std::vector<uint16_t> keys) { m_keys = std::move(keys); }
    const std::vector<uint16_t>& GetKeys() const { return m_keys; }

    // False when no loop is bound to the calling thread.
    [[nodiscard]] bool Run(const StepT& afterStep) const;

private:
    std::vector<uint16_t> m_keys;
};

} // namespace GUI
