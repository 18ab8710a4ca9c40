#pragma once
// Dialogs: the screens' pages.
//
// Decisions of this toolkit:
// - A dialog is added to an application or controller (AppBaseC::AddDialog)
//   under its widget id; Close(code) ends it and reports it to that owner's
//   OnActiveDialogClosed(id, code) (at once, inside Close), after the
//   dialog's own OnDialogClosed(code). A dialog closes once per activation.
// - OnInitDialog runs once, before the dialog is first shown;
//   OnDialogActivated and OnShow each time it becomes the shown dialog,
//   OnHide when it stops being shown.
// - Keys reach the focused control's OnKeyPress, then the dialog's
//   OnKeyPress (false from either consumes the key), then the toolkit's own
//   handling: the focused control first (a line takes typing, CE, +/-, left
//   and right, a list its cursor keys); ENTER taken by a line confirms it and
//   moves the focus to the next one; cursor up and down that no control
//   took move the focus: the focused line's entry is taken first, and the
//   focus goes to the next of the lines present then.
// - The base ValidateInput checks every line (InputValidationC) and
//   answers the first failure with its line; RefreshControls repaints.
// - Title, help and caption tokens are texts of the dialog's text
//   application (SetTxtApplicationId, 0 unless set).
// - ShowMsgTok/ShowMsgStr put the text on the desktop's message line.
// - BeginDraw/EndDraw hold the screen's repaint until the last EndDraw.
// - A standard dialog owns its lines: AddCtrl refuses null, a line that
//   belongs to a dialog already and a non-zero widget id one of its lines
//   holds already (the dialog's own id is no line's: a line may share it);
//   RemoveCtrl and ReplaceCtrl hand the line back to the caller. Fixed lines
//   (AddCtrlFix) stay at the top while the others scroll.
#include "uikit/GUI_Control.h"
#include "uikit/GUI_FunctionKey.h"
#include "utilkit/UTL_TextTable.h"

#include <vector>

namespace GUI {

class AppBaseC;
class ComboLineCtrlC;
class DrawCtrlC;

class BaseDialogC : public WindowC, public FunctionKeyEventI {
public:
    BaseDialogC() = default;
    ~BaseDialogC() override;

    void SetTitleTok(unsigned short token);
    void SetTitleStr(const StringC& title);
    StringC GetTitleStr() const;
    void SetHelpTok(unsigned short token, long context = 0);
    void SetHelpStr(const StringC& help, long context = 0);
    StringC GetHelpStr() const;
    void SetCaptionTok(unsigned short token);
    void SetCaptionStr(const StringC& caption);
    StringC GetCaptionStr() const;
    void SetTxtApplicationId(unsigned short appId) { m_appId = appId; }
    unsigned short GetTxtApplicationId() const { return m_appId; }

    virtual void OnInitDialog() {}
    virtual void OnDialogActivated() {}
    virtual void OnDialogClosed(long /*code*/) {}
    virtual void RefreshControls();
    virtual void UpdateData() {}
    virtual InputValidationC::ResultT ValidateInput(BaseCtrlC*& failed);
    virtual void OnChildFocusGot(unsigned short /*id*/) {}

    void ShowMsgTok(unsigned short token);
    void ShowMsgStr(const StringC& message);
    void BeginDraw();
    void EndDraw();

    [[nodiscard]] bool Close(long code);
    AppBaseC* GetOwner() const { return m_owner; }
    // The screen that shows the dialog: its owner, or for a page the owner
    // of the tabbed dialog that holds it.
    AppBaseC* GetShowingOwner() const { return m_tabbedParent != nullptr ? m_tabbedParent->GetShowingOwner() : m_owner; }
    bool IsShown() const { return m_shown; }
    // Whether OnInitDialog has run: the dialog was shown once.
    bool IsInitDone() const { return m_initDone; }

    BaseCtrlC* GetFocusCtrl() const { return m_focus; }
    // False for a control of another dialog or one that takes no focus, when
    // the focused line refuses to let go (its entry was refused), and when
    // the control went as it let go (an observer of the entry replaced it).
    [[nodiscard]] bool SetFocusCtrl(BaseCtrlC* control);

    // Toolkit: painting into the body of the screen, and key handling.
    virtual void Paint(CanvasC& canvas, const RectT& body) = 0;
    bool HandleKey(char16_t key);
    // A control of this dialog changed its state or visibility.
    virtual void ControlChanged(BaseCtrlC* control);
    // Toolkit: the shown state, kept by the owner.
    void Activate();
    void Deactivate();
    // The page shown inside this dialog (tabbed dialogs), or null.
    virtual BaseDialogC* GetShownPage() const { return nullptr; }

protected:
    // The toolkit's own handling of a key no OnKeyPress consumed.
    virtual bool DefaultKey(char16_t key);
    // After the dialog became shown (true) or stopped being shown (false).
    virtual void OnShown(bool /*shown*/) {}
    // Controls this dialog owns join or leave it.
    void Adopt(BaseCtrlC* control);
    void Release(BaseCtrlC* control);
    // The controls in focus order (for ValidateInput and focus moves).
    virtual std::vector<BaseCtrlC*> FocusOrder() const { return {}; }
    [[nodiscard]] bool MoveFocus(int direction);
    void FocusFirst();

private:
    friend class AppBaseC;
    friend class TabbedDialogC;

    AppBaseC* m_owner = nullptr;
    BaseDialogC* m_tabbedParent = nullptr;
    bool m_ownedByOwner = true;
    bool m_initDone = false;
    bool m_shown = false;
    bool m_closed = false;
    int m_drawHold = 0;
    unsigned short m_appId = 0;
    unsigned short m_titleTok = UTL::TextTableC::NO_TEXT;
    unsigned short m_helpTok = UTL::TextTableC::NO_TEXT;
    unsigned short m_captionTok = UTL::TextTableC::NO_TEXT;
    StringC m_title, m_help, m_caption;
    BaseCtrlC* m_focus = nullptr;
};

class DialogC : public BaseDialogC {
public:
    // The height of a line, and of an empty line of default height.
    static int GetDefaultCtrlHeight();
};

class StandardDialogC : public DialogC {
public:
    StandardDialogC() = default;
    ~StandardDialogC() override;

    [[nodiscard]] bool AddCtrl(BaseCtrlC* control);
    [[nodiscard]] bool AddCtrlFix(BaseCtrlC* control);
    [[nodiscard]] bool RemoveCtrl(BaseCtrlC* control);
    [[nodiscard]] bool ReplaceCtrl(BaseCtrlC* old, BaseCtrlC* replacement);
    void DestroyAll(int = 0);
    // An empty line of `height` pixels (0: a line's height); the dialog owns
    // it like any line.
    EmptyLineCtrlC* InsertEmptyLine(int height = 0);
    EmptyLineCtrlC* InsertEmptyLineHalf();
    EmptyLineCtrlC* InsertEmptyLineFix(int height = 0);
    // The colon position of every combo line, now and added later.
    void SetColonPosLong(short pixels);
    // SetColonPosLong just right of the widest label of the dialog's combo
    // lines that show a colon beside it (a line with its value below its
    // label does not count), never left of a line's first colon position:
    // every label whole. Lines added later keep the position found.
    void FitColonToLabels();
    // A drawing below the lines (a bull's eye, a plot); the dialog owns it.
    [[nodiscard]] bool AddMap(DrawCtrlC* drawing);
    // Hands the drawing back to the caller; null when there is none.
    DrawCtrlC* RemoveMap();
    // Shows or hides the drawing (the lines then take the whole body).
    void SwitchMapOnOff(bool on);
    // Reads the choices of every list-backed line (input kind 24) afresh
    // (ComboBoxDynCtrlC::Reload), fixed and scrolled, shown or not; false
    // when a box could not make its list. Every box is reloaded either way.
    [[nodiscard]] bool ActivateComboBoxDynCtrls();

    int GetCtrlCount() const { return static_cast<int>(m_fixed.size() + m_lines.size()); }

    void Paint(CanvasC& canvas, const RectT& body) override;

protected:
    std::vector<WidgetC*> Children() override;
    std::vector<BaseCtrlC*> FocusOrder() const override;

private:
    [[nodiscard]] bool Add(BaseCtrlC* control, bool fixed);
    // Whether one of the dialog's own parts has the non-zero widget id.
    [[nodiscard]] bool HoldsId(long id);
    void Prepare(BaseCtrlC* control);

    std::vector<BaseCtrlC*> m_fixed;
    std::vector<BaseCtrlC*> m_lines;
    DrawCtrlC* m_drawing = nullptr;
    short m_colon = -1;
    std::size_t m_first = 0; // the first scrolled line shown
    int m_bodyHeight = 0;
};

} // namespace GUI
