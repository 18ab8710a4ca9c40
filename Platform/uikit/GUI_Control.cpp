/*
 * Implements what dialog lines share (state, visibility, focus and the check for empty input)
 * together with plain text lines and empty lines. A change of state, visibility or text marks the
 * desktop for repainting; the first two are reported to the owning dialog before that, if there is
 * one. The dialog keeps the focus, so a control outside a dialog never has it.
 */
#include "uikit/GUI_Control.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Font.h"

namespace GUI {

bool BaseCtrlC::SetCtrlState(CtrlStateT state)
{
    // A value outside the enum leaves the old state in place. The new state is stored before
    // ControlChanged, so the dialog sees it when it asks the control.
    if (state < CS_Disabled || state > CS_ReadWrite) {
        return false;
    }
    m_state = state;
    if (m_dialog != nullptr) {
        m_dialog->ControlChanged(this);
    }
    DesktopC::Instance()->Invalidate();
    return true;
}

void BaseCtrlC::SetInvisible(bool invisible)
{
    m_invisible = invisible;
    if (m_dialog != nullptr) {
        m_dialog->ControlChanged(this);
    }
    DesktopC::Instance()->Invalidate();
}

bool BaseCtrlC::HasFocus() const
{
    return m_dialog != nullptr && m_dialog->GetFocusCtrl() == this;
}

bool BaseCtrlC::SetFocus()
{
    return m_dialog != nullptr && m_dialog->SetFocusCtrl(this);
}

int BaseCtrlC::GetHeight() const
{
    return DialogC::GetDefaultCtrlHeight();
}

uint32_t BaseCtrlC::TextColor() const
{
    return m_state == CS_Disabled ? CanvasC::GRAY : CanvasC::BLACK;
}

InputValidationC::ResultT InputValidationC::Validate()
{
    return IsEmpty() && !GetEmptyAllowed() ? IV_Empty : IV_Valid;
}

TextCtrlC::TextCtrlC(const StringC& text) : m_text(text)
{
    (void)SetCtrlState(CS_FocusUnable); // a valid state: never refused
}

TextCtrlC::TextCtrlC(int x, int y, int /*font*/, int width, int height, const StringC& text)
    : m_text(text), m_offset{x, y}, m_width(width), m_height(height)
{
    (void)SetCtrlState(CS_FocusUnable); // a valid state: never refused
}

int TextCtrlC::GetHeight() const
{
    // Zero counts as a given height; only a negative one falls back to the default.
    return m_height >= 0 ? m_height : BaseCtrlC::GetHeight();
}

void TextCtrlC::SetTextTok(unsigned short token, unsigned short appId)
{
    SetTextStr(StringC(appId, token));
}

void TextCtrlC::SetTextStr(const StringC& text)
{
    m_text = text;
    DesktopC::Instance()->Invalidate();
}

int TextCtrlC::GetMaxCharacterWidth(int /*font*/)
{
    return static_cast<int>(FontC::WIDTH);
}

void TextCtrlC::Paint(CanvasC& canvas, const RectT& area, bool focused)
{
    const bool selected = focused && GetCtrlState() >= CS_Selectable;
    if (selected) {
        canvas.FillRect(area, CanvasC::BLACK);
    }
    std::u16string_view text = m_text.View();
    // The division drops a character that fits only in part: a width of two and a half characters
    // shows two. A negative width leaves the text uncut.
    if (m_width >= 0) {
        text = text.substr(0, static_cast<std::size_t>(m_width) / FontC::WIDTH);
    }
    canvas.Text(area.left + 2 + m_offset.x, area.top + m_offset.y, text, selected ? CanvasC::WHITE : TextColor());
}

EmptyLineCtrlC::EmptyLineCtrlC(int height) : m_height(height > 0 ? height : DialogC::GetDefaultCtrlHeight())
{
    (void)SetCtrlState(CS_FocusUnable); // a valid state: never refused
}

} // namespace GUI
