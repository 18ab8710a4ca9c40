/*
 * Handles one line of a dialog: a label, a colon and a value held by an exchangeable input
 * control. Keys typed in HandleKey collect in m_typed while m_editing is set, and the input keeps
 * its old value until EndEdit passes the text to AcceptText. Paint shows whichever of the two is
 * current through GetShownValue. Observers of m_subject hear when an edit begins, when the value
 * changes and when ENTER is taken.
 */
#include "uikit/GUI_ComboLine.h"

#include "uikit/GUI_ComboBoxDyn.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_Keys.h"

namespace GUI {

namespace {

// The toolkit's own message for a refused entry.
constexpr char16_t INVALID_ENTRY[] = u"Invalid entry";

// The caller owns the result. IC_ComboBoxDyn makes nothing, so such a line has no input until
// SetInputCtrl supplies one, and the methods here that can run before that test m_input for null.
EditCtrlC* makeInput(ComboLineCtrlC::InputControlT kind)
{
    using Q = EditValueCtrlC;
    switch (kind) {
    case ComboLineCtrlC::IC_String: return new EditStringCtrlC();
    case ComboLineCtrlC::IC_Integer: return new EditValueCtrlC(Q::Q_Integer);
    case ComboLineCtrlC::IC_Float: return new EditValueCtrlC(Q::Q_Float);
    case ComboLineCtrlC::IC_Value: return new EditValueCtrlC(Q::Q_Value);
    case ComboLineCtrlC::IC_Time: return new EditTimeCtrlC();
    case ComboLineCtrlC::IC_Date: return new EditDateCtrlC();
    case ComboLineCtrlC::IC_Distance: return new EditDistanceCtrlC();
    case ComboLineCtrlC::IC_Angle:
    case ComboLineCtrlC::IC_Bearing:
    case ComboLineCtrlC::IC_HzAngle: return new EditAngleCtrlC();
    case ComboLineCtrlC::IC_Pressure: return new EditValueCtrlC(Q::Q_Pressure);
    case ComboLineCtrlC::IC_Temperature: return new EditValueCtrlC(Q::Q_Temperature);
    case ComboLineCtrlC::IC_Fraction: return new EditValueCtrlC(Q::Q_Fraction);
    case ComboLineCtrlC::IC_ComboBox: return new ComboBoxCtrlC();
    case ComboLineCtrlC::IC_Grade: return new EditGradeCtrlC();
    case ComboLineCtrlC::IC_ComboBoxDyn: break;
    }
    return nullptr;
}

} // namespace

ComboLineCtrlC::ComboLineCtrlC(InputControlT kind)
    : m_kind(kind), m_input(makeInput(kind)), m_colon(static_cast<short>(DEFAULT_COLON_CHARS * TextCtrlC::GetMaxCharacterWidth(0)))
{
}

ComboLineCtrlC::~ComboLineCtrlC() = default;

bool ComboLineCtrlC::SetInputCtrl(EditCtrlC* input)
{
    if (input == nullptr) {
        return false;
    }
    // The line owns the input from here on and the former one is deleted, so pointers got earlier
    // from the getters below end with it. A running edit is dropped without being accepted.
    m_input.reset(input);
    m_editing = false;
    DesktopC::Instance()->Invalidate();
    return true;
}

void ComboLineCtrlC::SetInputControl(InputControlT kind)
{
    m_kind = kind;
    m_input.reset(makeInput(kind));
    m_editing = false;
    DesktopC::Instance()->Invalidate();
}

EditStringCtrlC* ComboLineCtrlC::GetStringInputCtrl() const
{
    // Null when the input is of another kind or there is none; the two getters below work the same
    // way.
    return dynamic_cast<EditStringCtrlC*>(m_input.get());
}

EditValueCtrlC* ComboLineCtrlC::GetValueInputCtrl() const
{
    return dynamic_cast<EditValueCtrlC*>(m_input.get());
}

ComboBoxCtrlC* ComboLineCtrlC::GetComboBoxCtrl() const
{
    return dynamic_cast<ComboBoxCtrlC*>(m_input.get());
}

bool ComboLineCtrlC::IsEmpty() const
{
    return m_input == nullptr || m_input->IsEmpty();
}

void ComboLineCtrlC::OnPreShow()
{
    if (m_input != nullptr) {
        m_input->OnPreShow();
    }
}

StringC ComboLineCtrlC::GetShownValue() const
{
    // During an edit the input still holds the old value, so the typed text is shown in its place,
    // in the form the input gives it.
    if (m_editing) {
        return m_input != nullptr ? m_input->GetTypedDisplayStr(m_typed) : m_typed;
    }
    return m_input != nullptr ? m_input->GetDisplayStr() : StringC();
}

void ComboLineCtrlC::SetValueBelowLabel(bool below)
{
    m_valueBelow = below;
    DesktopC::Instance()->Invalidate();
}

int ComboLineCtrlC::GetHeight() const
{
    return (m_valueBelow ? 2 : 1) * BaseCtrlC::GetHeight();
}

void ComboLineCtrlC::Paint(CanvasC& canvas, const RectT& area, bool focused)
{
    const uint32_t color = TextColor();
    const int charWidth = TextCtrlC::GetMaxCharacterWidth(0);
    const int valueTop = m_valueBelow ? area.top + BaseCtrlC::GetHeight() : area.top;
    // The label's own room: up to the colon, or the whole first row.
    const RectT labelArea = m_valueBelow ? RectT{area.left, area.top, area.right, valueTop}
                                         : RectT{area.left, area.top, area.left + m_colon, area.bottom};
    const RectT clip = canvas.GetClip();
    // Intersected with the clip in force, so a long label is cut at its own room and never drawn
    // outside what the caller allows. The clip is put back before the colon, which lies beyond
    // that room when the value stands beside the label.
    canvas.SetClip(clip.Intersect(labelArea));
    const int labelWidth = canvas.Text(area.left + 2, area.top, m_label.GetTextStr().View(), color);
    canvas.SetClip(clip);
    if (m_autoColon) {
        canvas.Text(m_valueBelow ? area.left + 2 + labelWidth : area.left + m_colon, area.top, u":", color);
    }
    // Two character widths from where the colon's place is reckoned: one for the colon, one as a
    // gap. With m_colon 100 and characters 8 wide, the value starts 116 right of area.left. Below
    // the label it is indented by the same two widths.
    const int valueX = (m_valueBelow ? area.left + 2 : area.left + m_colon) + 2 * charWidth;
    StringC value = GetShownValue();
    if (m_editing) {
        value += StringC(u"_");
    }
    const RectT valueArea{valueX - 1, valueTop, area.right, area.bottom};
    // Relies on the order of the state values: CS_Selectable and the states above it are
    // highlighted.
    const bool selected = focused && GetCtrlState() >= CS_Selectable;
    if (selected) {
        canvas.FillRect(valueArea, CanvasC::BLACK);
    }
    const int width = canvas.Text(valueX, valueTop, value.View(), selected ? CanvasC::WHITE : color);
    const StringC unit = GetValueAddOn();
    // An empty value shows no unit, but during an edit the appended underscore counts as content,
    // so the unit stays visible even with nothing typed.
    if (!unit.IsEmpty() && !value.IsEmpty()) {
        canvas.Text(valueX + width + charWidth, valueTop, unit.View(), selected ? CanvasC::WHITE : color);
    }
}

StringC ComboLineCtrlC::GetValueAddOn() const
{
    return m_input != nullptr ? m_input->GetUnitStr() : StringC();
}

void ExtendedComboLineCtrlC::SetSecondAddOn(const StringC& text)
{
    // Only the first character is kept; an empty text takes the second add-on away.
    m_secondAddOn = StringC(text.View().substr(0, 1));
    DesktopC::Instance()->Invalidate();
}

StringC ExtendedComboLineCtrlC::GetValueAddOn() const
{
    const StringC unit = ComboLineCtrlC::GetValueAddOn();
    if (m_secondAddOn.IsEmpty()) {
        return unit;
    }
    return unit.IsEmpty() ? m_secondAddOn : unit + StringC(u" ") + m_secondAddOn;
}

bool ComboLineCtrlC::HandleKey(char16_t key)
{
    // A line that cannot be edited takes no key but ENTER in state CS_Selectable. False tells the
    // caller that the key was not used.
    if (GetCtrlState() != CS_ReadWrite || m_input == nullptr) {
        if (key == KEY_ENTER && GetCtrlState() == CS_Selectable) {
            m_subject.Notify(EV_ENTERED, static_cast<unsigned long>(GetId()));
            return true;
        }
        return false;
    }
    if (key == KEY_ENTER) {
        // Asking for a list replaces the normal ENTER, so EV_ENTERED is not sent. A plain choice
        // box whose AskForList answers false goes on to EndEdit like other inputs.
        if (auto* choice = dynamic_cast<ComboBoxDynCtrlC*>(m_input.get())) {
            choice->AskForList(GetDialog() != nullptr ? GetDialog()->GetShowingOwner() : nullptr);
            return true;
        }
        if (auto* choice = dynamic_cast<ComboBoxCtrlC*>(m_input.get()); choice != nullptr && choice->AskForList()) {
            return true;
        }
        // A refused entry still uses up the key; the edit stays open with its text.
        if (!EndEdit()) {
            return true;
        }
        m_subject.Notify(EV_ENTERED, static_cast<unsigned long>(GetId()));
        return true;
    }
    // The key that starts an edit tells the observers.
    const auto beginEdit = [this](const StringC& typed) {
        m_editing = true;
        m_typed = typed;
        m_subject.Notify(EV_EDIT_BEGUN, static_cast<unsigned long>(GetId()));
    };
    if (key == KEY_CURSOR_LEFT || key == KEY_CURSOR_RIGHT) {
        if (!m_input->Step(key == KEY_CURSOR_RIGHT ? 1 : -1)) {
            return false;
        }
        // Set before the notification, so that observers already find the line marked as changed.
        SetChangedByUser(true);
        m_subject.Notify(EV_CHANGED, static_cast<unsigned long>(GetId()));
        return true;
    }
    if (m_input->IsTypingKey(key)) {
        if (!m_editing) {
            // Typing starts from nothing, so the first character replaces the shown value instead
            // of extending it.
            beginEdit(StringC());
        }
        m_typed += StringC(std::u16string(1, TypedCharacter(key)));
        DesktopC::Instance()->Invalidate();
        return true;
    }
    if (key == KEY_PLUS_MINUS && m_input->IsNumeric()) {
        if (!m_editing) {
            // Unlike typing, the sign key starts from the shown value: "12.5" becomes "-12.5", and
            // a second press gives "12.5" again.
            beginEdit(m_input->GetDisplayStr());
        }
        std::u16string text = m_typed.Text();
        if (!text.empty() && text.front() == u'-') {
            text.erase(0, 1);
        } else {
            text.insert(0, 1, u'-');
        }
        m_typed = StringC(std::move(text));
        DesktopC::Instance()->Invalidate();
        return true;
    }
    if (key == KEY_CE) {
        if (GetComboBoxCtrl() != nullptr) {
            return true; // a choice is stepped or chosen from its list, never typed: nothing to take back
        }
        if (m_editing && !m_typed.IsEmpty()) {
            std::u16string text = m_typed.Text();
            text.pop_back();
            m_typed = StringC(std::move(text));
        } else if (!m_editing) {
            // Outside an edit the key opens an empty one, so a following ENTER empties the value
            // where that is allowed. Within an edit it takes back the last character, and does
            // nothing more once the text is empty.
            beginEdit(StringC());
        }
        DesktopC::Instance()->Invalidate();
        return true;
    }
    return false;
}

bool ComboLineCtrlC::EndEdit()
{
    if (!m_editing) {
        // With no edit open there is no text to accept, so the value already in the input is
        // checked instead.
        if (Validate() == IV_Valid) {
            return true;
        }
        DesktopC::Instance()->MessageShow(StringC(INVALID_ENTRY));
        return false;
    }
    // Both are taken before the input changes, for the comparison at the end. Emptiness is
    // compared as well, because an empty and a filled input may show the same text.
    const StringC before = m_input->GetDisplayStr();
    const bool wasEmpty = m_input->IsEmpty();
    if (m_typed.IsEmpty()) {
        if (!GetEmptyAllowed()) {
            // Returning with m_editing still set keeps the typed text for correction, and
            // LeaveFocus then answers false.
            DesktopC::Instance()->MessageShow(StringC(INVALID_ENTRY));
            return false;
        }
        m_input->SetEmpty();
    } else if (!m_input->AcceptText(m_typed)) {
        DesktopC::Instance()->MessageShow(StringC(INVALID_ENTRY));
        return false;
    }
    m_editing = false;
    DesktopC::Instance()->Invalidate();
    // Entering the same value again is no change: typing "5" over a shown "5" ends the edit
    // without EV_CHANGED.
    if (m_input->GetDisplayStr() != before || m_input->IsEmpty() != wasEmpty) {
        SetChangedByUser(true);
        m_subject.Notify(EV_CHANGED, static_cast<unsigned long>(GetId()));
    }
    return true;
}

bool ComboLineCtrlC::LeaveFocus()
{
    // Without an open edit the focus may go at once; Validate is not asked here, only when ENTER
    // reaches EndEdit.
    return !m_editing || EndEdit();
}

std::vector<WidgetC*> ComboLineCtrlC::Children()
{
    // The label comes first and the input, if any, second. The line keeps ownership, and the
    // input's pointer holds only until the input is replaced.
    std::vector<WidgetC*> children{&m_label};
    if (m_input) {
        children.push_back(m_input.get());
    }
    return children;
}

} // namespace GUI
