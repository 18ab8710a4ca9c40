#pragma once
// The toolkit's entry points for the host window.
//
// Decisions of this stand-in:
// - Window and key messages come in a neutral form instead of native window
//   messages: the host names the kind of message and passes the key's
//   virtual-key code (the PC's code; F1-F12 are 112-123, letters and digits
//   their upper-case characters) or one of the keypad's own codes.
// - GuiWndProc: painting is left to the host's normal processing (it shows
//   the frame buffer); mouse input on the screen is handled by ignoring it,
//   as the controller's screen takes no touches; anything else goes to the
//   host's default processing.
// - GuiPreTranslateMessage consumes the key-down and key-up of every key it
//   knows and turns each key-down into a key event; characters are not used.
// - Screenshots are 320x240 24-bit bitmap files; macros are text files of
//   "KEY <code>" lines. The macro recording is listener 3.
// - Every key event received while the toolkit runs is recorded by a macro
//   recording. The OFF key (620) asks the firmware to stop (stopFirmware);
//   the other keys go to the presentation loop (dropped while none runs).
// - GuiMacroPlay returns when the presentation task has handled the keys
//   (at once when no loop runs).
#include "uikit/GUI_Keys.h"

#include <cstdint>
#include <string>

struct PegMessage;

namespace GUI {

enum class WndMessageKindT { Paint, MouseDown, MouseUp, MouseMove, Other };
struct WndMessageT {
    WndMessageKindT kind = WndMessageKindT::Other;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

enum class KeyMessageKindT { KeyDown, KeyUp, Char };
struct KeyMessageT {
    KeyMessageKindT kind = KeyMessageKindT::KeyDown;
    uint32_t wParam = 0;
    int32_t lParam = 0;
};

// Answers of GuiWndProc.
constexpr int WNDPROC_HANDLED = 0;
constexpr int WNDPROC_NORMAL = 1;
constexpr int WNDPROC_DEFAULT = 2;

// A mouse-down is a touch on the screen: its lParam holds the point, x in
// the low 16 bits and y in the next 16 (DesktopC::Touch runs with it on the
// presentation task).
int GuiWndProc(const WndMessageT& message);
bool GuiPreTranslateMessage(const KeyMessageT& message);
void GuiKeyboardEvent(PegMessage& message);
// 0 or the error number of the failed file operation.
[[nodiscard]] int GuiScreenShot(const char* path);
// Starts recording key events into the file; 0 or the error number.
[[nodiscard]] int GuiAddListener(const char* path);
void GuiRemoveListener(int listenerId);
// Sends the macro's keys in order and returns when all have been sent;
// false with a reason when the file cannot be read.
[[nodiscard]] bool GuiMacroPlay(const char* path, std::string& reason);
void GuiEnableReceiveThread(bool enabled, unsigned short index);

// The toolkit's key code for a PC virtual-key code or keypad code, 0 when
// the key has none.
uint16_t KeyCodeOfVirtualKey(uint32_t virtualKey);

} // namespace GUI
