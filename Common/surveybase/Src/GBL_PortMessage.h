#pragma once
// The device messages of the link monitors: the desktop's message line and
// the message log, both beginning with the port prefix ("Port n:").
#include "utilkit/String.h"

namespace GBL {

// Text token 4078 followed by ":", formatted with the port number.
StringC PortPrefix(unsigned int port);

// Shows prefix + text on the message line and logs prefix + logText (the
// prefix alone when logText is null).
void ShowPortMessage(const StringC& prefix, const StringC& text, const char* logText);

// Writes prefix + text to the message log.
void LogPortMessage(const StringC& prefix, const char* text);

} // namespace GBL
