#pragma once
// How a failed record-layer call becomes a DbErrorC. Every ST4_* function
// answers with a 16-bit return code; the object layer never passes one
// upwards but maps it here to an error kind and a text.
//
// These are the record-layer storage's getRet and appendReturnCodeText. They
// touch no storage state, so they are free functions that the storage and
// the class mappers call with or without the storage mutex held.
#include <cstdint>
#include <string>

namespace ODM {

// Appends " returned ", the code in decimal with one trailing blank and the
// code's text to `message`, and stores the code's error kind in `kind`
// (`defaultKind` for a code whose meaning is the caller's); a code the table
// does not know appends "(unspecified error)\n" and stores `defaultKind`.
void appendReturnCodeText(short code, std::string& message, unsigned long& kind, unsigned long defaultKind);

// The line naming the unique id of the object concerned with which such a
// message starts.
[[nodiscard]] std::string uniqueIdText(std::uint32_t uniqueId);

// Throws the error for a failed record call: the kind the code maps to (the
// default kind for code 0, for unknown codes and for those whose meaning is
// the caller's), its table text, "\n", the
// message (the name of the failed call, with the code's text for a non-zero
// code), "\n\t\tSource: ", file, " (Ln:", line, ")\n". A default kind outside
// the four error ranges throws 10000 naming that kind instead.
[[noreturn]] void getRet(short code, std::string message, unsigned long defaultKind, const char* file,
                         unsigned long line);

}  // namespace ODM
