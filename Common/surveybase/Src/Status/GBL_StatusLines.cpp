/*
 * Creates the lines of status pages and writes their values. Each writer looks up the input
 * control that fits its kind of value and does nothing if the line is null or has no such control,
 * so pages can write without checking first. Token and ASCII texts both pass through ShowText.
 */
#include "Status/GBL_StatusLines.h"

#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/UTL_Format.h"

namespace GBL::StatusLines {

GUI::ComboLineCtrlC* Add(GUI::StandardDialogC& page, unsigned short token, GUI::ComboLineCtrlC::InputControlT kind)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    if (token != 0) {
        line->SetTextTok(token);
    }
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a line not yet on a page takes every state
    (void)page.AddCtrl(line); // a new line without an id: always taken
    return line;
}

void ShowText(GUI::ComboLineCtrlC* line, const StringC& text)
{
    if (GUI::EditStringCtrlC* input = line != nullptr ? line->GetStringInputCtrl() : nullptr) {
        input->SetValueStr(text);
    }
}

void ShowToken(GUI::ComboLineCtrlC* line, unsigned short token)
{
    ShowText(line, StringC(0, token));
}

void ShowAscii(GUI::ComboLineCtrlC* line, const char* text)
{
    ShowText(line, StringC(UTL::WidenUtf8(text)));
}

// Nothing happens when the line has no value input, as with a null line.
void ShowNumber(GUI::ComboLineCtrlC* line, double value)
{
    if (GUI::EditValueCtrlC* input = line != nullptr ? line->GetValueInputCtrl() : nullptr) {
        input->SetValueStd(value);
    }
}

void ShowTime(GUI::ComboLineCtrlC* line, double mjd)
{
    // GetInputCtrl returns a general control, so the cast finds out whether this is a time line; a
    // line of another kind stays unchanged.
    if (auto* input = line != nullptr ? dynamic_cast<GUI::EditTimeCtrlC*>(line->GetInputCtrl()) : nullptr) {
        input->SetValue(mjd);
    }
}

void Clear(GUI::ComboLineCtrlC* line)
{
    if (line != nullptr && line->GetInputCtrl() != nullptr) {
        line->GetInputCtrl()->SetEmpty();
    }
}

} // namespace GBL::StatusLines
