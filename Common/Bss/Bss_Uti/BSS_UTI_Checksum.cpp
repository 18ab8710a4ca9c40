/*
 * Adds bytes to the caller's running sum, from a buffer or through forEachStreamByte; the sum
 * wraps modulo 65536 (0xFFFF + 2 gives 1), and byte order does not affect it.
 */
#include "Bss/Bss_Uti/BSS_UTI_Checksum.h"

#include "Bss/Bss_Uti/BSS_UTI_StreamBytes.h"

namespace BSS::UTI {

void ChecksumC::calc(const unsigned char* data, unsigned long n, unsigned short& sum)
{
    for (unsigned long i = 0; i < n; ++i) {
        sum = static_cast<unsigned short>(sum + data[i]);
    }
}

long ChecksumC::calc(std::istream& in, unsigned long n, unsigned short& sum)
{
    return forEachStreamByte(
        in, n,
        [](unsigned char byte, unsigned long, void* c) {
            auto* s = static_cast<unsigned short*>(c);
            *s = static_cast<unsigned short>(*s + byte);
        },
        &sum);
}

} // namespace BSS::UTI
