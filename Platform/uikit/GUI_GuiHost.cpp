/*
 * Connects the host's window, keyboard and macro functions to the toolkit. Keys from the window
 * are translated by GuiPreTranslateMessage, while GuiKeyboardEvent takes key codes as they are;
 * both end in deliverKey, which passes the key to the recorder and, unless it is the off key, to
 * the presentation loop. Touches are posted too, so the desktop handles them on the loop and not
 * in the caller. Macro playback sends its keys through GuiKeyboardEvent and then waits for the
 * loop.
 */
#include "uikit/GUI_GuiHost.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_FrameBuffer.h"
#include "uikit/GUI_KeyMacro.h"
#include "uikit/GUI_PegMessage.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/GUI_SubSystem.h"

#include "Cmn/CMN_CommonSystemAccessor.h"

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace GUI {

namespace {

void deliverKey(uint16_t key)
{
    // Comes before the test below, so the off key reaches the recorder as well, although it is not
    // posted.
    KeyMacroC::instance().record(key);
    if (key == KEY_OFF) {
        stopFirmware();
        return;
    }
    PresentationLoopC::PostKey(key);
}

} // namespace

uint16_t KeyCodeOfVirtualKey(uint32_t virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9') ||
        (virtualKey >= 112 && virtualKey <= 123) || (virtualKey >= KEY_SHIFT_F7 && virtualKey <= KEY_SHIFT_F12)) {
        return static_cast<uint16_t>(virtualKey);
    }
    switch (virtualKey) {
    case 8:   // backspace: CE
    case 13:  // enter
    case 27:  // escape
    case 32:  // space
        return static_cast<uint16_t>(virtualKey);
    case 33: return KEY_CURSOR_UP;   // page up
    case 34: return KEY_CURSOR_DOWN; // page down
    case 37: return KEY_CURSOR_LEFT;
    case 38: return KEY_CURSOR_UP;
    case 39: return KEY_CURSOR_RIGHT;
    case 40: return KEY_CURSOR_DOWN;
    case 110: // numeric pad decimal point
    case 190: // period
        return KEY_DECIMAL_POINT;
    default:
        if (virtualKey >= 96 && virtualKey <= 105) { // numeric pad digits
            // 99 gives '0' + 3, the same code as the '3' of the main row.
            return static_cast<uint16_t>('0' + (virtualKey - 96));
        }
        return 0;
    }
}

int GuiWndProc(const WndMessageT& message)
{
    switch (message.kind) {
    case WndMessageKindT::Paint: return WNDPROC_NORMAL;
    case WndMessageKindT::MouseDown: {
        // The low 16 bits hold x and the next 16 hold y: 0x0064000A is x 10, y 100.
        const int x = static_cast<int>(message.lParam & 0xFFFF);
        const int y = static_cast<int>((message.lParam >> 16) & 0xFFFF);
        PresentationLoopC::Post([x, y] { DesktopC::Instance()->Touch(x, y); });
        return WNDPROC_HANDLED;
    }
    case WndMessageKindT::MouseUp:
    case WndMessageKindT::MouseMove: return WNDPROC_HANDLED;
    case WndMessageKindT::Other: break;
    }
    return WNDPROC_DEFAULT;
}

bool GuiPreTranslateMessage(const KeyMessageT& message)
{
    if (message.kind == KeyMessageKindT::Char || !SubSystemC::IsPegRunning()) {
        return false;
    }
    const uint16_t key = KeyCodeOfVirtualKey(message.wParam);
    if (key == 0) {
        return false;
    }
    if (message.kind == KeyMessageKindT::KeyDown) {
        deliverKey(key);
    }
    // The release of a known key is swallowed too, though only the press is delivered.
    return true;
}

void GuiKeyboardEvent(PegMessage& message)
{
    if (message.wType != PegMessage::KEY_EVENT || !SubSystemC::IsPegRunning()) {
        return;
    }
    deliverKey(message.wKey);
}

int GuiScreenShot(const char* path)
{
    return SubSystemC::GetFrameBuffer().writeBitmap(path);
}

int GuiAddListener(const char* path)
{
    return KeyMacroC::instance().startRecording(path);
}

void GuiRemoveListener(int listenerId)
{
    if (listenerId == KeyMacroC::LISTENER_ID) {
        KeyMacroC::instance().stopRecording();
    }
}

bool GuiMacroPlay(const char* path, std::string& reason)
{
    std::vector<uint16_t> keys;
    if (!KeyMacroC::readFile(path, keys, reason)) {
        return false;
    }
    for (uint16_t key : keys) {
        PegMessage message = PegMessage::keyEvent(key);
        GuiKeyboardEvent(message);
    }
    if (!PresentationLoopC::IsBound()) {
        return true;
    }
    if (PresentationLoopC::IsLoopThread()) {
        // Waiting here would block the very thread that has to handle the keys, so the pending
        // work is done directly.
        PresentationLoopC::ProcessPending();
        return true;
    }
    // Wait until the presentation task has handled the keys (or has ended).
    auto played = std::make_shared<std::promise<void>>();
    std::future<void> done = played->get_future();
    // The task shares ownership of the promise, because it may outlive this call when the wait
    // ends with the loop no longer bound.
    PresentationLoopC::Post([played] { played->set_value(); });
    // The time limit makes the wait look every 100 ms whether the loop is still bound; once it has
    // ended, the promise may never be fulfilled.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready && PresentationLoopC::IsBound()) {
    }
    return true;
}

void GuiEnableReceiveThread(bool enabled, unsigned short index)
{
    SubSystemC::SetRemotePort(enabled, index);
}

} // namespace GUI
