#pragma once
// What a radio's answer to a channel request tells the user: one text after
// the port prefix ("Port n:") on the dialog's message line, and the same
// event, in the framework's words, in the message log. The radio channel
// dialogs and the reference-station scan switch channels and speak alike.
#include "utilkit/String.h"

namespace GUI {
class BaseDialogC;
}

namespace GBL {

enum class RadioAnswerT {
    Switched,    // text 7545 with the channel
    NotSwitched, // text 7544
    NoResponse   // text 7543
};

// What a radio's result code to `setChannel` means: RC_OK switched,
// RC_NOTOK or RC_IVRESULT refused, anything else no (usable) response.
[[nodiscard]] RadioAnswerT RadioAnswerOf(long rc);

// Shows the answer on the dialog's message line and logs it.
void ShowRadioAnswer(GUI::BaseDialogC& dialog, unsigned int port, RadioAnswerT answer, short channel = 0);

} // namespace GBL
