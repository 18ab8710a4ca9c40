#include "appframe/ABL_SystemInfoPages.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_INSTRUMENT = 7686;
constexpr unsigned short TOK_SERIAL_NO = 7687;
constexpr unsigned short TOK_EQUIPMENT_NO = 7688;
constexpr unsigned short TOK_FIRMWARE = 7689;
constexpr unsigned short TOK_BUILD = 7690;
constexpr unsigned short TOK_VERSION = 7691;

} // namespace

SystemInfoPageC::SystemInfoPageC(std::initializer_list<unsigned short> labels)
{
    long id = 1;
    for (const unsigned short label : labels) {
        auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
        line->SetId(id++);
        if (label != 0) {
            line->SetTextTok(label);
        }
        line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        AddCtrl(line);
        m_lines.push_back(line);
    }
}

GUI::ComboLineCtrlC* SystemInfoPageC::GetBaseLine(unsigned number) const
{
    return number >= 1 && number <= m_lines.size() ? m_lines[number - 1] : nullptr;
}

void SystemInfoPageC::SetBaseLineText(unsigned number, const StringC& text)
{
    if (GUI::ComboLineCtrlC* line = GetBaseLine(number)) {
        line->GetStringInputCtrl()->SetValueStr(text);
    }
}

InstrumentInfoDialogC::InstrumentInfoDialogC() : SystemInfoPageC({TOK_INSTRUMENT, TOK_SERIAL_NO, TOK_EQUIPMENT_NO}) {}

VersionDialogC::VersionDialogC() : SystemInfoPageC({TOK_FIRMWARE, TOK_BUILD}) {}

ApplVersionDialogC::ApplVersionDialogC() : SystemInfoPageC({TOK_VERSION, 0}) {}

} // namespace ABL
