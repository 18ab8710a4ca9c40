#include "appframe/ABL_SystemInfoPages.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_INSTRUMENT = 7686;
constexpr unsigned short TOK_SERIAL_NO = 7687;
constexpr unsigned short TOK_EQUIPMENT_NO = 7688;
constexpr unsigned short TOK_FIRMWARE = 7689;
constexpr unsigned short TOK_BUILD = 7690;
constexpr unsigned short TOK_VERSION = 7691;
constexpr auto STRING = GUI::ComboLineCtrlC::IC_String;

} // namespace

InstrumentInfoDialogC::InstrumentInfoDialogC()
    : ReadOnlyLinesPageC({{TOK_INSTRUMENT, STRING}, {TOK_SERIAL_NO, STRING}, {TOK_EQUIPMENT_NO, STRING}})
{
}

VersionDialogC::VersionDialogC() : ReadOnlyLinesPageC({{TOK_FIRMWARE, STRING}, {TOK_BUILD, STRING}}) {}

ApplVersionDialogC::ApplVersionDialogC() : ReadOnlyLinesPageC({{TOK_VERSION, STRING}, {0, STRING}}) {}

} // namespace ABL
