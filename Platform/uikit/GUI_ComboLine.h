#pragma once
// A dialog line: a label, a colon and one typed input chosen by its input
// kind, with an optional unit text behind the value.
//
// Decisions of this toolkit:
// - Kinds: 1 string, 2 integer, 3 floating, 5 value (with unit text), 6
//   time of day, 7 date, 9 distance, 10 angle, 13 bearing, 14 horizontal angle, 16
//   pressure, 17 temperature, 20 fraction, 23 choice list, 24 list-backed
//   choice (installed with SetInputCtrl), 25 grade. 24 starts without an
//   input; any kind may be given another input with SetInputCtrl.
// - The label runs from the left edge; the colon stands at the colon
//   position (pixels; 10 character widths unless set) and the value starts
//   two characters after it, its unit one character after the value.
// - SetValueBelowLabel: the line is two rows high, the label whole on the
//   first with the colon right after it, the value on the second, two
//   characters in: a long label and a long value (a record's name of up to
//   32 characters) both stay whole. The colon position does not move it.
// - Only a CS_ReadWrite line is edited. An edit that ends with a value the
//   input refuses keeps the focus on the line and shows why on the message
//   line. A taken value that differs from the one before marks the line
//   changed by the user and notifies the line's subject with EV_CHANGED (the
//   line id). The key that starts an edit (a character, +/- or CE) notifies EV_EDIT_BEGUN (the line id): the
//   line is being edited. CE on a choice of items (kind 23) starts no edit and leaves the chosen item: a choice
//   takes no typed text, so an edit begun by CE could only end with no item chosen. ENTER notifies EV_ENTERED (the line id) after the edit has been taken; it is not sent
//   when the entry was refused. A new choice of a choice input notifies EV_CHANGED on the line as well. ENTER on a
//   list-backed choice (kind 24) asks for its whole list instead of
//   confirming (GUI_ComboBoxDyn.h).
// - Validate: 2 when the input is empty and empty is not allowed, else 0.
// - SetInputControl changes the line's kind: a fresh empty input of the new
//   kind replaces the one it had (lines that show either an angle or a
//   distance by a setting switch so).
#include "uikit/GUI_EditCtrl.h"

#include <memory>

namespace GUI {

class ComboLineCtrlC : public BaseCtrlC, public InputValidationC {
public:
    enum InputControlT {
        IC_String = 1, IC_Integer = 2, IC_Float = 3, IC_Value = 5, IC_Time = 6, IC_Date = 7, IC_Distance = 9, IC_Angle = 10,
        IC_Bearing = 13, IC_HzAngle = 14, IC_Pressure = 16, IC_Temperature = 17, IC_Fraction = 20,
        IC_ComboBox = 23, IC_ComboBoxDyn = 24, IC_Grade = 25
    };
    // The events of the line's subject; the parameter is the line id.
    static constexpr unsigned short EV_CHANGED = 1;    // a new value taken or chosen
    static constexpr unsigned short EV_EDIT_BEGUN = 5; // a key started an edit
    static constexpr unsigned short EV_ENTERED = 6;    // ENTER took the value
    // The colon position a line starts with, in character widths.
    static constexpr int DEFAULT_COLON_CHARS = 10;

    explicit ComboLineCtrlC(InputControlT kind);
    ~ComboLineCtrlC() override;

    InputControlT GetInputKind() const { return m_kind; }
    // Replaces the input (the line owns it from now on); false for null.
    [[nodiscard]] bool SetInputCtrl(EditCtrlC* input);
    EditCtrlC* GetInputCtrl() const { return m_input.get(); }
    void SetInputControl(InputControlT kind);
    EditStringCtrlC* GetStringInputCtrl() const;
    EditValueCtrlC* GetValueInputCtrl() const;
    ComboBoxCtrlC* GetComboBoxCtrl() const;
    TextCtrlC* GetTextCtrl() { return &m_label; }
    void SetTextTok(unsigned short token, unsigned short appId = 0) { m_label.SetTextTok(token, appId); }

    void SetAutoColon(bool autoColon) { m_autoColon = autoColon; }
    bool GetAutoColon() const { return m_autoColon; }
    void SetValueBelowLabel(bool below);
    bool IsValueBelowLabel() const { return m_valueBelow; }
    void SetColonPosition(short pixels) { m_colon = pixels; }
    short GetColonPosition() const { return m_colon; }
    OBS::SubjectC* GetSubject() { return &m_subject; }
    // The text shown for the value (what is being typed while editing).
    StringC GetShownValue() const;
    bool IsEditing() const { return m_editing; }

    bool IsEmpty() const override;
    int GetHeight() const override;

    void OnPreShow() override;
    void Paint(CanvasC& canvas, const RectT& area, bool focused) override;
    bool HandleKey(char16_t key) override;
    [[nodiscard]] bool LeaveFocus() override;

protected:
    // The text painted behind the value (its unit).
    virtual StringC GetValueAddOn() const;
    // The label, then the input.
    std::vector<WidgetC*> Children() override;

private:
    [[nodiscard]] bool EndEdit();

    InputControlT m_kind;
    TextCtrlC m_label;
    std::unique_ptr<EditCtrlC> m_input;
    OBS::SubjectC m_subject;
    short m_colon;
    bool m_autoColon = true;
    bool m_valueBelow = false;
    bool m_editing = false;
    StringC m_typed;
};

// A combo line with a one-character second add-on behind the value and its
// unit.
class ExtendedComboLineCtrlC : public ComboLineCtrlC {
public:
    using ComboLineCtrlC::ComboLineCtrlC;

    void SetSecondAddOn(const StringC& text);
    const StringC& GetSecondAddOn() const { return m_secondAddOn; }

protected:
    StringC GetValueAddOn() const override;

private:
    StringC m_secondAddOn;
};

} // namespace GUI
