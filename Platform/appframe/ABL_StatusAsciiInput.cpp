/*
 * Shows the last record of the ASCII input as text lines: its port, then the text of each pattern
 * that matched. The base page empties the lines before it calls Fill, so Fill writes only what the
 * record holds and the rest stays blank. The controller adds the title and creates the page.
 */
#include "appframe/ABL_StatusAsciiInput.h"

#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputData.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "utilkit/UTL_TextConvert.h"

namespace ABL {

namespace {

constexpr unsigned short STATUS_ASCII_INPUT_TOK_PORT = 4220;
// "Input 1" to "Input 4".
constexpr unsigned short TOK_INPUT_1 = 7744;
constexpr unsigned short TOK_INPUT_2 = 7745;
constexpr unsigned short TOK_INPUT_3 = 7746;
constexpr unsigned short TOK_INPUT_4 = 7747;
constexpr unsigned short STATUS_ASCII_INPUT_TOK_TITLE = 7748;
constexpr auto STATUS_ASCII_INPUT_STRING = GUI::ComboLineCtrlC::IC_String;

} // namespace

StatusAsciiInputDlgC::StatusAsciiInputDlgC()
    : StatusPageC({{STATUS_ASCII_INPUT_TOK_PORT, STATUS_ASCII_INPUT_STRING},
                   {TOK_INPUT_1, STATUS_ASCII_INPUT_STRING},
                   {TOK_INPUT_2, STATUS_ASCII_INPUT_STRING},
                   {TOK_INPUT_3, STATUS_ASCII_INPUT_STRING},
                   {TOK_INPUT_4, STATUS_ASCII_INPUT_STRING}})
{
}

void StatusAsciiInputDlgC::Fill(CSC::CommonStatusControllerC* status)
{
    CDV::ASC::AsciiInputDataT record{};
    // A record that matched no pattern counts as none, so even its port is not shown.
    if (status == nullptr || status->getAsciiInputData(record) != CPI::RC_OK || record.anyMatch == 0) {
        return;
    }
    StringC port;
    (void)port.Format(u"%u", static_cast<unsigned>(record.source)); // fixed format
    SetBaseLineText(LINE_PORT, port);
    for (unsigned pattern = 0; pattern < CDV::ASC::AsciiInputDataT::PATTERN_COUNT; ++pattern) {
        if (record.matched[pattern] != 0) {
            SetBaseLineText(LINE_INPUT_1 + pattern,
                            UTL::AsciiToUnicode(record.text[pattern], CDV::ASC::AsciiInputDataT::TEXT_SIZE));
        }
    }
}

StatusAsciiInputControllerC::StatusAsciiInputControllerC() : StatusScreenBaseC(STATUS_ASCII_INPUT_TOK_TITLE) {}

} // namespace ABL
