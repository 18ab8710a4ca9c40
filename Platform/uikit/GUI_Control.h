#pragma once
// Controls: the lines of a dialog.
//
// Decisions of this toolkit:
// - Control states: CS_Disabled 0 (shown grey, never focused), CS_FocusUnable
//   1 (shown, never focused), CS_Selectable 2 (takes the focus, shown
//   selected, not edited: the selectable text lines), CS_ReadWrite 3 (takes
//   the focus and is edited). An invisible control is neither shown nor
//   focused.
// - A control belongs to at most one dialog (IsAdded); the dialog paints it
//   line by line, each control as high as GetHeight.
// - OnPreShow runs for every control of a dialog each time the dialog
//   becomes shown (before its OnShow), and for a control added to a shown
//   dialog: a control that fills itself from its source does it there. A
//   combo line passes it on to its input.
// - InputValidationC::ResultT: 0 valid, 1 a value the control refuses (out
//   of range, not a number), 2 empty where empty is not allowed. Empty is
//   allowed unless SetEmptyAllowed(false).
#include "uikit/GUI_Window.h"
#include "utilkit/String.h"

namespace GUI {

class BaseDialogC;

class BaseCtrlC : public WindowC {
public:
    enum CtrlStateT { CS_Disabled = 0, CS_FocusUnable = 1, CS_Selectable = 2, CS_ReadWrite = 3 };

    [[nodiscard]] bool SetCtrlState(CtrlStateT state);
    CtrlStateT GetCtrlState() const { return m_state; }
    void SetInvisible(bool invisible);
    bool IsInvisible() const { return m_invisible; }

    bool IsAdded() const { return m_dialog != nullptr; }
    BaseDialogC* GetDialog() const { return m_dialog; }
    bool HasFocus() const;
    // Moves the dialog's focus here; false when the control cannot take it.
    [[nodiscard]] bool SetFocus();

    virtual bool CanTakeFocus() const { return !m_invisible && m_state >= CS_Selectable; }
    virtual int GetHeight() const;
    virtual void OnPreShow() {}
    virtual void Paint(CanvasC& canvas, const RectT& area, bool focused) = 0;
    // The toolkit's own handling of a key while the control has the focus;
    // true when the key was used.
    virtual bool HandleKey(char16_t /*key*/) { return false; }
    // The focus leaves: an edit in progress ends. False keeps the focus here
    // (the entry is refused).
    [[nodiscard]] virtual bool LeaveFocus() { return true; }

protected:
    uint32_t TextColor() const;

private:
    friend class BaseDialogC;

    CtrlStateT m_state = CS_ReadWrite;
    bool m_invisible = false;
    BaseDialogC* m_dialog = nullptr;
};

class InputValidationC {
public:
    enum ResultT { IV_Valid = 0, IV_Invalid = 1, IV_Empty = 2 };

    virtual ~InputValidationC() = default;

    virtual ResultT Validate();
    virtual bool IsEmpty() const = 0;
    virtual void SetEmptyAllowed(bool allowed) { m_emptyAllowed = allowed; }
    virtual bool GetEmptyAllowed() const { return m_emptyAllowed; }
    virtual void SetChangedByUser(bool changed) { m_changedByUser = changed; }
    virtual bool GetChangedByUser() const { return m_changedByUser; }

private:
    bool m_emptyAllowed = true;
    bool m_changedByUser = false;
};

// A line of text: a label, an empty line or a line of a list.
//
// Decision of this toolkit: the five-number constructor places the text
// inside its line: (x, y) is the text's offset from the line's top left
// corner in pixels, `font` the font index (the screen has one font, so
// every index draws it), `width` and `height` the control's size in pixels,
// -1 meaning as the line gives it (the dialog's width, one text row). A
// text wider than `width` is cut to the characters that fit.
class TextCtrlC : public BaseCtrlC {
public:
    explicit TextCtrlC(const StringC& text = {});
    TextCtrlC(int x, int y, int font, int width, int height, const StringC& text = {});

    void SetTextTok(unsigned short token, unsigned short appId = 0);
    void SetTextStr(const StringC& text);
    const StringC& GetTextStr() const { return m_text; }
    // The width of the widest character of a font (all fonts of the screen
    // are one fixed-width font).
    static int GetMaxCharacterWidth(int font);

    int GetHeight() const override;
    void Paint(CanvasC& canvas, const RectT& area, bool focused) override;

private:
    StringC m_text;
    PointT m_offset;
    int m_width = -1;
    int m_height = -1;
};

// The space an empty line keeps in a dialog.
class EmptyLineCtrlC : public BaseCtrlC {
public:
    explicit EmptyLineCtrlC(int height);

    int GetHeight() const override { return m_height; }
    void Paint(CanvasC&, const RectT&, bool) override {}

private:
    int m_height;
};

} // namespace GUI
