/*
 * Takes a request packet apart and builds the reply in the same encoding. parseHeader finds the
 * parameters, decodeRequest reads them through XDR, and reply or encodeReply prepares an answer
 * that buildOutput joins into one packet. Reply parameters are settled before the header, because
 * the comma, the checksum and the single-byte form depend on them. Only a pointer to the request
 * parameters is kept, so the packet must stay in place until they are decoded. A failed parse
 * leaves encoding, flags and transaction as they were, so resetRequest belongs before each new
 * packet.
 */
#include "Com/COM_RpcRequest.h"

#include <cstdio>
#include <cstring>

namespace COM {

namespace {

constexpr unsigned char SINGLE_BYTE_REPLY = 0x40;
constexpr unsigned char TEXT_START = '%';
constexpr unsigned char BINARY_START = '!';
constexpr unsigned char FLAG_TRANSACTION = 0x07;
constexpr unsigned char FLAG_RESERVED = 0x18;
constexpr unsigned char FLAG_REPLY = 0x20;
constexpr unsigned char FLAG_CHECKSUM = 0x40;
constexpr unsigned char FLAG_EXTENDED = 0x80;
constexpr unsigned EXTENDED_BYTES = 3;

unsigned char checksumOf(const unsigned char* bytes, size_t length)
{
    unsigned char sum = 0;
    for (size_t i = 0; i < length; ++i) {
        sum = static_cast<unsigned char>(sum + bytes[i]);
    }
    return sum;
}

// A run of 1 to 11 decimal digits.
bool readHeaderNumber(const unsigned char*& cursor, const unsigned char* end, unsigned long long& value)
{
    // Eleven digits stay below 10^11, so the 64-bit value cannot overflow; a twelfth digit fails
    // even after leading zeros. Callers check any narrower range themselves.
    unsigned digits = 0;
    value = 0;
    while (cursor < end && *cursor >= '0' && *cursor <= '9') {
        if (++digits > RpcRequestC::MAX_HEADER_DIGITS) {
            return false;
        }
        value = value * 10 + (*cursor++ - '0');
    }
    return digits > 0;
}

// Skips a field that starts with `mark` and runs to the next '%'.
bool skipField(const unsigned char*& cursor, const unsigned char* end, unsigned char mark)
{
    // A missing field counts as skipped. Only a field that is opened and has no closing '%' fails.
    if (cursor >= end || *cursor != mark) {
        return true;
    }
    const void* close = std::memchr(cursor, TEXT_START, static_cast<size_t>(end - cursor));
    if (close == nullptr) {
        return false;
    }
    cursor = static_cast<const unsigned char*>(close) + 1;
    return true;
}

// The cursor moves only on a match, so a failed call can be used to probe for an optional part.
bool expect(const unsigned char*& cursor, const unsigned char* end, unsigned char c)
{
    if (cursor < end && *cursor == c) {
        ++cursor;
        return true;
    }
    return false;
}

} // namespace

void RpcRequestC::resetAll()
{
    resetRequest();
    binaryAvailable = true;
    accuracy = DEFAULT_ACCURACY;
    freeStrings();
}

void RpcRequestC::resetRequest()
{
    m_binary = false;
    m_extended = false;
    m_checksum = false;
    m_transaction = 0;
    m_params = nullptr;
    m_paramsLength = 0;
    m_headerLength = 0;
    m_replyParamsLength = 0;
    m_header[0] = '\0';
    m_replyParams[0] = '\0';
}

// The object's fields are set only after the whole header has been accepted, but `rpc` may already
// be written when a later part of a text header fails.
unsigned short RpcRequestC::parseHeader(const unsigned char* packet, unsigned short length, unsigned short& rpc)
{
    const unsigned char* const end = packet + length;
    const unsigned char* cursor = packet;
    // Bytes in front of the first possible start mark are ignored, so a line break before
    // "%R1Q,5:" does no harm.
    while (cursor < end && *cursor != SINGLE_BYTE_REPLY && *cursor != BINARY_START && *cursor != TEXT_START) {
        ++cursor;
    }
    if (cursor == end) {
        return RC_COM_NO_REQUEST;
    }
    if (*cursor == SINGLE_BYTE_REPLY) {
        return RC_COM_MALFORMED;
    }
    unsigned long long number = 0;
    if (*cursor++ == TEXT_START) {
        if (!skipField(cursor, end, 'N') || !skipField(cursor, end, 'T') || !expect(cursor, end, 'R')) {
            return RC_COM_MALFORMED;
        }
        // Another digit here is reported as a version mismatch, not as a malformed packet.
        if (!expect(cursor, end, '1')) {
            return RC_COM_VERSION;
        }
        if (!expect(cursor, end, 'Q') || !expect(cursor, end, ',') || !readHeaderNumber(cursor, end, number) ||
            number > 0xFFFF) {
            return RC_COM_MALFORMED;
        }
        rpc = static_cast<unsigned short>(number);
        // The transaction is optional and stays 0 without a comma; a comma with no digits behind
        // it is an error.
        unsigned long long transaction = 0;
        if (expect(cursor, end, ',') && !readHeaderNumber(cursor, end, transaction)) {
            return RC_COM_MALFORMED;
        }
        if (!expect(cursor, end, ':')) {
            return RC_COM_MALFORMED;
        }
        m_binary = false;
        m_transaction = static_cast<unsigned short>(transaction);
    } else {
        // Points back at the '!', because the checksum covers the packet from its first byte.
        const unsigned char* const start = cursor - 1;
        if (cursor >= end) {
            return RC_COM_MALFORMED;
        }
        const unsigned char flags = *cursor++;
        if ((flags & FLAG_RESERVED) != 0) {
            return RC_COM_VERSION;
        }
        if ((flags & FLAG_REPLY) != 0) {
            return RC_COM_MALFORMED;
        }
        const unsigned extra = (flags & FLAG_EXTENDED) != 0 ? EXTENDED_BYTES : 0;
        const unsigned check = (flags & FLAG_CHECKSUM) != 0 ? 1 : 0;
        // Checked once for the rest of the fixed header, before any of it is read: with extra
        // bytes and checksum, 3 + 2 + 1 = 6 bytes must remain.
        if (static_cast<size_t>(end - cursor) < extra + 2 + check) {
            return RC_COM_MALFORMED;
        }
        cursor += extra;
        // Most significant byte first: 0x13 0x8B gives 0x138B, which is 5003.
        rpc = static_cast<unsigned short>(cursor[0] << 8 | cursor[1]);
        cursor += 2;
        if (check != 0) {
            // The sum takes in everything but the checksum byte itself, modulo 256: 0xF0 + 0x20
            // gives 0x10.
            const size_t before = static_cast<size_t>(cursor - start);
            const unsigned char sum = static_cast<unsigned char>(
                checksumOf(start, before) + checksumOf(cursor + 1, static_cast<size_t>(end - cursor - 1)));
            if (sum != *cursor) {
                return RC_COM_CHECKSUM;
            }
            ++cursor;
        }
        m_binary = true;
        m_transaction = flags & FLAG_TRANSACTION;
        m_checksum = check != 0;
        m_extended = extra != 0;
    }
    m_params = cursor;
    m_paramsLength = static_cast<unsigned short>(end - cursor);
    return RC_COM_OK;
}

// Needs the final reply parameters and their length, so it runs last in reply and encodeReply.
void RpcRequestC::buildHeader(unsigned short code)
{
    if (!m_binary) {
        const int written = std::snprintf(reinterpret_cast<char*>(m_header), sizeof m_header, "%%R1P,0,%d:%u",
                                          static_cast<short>(m_transaction), code);
        m_headerLength = static_cast<unsigned short>(written);
        // The comma is part of the header: transaction 7, code 0 and parameter "5" give
        // "%R1P,0,7:0," followed by "5".
        if (m_replyParamsLength > 0 && m_headerLength + 1u < sizeof m_header) {
            m_header[m_headerLength++] = ',';
            m_header[m_headerLength] = '\0';
        }
        return;
    }
    // The short form carries neither transaction nor checksum, even if the request had them.
    if (code == 0 && m_replyParamsLength == 0) {
        m_header[0] = SINGLE_BYTE_REPLY;
        m_headerLength = 1;
        return;
    }
    unsigned short length = 0;
    m_header[length++] = BINARY_START;
    // Transaction 3 with checksum gives 0x03 | 0x20 | 0x40 = 0x63.
    m_header[length++] = static_cast<unsigned char>(m_transaction | FLAG_REPLY | (m_checksum ? FLAG_CHECKSUM : 0) |
                                                    (m_extended ? FLAG_EXTENDED : 0));
    if (m_extended) {
        for (unsigned i = 0; i < EXTENDED_BYTES; ++i) {
            m_header[length++] = 0;
        }
    }
    m_header[length++] = static_cast<unsigned char>(code >> 8);
    m_header[length++] = static_cast<unsigned char>(code);
    if (m_checksum) {
        m_header[length] = static_cast<unsigned char>(checksumOf(m_header, length) +
                                                      checksumOf(m_replyParams, m_replyParamsLength));
        ++length;
    }
    m_headerLength = length;
}

void RpcRequestC::reply(unsigned short code)
{
    m_replyParamsLength = 0;
    m_replyParams[0] = '\0';
    buildHeader(code);
}

// When the routine fails, whatever it wrote is dropped and a complete reply with code 3073 takes
// its place, so a reply is ready for buildOutput either way.
unsigned short RpcRequestC::encodeReply(xdrproc_t routine, void* data, unsigned short code)
{
    XDR xdrs;
    xdrmem_create(&xdrs, m_replyParams, sizeof m_replyParams, XDR_ENCODE, m_binary ? XDR_BINARY : XDR_ASCII);
    xdrs.accuracy = accuracy;
    if (!routine(&xdrs, data)) {
        reply(RC_COM_CANT_ENCODE);
        return RC_COM_CANT_ENCODE;
    }
    unsigned short length = static_cast<unsigned short>(xdr_getpos(&xdrs));
    // A separator left after the last text value is cut off: "1,2," becomes "1,2".
    if (!m_binary && length > 0 && m_replyParams[length - 1] == ',') {
        m_replyParams[--length] = '\0';
    }
    m_replyParamsLength = length;
    buildHeader(code);
    return code;
}

bool RpcRequestC::decodeRequest(xdrproc_t routine, void* data)
{
    XDR xdrs;
    xdrmem_create(&xdrs, const_cast<unsigned char*>(m_params), m_paramsLength, XDR_DECODE,
                  m_binary ? XDR_BINARY : XDR_ASCII);
    // Without a parsed header there are no parameters and the routine is not run. On failure the
    // error reply is already built, so the caller must not build another.
    if (m_params == nullptr || !routine(&xdrs, data)) {
        reply(RC_COM_CANT_DECODE);
        return false;
    }
    return true;
}

unsigned short RpcRequestC::buildOutput(unsigned char* out, unsigned short capacity)
{
    // The NUL needs a byte too: 12 header and 1011 parameter bytes just fill a capacity of 1024.
    // The length is tested again below because reply() changes it; 0 comes back if even the short
    // reply is too long.
    if (static_cast<unsigned>(m_headerLength) + m_replyParamsLength + 1 > capacity) {
        reply(RC_COM_CANT_ENCODE);
    }
    const unsigned short length = static_cast<unsigned short>(m_headerLength + m_replyParamsLength);
    if (length + 1u > capacity) {
        return 0;
    }
    std::memcpy(out, m_header, m_headerLength);
    std::memcpy(out + m_headerLength, m_replyParams, m_replyParamsLength);
    out[length] = '\0';
    return length;
}

// Hands out the lowest free slot as an empty string, or nullptr when all are taken. Slots are
// given back together by freeStrings, after which earlier pointers may be handed out again.
char* RpcRequestC::allocString()
{
    for (unsigned i = 0; i < STRING_SLOTS; ++i) {
        if (!m_slotTaken[i]) {
            m_slotTaken[i] = true;
            m_slots[i][0] = '\0';
            return m_slots[i];
        }
    }
    return nullptr;
}

void RpcRequestC::freeStrings()
{
    for (bool& taken : m_slotTaken) {
        taken = false;
    }
}

} // namespace COM
