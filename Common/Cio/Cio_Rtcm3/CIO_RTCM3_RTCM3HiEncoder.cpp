/*
 * Packs RTCM 3 message records into frames and sends them. Each proc method fills a local buffer
 * from its fourth byte on, field by field, and passes it to output, which adds the frame around
 * the payload and writes it to the log and then to the port. The unnamed-namespace helpers size
 * the payloads and pack the repeated parts. Between messages only the two writer pointers and the
 * carriage return setting are kept, so messages may come in any order.
 */
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"

#include "Bss/Bss_Bio/BSS_BIO_BitCollector.h"
#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace CIO::RTCM3 {

namespace {

// Largest payload in bytes for one record type: the 8-byte header plus 31 entries, rounded up. A
// field added to writeEntry must be added here too, or a full epoch overflows the collector and
// output drops it.
template <class EntryT>
constexpr unsigned short payloadRoom()
{
    if constexpr (std::is_same_v<EntryT, Msg1001EntryT>) {
        // An entry takes 58 bits: 64 + 31 * 58 = 1862 bits, so 233 bytes.
        return 233;
    } else if constexpr (std::is_same_v<EntryT, Msg1002EntryT>) {
        // Ambiguity and signal strength make it 74 bits: 64 + 31 * 74 = 2358 bits, so 295 bytes.
        return 295;
    } else if constexpr (std::is_same_v<EntryT, Msg1003EntryT>) {
        // The L2 fields add 43 bits to the basic 58: 64 + 31 * 101 = 3195 bits, so 400 bytes.
        return 400;
    } else {
        // Here an entry has 125 bits: 64 + 31 * 125 = 3939 bits, so 493 bytes. Any further record
        // type would also land here and needs its own branch.
        return 493;
    }
}

// A difference that does not fit its signed field is sent as the field's
// missing-value pattern: wrapping it would hand the peer a wrong value.
uint32_t fitOrMissing(int32_t value, unsigned width)
{
    // For 20 bits the limit is 524287 and the missing pattern 0x80000; for 14 bits they are 8191
    // and 0x2000.
    const int32_t limit = (1 << (width - 1)) - 1;
    const int32_t missing = 1 << (width - 1);
    // The lowest two's complement value, -524288 for 20 bits, is the missing pattern itself, so
    // real values end at -524287.
    if (value == missing || value < -limit || value > limit) {
        return static_cast<uint32_t>(missing);
    }
    return static_cast<uint32_t>(value);
}

// The order of the pushes is the layout on the line. The type checks insert the optional fields
// between the common ones, so moving a block shifts every bit after it.
template <class EntryT>
void writeEntry(BSS::BIO::BitCollectorC& bits, const EntryT& e)
{
    bits.pushBitsUi(e.uiSatId & 0x3F, 6);
    bits.pushBitsUi(e.bL1PCode ? 1 : 0, 1);
    bits.pushBitsUl(e.ulL1Pseudorange & 0xFFFFFF, 24);
    // The mask cuts off the sign extension: -1 arrives as 0xFFFFFFFF and leaves as twenty one
    // bits.
    bits.pushBitsUl(fitOrMissing(e.lL1PhaseMinusRange, 20) & 0xFFFFF, 20);
    bits.pushBitsUi(e.uiL1LockTime & 0x7F, 7);
    if constexpr (std::is_same_v<EntryT, Msg1002EntryT> || std::is_same_v<EntryT, Msg1004EntryT>) {
        bits.pushBitsUi(e.uiL1Ambiguity, 8);
        bits.pushBitsUi(e.uiL1Cnr, 8);
    }
    if constexpr (std::is_same_v<EntryT, Msg1003EntryT> || std::is_same_v<EntryT, Msg1004EntryT>) {
        bits.pushBitsUi(e.uiL2CodeInd & 0x3, 2);
        bits.pushBitsUn(static_cast<unsigned short>(fitOrMissing(e.nL2MinusL1Range, 14) & 0x3FFF), 14);
        bits.pushBitsUl(fitOrMissing(e.lL2PhaseMinusL1Range, 20) & 0xFFFFF, 20);
        bits.pushBitsUi(e.uiL2LockTime & 0x7F, 7);
    }
    if constexpr (std::is_same_v<EntryT, Msg1004EntryT>) {
        bits.pushBitsUi(e.uiL2Cnr, 8);
    }
}

// Division rounds the free bytes down, so a byte begun counts as used. Two 1004 entries take 314
// of 3944 bits; 3630 stay free, which is 453 whole bytes, and 493 - 453 = 40.
unsigned short usedBytes(const BSS::BIO::BitCollectorC& bits, unsigned short room)
{
    return static_cast<unsigned short>(room - bits.getRemainingBits() / 8);
}

// A coordinate is a 38-bit signed integer, pushed in two parts: the upper 6 bits first, then the
// lower 32.
void writeCoordinate(BSS::BIO::BitCollectorC& bits, double value)
{
    unsigned char top = 0;
    unsigned long bottom = 0;
    BSS::BIO::doubleTOInt38(&value, &top, &bottom);
    bits.pushBitsUi(top & 0x3F, 6);
    bits.pushBitsUl(bottom, 32);
}

// Counter (at most 31, longer texts are cut) and characters.
void writeText(BSS::BIO::BitCollectorC& bits, const char* text, unsigned& counter)
{
    // A null text is sent as an empty one. The count also goes back to the caller, which derives
    // the payload length from it.
    counter = static_cast<unsigned>(text != nullptr ? strnlen(text, 31) : 0);
    bits.pushBitsUi(static_cast<unsigned char>(counter), 8);
    for (unsigned i = 0; i < counter; ++i) {
        bits.pushBitsUi(static_cast<unsigned char>(text[i]), 8);
    }
}

} // namespace

// A copy shares the writers, which must outlive both encoders. The base part starts fresh and
// takes nothing from the other object.
RTCM3HiEncoderC::RTCM3HiEncoderC(const RTCM3HiEncoderC& other)
    : RTCM3HiConsumerC(), m_port(other.m_port), m_log(other.m_log), m_carriageReturn(other.m_carriageReturn)
{
}

RTCM3HiEncoderC& RTCM3HiEncoderC::operator=(const RTCM3HiEncoderC& other)
{
    m_port = other.m_port;
    m_log = other.m_log;
    m_carriageReturn = other.m_carriageReturn;
    return *this;
}

// Writes exactly 64 bits, so the first entry starts on a byte boundary.
void RTCM3HiEncoderC::fillHeader1(BSS::BIO::BitCollectorC& bits, const MsgHeader1T& header)
{
    bits.pushBitsUn(header.unMsgNum & 0xFFF, 12);
    bits.pushBitsUn(header.unStationId & 0xFFF, 12);
    bits.pushBitsUl(header.ulEpochTime & 0x3FFFFFFF, 30);
    bits.pushBitsUi(header.bSynchronous ? 1 : 0, 1);
    bits.pushBitsUi(header.uiNumOfSatProc & 0x1F, 5);
    bits.pushBitsUi(header.bSmoothing ? 1 : 0, 1);
    bits.pushBitsUi(header.uiSmoothingInterval & 0x7, 3);
}

void RTCM3HiEncoderC::endOfMsg()
{
    if (m_carriageReturn && m_port != nullptr) {
        const unsigned char cr = 0x0D;
        // Only separates frames for the eye: the decoders find frames
        // without it, so a refused one is not made up for.
        (void)m_port->write(&cr, 1);
    }
}

// The buffer must hold room + 6 bytes, with the payload at offset 3: three bytes in front and
// three checksum bytes behind. The log is written first and so also gets frames the port refuses.
void RTCM3HiEncoderC::output(unsigned char* buffer, const BSS::BIO::BitCollectorC& bits, unsigned short payloadLength,
                             unsigned short room)
{
    if (bits.getOverflowBits() != 0) {
        return; // a field did not fit the room: the frame would go out cut
    }
    const unsigned short length = wrapRTCM3Msg(getSeqNoField(), payloadLength, static_cast<unsigned short>(room + 6), buffer);
    if (length == 0) {
        return;
    }
    if (m_log != nullptr) {
        (void)m_log->write(buffer, length); // the copy to a log is best effort
    }
    // A frame the port refused gets no carriage return after it: the
    // consumer's interface has no answer for the failure, and a lone 0x0D
    // would reach the line as a byte of its own.
    if (m_port != nullptr && m_port->write(buffer, length) == CPI::RC_OK) {
        endOfMsg();
    }
}

// Ignores the count argument of the proc methods, so entries must hold as many records as the
// header announces. The message number is sent as the header has it and must match the record
// type.
template <class EntryT>
void RTCM3HiEncoderC::encodeObservations(const MsgHeader1T& header, const EntryT* entries)
{
    constexpr unsigned short room = payloadRoom<EntryT>();
    unsigned char buffer[room + 6];
    BSS::BIO::BitCollectorC bits(buffer + 3, room, 0);
    fillHeader1(bits, header);
    // The header's count rules; the record arrays hold at most 31 entries.
    const unsigned n = std::min<unsigned>(header.uiNumOfSatProc & 0x1F, MAX_OBS_SATELLITES);
    for (unsigned i = 0; i < n; ++i) {
        writeEntry(bits, entries[i]);
    }
    output(buffer, bits, usedBytes(bits, room), room);
}

void RTCM3HiEncoderC::proc1001(const MsgHeader1T* header, const Msg1001EntryT* entries, unsigned)
{
    encodeObservations(*header, entries);
}

void RTCM3HiEncoderC::proc1002(const MsgHeader1T* header, const Msg1002EntryT* entries, unsigned)
{
    encodeObservations(*header, entries);
}

void RTCM3HiEncoderC::proc1003(const MsgHeader1T* header, const Msg1003EntryT* entries, unsigned)
{
    encodeObservations(*header, entries);
}

void RTCM3HiEncoderC::proc1004(const MsgHeader1T* header, const Msg1004EntryT* entries, unsigned)
{
    encodeObservations(*header, entries);
}

// Serves 1005 and 1006: the caller sets the number in the record and passes a height only for
// 1006. Without it the fields take 152 bits, 19 bytes; the height adds two.
void RTCM3HiEncoderC::proc1005(const Msg1005ContentT* c, const uint16_t* antennaHeight)
{
    constexpr unsigned short room = 21;
    unsigned char buffer[room + 6];
    BSS::BIO::BitCollectorC bits(buffer + 3, room, 0);
    bits.pushBitsUn(c->unMsgNum & 0xFFF, 12);
    bits.pushBitsUn(c->unStationId & 0xFFF, 12);
    bits.pushBitsUi(c->uiItrfYear & 0x3F, 6);
    bits.pushBitsUi(c->bGps ? 1 : 0, 1);
    bits.pushBitsUi(c->bGlonass ? 1 : 0, 1);
    bits.pushBitsUi(c->bGalileo ? 1 : 0, 1);
    bits.pushBitsUi(c->bRefStation ? 1 : 0, 1);
    writeCoordinate(bits, c->dEcefX);
    bits.pushBitsUi(c->uiXBits & 0x3, 2);
    writeCoordinate(bits, c->dEcefY);
    bits.pushBitsUi(c->uiQuarterCycle & 0x3, 2);
    writeCoordinate(bits, c->dEcefZ);
    if (antennaHeight != nullptr) {
        bits.pushBitsUn(*antennaHeight, 16);
    }
    output(buffer, bits, antennaHeight != nullptr ? 21 : 19, room);
}

// Five bytes are fixed: three for number and station, the counter and the setup id. With 31
// characters that fills the room of 36.
void RTCM3HiEncoderC::proc1007(const Msg1007ContentT* content, const char* descriptor)
{
    constexpr unsigned short room = 36;
    unsigned char buffer[room + 6];
    BSS::BIO::BitCollectorC bits(buffer + 3, room, 0);
    bits.pushBitsUn(content->unMsgNum & 0xFFF, 12);
    bits.pushBitsUn(content->unStationId & 0xFFF, 12);
    unsigned counter = 0;
    writeText(bits, descriptor, counter);
    bits.pushBitsUi(content->uiSetupId, 8);
    output(buffer, bits, static_cast<unsigned short>(counter + 5), room);
}

// A second counter makes six fixed bytes, so two texts of 31 characters fill the room of 68.
void RTCM3HiEncoderC::proc1008(const Msg1008ContentT* content, const char* descriptor, const char* serialNo)
{
    constexpr unsigned short room = 68;
    unsigned char buffer[room + 6];
    BSS::BIO::BitCollectorC bits(buffer + 3, room, 0);
    bits.pushBitsUn(content->msg1007.unMsgNum & 0xFFF, 12);
    bits.pushBitsUn(content->msg1007.unStationId & 0xFFF, 12);
    unsigned descriptorCounter = 0;
    unsigned serialCounter = 0;
    writeText(bits, descriptor, descriptorCounter);
    bits.pushBitsUi(content->msg1007.uiSetupId, 8);
    writeText(bits, serialNo, serialCounter);
    output(buffer, bits, static_cast<unsigned short>(descriptorCounter + serialCounter + 6), room);
}

// The header takes 70 bits and an announcement 29, so ten of them fill the 45 bytes exactly: 70 +
// 290 = 360 bits.
void RTCM3HiEncoderC::proc1013(const Msg1013HeaderT* header, const Msg1013EntryT* entries, unsigned)
{
    constexpr unsigned short room = 45;
    unsigned char buffer[room + 6];
    BSS::BIO::BitCollectorC bits(buffer + 3, room, 0);
    bits.pushBitsUn(header->unMsgNum & 0xFFF, 12);
    bits.pushBitsUn(header->unStationId & 0xFFF, 12);
    // The cast drops the fraction of the day, as the field holds whole days only.
    bits.pushBitsUn(static_cast<unsigned short>(header->dMjd), 16);
    bits.pushBitsUl(header->ulSecondsOfDay & 0x1FFFF, 17);
    bits.pushBitsUi(header->uiNumOfMsgIds & 0x1F, 5);
    bits.pushBitsUi(header->uiLeapSeconds, 8);
    // Announcements beyond the tenth do not fit the room and are left out.
    const unsigned n = std::min<unsigned>(header->uiNumOfMsgIds & 0x1F, MAX_1013_ENTRIES);
    for (unsigned i = 0; i < n; ++i) {
        bits.pushBitsUn(entries[i].unMsgId & 0xFFF, 12);
        bits.pushBitsUi(entries[i].bSynchronous ? 1 : 0, 1);
        bits.pushBitsUn(entries[i].unInterval, 16);
    }
    output(buffer, bits, usedBytes(bits, room), room);
}

} // namespace CIO::RTCM3
