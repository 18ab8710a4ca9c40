/*
 * Reads a stream in chunks and passes each byte to a plain callback, whose state travels through
 * the context pointer. Positions count from the start of the call.
 */
#include "Bss/Bss_Uti/BSS_UTI_StreamBytes.h"

#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <istream>

namespace BSS::UTI {

namespace {
constexpr unsigned long c_toEnd = 0xFFFFFFFFUL;
constexpr std::streamsize c_chunk = 4096;
} // namespace

long forEachStreamByte(std::istream& in, unsigned long n, void (*consume)(unsigned char, unsigned long, void*),
                       void* context)
{
    char buffer[c_chunk];
    unsigned long position = 0;
    while (n == c_toEnd || position < n) {
        // Asking for no more than the rest of n leaves later bytes in the stream.
        const std::streamsize want =
            n == c_toEnd ? c_chunk : static_cast<std::streamsize>(std::min<unsigned long>(c_chunk, n - position));
        in.read(buffer, want);
        const std::streamsize got = in.gcount();
        for (std::streamsize i = 0; i < got; ++i) {
            consume(static_cast<unsigned char>(buffer[i]), position++, context);
        }
        // Tested before the general failure, because a short read sets eofbit and failbit
        // together.
        if (in.eof()) {
            in.clear();
            return CPI::RC_OK;
        }
        if (!in) {
            return CPI::RC_NOTOK;
        }
    }
    return CPI::RC_OK;
}

} // namespace BSS::UTI
