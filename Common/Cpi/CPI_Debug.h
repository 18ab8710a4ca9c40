#pragma once
// Debug output of the applications on the terminal's serial port.

namespace CPI {

// Formats like printf and writes the text to the terminal's serial port; does
// nothing when there is no such port. A text longer than 511 characters is
// reported with a panic and its first 511 characters are written.
void DbgPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace CPI
