/*
 * Converts the common header between its raw bytes and a struct, and computes its checksum. Both
 * directions walk a cursor through the same field order, so a change to one must be matched in the
 * other and in the offset helpers. Two names of variable length shift the fields behind them,
 * which is why sizes are checked again as each length becomes known. The checksum is neither
 * verified when decoding nor computed when encoding; that is left to the caller.
 */
#include "Lod/Lod_Lge/LOD_LGE_CommonPhyHdr.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_CRC16.h"

#include <cstring>

namespace LOD::LGE {

unsigned long encodedLength(const CommonPhyHdrT& header)
{
    // The native name counts double because its characters take two bytes: lengths 8 and 3 give 40
    // + 8 + 6 = 54.
    return MIN_HEADER_LENGTH + header.uiNameLength + 2ul * header.uiNativeNameLength;
}

namespace {

bool nameLengthOk(unsigned length)
{
    // 99 is the longest length that leaves room for the terminator in the name arrays.
    if (length >= NAME_CAPACITY) {
        SYS_panicDbg("unNameLength < 100", SYS_PANIC_TYPE, static_cast<long>(length), 0, __FILE_NAME__, __LINE__);
        return false;
    }
    return true;
}

} // namespace

bool decodeCommonPhyHdr(const unsigned char* raw, unsigned long size, CommonPhyHdrT& header)
{
    using namespace BSS::BIO;
    // Guarantees that the fixed fields up to the name length can be read. The header's own length
    // field is stored but not compared with size.
    if (raw == nullptr || size < MIN_HEADER_LENGTH) {
        return false;
    }
    const unsigned char* cursor = raw;
    header.uiHeaderLength = inUint16_t(cursor);
    header.uiObjectType = inUint16_t(cursor);
    header.uiMinorVersion = inUint16_t(cursor);
    header.uiMajorVersion = inUint16_t(cursor);
    const unsigned n = *cursor++;
    // The 40 bytes already include the fixed fields behind the name, so passing this also covers
    // every read up to the native name length. A failure from here on leaves the struct partly
    // overwritten.
    if (!nameLengthOk(n) || MIN_HEADER_LENGTH + n > size) {
        return false;
    }
    header.uiNameLength = static_cast<uint8_t>(n);
    std::memcpy(header.szName, cursor, n);
    header.szName[n] = '\0';
    cursor += n;
    header.ulBodyLength = inUint32_t(cursor);
    header.uiBodyCRC = inUint16_t(cursor);
    header.ulBodyOffset = inUint32_t(cursor);
    header.uiHeaderFormat = *cursor++;
    header.uiReserved = *cursor++;
    header.uiHeaderCRC = inUint16_t(cursor);
    header.ulReserved1 = inUint32_t(cursor);
    header.ucDay = *cursor++;
    header.ucMonth = *cursor++;
    header.uiYear = inUint16_t(cursor);
    const unsigned w = *cursor++;
    // With a 4-byte name and size 50, three native characters just fit (40 + 4 + 6), while four
    // need 52 and are refused.
    if (!nameLengthOk(w) || MIN_HEADER_LENGTH + n + 2ul * w > size) {
        return false;
    }
    header.uiNativeNameLength = static_cast<uint8_t>(w);
    for (unsigned i = 0; i < w; ++i) {
        header.wszNativeName[i] = static_cast<char16_t>(inUint16_t(cursor));
    }
    header.wszNativeName[w] = u'\0';
    header.ulReserved2 = inUint32_t(cursor);
    header.ulReserved3 = inUint32_t(cursor);
    return true;
}

bool encodeCommonPhyHdr(const CommonPhyHdrT& header, unsigned char* raw, unsigned long size)
{
    using namespace BSS::BIO;
    // The name limits keep the copies below inside the struct's arrays. All checks come before the
    // first write, so a refusal leaves raw unchanged.
    if (raw == nullptr || header.uiNameLength >= NAME_CAPACITY || header.uiNativeNameLength >= NAME_CAPACITY ||
        encodedLength(header) > size) {
        return false;
    }
    unsigned char* cursor = raw;
    outUint16_t(cursor, header.uiHeaderLength);
    outUint16_t(cursor, header.uiObjectType);
    outUint16_t(cursor, header.uiMinorVersion);
    outUint16_t(cursor, header.uiMajorVersion);
    outUint8_t(cursor, header.uiNameLength);
    std::memcpy(cursor, header.szName, header.uiNameLength);
    cursor += header.uiNameLength;
    outUint32_t(cursor, header.ulBodyLength);
    outUint16_t(cursor, header.uiBodyCRC);
    outUint32_t(cursor, header.ulBodyOffset);
    outUint8_t(cursor, header.uiHeaderFormat);
    outUint8_t(cursor, header.uiReserved);
    // Written as it stands in the struct. The checksum covers the raw bytes, so they must be
    // complete before calcHeaderCRC can give the final value.
    outUint16_t(cursor, header.uiHeaderCRC);
    outUint32_t(cursor, header.ulReserved1);
    outUint8_t(cursor, header.ucDay);
    outUint8_t(cursor, header.ucMonth);
    outUint16_t(cursor, header.uiYear);
    outUint8_t(cursor, header.uiNativeNameLength);
    for (unsigned i = 0; i < header.uiNativeNameLength; ++i) {
        outUint16_t(cursor, header.wszNativeName[i]);
    }
    outUint32_t(cursor, header.ulReserved2);
    outUint32_t(cursor, header.ulReserved3);
    return true;
}

uint16_t calcHeaderCRC(const unsigned char* raw, unsigned long length, unsigned nameLength)
{
    unsigned short crc = 0;
    // The offset tells the calculation where the checksum field lies, 29 for an 8-byte name.
    // nameLength must therefore match the name length in raw, or other bytes would be left out of
    // the sum.
    BSS::UTI::CRC16C::calc(raw, length, crc, headerCRCOffset(nameLength));
    return crc;
}

} // namespace LOD::LGE
