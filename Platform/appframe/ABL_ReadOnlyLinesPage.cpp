#include "appframe/ABL_ReadOnlyLinesPage.h"

namespace ABL {

ReadOnlyLinesPageC::ReadOnlyLinesPageC(LinesT lines)
{
    long id = 1;
    for (const auto& [label, kind] : lines) {
        auto* line = new GUI::ComboLineCtrlC(kind);
        line->SetId(id++);
        if (label != 0) {
            line->SetTextTok(label);
        }
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state: never refused
        (void)AddCtrl(line); // a new line with an id of its own: never refused
        m_lines.push_back(line);
    }
}

GUI::ComboLineCtrlC* ReadOnlyLinesPageC::GetBaseLine(unsigned number) const
{
    return number >= 1 && number <= m_lines.size() ? m_lines[number - 1] : nullptr;
}

void ReadOnlyLinesPageC::SetBaseLineText(unsigned number, const StringC& text)
{
    GUI::ComboLineCtrlC* line = GetBaseLine(number);
    if (GUI::EditStringCtrlC* input = line != nullptr ? line->GetStringInputCtrl() : nullptr) {
        input->SetValueStr(text);
    }
}

} // namespace ABL
