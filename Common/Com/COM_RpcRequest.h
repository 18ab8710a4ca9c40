#pragma once
// One remote procedure call being served: its header as parsed from the
// request packet (encoding, transaction number, checksum and extended-header
// bits), its parameter text, and the reply built for it. Also holds the
// protocol settings that last across requests (binary-available flag and
// the digits of doubles in text replies) and the four string slots that
// server stubs take their texts from.
//
// Packets:
//   text    "%" ["N".."%"] ["T".."%"] "R1Q," rpc ["," transaction] ":" parameters
//           reply "%R1P,0," transaction ":" code ["," parameters]
//   binary  '!' flags [3 extra bytes] rpc/code (MSB first) [checksum] parameters
//           flags: bits 0-2 transaction, 3-4 zero, 5 reply, 6 checksum, 7 extra bytes;
//           a reply with code 0 and no parameters is the single byte 0x40.
#include "Com/COM_Xdr.h"

#include <cstdint>

namespace COM {

constexpr unsigned short COM_MAX_PACKET_SIZE = 1024;

// Protocol codes.
constexpr unsigned short RC_COM_OK = 0;
constexpr unsigned short RC_COM_CANT_ENCODE = 3073;
constexpr unsigned short RC_COM_MALFORMED = 3078;
constexpr unsigned short RC_COM_VERSION = 3079;
constexpr unsigned short RC_COM_CANT_DECODE = 3080;
constexpr unsigned short RC_COM_UNKNOWN_RPC = 3081;
constexpr unsigned short RC_COM_NO_REQUEST = 3094;
constexpr unsigned short RC_COM_CHECKSUM = 3101;
// The reply of a request that the server could not take (low byte of
// RC_SYSBUSY).
constexpr unsigned short RC_COM_BUSY = 13;

class RpcRequestC {
public:
    static constexpr unsigned HEADER_SIZE = 84;
    static constexpr unsigned STRING_SLOTS = 4;
    static constexpr unsigned STRING_SIZE = 1024;
    static constexpr short DEFAULT_ACCURACY = 15;
    // Digits of a number in a text header.
    static constexpr unsigned MAX_HEADER_DIGITS = 11;

    RpcRequestC() = default;
    RpcRequestC(const RpcRequestC&) = delete;
    RpcRequestC& operator=(const RpcRequestC&) = delete;

    // Everything back to its initial state, settings included.
    void resetAll();
    // Forgets the previous request: text encoding, flags and transaction 0,
    // no reply.
    void resetRequest();

    // Parses the header of `packet` (NUL-terminated after `length`). On 0
    // the RPC number is in `rpc` and the parameters are remembered.
    [[nodiscard]] unsigned short parseHeader(const unsigned char* packet, unsigned short length, unsigned short& rpc);

    bool isBinary() const { return m_binary; }
    unsigned short getTransaction() const { return m_transaction; }

    // Reply building, in the encoding of the request.
    void reply(unsigned short code);
    [[nodiscard]] unsigned short encodeReply(xdrproc_t routine, void* data, unsigned short code);
    [[nodiscard]] bool decodeRequest(xdrproc_t routine, void* data);

    // Header, parameters and a NUL into `out`; the length without the NUL.
    // A reply that does not fit is replaced by the reply of code 3073.
    unsigned short buildOutput(unsigned char* out, unsigned short capacity);

    [[nodiscard]] char* allocString();
    void freeStrings();

    bool binaryAvailable = true;
    short accuracy = DEFAULT_ACCURACY;

private:
    void buildHeader(unsigned short code);

    bool m_binary = false;
    bool m_extended = false;
    bool m_checksum = false;
    unsigned short m_transaction = 0;
    const unsigned char* m_params = nullptr;
    unsigned short m_paramsLength = 0;
    unsigned char m_header[HEADER_SIZE] = {};
    unsigned short m_headerLength = 0;
    unsigned char m_replyParams[COM_MAX_PACKET_SIZE] = {};
    unsigned short m_replyParamsLength = 0;
    bool m_slotTaken[STRING_SLOTS] = {};
    char m_slots[STRING_SLOTS][STRING_SIZE] = {};
};

} // namespace COM
