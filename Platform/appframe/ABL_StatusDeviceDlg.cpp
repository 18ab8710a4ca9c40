/*
 * Lays out the three lines of a device's status page and writes the port number into the last.
 */
#include "appframe/ABL_StatusDeviceDlg.h"

namespace ABL {

namespace {

constexpr unsigned short STATUS_DEVICE_DLG_TOK_DEVICE = 7704;
constexpr unsigned short STATUS_DEVICE_DLG_TOK_TYPE = 5388;
constexpr unsigned short STATUS_DEVICE_DLG_TOK_PORT = 4220;

} // namespace

StatusDeviceDlgC::StatusDeviceDlgC()
    : ReadOnlyLinesPageC({{STATUS_DEVICE_DLG_TOK_DEVICE, GUI::ComboLineCtrlC::IC_String},
                          {STATUS_DEVICE_DLG_TOK_TYPE, GUI::ComboLineCtrlC::IC_String},
                          {STATUS_DEVICE_DLG_TOK_PORT, GUI::ComboLineCtrlC::IC_Integer}})
{
}

void StatusDeviceDlgC::SetPortNumber(long port)
{
    // The port is an integer line, so its number goes through the value control, not in as text.
    GetBaseLine(LINE_PORT)->GetValueInputCtrl()->SetValueStd(static_cast<double>(port));
}

} // namespace ABL
