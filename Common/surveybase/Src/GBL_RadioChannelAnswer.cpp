/*
 * Turns a radio's result code into one of three answers, then reports that answer twice: as a text
 * token on the dialog's message line and as a fixed text in the log. Both reports start with the
 * same port prefix.
 */
#include "GBL_RadioChannelAnswer.h"

#include "GBL_PortMessage.h"

#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_LogTexts.h"
#include "uikit/GUI_Dialog.h"

#include <cstdio>

namespace GBL {

namespace {

constexpr unsigned short RADIO_CHANNEL_ANSWER_NO_RESPONSE_TOK = 7543;
constexpr unsigned short NOT_SWITCHED_TOK = 7544;
constexpr unsigned short SWITCHED_TO_TOK = 7545;

} // namespace

RadioAnswerT RadioAnswerOf(long rc)
{
    if (rc == CPI::RC_OK) {
        return RadioAnswerT::Switched;
    }
    if (rc == CPI::RC_NOTOK || rc == CPI::RC_IVRESULT) {
        return RadioAnswerT::NotSwitched;
    }
    // Any code not matched above ends here, so an unfamiliar error reads as no response rather
    // than as a refusal.
    return RadioAnswerT::NoResponse;
}

void ShowRadioAnswer(GUI::BaseDialogC& dialog, unsigned int port, RadioAnswerT answer, short channel)
{
    const StringC prefix = PortPrefix(port);
    switch (answer) {
    // Only this case uses channel; the other two ignore it, which is why callers may leave it at
    // 0.
    case RadioAnswerT::Switched: {
        StringC text;
        (void)text.Format(StringC(0, SWITCHED_TO_TOK), static_cast<int>(channel)); // a missing text shows its token
        dialog.ShowMsgStr(prefix + text);
        // snprintf cuts a longer text to 63 characters plus the terminating null.
        char log[64] = {};
        (void)std::snprintf(log, sizeof log, ABL::szLogRadioChannelSwitchedTo, static_cast<int>(channel));
        LogPortMessage(prefix, log);
        return;
    }
    case RadioAnswerT::NotSwitched:
        dialog.ShowMsgStr(prefix + StringC(0, NOT_SWITCHED_TOK));
        LogPortMessage(prefix, ABL::szLogRadioChannelNotSwitched);
        return;
    case RadioAnswerT::NoResponse:
        dialog.ShowMsgStr(prefix + StringC(0, RADIO_CHANNEL_ANSWER_NO_RESPONSE_TOK));
        LogPortMessage(prefix, ABL::szLogNoResponseFromRadio);
        return;
    }
}

} // namespace GBL
