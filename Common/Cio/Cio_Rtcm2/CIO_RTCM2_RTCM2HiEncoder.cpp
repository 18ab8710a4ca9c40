/*
 * Builds RTCM 2 frames from message records, the inverse of the message decoder, and sends them
 * out through the frame encoder. A proc method packs header, fixed part and entries into a buffer
 * on its stack, then calls send, which pads to a whole word, writes the word count into the header
 * and passes the frame on. An optional log receives the plain data bytes, while the port receives
 * the stream with parity. The frame encoder keeps its parity and partial byte between messages, so
 * the calls on one object form one continuous stream. Records that do not fit their buffer are
 * left out without a report to the caller.
 */
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiEncoder.h"

#include "Bss/Bss_Bio/BSS_BIO_BitCollector.h"
#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"

#include <algorithm>
#include <cstring>

namespace CIO::RTCM2 {

namespace {

using EncoderBitsT = BSS::BIO::BitCollectorC;

// The masks cut values down to the width of their field, so an oversized station id of 1025 goes
// out as 1. The caller's uiNumWords is not used; the count is only known once the body has been
// packed.
bool putCommonHeader(EncoderBitsT& bits, const CommonHeaderT& h)
{
    if (bits.getRemainingBits() < 48) {
        return false;
    }
    bits.pushBitsUi(h.uiPreamble, 8);
    bits.pushBitsUi(h.uiMessageId & 0x3F, 6);
    bits.pushBitsUn(h.unStationId & 0x3FF, 10);
    bits.pushBitsUn(h.unZCount & 0x1FFF, 13);
    bits.pushBitsUi(h.uiSeqNo & 0x07, 3);
    bits.pushBitsUi(0, 5); // N, set when the frame is complete
    bits.pushBitsUi(h.uiHealth & 0x07, 3);
    return true;
}

// Any non-zero value becomes 1. A mask with 1 would not do the same: it would turn a value of 2
// into 0.
void flag(EncoderBitsT& bits, uint8_t value)
{
    bits.pushBitsUi(value ? 1 : 0, 1);
}

// Returns false without pushing anything when fewer than 40 bits are left, which ends the entry
// loop of procMsg1 on a whole entry.
bool putMsg1Entry(EncoderBitsT& bits, const Msg1EntryT& e)
{
    if (bits.getRemainingBits() < 40) {
        return false;
    }
    bits.pushBitsUi(e.uiScaleFactor & 1, 1);
    bits.pushBitsUi(e.uiUdre & 3, 2);
    bits.pushBitsUi(e.uiSatId & 0x1F, 5);
    // The cast to unsigned keeps the two's complement pattern: -1 is pushed as 0xFFFF and the
    // decoder's cast turns it back into -1.
    bits.pushBitsUn(static_cast<uint16_t>(e.nPrc), 16);
    bits.pushBitsUi(static_cast<uint8_t>(e.cRrc), 8);
    bits.pushBitsUi(e.uiIod, 8);
    return true;
}

// Tests for its own 24 bits, so encodeObservations can give up before any entry is pushed.
bool putMsg18to21Header(EncoderBitsT& bits, const Msg18to21HeaderT& h)
{
    if (bits.getRemainingBits() < 24) {
        return false;
    }
    bits.pushBitsUi(h.uiFreqIndicator & 3, 2);
    bits.pushBitsUi(h.uiSmoothingInterval & 3, 2);
    bits.pushBitsUl(h.ulTimeOfMeasurement & 0xFFFFF, 20);
    return true;
}

// Shared start of the 2.2/2.3 entries: three flags and the satellite, 8 bits in the order the
// decoder's fillFlags22 reads them.
template <class EntryT>
void flags22(EncoderBitsT& bits, const EntryT& e)
{
    flag(bits, e.bMultipleMsg);
    flag(bits, e.bPCode);
    flag(bits, e.bGlonass);
    bits.pushBitsUi(e.uiSatId & 0x1F, 5);
}

// The putEntry overloads mirror the decoder's fillEntry overloads bit for bit and push 48 bits
// without testing for room; encodeObservations does that. A layout change has to be made on both
// sides.
void putEntry(EncoderBitsT& bits, const Msg18_v22_23EntryT& e)
{
    flags22(bits, e);
    bits.pushBitsUi(e.uiDataQuality & 7, 3);
    bits.pushBitsUi(e.uiLossCount & 0x1F, 5);
    bits.pushBitsUl(static_cast<uint32_t>(e.lCarrierPhase), 32);
}

void putEntry(EncoderBitsT& bits, const Msg18_v21EntryT& e)
{
    flag(bits, e.bMultipleMsg);
    flag(bits, e.bPCode);
    // The third bit is sent as zero in the 2.1 layout; the decoder skips it there.
    bits.pushBitsUi(0, 1);
    bits.pushBitsUi(e.uiSatId & 0x1F, 5);
    bits.pushBitsUi(e.uiDataQuality & 7, 3);
    bits.pushBitsUi(e.uiLossCount & 0x1F, 5);
    bits.pushBitsUl(static_cast<uint32_t>(e.lCarrierPhase), 32);
}

void putEntry(EncoderBitsT& bits, const Msg19_v22_23EntryT& e)
{
    flags22(bits, e);
    bits.pushBitsUi(e.uiDataQuality & 0x0F, 4);
    bits.pushBitsUi(e.uiMultipath & 0x0F, 4);
    bits.pushBitsUl(e.ulPseudorange, 32);
}

// Here the first bit is zero as well, since this record has no multiple-message flag.
void putEntry(EncoderBitsT& bits, const Msg19_v21EntryT& e)
{
    bits.pushBitsUi(0, 1);
    flag(bits, e.bPCode);
    bits.pushBitsUi(0, 1);
    bits.pushBitsUi(e.uiSatId & 0x1F, 5);
    bits.pushBitsUi(e.uiDataQuality & 0x0F, 4);
    bits.pushBitsUi(e.uiMultipath & 0x0F, 4);
    bits.pushBitsUl(e.ulPseudorange, 32);
}

void putEntry(EncoderBitsT& bits, const Msg20_v22_23EntryT& e)
{
    flags22(bits, e);
    bits.pushBitsUi(e.uiDataQuality & 7, 3);
    bits.pushBitsUi(e.uiLossCount & 0x1F, 5);
    bits.pushBitsUi(e.uiIod, 8);
    // Keeps the low 24 bits, sign included: -2 goes out as 0xFFFFFE. Values outside -8388608 to
    // 8388607 do not survive the cut.
    bits.pushBitsUl(static_cast<uint32_t>(e.lPhaseCorr) & 0xFFFFFF, 24);
}

void putEntry(EncoderBitsT& bits, const Msg20_v21EntryT& e)
{
    flag(bits, e.bMultipleMsg);
    flag(bits, e.bPCode);
    bits.pushBitsUi(0, 1);
    bits.pushBitsUi(e.uiSatId & 0x1F, 5);
    bits.pushBitsUi(e.uiDataQuality & 7, 3);
    bits.pushBitsUi(e.uiLossCount & 0x1F, 5);
    bits.pushBitsUi(e.uiIod, 8);
    bits.pushBitsUl(static_cast<uint32_t>(e.lPhaseCorr) & 0xFFFFFF, 24);
}

void putEntry(EncoderBitsT& bits, const Msg21_v22_23EntryT& e)
{
    flags22(bits, e);
    bits.pushBitsUi(e.uiRrcScale & 1, 1);
    bits.pushBitsUi(e.uiDataQuality & 7, 3);
    bits.pushBitsUi(e.uiPrcScale & 1, 1);
    bits.pushBitsUi(e.uiMultipath & 7, 3);
    bits.pushBitsUi(e.uiIod, 8);
    bits.pushBitsUn(static_cast<uint16_t>(e.nPrc), 16);
    bits.pushBitsUi(static_cast<uint8_t>(e.cRrc), 8);
}

// Scale bits and quality are ordered differently from the 2.2/2.3 entry, and multipath keeps four
// bits instead of three.
void putEntry(EncoderBitsT& bits, const Msg21_v21EntryT& e)
{
    bits.pushBitsUi(e.uiRrcScale & 1, 1);
    flag(bits, e.bPCode);
    bits.pushBitsUi(0, 1);
    bits.pushBitsUi(e.uiSatId & 0x1F, 5);
    bits.pushBitsUi(e.uiPrcScale & 1, 1);
    bits.pushBitsUi(e.uiDataQuality & 7, 3);
    bits.pushBitsUi(e.uiMultipath & 0x0F, 4);
    bits.pushBitsUi(e.uiIod, 8);
    bits.pushBitsUn(static_cast<uint16_t>(e.nPrc), 16);
    bits.pushBitsUi(static_cast<uint8_t>(e.cRrc), 8);
}

void putTag(EncoderBitsT& bits, const char (&tag)[3])
{
    for (char c : tag) {
        bits.pushBitsUi(static_cast<unsigned char>(c), 8);
    }
}

// High six bits first, then the lower 32, as the decoder's coordinate38 expects them.
void putCoordinate38(EncoderBitsT& bits, double value)
{
    unsigned char top = 0;
    unsigned long bottom = 0;
    BSS::BIO::doubleTOInt38(&value, &top, &bottom);
    bits.pushBitsUi(top & 0x3F, 6);
    bits.pushBitsUl(bottom, 32);
}

// Characters from `text` (zero bytes after its end), each 8 bits.
void pushText(EncoderBitsT& bits, const char* text, unsigned length, unsigned capacity)
{
    // Bounded by the array's capacity, so a text that fills its array without a terminator is not
    // read past the end. Exactly `length` bytes are pushed in any case, to agree with the length
    // field sent before: "AB" with length 4 gives 0x41, 0x42, 0, 0.
    const unsigned n = static_cast<unsigned>(strnlen(text, std::min(length, capacity)));
    for (unsigned i = 0; i < length; ++i) {
        bits.pushBitsUi(i < n ? static_cast<unsigned char>(text[i]) : 0, 8);
    }
}

} // namespace

// The port is held twice: m_port tells send whether to encode at all, and m_encoder does the
// writing. The two must stay the same, so setWritePort updates both.
RTCM2HiEncoderC::RTCM2HiEncoderC(BSS::BIO::WriterC* port) : m_port(port)
{
    m_encoder.setWriter(port);
}

// The consumer base is built afresh, not copied, so the copy takes over no list-node state. The
// frame encoder is copied with its parity bits and partial byte, and the copy goes on from the
// same point in the stream.
RTCM2HiEncoderC::RTCM2HiEncoderC(const RTCM2HiEncoderC& other)
    : RTCM2HiConsumerC(), m_port(other.m_port), m_log(other.m_log), m_encoder(other.m_encoder)
{
}

// Leaves the base part alone, so the list-node state of the target stays its own.
RTCM2HiEncoderC& RTCM2HiEncoderC::operator=(const RTCM2HiEncoderC& other)
{
    m_port = other.m_port;
    m_log = other.m_log;
    m_encoder = other.m_encoder;
    return *this;
}

// Changes only the destination. Parity state and a partly filled byte remain in m_encoder and
// carry on into the first frame for the new port.
void RTCM2HiEncoderC::setWritePort(BSS::BIO::WriterC* port)
{
    m_port = port;
    m_encoder.setWriter(port);
}

// Pads with 1, 0, 1, 0 up to the next 24-bit boundary and returns the frame length in bytes. One
// type 1 entry uses 48 + 40 = 88 bits; 88 % 24 = 16, so 8 bits are added and the length is 12.
// `bufferSize` must be the size the collector was built with, as the used bits are worked out from
// it.
unsigned short RTCM2HiEncoderC::completeRTCM2Msg(unsigned short bufferSize, EncoderBitsT& bits)
{
    const uint32_t used = 8u * bufferSize - bits.getRemainingBits();
    const unsigned fill = (24 - used % 24) % 24;
    for (unsigned i = 0; i < fill; ++i) {
        bits.pushBitsUi(i % 2 == 0 ? 1 : 0, 1);
    }
    return static_cast<unsigned short>((used + fill) / 8);
}

// Common end of the proc methods. They pass sizes that are multiples of three bytes, so the
// padding fits whenever the fields did.
void RTCM2HiEncoderC::send(unsigned char* buffer, unsigned short bufferSize, EncoderBitsT& bits)
{
    const unsigned short length = completeRTCM2Msg(bufferSize, bits);
    if (bits.getOverflowBits() != 0) {
        return; // a field did not fit the buffer: the frame would go out cut
    }
    // The count leaves out the two header words and goes into the upper five bits of byte 5, which
    // were pushed as zero, beside the health bits. A 12-byte frame gets N = 4 - 2 = 2. It has to
    // be set before the writes below, as the parity is computed over it.
    buffer[5] = static_cast<unsigned char>(buffer[5] | (((length / 3) - 2) << 3));
    if (m_log != nullptr) {
        (void)m_log->write(buffer, length); // the copy to a log is best effort
    }
    // Without a port nothing is encoded, so the parity state does not advance either.
    if (m_port != nullptr) {
        m_encoder.writeRTCM2Msg(buffer, static_cast<unsigned short>(length / 3));
    }
}

// Serves types 1 and 9 alike; the message id in the record's header decides which one goes out.
void RTCM2HiEncoderC::procMsg1(const Msg1T* m, long count)
{
    // 552 bits less the 48 of the header leave 504: room for twelve entries of 40 bits.
    constexpr unsigned short size = 69;
    unsigned char buffer[size];
    EncoderBitsT bits(buffer, size, 0);
    if (!putCommonHeader(bits, m->header)) {
        return;
    }
    // A negative count is taken as zero, and the frame then goes out with its header alone.
    const long n = std::clamp<long>(count, 0, MAX_ENTRIES);
    // The work is done in the condition: the loop stops at the count or at the first entry that
    // finds no room.
    for (long i = 0; i < n && putMsg1Entry(bits, m->entries[i]); ++i) {
    }
    send(buffer, size, bits);
}

// The entry layout is shared with type 1, and the header in the record carries the message id, so
// nothing else has to differ.
void RTCM2HiEncoderC::procMsg2(const Msg2T* m, long count)
{
    procMsg1(m, count);
}

void RTCM2HiEncoderC::procMsg3(const Msg3T* m)
{
    // Exactly the header and three 32-bit values, 48 + 96 bits, so no padding is added.
    constexpr unsigned short size = 18;
    unsigned char buffer[size];
    EncoderBitsT bits(buffer, size, 0);
    if (!putCommonHeader(bits, m->header) || bits.getRemainingBits() < 96) {
        return;
    }
    bits.pushBitsUl(static_cast<uint32_t>(m->lX), 32);
    bits.pushBitsUl(static_cast<uint32_t>(m->lY), 32);
    bits.pushBitsUl(static_cast<uint32_t>(m->lZ), 32);
    send(buffer, size, bits);
}

// Shared by the eight methods for types 18 to 21; the entry type of the record picks the putEntry
// overload and with it the layout.
template <class RecordT>
void RTCM2HiEncoderC::encodeObservations(const RecordT& m, long count)
{
    // 648 bits less 48 for the common header and 24 for the observation header leave 576, which is
    // twelve entries of 48 bits.
    constexpr unsigned short size = 81;
    unsigned char buffer[size];
    EncoderBitsT bits(buffer, size, 0);
    if (!putCommonHeader(bits, m.header) || !putMsg18to21Header(bits, m.obsHeader)) {
        return;
    }
    const long n = std::clamp<long>(count, 0, MAX_ENTRIES);
    for (long i = 0; i < n && bits.getRemainingBits() >= 48; ++i) {
        putEntry(bits, m.entries[i]);
    }
    send(buffer, size, bits);
}

// The layout follows from the record type, while the type number sent comes from the record's
// header. The two are not compared in this and the following seven methods, so the caller must
// keep them in agreement.
void RTCM2HiEncoderC::procMsg18_v22_23(const Msg18_v22_23T* m, long count)
{
    encodeObservations(*m, count);
}

void RTCM2HiEncoderC::procMsg18_v21(const Msg18_v21T* m, long count)
{
    encodeObservations(*m, count);
}

void RTCM2HiEncoderC::procMsg19_v22_23(const Msg19_v22_23T* m, long count)
{
    encodeObservations(*m, count);
}

void RTCM2HiEncoderC::procMsg19_v21(const Msg19_v21T* m, long count)
{
    encodeObservations(*m, count);
}

void RTCM2HiEncoderC::procMsg20_v22_23(const Msg20_v22_23T* m, long count)
{
    encodeObservations(*m, count);
}

void RTCM2HiEncoderC::procMsg20_v21(const Msg20_v21T* m, long count)
{
    encodeObservations(*m, count);
}

void RTCM2HiEncoderC::procMsg21_v22_23(const Msg21_v22_23T* m, long count)
{
    encodeObservations(*m, count);
}

void RTCM2HiEncoderC::procMsg21_v21(const Msg21_v21T* m, long count)
{
    encodeObservations(*m, count);
}

void RTCM2HiEncoderC::procMsg22(const Msg22T* m)
{
    constexpr unsigned short size = 15;
    unsigned char buffer[size];
    EncoderBitsT bits(buffer, size, 0);
    if (!putCommonHeader(bits, m->header) || bits.getRemainingBits() < 72) {
        return;
    }
    bits.pushBitsUi(static_cast<uint8_t>(m->cL1DeltaX), 8);
    bits.pushBitsUi(static_cast<uint8_t>(m->cL1DeltaY), 8);
    bits.pushBitsUi(static_cast<uint8_t>(m->cL1DeltaZ), 8);
    // The record's own uiNumWords chooses the optional words, not the count in its header. Values
    // of 1, 2 and 3 give frames of 9, 12 and 15 bytes; the first word is written even for 0.
    if (m->uiNumWords > 1) {
        bits.pushBitsUi(0, 2);
        flag(bits, m->bFlagA);
        flag(bits, m->bFlagB);
        flag(bits, m->bFlagC);
        flag(bits, m->bNoHeight);
        bits.pushBitsUl(m->ulAntennaHeight & 0x3FFFF, 18);
    }
    if (m->uiNumWords > 2) {
        bits.pushBitsUi(static_cast<uint8_t>(m->cL2DeltaX), 8);
        bits.pushBitsUi(static_cast<uint8_t>(m->cL2DeltaY), 8);
        bits.pushBitsUi(static_cast<uint8_t>(m->cL2DeltaZ), 8);
    }
    send(buffer, size, bits);
}

void RTCM2HiEncoderC::procMsg23(const Msg23T* m)
{
    constexpr unsigned short size = 75;
    unsigned char buffer[size];
    EncoderBitsT bits(buffer, size, 0);
    // Lengths are cut to the five bits of their fields before they are used, so the size test, the
    // length field and the text agree.
    const unsigned descLength = m->uiDescLen & 0x1F;
    const unsigned serialLength = m->uiSerialLen & 0x1F;
    // Flag byte, description and setup id, then the serial length byte and serial number if they
    // follow. The largest case, 31 characters in both, needs 520 bits, and 552 are left behind the
    // header.
    const unsigned needed = 8 + 8 * descLength + 8 + (m->bSerialFollows ? 8 + 8 * serialLength : 0);
    if (!putCommonHeader(bits, m->header) || bits.getRemainingBits() < needed) {
        return;
    }
    bits.pushBitsUi(0, 1);
    flag(bits, m->bAntennaFlag);
    flag(bits, m->bSerialFollows);
    bits.pushBitsUi(static_cast<unsigned char>(descLength), 5);
    pushText(bits, m->szDesc, descLength, sizeof m->szDesc);
    bits.pushBitsUi(m->uiSetupId, 8);
    if (m->bSerialFollows) {
        bits.pushBitsUi(0, 3);
        bits.pushBitsUi(static_cast<unsigned char>(serialLength), 5);
        pushText(bits, m->szSerialNo, serialLength, sizeof m->szSerialNo);
    }
    send(buffer, size, bits);
}

void RTCM2HiEncoderC::procMsg24(const Msg24T* m)
{
    constexpr unsigned short size = 24;
    unsigned char buffer[size];
    EncoderBitsT bits(buffer, size, 0);
    // Asks for the longest form, 120 bits plus the 24-bit height word, whether or not the height
    // is sent.
    if (!putCommonHeader(bits, m->header) || bits.getRemainingBits() < 144) {
        return;
    }
    putCoordinate38(bits, m->dEcefX);
    // Two zero bits bring the 38-bit coordinate to 40, so the next one starts on a byte boundary.
    bits.pushBitsUi(0, 2);
    putCoordinate38(bits, m->dEcefY);
    bits.pushBitsUi(0, 2);
    putCoordinate38(bits, m->dEcefZ);
    flag(bits, m->bSystemFlag);
    flag(bits, m->bHeightFollows);
    if (m->bHeightFollows) {
        bits.pushBitsUl(m->ulAntennaHeight & 0x3FFFF, 18);
        // Fills the height word: 18 + 6 = 24 bits. Zeros are pushed here so that the alternating
        // fill of completeRTCM2Msg adds nothing.
        bits.pushBitsUi(0, 6);
    }
    send(buffer, size, bits);
}

void RTCM2HiEncoderC::procMsg59_SPVR(const Msg59SPVRT* m, long count)
{
    constexpr unsigned short size = 105;
    unsigned char buffer[size];
    // Entries stop where a frame ends (33 words): the 5-bit N cannot count more,
    // so the twelfth entry of this layout is left out.
    EncoderBitsT bits(buffer, MAX_FRAME_LENGTH, 0);
    if (!putCommonHeader(bits, m->header) || bits.getRemainingBits() < 176) {
        return;
    }
    const Msg59SPVRHeaderT& h = m->spHeader;
    putTag(bits, h.acTag);
    bits.pushBitsUl(static_cast<uint32_t>(h.lX), 32);
    bits.pushBitsUl(static_cast<uint32_t>(h.lY), 32);
    bits.pushBitsUl(static_cast<uint32_t>(h.lZ), 32);
    bits.pushBitsUi(static_cast<uint8_t>(h.cDeltaX), 8);
    bits.pushBitsUi(static_cast<uint8_t>(h.cDeltaY), 8);
    bits.pushBitsUi(static_cast<uint8_t>(h.cDeltaZ), 8);
    bits.pushBitsUl(h.ulSatMask, 32);
    const long n = std::clamp<long>(count, 0, MAX_ENTRIES);
    // Of the 792 bits in a frame, 48 + 176 are fixed and 568 remain. Eleven entries take 528, and
    // padding then brings the frame to 96 bytes.
    for (long i = 0; i < n && bits.getRemainingBits() >= 48; ++i) {
        for (int16_t value : m->entries[i].anCorr) {
            // The low 12 bits keep the sign for values from -2048 to 2047: -1 goes out as 0xFFF.
            bits.pushBitsUn(static_cast<uint16_t>(value) & 0xFFF, 12);
        }
    }
    // The size is the limit given to the collector, not that of the array; the larger one would
    // make the used bits, and so the length, come out too high.
    send(buffer, MAX_FRAME_LENGTH, bits);
}

void RTCM2HiEncoderC::procMsg59_AdVVR(const Msg59AdVVRT* m, long count)
{
    constexpr unsigned short size = 102;
    unsigned char buffer[size];
    EncoderBitsT bits(buffer, MAX_FRAME_LENGTH, 0); // a frame has at most 33 words
    if (!putCommonHeader(bits, m->header) || bits.getRemainingBits() < 64) {
        return;
    }
    const Msg59AdVVRHeaderT& h = m->advHeader;
    putTag(bits, h.acTag);
    bits.pushBitsUi(h.uiKind & 0x1F, 5);
    bits.pushBitsUi(0, 1);
    bits.pushBitsUi(h.uiSeq & 3, 2);
    bits.pushBitsUl(h.ulSatMask, 32);
    const long n = std::clamp<long>(count, 0, MAX_ENTRIES);
    // 48 + 64 fixed bits leave 680, enough for twelve entries of 56. The frame then has 784 bits,
    // and 8 of padding fill all 33 words, so N is 31, the most its five bits can hold.
    for (long i = 0; i < n && bits.getRemainingBits() >= 56; ++i) {
        const Msg59AdVVREntryT& e = m->entries[i];
        bits.pushBitsUi(e.uiIod, 8);
        bits.pushBitsUi(0, 4);
        flag(bits, e.bScale10);
        flag(bits, e.bScale11);
        // The masks match the widths the decoder sign-extends: 10 bits hold -512 to 511 and 11
        // bits -1024 to 1023.
        bits.pushBitsUn(static_cast<uint16_t>(e.nCorr10a) & 0x3FF, 10);
        bits.pushBitsUn(static_cast<uint16_t>(e.nCorr11a) & 0x7FF, 11);
        bits.pushBitsUn(static_cast<uint16_t>(e.nCorr10b) & 0x3FF, 10);
        bits.pushBitsUn(static_cast<uint16_t>(e.nCorr11b) & 0x7FF, 11);
    }
    send(buffer, MAX_FRAME_LENGTH, bits);
}

} // namespace CIO::RTCM2
