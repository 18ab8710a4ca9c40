#pragma once
// Shared reading loop of the stream checksums.
#include <iosfwd>

namespace BSS::UTI {

// Feeds the next n bytes of a stream (0xFFFFFFFF: to its end) to `consume`
// with their position. The end of the stream gives RC_OK with the stream
// state cleared; another read failure gives RC_NOTOK.
[[nodiscard]] long forEachStreamByte(std::istream& in, unsigned long n, void (*consume)(unsigned char, unsigned long, void*),
                       void* context);

} // namespace BSS::UTI
