#pragma once
// Shared vocabulary of the outside-world interface: port indices, the 8-bit
// request results, the output rate codes and the in-memory output requests
// that the decoders fill, the routing acts on and the port configuration
// store keeps.
#include <cstdint>

namespace OWI {

// Ports of the interface are addressed by an index 0..7 (the receiver's
// port numbers 0..4 and 6..8, see QCF::ITF::portNumberToIndex).
constexpr unsigned char PORT_COUNT = 8;
// configurePorts: every port.
constexpr unsigned char ALL_PORTS = 8;

// Results carried in acknowledgements (8 bits).
enum ResultT : unsigned char {
    RESULT_DONE = 0,
    RESULT_BAD_CHECKSUM = 1,      // text request with a wrong checksum
    RESULT_OUT_OF_RANGE = 2,      // field out of range, missing or not found
    RESULT_UNKNOWN = 3,           // unknown request code or not supported
    RESULT_ANSWER_FAILED = 4,     // channel change or one-shot answer failed
    RESULT_REFUSED = 5,           // refused or not carried out
    RESULT_PORT_NOT_READY = 6,    // port not ready or without sub-controller
    RESULT_SOME_PORTS = 7,        // done on some addressed ports only
    RESULT_NOT_AVAILABLE = 8,     // configuration not activated, object not available
    RESULT_FILE_FAILED = 9,       // file or configuration set not opened, read or copied
    RESULT_DEVICE_FAILED = 10,    // memory device not available or file not written
};

// What carrying out an accepted request gives in place of its result when
// the carrying out answered by itself (an early, a second or a later
// acknowledgement) or the request is answered with nothing.
constexpr int NO_ACKNOWLEDGEMENT = -1;

// Output rate codes (8 bits): 1..42 and 150 periodic (intervals in
// OWI::QX2::decodeOutputRate), the rest as named.
enum RateCodeT : unsigned char {
    RATE_OFF = 0,
    RATE_50MS = 150,
    RATE_ONCE = 200,
    RATE_ON_NEW_DATA = 201,
    RATE_OFF_251 = 251,
    RATE_OFF_PORT = 252, // also: every output of the requesting port
    RATE_OFF_ALL = 255,  // also: every output of every port
};

// 0, 251, 252 and 255 stop outputs.
constexpr bool isOffRate(unsigned char rate)
{
    return rate == RATE_OFF || rate == RATE_OFF_251 || rate == RATE_OFF_PORT || rate == RATE_OFF_ALL;
}

// Types of the parameters of a message request.
enum ParamTypeT : unsigned char {
    PARAM_U8 = 0,
    PARAM_I8 = 1,
    PARAM_U16 = 2,
    PARAM_I16 = 3,
    PARAM_U32 = 4,
    PARAM_I32 = 5,
    PARAM_FLOAT = 6,
    PARAM_DOUBLE = 7,
    PARAM_TEXT = 8,
};

constexpr unsigned char MAX_REQUEST_PARAMS = 7;
constexpr unsigned PARAM_TEXT_SIZE = 81;

struct RequestParamT {
    unsigned char type = PARAM_U8;
    union {
        uint8_t u8;
        int8_t i8;
        uint16_t u16;
        int16_t i16;
        uint32_t u32;
        int32_t i32;
        float f;
        double d;
        char text[PARAM_TEXT_SIZE];
    } value{};
};

// Bytes of a parameter's value by type (only they carry it: the rest of the
// union is undetermined); 0 for an unknown type.
constexpr unsigned short paramWidth(unsigned char type)
{
    switch (type) {
    case PARAM_U8:
    case PARAM_I8:
        return 1;
    case PARAM_U16:
    case PARAM_I16:
        return 2;
    case PARAM_U32:
    case PARAM_I32:
    case PARAM_FLOAT:
        return 4;
    case PARAM_DOUBLE:
        return 8;
    case PARAM_TEXT:
        return PARAM_TEXT_SIZE;
    default:
        return 0;
    }
}

// A request for a message output on ports (class, subclass within class
// 250, or a three-letter code in class 0).
struct MsgRequestT {
    unsigned char binary = 0; // 1: QX2 form, 0: text form
    char code[4] = {};        // three letters and a 0
    unsigned char msgClass = 0;
    unsigned char subClass = 0;
    unsigned char portMask = 0;
    unsigned char rate = 0;
    unsigned char paramCount = 0; // at most MAX_REQUEST_PARAMS are held
    RequestParamT params[MAX_REQUEST_PARAMS];

    // The i-th parameter when the request holds one.
    const RequestParamT* param(unsigned i) const
    {
        return i < paramCount && i < MAX_REQUEST_PARAMS ? &params[i] : nullptr;
    }
};

// A request for an NMEA sentence output on ports.
struct NmeaRequestT {
    unsigned char binary = 0;
    char code[4] = {}; // the sentence name and a 0
    unsigned char portMask = 0;
    unsigned char rate = 0;
    unsigned char sentence = 0; // sentence number
};

} // namespace OWI
