/*
 * Gets an answer for a message by one of three routes, tried in this order: a queued answer, the
 * default answer where no box can be shown, and a modal box. The public functions only settle the
 * type, number, text, answer mask and title and hand them to present(). The two routes without a
 * box log their answer together with its source; an answer pressed in the box is not logged here.
 */
#include "appframe/ABL_ShowMessage.h"

#include "appframe/ABL_LogTexts.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_MessageLog.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_PresentationLoop.h"
#include "utilkit/UTL_Format.h"

#include <cstdio>
#include <string>

namespace ABL {

namespace {

using GUI::MessageDialogC;

// What ESC answers: the last answer the mask offers.
long defaultAnswer(long mask)
{
    // The order is the preference: a mask of yes and no (4 + 8 = 12) answers 8, no.
    for (long answer : {MessageDialogC::MBR_NO, MessageDialogC::MBR_YES, MessageDialogC::MBR_CONT}) {
        if ((mask & answer) != 0) {
            return answer;
        }
    }
    return MessageDialogC::MBR_CONT;
}

void logAnswer(unsigned long number, const StringC& text, long answer, const char* source)
{
    const std::string narrow = UTL::NarrowToUtf8(text.View());
    char line[512];
    // snprintf cuts a longer line to 511 bytes and still terminates it.
    std::snprintf(line, sizeof line, szLogMessageAnswered, number, narrow.c_str(), answer, source);
    LogMessage(line);
}

long present(long type, unsigned long number, const StringC& text, long mask, unsigned short titleApp = 0,
             unsigned short titleToken = UTL::TextTableC::NO_TEXT)
{
    long answer = 0;
    if (MessageAnswersC::Take(answer)) {
        logAnswer(number, text, answer, szLogAnswerScripted);
        return answer;
    }
    // A box needs a bound loop and a call from that loop's own thread; any other thread gets the
    // default answer at once.
    if (MessageAnswersC::IsHeadless() || !GUI::PresentationLoopC::IsBound() || !GUI::PresentationLoopC::IsLoopThread()) {
        answer = defaultAnswer(mask);
        logAnswer(number, text, answer, szLogAnswerDefault);
        return answer;
    }
    MessageDialogC box;
    box.SetTxtApplicationId(titleApp);
    box.SetMessageTitle(type, titleToken);
    box.SetMessageStr(text);
    box.SetResultMask(mask);
    return box.Execute();
}

} // namespace

long ShowMessage(const MsgDefC& message)
{
    return present(message.GetType(), message.GetNumber(), message.GetText(), message.GetResultMask(),
                   message.GetTitleApp(), message.GetTitleToken());
}

long ShowMessageBox(long type, unsigned long number, const MsgInfoC& info)
{
    const long mask = type == MessageDialogC::MT_Query ? MessageDialogC::MBR_YES | MessageDialogC::MBR_NO
                                                      : MessageDialogC::MBR_CONT;
    return present(type, number, info.GetText(), mask);
}

long ShowMessageBox(long type, unsigned long number, const MsgInfoC& info, long resultMask)
{
    return present(type, number, info.GetText(), resultMask);
}

} // namespace ABL
