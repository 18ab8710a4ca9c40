/*
 * Runs a dialog from activation to close: it tracks which control holds the focus, routes keys,
 * and lays out and paints a scrolling list of lines. BaseDialogC works through FocusOrder and
 * Children, which StandardDialogC builds from its fixed lines, scrolling lines and one drawing.
 * Adopt and Release tie a control to the dialog and cut it loose, and both rely on the line lists
 * being already up to date. Activate and Deactivate bracket the time shown, and repeating either
 * does nothing. Changes mark the desktop as changed and painting follows later; Paint also settles
 * the scroll position.
 */
#include "uikit/GUI_Dialog.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboBoxDyn.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_DrawCtrl.h"
#include "uikit/GUI_Keys.h"

#include <algorithm>

namespace GUI {

BaseDialogC::~BaseDialogC()
{
    // Gives back the holds this dialog still has, in one call; otherwise the desktop would keep
    // its painting held after the dialog is gone.
    if (m_drawHold > 0) {
        DesktopC::Instance()->EndDraw(m_drawHold);
    }
}

// Token and string are two forms of one title: setting either drops the other. GetTitleStr looks
// the token up on each call and falls back to the string on NO_TEXT, so setting the token NO_TEXT
// leaves an empty title. Help and caption follow the same scheme.
void BaseDialogC::SetTitleTok(unsigned short token)
{
    m_titleTok = token;
    m_title.Empty();
    DesktopC::Instance()->Invalidate();
}

void BaseDialogC::SetTitleStr(const StringC& title)
{
    m_title = title;
    m_titleTok = UTL::TextTableC::NO_TEXT;
    DesktopC::Instance()->Invalidate();
}

StringC BaseDialogC::GetTitleStr() const
{
    return m_titleTok != UTL::TextTableC::NO_TEXT ? StringC(m_appId, m_titleTok) : m_title;
}

// Asks for no repaint, unlike title and caption. The second parameter is ignored.
void BaseDialogC::SetHelpTok(unsigned short token, long)
{
    m_helpTok = token;
    m_help.Empty();
}

void BaseDialogC::SetHelpStr(const StringC& help, long)
{
    m_help = help;
    m_helpTok = UTL::TextTableC::NO_TEXT;
}

StringC BaseDialogC::GetHelpStr() const
{
    return m_helpTok != UTL::TextTableC::NO_TEXT ? StringC(m_appId, m_helpTok) : m_help;
}

void BaseDialogC::SetCaptionTok(unsigned short token)
{
    m_captionTok = token;
    m_caption.Empty();
    DesktopC::Instance()->Invalidate();
}

void BaseDialogC::SetCaptionStr(const StringC& caption)
{
    m_caption = caption;
    m_captionTok = UTL::TextTableC::NO_TEXT;
    DesktopC::Instance()->Invalidate();
}

StringC BaseDialogC::GetCaptionStr() const
{
    return m_captionTok != UTL::TextTableC::NO_TEXT ? StringC(m_appId, m_captionTok) : m_caption;
}

void BaseDialogC::RefreshControls()
{
    DesktopC::Instance()->Invalidate();
}

// Checks in focus order and stops at the first input that is not valid. `failed` is written only
// in that case, so the caller must not read it after IV_Valid.
InputValidationC::ResultT BaseDialogC::ValidateInput(BaseCtrlC*& failed)
{
    for (BaseCtrlC* control : FocusOrder()) {
        if (auto* input = dynamic_cast<InputValidationC*>(control)) {
            const InputValidationC::ResultT result = input->Validate();
            if (result != InputValidationC::IV_Valid) {
                failed = control;
                return result;
            }
        }
    }
    return InputValidationC::IV_Valid;
}

void BaseDialogC::ShowMsgTok(unsigned short token)
{
    DesktopC::Instance()->MessageShow(token, m_appId);
}

void BaseDialogC::ShowMsgStr(const StringC& message)
{
    DesktopC::Instance()->MessageShow(message);
}

void BaseDialogC::BeginDraw()
{
    // Counted here as well as in the desktop, so that the destructor knows how many holds are left
    // over.
    ++m_drawHold;
    DesktopC::Instance()->BeginDraw();
}

void BaseDialogC::EndDraw()
{
    // An EndDraw without a BeginDraw of this dialog is ignored, so it cannot end a hold taken by
    // another.
    if (m_drawHold > 0) {
        --m_drawHold;
        DesktopC::Instance()->EndDraw(1);
    }
}

bool BaseDialogC::Close(long code)
{
    if (m_closed) {
        return false;
    }
    // Set before any callback, so a Close called again from OnDialogClosed answers false instead
    // of closing twice.
    m_closed = true;
    if (m_tabbedParent != nullptr) {
        // A page ends its tabbed dialog.
        OnDialogClosed(code);
        // The page itself does not stay closed: the parent decides, and its answer is returned.
        // With the flag left set, a later Close of this page would be refused.
        m_closed = false;
        return m_tabbedParent->Close(code);
    }
    // Hiding comes first, so OnHide and OnShown(false) run before OnDialogClosed.
    Deactivate();
    OnDialogClosed(code);
    if (m_owner != nullptr) {
        // The owner is told last, and no member of this dialog is used afterwards. Keep it so, as
        // an owner may drop the dialog in this call.
        m_owner->DialogClosed(this, code);
    }
    DesktopC::Instance()->Invalidate();
    return true;
}

// Moves the focus, or clears it when `control` is null. The current line can refuse to be left,
// and then nothing moves. Asking for the control that already has the focus succeeds without
// notifications.
bool BaseDialogC::SetFocusCtrl(BaseCtrlC* control)
{
    if (control == m_focus) {
        return control != nullptr;
    }
    if (control != nullptr && (control->m_dialog != this || !control->CanTakeFocus())) {
        return false;
    }
    if (m_focus != nullptr && !m_focus->LeaveFocus()) {
        return false;
    }
    // Leaving takes the line's entry, whose observers may have replaced lines
    // of this dialog: `control` among them is gone.
    if (control != nullptr) {
        // Only pointers are compared here, because a removed control may no longer be
        // dereferenced. A control outside FocusOrder, such as the drawing of a StandardDialogC, is
        // refused too.
        const std::vector<BaseCtrlC*> order = FocusOrder();
        if (std::find(order.begin(), order.end(), control) == order.end()) {
            return false;
        }
    }
    // Set before the notifications, so their handlers already see the new focus.
    m_focus = control;
    DesktopC::Instance()->Invalidate();
    if (control != nullptr) {
        control->OnFocusGot();
        OnChildFocusGot(static_cast<unsigned short>(control->GetId()));
    }
    return true;
}

// Offers the key to the focused control, then to the dialog's own OnKeyPress, then to the default
// handling. OnKeyPress answers false when it has used the key up, the reverse of this method,
// which answers true for a key taken.
bool BaseDialogC::HandleKey(char16_t key)
{
    if (m_focus != nullptr && !m_focus->OnKeyPress(key, true)) {
        return true;
    }
    if (!OnKeyPress(key, true)) {
        return true;
    }
    return DefaultKey(key);
}

bool BaseDialogC::DefaultKey(char16_t key)
{
    // Remembered because handling the key may move the focus. ENTER steps on only if the focus is
    // still where it was, so a handler's own choice of line is not overridden.
    BaseCtrlC* focused = m_focus;
    if (focused != nullptr && focused->HandleKey(key)) {
        if (key == KEY_ENTER && m_focus == focused) {
            (void)MoveFocus(1); // on the last control the focus stays
        }
        return true;
    }
    // Up and down count as taken even when the focus cannot move, so they never reach the
    // desktop's own handling from here.
    if (key == KEY_CURSOR_UP || key == KEY_CURSOR_DOWN) {
        (void)MoveFocus(key == KEY_CURSOR_DOWN ? 1 : -1); // at either end the focus stays
        return true;
    }
    return false;
}

void BaseDialogC::ControlChanged(BaseCtrlC* control)
{
    // A focused control that can no longer take the focus loses it without LeaveFocus, as there is
    // no choice to refuse. If no other control can take it, the focus stays null until a later
    // change brings one, which the second branch handles.
    if (control == m_focus && !control->CanTakeFocus()) {
        m_focus = nullptr;
        FocusFirst();
    } else if (m_focus == nullptr && m_shown) {
        FocusFirst();
    }
}

void BaseDialogC::Activate()
{
    if (m_shown) {
        return;
    }
    // A dialog closed earlier can be shown and closed again.
    m_closed = false;
    // OnInitDialog runs once in the dialog's life, before m_shown is set. Lines added there
    // therefore get their OnPreShow from the loop below and not from Adopt.
    if (!m_initDone) {
        m_initDone = true;
        OnInitDialog();
    }
    m_shown = true;
    // Deactivate leaves the focus alone, so a dialog shown again returns to the line it was left
    // on.
    if (m_focus == nullptr) {
        FocusFirst();
    }
    OnDialogActivated();
    for (WidgetC* child : Children()) { // a copy: a control may add or take away others
        auto* control = dynamic_cast<BaseCtrlC*>(child);
        if (control != nullptr && control->m_dialog == this) {
            control->OnPreShow();
        }
    }
    OnShow();
    OnShown(true);
    DesktopC::Instance()->UpdateFunctionKeys();
}

void BaseDialogC::Deactivate()
{
    if (!m_shown) {
        return;
    }
    // Cleared before the callbacks, so a Deactivate called from them returns at once.
    m_shown = false;
    OnHide();
    OnShown(false);
    DesktopC::Instance()->UpdateFunctionKeys();
}

// The control must already be in the dialog's lists, since FocusFirst finds it through FocusOrder.
// On a dialog not yet shown, OnPreShow and the first focus wait for Activate.
void BaseDialogC::Adopt(BaseCtrlC* control)
{
    control->m_dialog = this;
    if (m_shown) {
        control->OnPreShow();
    }
    if (m_focus == nullptr && m_shown) {
        FocusFirst();
    }
}

// Callers take the control out of the line lists first, so that FocusFirst cannot choose it again.
// The control is not deleted.
void BaseDialogC::Release(BaseCtrlC* control)
{
    if (m_focus == control) {
        m_focus = nullptr;
    }
    control->m_dialog = nullptr;
    if (m_shown) {
        FocusFirst();
    }
}

bool BaseDialogC::MoveFocus(int direction)
{
    // The focused line's entry first: its observers may change the lines,
    // and the move goes to the next of the lines then present.
    if (m_focus != nullptr && !m_focus->LeaveFocus()) {
        return false;
    }
    const std::vector<BaseCtrlC*> order = FocusOrder();
    // With no focus, or a focused line that is gone after LeaveFocus, there is no place to step
    // from, so the first usable line is taken.
    auto at = std::find(order.begin(), order.end(), m_focus);
    if (at == order.end()) {
        FocusFirst();
        return m_focus != nullptr;
    }
    // Signed, so that stepping up from the first line gives -1 and ends the search. With three
    // lines of which the second cannot take the focus, a step of 1 from index 0 passes 1 and tries
    // 2.
    std::ptrdiff_t index = at - order.begin();
    for (;;) {
        index += direction;
        if (index < 0 || index >= static_cast<std::ptrdiff_t>(order.size())) {
            return false;
        }
        if (order[static_cast<std::size_t>(index)]->CanTakeFocus()) {
            return SetFocusCtrl(order[static_cast<std::size_t>(index)]);
        }
    }
}

// Sets the focus directly, without LeaveFocus, OnFocusGot or OnChildFocusGot. When no control can
// take it, m_focus stays as it was, so a caller giving up a focus clears it first.
void BaseDialogC::FocusFirst()
{
    for (BaseCtrlC* control : FocusOrder()) {
        if (control->CanTakeFocus()) {
            m_focus = control;
            DesktopC::Instance()->Invalidate();
            return;
        }
    }
}

int DialogC::GetDefaultCtrlHeight()
{
    return CanvasC::LineHeight();
}

StandardDialogC::~StandardDialogC()
{
    // Must happen while this class's lists and its FocusOrder still exist, since Release may call
    // back into them. The drawing is not among the lines and is deleted separately.
    DestroyAll();
    delete m_drawing;
}

// On true the dialog owns the control and deletes it in DestroyAll unless it is removed or
// replaced first. On false it stays with the caller: null, already added, or an id that is in use
// here.
bool StandardDialogC::Add(BaseCtrlC* control, bool fixed)
{
    if (control == nullptr || control->IsAdded()) {
        return false;
    }
    if (HoldsId(control->GetId())) {
        return false;
    }
    Prepare(control);
    (fixed ? m_fixed : m_lines).push_back(control);
    // Comes after the push, because Adopt may look for the first focus in the lists.
    Adopt(control);
    DesktopC::Instance()->Invalidate();
    return true;
}

bool StandardDialogC::HoldsId(long id)
{
    // Id 0 means no id, so any number of lines may have it.
    if (id == 0) {
        return false;
    }
    const std::vector<WidgetC*> parts = Children();
    return std::ranges::any_of(parts, [id](const WidgetC* part) { return part->GetId() == id; });
}

// A negative m_colon means no common position was set, and each line keeps its own.
void StandardDialogC::Prepare(BaseCtrlC* control)
{
    if (auto* line = dynamic_cast<ComboLineCtrlC*>(control); line != nullptr && m_colon >= 0) {
        line->SetColonPosition(m_colon);
    }
}

bool StandardDialogC::AddCtrl(BaseCtrlC* control)
{
    return Add(control, false);
}

bool StandardDialogC::AddCtrlFix(BaseCtrlC* control)
{
    return Add(control, true);
}

bool StandardDialogC::RemoveCtrl(BaseCtrlC* control)
{
    for (auto* lines : {&m_fixed, &m_lines}) {
        auto at = std::find(lines->begin(), lines->end(), control);
        if (at != lines->end()) {
            lines->erase(at);
            // The line is only detached; the caller owns it from here on.
            Release(control);
            // Keeps the scroll start on an existing line: with m_first 4 and four lines left, it
            // becomes 3.
            m_first = std::min(m_first, m_lines.empty() ? 0 : m_lines.size() - 1);
            DesktopC::Instance()->Invalidate();
            return true;
        }
    }
    return false;
}

bool StandardDialogC::ReplaceCtrl(BaseCtrlC* old, BaseCtrlC* replacement)
{
    if (replacement == nullptr || replacement->IsAdded() || old == nullptr || old->GetDialog() != this) {
        return false;
    }
    // The same id as the old line's is allowed, since that line leaves; HoldsId would still find
    // it there.
    if (replacement->GetId() != old->GetId() && HoldsId(replacement->GetId())) {
        return false;
    }
    for (auto* lines : {&m_fixed, &m_lines}) {
        auto at = std::find(lines->begin(), lines->end(), old);
        if (at != lines->end()) {
            // Read before Release, which clears the focus of the old line. The old line is not
            // deleted and passes to the caller.
            const bool hadFocus = GetFocusCtrl() == old;
            Prepare(replacement);
            *at = replacement;
            Release(old);
            Adopt(replacement);
            if (hadFocus && replacement->CanTakeFocus()) {
                (void)SetFocusCtrl(replacement); // the old line's focus was released with it: never refused
            }
            DesktopC::Instance()->Invalidate();
            return true;
        }
    }
    return false;
}

void StandardDialogC::DestroyAll(int)
{
    // Works on a copy with both lists already empty, so Release finds no line to focus that is
    // about to be deleted.
    std::vector<BaseCtrlC*> all = m_fixed;
    all.insert(all.end(), m_lines.begin(), m_lines.end());
    m_fixed.clear();
    m_lines.clear();
    for (BaseCtrlC* control : all) {
        Release(control);
        delete control;
    }
    m_first = 0;
    DesktopC::Instance()->Invalidate();
}

EmptyLineCtrlC* StandardDialogC::InsertEmptyLine(int height)
{
    auto* line = new EmptyLineCtrlC(height);
    (void)Add(line, false); // a new line without a widget id: never refused
    return line;
}

EmptyLineCtrlC* StandardDialogC::InsertEmptyLineHalf()
{
    return InsertEmptyLine(GetDefaultCtrlHeight() / 2);
}

EmptyLineCtrlC* StandardDialogC::InsertEmptyLineFix(int height)
{
    auto* line = new EmptyLineCtrlC(height);
    (void)Add(line, true); // a new line without a widget id: never refused
    return line;
}

void StandardDialogC::FitColonToLabels()
{
    // Starting one below the default keeps the column at least DEFAULT_COLON_CHARS wide. If the
    // longest label has 12 characters, more than that start, and a character is at most 6 pixels
    // wide, the position is (12 + 1) * 6 = 78.
    std::size_t widest = ComboLineCtrlC::DEFAULT_COLON_CHARS - 1;
    for (auto* lines : {&m_fixed, &m_lines}) {
        for (BaseCtrlC* control : *lines) {
            if (auto* line = dynamic_cast<ComboLineCtrlC*>(control);
                line != nullptr && line->GetAutoColon() && !line->IsValueBelowLabel()) {
                widest = std::max(widest, line->GetTextCtrl()->GetTextStr().View().size());
            }
        }
    }
    SetColonPosLong(static_cast<short>((widest + 1) * static_cast<std::size_t>(TextCtrlC::GetMaxCharacterWidth(0))));
}

void StandardDialogC::SetColonPosLong(short pixels)
{
    // Kept for lines added later too, which get it through Prepare. FitColonToLabels does not
    // measure those again by itself.
    m_colon = pixels;
    for (auto* lines : {&m_fixed, &m_lines}) {
        for (BaseCtrlC* control : *lines) {
            Prepare(control);
        }
    }
    DesktopC::Instance()->Invalidate();
}

bool StandardDialogC::AddMap(DrawCtrlC* drawing)
{
    // One drawing at a time. On true the dialog owns it until RemoveMap hands it back.
    if (drawing == nullptr || m_drawing != nullptr || drawing->IsAdded()) {
        return false;
    }
    m_drawing = drawing;
    Adopt(drawing);
    DesktopC::Instance()->Invalidate();
    return true;
}

void StandardDialogC::SwitchMapOnOff(bool on)
{
    if (m_drawing != nullptr) {
        m_drawing->SetInvisible(!on);
    }
}

DrawCtrlC* StandardDialogC::RemoveMap()
{
    DrawCtrlC* drawing = m_drawing;
    if (drawing != nullptr) {
        Release(drawing);
        m_drawing = nullptr;
        DesktopC::Instance()->Invalidate();
    }
    return drawing;
}

bool StandardDialogC::ActivateComboBoxDynCtrls()
{
    bool all = true;
    for (BaseCtrlC* control : FocusOrder()) {
        auto* line = dynamic_cast<ComboLineCtrlC*>(control);
        if (auto* box = line != nullptr ? dynamic_cast<ComboBoxDynCtrlC*>(line->GetInputCtrl()) : nullptr) {
            // Reload stands before `all`, so the remaining boxes are still reloaded after one has
            // failed. Without any such box the answer is true.
            all = box->Reload() && all;
        }
    }
    DesktopC::Instance()->Invalidate();
    return all;
}

// A fresh list that includes the drawing, so a caller can walk it while lines are added or
// removed. FocusOrder leaves the drawing out but keeps lines that cannot take the focus; its users
// test that themselves.
std::vector<WidgetC*> StandardDialogC::Children()
{
    std::vector<WidgetC*> children(m_fixed.begin(), m_fixed.end());
    children.insert(children.end(), m_lines.begin(), m_lines.end());
    if (m_drawing != nullptr) {
        children.push_back(m_drawing);
    }
    return children;
}

std::vector<BaseCtrlC*> StandardDialogC::FocusOrder() const
{
    std::vector<BaseCtrlC*> order = m_fixed;
    order.insert(order.end(), m_lines.begin(), m_lines.end());
    return order;
}

// Fixed lines are stacked from the top, the drawing sits at the bottom, and the scrolling lines
// get what is left between them.
void StandardDialogC::Paint(CanvasC& canvas, const RectT& body)
{
    int y = body.top;
    BaseCtrlC* focus = GetFocusCtrl();
    for (BaseCtrlC* control : m_fixed) {
        if (!control->IsInvisible()) {
            control->Paint(canvas, {body.left, y, body.right, y + control->GetHeight()}, control == focus);
            y += control->GetHeight();
        }
    }
    int bottom = body.bottom;
    if (m_drawing != nullptr && !m_drawing->IsInvisible()) {
        RectT area;
        m_drawing->GetSize(area);
        const int height = area.Height() > 0 ? area.Height() : m_drawing->GetHeight();
        // The drawing never starts above the end of the fixed lines. In a body from 17 to 208 with
        // fixed lines down to 47, a height of 100 starts at 108, while 180 would give 28 and is
        // held at 47, leaving no room for scrolling lines.
        bottom = std::max(y, body.bottom - height);
        m_drawing->Paint(canvas, {body.left, bottom, body.right, body.bottom}, false);
    }
    m_bodyHeight = bottom - y;

    // Scroll so that the focused line is shown.
    const auto focusAt = std::find(m_lines.begin(), m_lines.end(), focus);
    // A focused fixed line is not found here, and the scroll position then stays.
    if (focusAt != m_lines.end()) {
        const std::size_t focusIndex = static_cast<std::size_t>(focusAt - m_lines.begin());
        if (focusIndex < m_first) {
            m_first = focusIndex;
        }
        // Drops lines from the top until the focused one fits whole. With room for 48 pixels,
        // lines of 16 and the focus on index 4, m_first goes from 0 to 2 (80, 64, 48). A focused
        // line taller than the room ends the loop as the first line.
        for (;;) {
            int used = 0;
            for (std::size_t i = m_first; i <= focusIndex; ++i) {
                used += m_lines[i]->IsInvisible() ? 0 : m_lines[i]->GetHeight();
            }
            if (used <= m_bodyHeight || m_first == focusIndex) {
                break;
            }
            ++m_first;
        }
    }
    const RectT clip = canvas.GetClip();
    canvas.SetClip({body.left, y, body.right, bottom});
    for (std::size_t i = m_first; i < m_lines.size() && y < bottom; ++i) {
        BaseCtrlC* control = m_lines[i];
        if (control->IsInvisible()) {
            continue;
        }
        if (y + control->GetHeight() > bottom) {
            break; // a line that does not fit whole waits for scrolling
        }
        control->Paint(canvas, {body.left, y, body.right - 6, y + control->GetHeight()}, control == focus);
        y += control->GetHeight();
    }
    // Restored before the marks are drawn, since the upper one sits at the top of the body,
    // outside the list's clip when fixed lines are there.
    canvas.SetClip(clip);
    // Scroll marks: more lines above or below.
    const bool above = m_first > 0;
    bool below = false;
    {
        int used = 0;
        for (std::size_t i = m_first; i < m_lines.size(); ++i) {
            used += m_lines[i]->IsInvisible() ? 0 : m_lines[i]->GetHeight();
        }
        // Counts every visible line from the scroll start: five lines of 16 in 48 pixels show the
        // mark at m_first 0 (80) but not at 2 (48).
        below = used > m_bodyHeight;
    }
    // The marks reach 2 pixels to either side, within the 6 pixels the scrolling lines leave free
    // at the right.
    const int markX = body.right - 4;
    if (above) {
        canvas.Line({markX - 2, body.top + 4}, {markX, body.top + 2}, CanvasC::BLACK);
        canvas.Line({markX, body.top + 2}, {markX + 2, body.top + 4}, CanvasC::BLACK);
    }
    if (below) {
        canvas.Line({markX - 2, bottom - 5}, {markX, bottom - 3}, CanvasC::BLACK);
        canvas.Line({markX, bottom - 3}, {markX + 2, bottom - 5}, CanvasC::BLACK);
    }
}

} // namespace GUI
