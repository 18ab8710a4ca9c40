#pragma once
// The desktop: the whole 320x240 screen around the shown dialog.
//
//   y   0..15   title bar: the shown screen's title, the busy mark and the
//               status icons at the right
//   y  17..207  body: the shown dialog, with modal boxes over it
//   y 208..223  message line
//   y 224..239  key bar: six soft keys (SHIFT F1-F6 while SHIFT is held)
//
// Decisions of this toolkit:
// - Keys go to the top modal box when one is open. Otherwise SHIFT holds
//   the shift level for the next soft key; F1-F6 are soft keys 0-5 (6-11
//   with SHIFT), F7-F12 soft keys 6-11. The other keys go to the shown
//   dialog; ESC that no dialog takes closes the shown controller (or the
//   application) with code 2, asking ConfirmClose.
// - A key the shown dialog does not take, with no modal box open, goes to
//   the menu-key handler when one is set (SetMenuKeyHandler: the
//   application framework opens its menus with PROG and USER), before the
//   desktop's own use of it; the handler answers whether it took the key.
//   Reset drops the handler.
// - SHIFT then cursor left or right changes the tab of the shown tabbed
//   dialog (else of the shown tabbed controller) whatever its page takes,
//   so a page whose lines all take the cursor keys does not hide the tabs
//   beside it. A tabbed controller is shown while it or its active page is
//   the deepest shown controller: a controller opened over a page is a
//   screen of its own, drawn without the tab row and changing no tab. A
//   tabbed controller without pages draws no tab row.
// - A soft key that would run (defined, enabled, not blocked) first ends a
//   value still being typed into the focused line, as ENTER or leaving the
//   line would: the text is taken (the line notifies EV_CHANGED when the
//   value changed, not EV_ENTERED) and the key then runs; a refused text
//   keeps the focus and the line's message, and the key does not run. So a
//   value typed and followed at once by a soft key is never lost without a
//   word. ESC and the other keys go to the dialog as before: ESC discards.
// - A message stays on the message line until the next key or message.
// - Status icons: 16-bit words drawn as pictures (GUI_StatusIcon.h), right
//   to left in the order 8, 4, 3, 2, 1, 0, each in a cell of the title bar
//   ICON_CELL pixels wide; 0 draws nothing. An icon is chosen by touching
//   its cell (Touch) or through ChooseIcon. An icon's command belongs to the
//   desktop from SetCommand on, and runs when the icon is chosen
//   (ChooseIcon).
// - A command of an icon or a soft key runs only when its CanExecute allows:
//   a refusing tester says why itself (the framework's shows its message),
//   the desktop then does nothing more.
// - FKDisable/FKEnable block a soft key of the bar whatever screen defines
//   it. FKDefinitionGet answers the definition the bar shows, or null.
// - The screen is repainted when the presentation loop is idle, unless
//   drawing is held (BeginDraw); the screen as text (GetScreenText) shows
//   the same painting.
#include "uikit/GUI_Canvas.h"
#include "uikit/GUI_FunctionKey.h"
#include "utilkit/UTL_Command.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GUI {

class AppBaseC;
class BaseDialogC;
class TabbedControllerC;

// A box shown over the body that takes every key while it is open.
class ModalWindowI {
public:
    virtual void PaintModal(CanvasC& canvas, const RectT& body) = 0;
    virtual void HandleModalKey(uint16_t key) = 0;
    // The label of soft key 0-5 while the box is open.
    virtual StringC ModalKeyLabel(int index) const = 0;
    // Ends the box without an answer, as if nobody were there.
    virtual void AbortModal() = 0;

protected:
    ~ModalWindowI() = default;
};

// The screen as text: what each part shows, row by row.
struct ScreenTextT {
    std::u16string title;
    std::vector<std::u16string> lines;
    std::u16string message;
    std::array<std::u16string, 6> keys;

    // All parts as UTF-8 lines: "title: ...", the body lines, "message:
    // ...", "keys: a|b|c|d|e|f".
    std::string Dump() const;
};

class DesktopC {
public:
    static constexpr int TITLE_HEIGHT = 16;
    static constexpr int BODY_TOP = 17;
    static constexpr int MESSAGE_TOP = 208;
    static constexpr int BODY_HEIGHT = MESSAGE_TOP - BODY_TOP;
    static constexpr int KEYBAR_TOP = 224;
    static constexpr int ICON_COUNT = 16;
    static constexpr int ICON_CELL = 16;

    static DesktopC* Instance();

    void MessageShow(unsigned short token, unsigned short appId = 0);
    void MessageShow(const StringC& text);
    void MessageClear();
    const StringC& GetMessage() const { return m_message; }

    void IconStatusSet(unsigned short icon, unsigned short word);
    unsigned short IconStatusGet(unsigned short icon) const;
    void SetCommand(unsigned short icon, UTL::CommandI* command);
    // Runs the icon's command; false when it has none or it may not run now.
    [[nodiscard]] bool ChooseIcon(unsigned short icon);
    // A touch on the screen at (x, y): on a shown status icon it chooses
    // that icon; anything else, every touch while a modal box is open or
    // the touch screen is switched off (SettingsC),
    // is left alone (the screens take no touches). True when an icon's
    // command ran.
    bool Touch(int x, int y);

    void UpdateFunctionKeys();
    void FKEnable(int index);
    void FKDisable(int index);
    const FKDef* FKDefinitionGet(int index) const;

    // Toolkit.
    void Invalidate() { m_changed = true; }
    void RepaintIfChanged();
    void BeginDraw() { ++m_drawHold; }
    void EndDraw(int count);
    void HandleKey(uint16_t key);
    bool IsShiftActive() const { return m_shift; }
    void PushModal(ModalWindowI* box);
    void PopModal(ModalWindowI* box);
    bool HasModal() const { return !m_modals.empty(); }
    // Ends every open modal box without an answer; each closes once its
    // loop runs again.
    void AbortModals();
    void SetBusy(bool busy);
    using MenuKeyHandlerT = std::function<bool(uint16_t key)>;
    void SetMenuKeyHandler(MenuKeyHandlerT handler) { m_menuKeys = std::move(handler); }
    // While locked (a modal delay) the soft keys do nothing.
    void LockSoftKeys(bool locked) { m_softKeyLocks += locked ? 1 : -1; }
    ScreenTextT GetScreenText();
    const CanvasC& GetCanvas() const { return m_canvas; }
    // Forgets the screen's state (message, icons, shift, modal boxes) for a
    // new run of the presentation task.
    void Reset();

private:
    DesktopC();

    struct ShownT {
        std::vector<FunctionKeyEventI*> chain; // application first
        AppBaseC* leaf = nullptr;
        BaseDialogC* dialog = nullptr;
    };
    ShownT Shown() const;
    // The definition the bar shows for a key, with the screen defining it.
    const FKDef* Definition(const ShownT& shown, int index, FunctionKeyEventI** owner) const;
    void PressSoftKey(int index);
    // Ends the edit of the focused line of the shown dialog (or its shown
    // page); false when the line refused the typed text.
    [[nodiscard]] bool EndShownEdit(const ShownT& shown);
    TabbedControllerC* ShownTabbedController(const ShownT& shown) const;
    // SHIFT with a cursor key: the shown tabs one step on.
    void StepShownTab(int direction);
    void Paint();

    CanvasC m_canvas;
    StringC m_message;
    std::array<unsigned short, ICON_COUNT> m_icons{};
    std::array<std::unique_ptr<UTL::CommandI>, ICON_COUNT> m_commands;
    std::array<bool, FK_COUNT> m_blocked{};
    std::vector<ModalWindowI*> m_modals;
    MenuKeyHandlerT m_menuKeys;
    bool m_shift = false;
    bool m_changed = true;
    int m_drawHold = 0;
    int m_busy = 0;
    int m_softKeyLocks = 0;
};

} // namespace GUI
