/*
 * Joins a conversion error's text and point name into one message, which is finished before the
 * base class is constructed.
 */
#include "appframe/ABL_CvtErrorMsgInfo.h"

#include "CVT_Error.h"
#include "utilkit/UTL_Format.h"

#include <string>

namespace ABL {

namespace {

StringC textOf(const CVT::ErrorC& error)
{
    std::u16string text = UTL::WidenUtf8(error.what());
    const char16_t* point = error.what_t();
    // A null or empty name adds nothing, not even the colon.
    if (point != nullptr && *point != u'\0') {
        text += u": ";
        text += point;
    }
    return StringC(text);
}

} // namespace

CvtErrorMsgInfoC::CvtErrorMsgInfoC(const CVT::ErrorC& error) : MsgInfoC(textOf(error))
{
}

} // namespace ABL
