// Fuzz target: QX2 request frames of the outside-world interface, in chunks,
// through the frame decoder and the request decoder; every record handed on
// is checked by the request checks on two kinds of receiver. Texts must stay
// terminated inside their arrays and upload data inside the frame. With bit 1
// of the first byte set the input is a list of frames (body length, id,
// sub-id, body) that get their sync bytes, length and checksum here, so that
// most inputs reach the request decoding. With bit 2 set the input is text
// for the text request decoder instead, and with bit 1 as well every line of
// it is made a sentence with its checksum.
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Cio/fuzz/CIO_FUZZ_Feed.h"
#include "Owi/Nmea/OWI_NMEA_Decoder.h"
#include "Owi/Nmea/OWI_NMEA_HiDecoder.h"
#include "Owi/OWI_QX2_HiDecoder.h"
#include "Owi/OWI_RequestVerification.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Drives the QX2 and text request decoders with fuzz input and aborts when a decoded text has lost
// its terminator. The entry point picks a route from the first byte, optionally rebuilds the rest
// into well-formed frames or sentences, and feeds it in chunks to a line or frame decoder. That
// decoder passes its output to a request decoder, which calls the checking consumer once a record
// is decoded. The consumer runs both verifiers on the record and ignores what they decide, so a
// finding is an abort, a crash or a memory checker report.
template <std::size_t N>
void terminated(const char (&text)[N])
{
    // strnlen returns N only when none of the N bytes is zero, so a text that fills its array
    // completely counts as unterminated. N comes from the array type, so a plain pointer does not
    // compile here.
    if (::strnlen(text, N) == N) {
        std::abort();
    }
}

// Both verifiers are const and shared by all inputs of the process, while decoders and consumer
// are built anew for each input. This one has value-initialised receiver properties, the other has
// the listed ones set, so property-dependent branches are reached both ways.
const OWI::RequestVerificationC PLAIN(nullptr, OWI::ReceiverPropertiesT{}, false);
const OWI::RequestVerificationC FULL(nullptr, OWI::ReceiverPropertiesT{true, true, true}, true);

class CheckingConsumerC : public OWI::HiConsumerC {
public:
// The macro uses op both as the override and as the verifier method, so it fits only requests
// whose two names agree and which carry no separate data pointer. The others are written out
// below.
#define OWI_FUZZ_CHECK(op, Record)                                                                                     \
    void op(const OWI::Record& r) override                                                                             \
    {                                                                                                                  \
        PLAIN.op(r);                                                                                                   \
        FULL.op(r);                                                                                                    \
    }
    OWI_FUZZ_CHECK(procINI, IniRequestT)
    OWI_FUZZ_CHECK(procCUT, CutRequestT)
    OWI_FUZZ_CHECK(procClass136, Class136RequestT)
    OWI_FUZZ_CHECK(procAHT, AhtRequestT)
    OWI_FUZZ_CHECK(procPRT, PrtRequestT)
    OWI_FUZZ_CHECK(procPWR, PwrRequestT)
    OWI_FUZZ_CHECK(procPOB, PobRequestT)
    OWI_FUZZ_CHECK(procRTK, RtkRequestT)
    OWI_FUZZ_CHECK(procSTP, StpRequestT)
    OWI_FUZZ_CHECK(procPUR, PurRequestT)
    OWI_FUZZ_CHECK(procOPC, OpcRequestT)
    OWI_FUZZ_CHECK(procRCM, RcmRequestT)
    OWI_FUZZ_CHECK(procRBF, RbfRequestT)
    OWI_FUZZ_CHECK(procRBC, RbcRequestT)
    OWI_FUZZ_CHECK(procCTL, CtlRequestT)
    OWI_FUZZ_CHECK(procCFG, CfgRequestT)
    OWI_FUZZ_CHECK(procPOQ, PoqRequestT)
    OWI_FUZZ_CHECK(procCMD, CmdRequestT)
    OWI_FUZZ_CHECK(procMessageRequest, MsgRequestT)
    OWI_FUZZ_CHECK(procNmeaOutputRequest, NmeaRequestT)
#undef OWI_FUZZ_CHECK
#define OWI_FUZZ_CHECK_TEXT(op, Record, text)                                                                          \
    void op(const OWI::Record& r) override                                                                             \
    {                                                                                                                  \
        terminated(r.text);                                                                                            \
        PLAIN.op(r);                                                                                                   \
        FULL.op(r);                                                                                                    \
    }
    OWI_FUZZ_CHECK_TEXT(procANT, AntRequestT, name)
    OWI_FUZZ_CHECK_TEXT(procLOG, LogRequestT, jobName)
    OWI_FUZZ_CHECK_TEXT(procPOE, PoeRequestT, pointId)
    OWI_FUZZ_CHECK_TEXT(procDEL, DelRequestT, fileName)
    OWI_FUZZ_CHECK_TEXT(procFMT, FmtRequestT, label)
    OWI_FUZZ_CHECK_TEXT(procTRF, TrfRequestT, targetName)
    OWI_FUZZ_CHECK_TEXT(procCNF, CnfRequestT, name)
    OWI_FUZZ_CHECK_TEXT(procDSO, DsoRequestT, name)
    OWI_FUZZ_CHECK_TEXT(procDPM, DpmRequestT, deviceName)
    OWI_FUZZ_CHECK_TEXT(procDCF, DcfRequestT, escape)
    OWI_FUZZ_CHECK_TEXT(procDCT, DctRequestT, stationPhone)
    OWI_FUZZ_CHECK_TEXT(procGDB, GdbRequestT, text2)
    OWI_FUZZ_CHECK_TEXT(procPPR, PprRequestT, pointId)
    OWI_FUZZ_CHECK_TEXT(procSCC, SccRequestT, description)
    OWI_FUZZ_CHECK_TEXT(procLOD, LodRequestT, fileName)
#undef OWI_FUZZ_CHECK_TEXT
    void procUSR(const OWI::UsrRequestT& r) override
    {
        terminated(r.definition);
        // The verifier's method has a different name from the consumer's, which is why the macro
        // cannot generate this override.
        PLAIN.procUserDefinedRequest(r);
        FULL.procUserDefinedRequest(r);
    }
    void procULF(const OWI::UlfRequestT& r, const unsigned char* data) override
    {
        terminated(r.fileName);
        PLAIN.procULF(r);
        FULL.procULF(r);
        touch(data, r.dataLength);
    }
    void procJOB(const OWI::JobRequestT& r, const unsigned char* data) override
    {
        terminated(r.jobName);
        PLAIN.procJOB(r);
        FULL.procJOB(r);
        touch(data, r.dataLength);
    }

    // Collects the bytes read by touch, so that the reads have a use. Its value is never checked,
    // and unsigned wrap-around is harmless.
    unsigned sum = 0;

private:
    void touch(const unsigned char* data, unsigned length)
    {
        // Reading every byte up to the claimed length lets a memory checker catch a dataLength
        // that runs past the buffer. A length of 0 reads nothing.
        for (unsigned i = 0; i < length; ++i) {
            sum += data[i];
        }
    }
};

// Frames every (length n, id, sub-id, n body bytes) group of the input; the
// sub-id is left out for an id other than 250 and 159.
std::vector<unsigned char> framed(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> stream;
    unsigned char frame[CIO::QX2::MAX_FRAME_LENGTH];
    // A group needs its three header bytes; one or two left-over bytes are dropped. For example 02
    // FA 01 AA BB gives id 250, sub-id 1 and the body AA BB at frame[6], and moves on by 5.
    for (size_t at = 0; at + 3 <= size;) {
        // Clamped to what is left, so a last group that claims too much gets a shorter body. The
        // length byte limits n to 255, so frame must hold at least 6 + 255 bytes plus the trailer.
        const size_t n = std::min<size_t>(data[at], size - at - 3);
        const unsigned char id = data[at + 1];
        const short subId = (id == 250 || id == 159) ? data[at + 2] : -1;
        // The body is put in place before wrapping, behind a header that is one byte longer with a
        // sub-id. The offset must match the header wrapQX2Msg writes for the same subId, where -1
        // means none.
        const unsigned offset = subId >= 0 ? 6 : 5;
        std::memcpy(frame + offset, data + at + 3, n);
        const uint16_t length =
            CIO::QX2::wrapQX2Msg(id, subId, static_cast<unsigned short>(n), sizeof(frame), frame);
        stream.insert(stream.end(), frame, frame + length);
        at += 3 + n;
    }
    return stream;
}

// "$<line>*hh\r\n" for every line of the input.
std::vector<unsigned char> sentences(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> stream;
    for (size_t at = 0; at < size;) {
        const auto* lineFeed = static_cast<const uint8_t*>(std::memchr(data + at, '\n', size - at));
        const size_t end = lineFeed != nullptr ? static_cast<size_t>(lineFeed - data) : size;
        // The checksum is the XOR of the characters between '$' and '*'. The line "AB" gives 41 ^
        // 42 = 03 in hex and becomes "$AB*03\r\n"; an empty line becomes "$*00\r\n".
        unsigned char sum = 0;
        stream.push_back('$');
        for (size_t i = at; i < end; ++i) {
            sum ^= data[i];
            stream.push_back(data[i]);
        }
        // Five characters plus the terminator that snprintf adds; only the five go into the
        // stream.
        char trailer[6];
        std::snprintf(trailer, sizeof trailer, "*%02X\r\n", sum);
        stream.insert(stream.end(), trailer, trailer + 5);
        // Steps over the line feed. After a last line without one this is size + 1, which ends the
        // loop as well.
        at = end + 1;
    }
    return stream;
}

void feedText(const uint8_t* data, size_t size, uint8_t seed, CheckingConsumerC& consumer)
{
    OWI::NMEA::DecoderC lines;
    OWI::NMEA::HiDecoderC requests;
    // The chain must be complete before the first chunk, as decoding happens inside the feed. It
    // is undone before the local decoders are destroyed.
    lines.attach(&requests);
    requests.attach(&consumer);
    if (seed & 2) {
        const std::vector<unsigned char> stream = sentences(data, size);
        CIO::FUZZ::feedInChunks(lines, stream.data(), stream.size(), seed);
    } else {
        CIO::FUZZ::feedInChunks(lines, data, size, seed);
    }
    requests.detach(&consumer);
    lines.detach(&requests);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    // Tested first, because mask 2 means sentences on the text route and frames on the other. A
    // first byte of 6 gives checksummed sentences, 4 raw text, 2 built frames and 0 raw frame
    // bytes. The same byte also seeds the chunk sizes.
    if (data[0] & 4) {
        CheckingConsumerC consumer;
        feedText(data + 1, size - 1, data[0], consumer);
        return 0;
    }
    CIO::QX2::QX2DecoderC frames;
    OWI::QX2::HiDecoderC requests;
    CheckingConsumerC consumer;
    frames.attach(&requests);
    requests.attach(&consumer);
    if (data[0] & 2) {
        const std::vector<unsigned char> stream = framed(data + 1, size - 1);
        CIO::FUZZ::feedInChunks(frames, stream.data(), stream.size(), data[0]);
    } else {
        CIO::FUZZ::feedInChunks(frames, data + 1, size - 1, data[0]);
    }
    requests.detach(&consumer);
    frames.detach(&requests);
    return 0;
}
