#pragma once
// The message log of the framework: the user's history of what happened,
// kept by the firmware's message logger.
//
// Decisions of this stand-in:
// - LogMessage hands the line to the message logger of the running system;
//   without a running system the line is dropped (logging never fails the
//   caller). The logger makes one line of it and cuts what is too long.
// - The texts come from ABL_LogTexts.h; callable from any thread.
namespace ABL {

void LogMessage(const char* text);

} // namespace ABL
