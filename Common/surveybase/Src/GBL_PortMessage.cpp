/*
 * Builds one port prefix and puts it before both the message line's text and the log's text, so
 * the two carry the same port number.
 */
#include "GBL_PortMessage.h"

#include "appframe/ABL_MessageLog.h"
#include "uikit/GUI_Desktop.h"
#include "utilkit/UTL_Format.h"

#include <string>

namespace GBL {

namespace {

constexpr unsigned short PORT_PREFIX_TOK = 4078;

} // namespace

StringC PortPrefix(unsigned int port)
{
    StringC prefix;
    (void)prefix.Format(StringC(0, PORT_PREFIX_TOK) + u":", port); // a missing text shows its token instead
    return prefix;
}

void LogPortMessage(const StringC& prefix, const char* text)
{
    // The log line is assembled as UTF-8 bytes, so the prefix is converted before the plain text
    // is appended.
    std::string line = UTL::NarrowToUtf8(prefix.View());
    if (text != nullptr) {
        line += text;
    }
    ABL::LogMessage(line.c_str());
}

void ShowPortMessage(const StringC& prefix, const StringC& text, const char* logText)
{
    GUI::DesktopC::Instance()->MessageShow(prefix + text);
    LogPortMessage(prefix, logText);
}

} // namespace GBL
