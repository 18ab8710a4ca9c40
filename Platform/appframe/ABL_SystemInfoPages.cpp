/*
 * Gives three read-only pages their first lines, each handed to the base class as a label token
 * and a string input type.
 */
#include "appframe/ABL_SystemInfoPages.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_INSTRUMENT = 7686;
constexpr unsigned short TOK_SERIAL_NO = 7687;
constexpr unsigned short TOK_EQUIPMENT_NO = 7688;
constexpr unsigned short TOK_FIRMWARE = 7689;
constexpr unsigned short TOK_BUILD = 7690;
constexpr unsigned short TOK_VERSION = 7691;
constexpr auto SYSTEM_INFO_PAGES_STRING = GUI::ComboLineCtrlC::IC_String;

} // namespace

// The pairs follow the order of BaseLineT, so a new line belongs in both places.
InstrumentInfoDialogC::InstrumentInfoDialogC()
    : ReadOnlyLinesPageC({{TOK_INSTRUMENT, SYSTEM_INFO_PAGES_STRING}, {TOK_SERIAL_NO, SYSTEM_INFO_PAGES_STRING}, {TOK_EQUIPMENT_NO, SYSTEM_INFO_PAGES_STRING}})
{
}

VersionDialogC::VersionDialogC() : ReadOnlyLinesPageC({{TOK_FIRMWARE, SYSTEM_INFO_PAGES_STRING}, {TOK_BUILD, SYSTEM_INFO_PAGES_STRING}}) {}

// Label 0 because the second line gets its label later.
ApplVersionDialogC::ApplVersionDialogC() : ReadOnlyLinesPageC({{TOK_VERSION, SYSTEM_INFO_PAGES_STRING}, {0, SYSTEM_INFO_PAGES_STRING}}) {}

} // namespace ABL
