/*
 * Turns CRC-checked frames into message records and hands them to the consumers. procRTCM3 filters
 * by station, reads the message number and picks a convert method, which extracts the fields in
 * message order through one bit extractor and then calls the matching provide method. Sizes are
 * checked against the payload length before the fields they cover are read, and a message that
 * fails is rejected whole, so no partly filled record is delivered. Records live on the stack of
 * the convert method, which makes them valid only until it returns.
 */
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiDecoder.h"

#include "Bss/Bss_Bio/BSS_BIO_BitCollector.h"
#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"

#include <type_traits>

namespace CIO::RTCM3 {

namespace {

// 12 + 12 + 30 + 1 + 5 + 1 + 3, the widths popped in convertHeader1; change both together.
constexpr unsigned HEADER1_BITS = 64;

// Sign-extends a field of `width` bits, except the missing-value pattern
// (the most negative value), which stays positive.
int32_t signedField(uint32_t raw, unsigned width)
{
    const uint32_t sign = 1u << (width - 1);
    if (raw == sign || (raw & sign) == 0) {
        return static_cast<int32_t>(raw);
    }
    // Fills the bits above the field with ones. For width 14, raw 0x3FFF is combined with
    // 0xFFFFC000 and gives -1, while raw 0x2000 has already returned above as 8192.
    return static_cast<int32_t>(raw | ~((sign << 1) - 1));
}

// Size of one satellite entry in bits, which must equal the sum of the widths readEntry pops for
// that type. The common L1 part is 6 + 1 + 24 + 20 + 7 = 58, the L1 ambiguity and CNR add 16, the
// L2 part adds 43 and the L2 CNR 8. A type not named here is counted as 1004.
template <class EntryT>
constexpr unsigned entryBits()
{
    if constexpr (std::is_same_v<EntryT, Msg1001EntryT>) {
        return 58;
    } else if constexpr (std::is_same_v<EntryT, Msg1002EntryT>) {
        return 74;
    } else if constexpr (std::is_same_v<EntryT, Msg1003EntryT>) {
        return 101;
    } else {
        return 125;
    }
}

// The pops follow the order of the fields in the message, so they must not be rearranged. In 1004
// the L1 ambiguity and CNR come before the L2 fields, and the L2 CNR comes last.
template <class EntryT>
void readEntry(BSS::BIO::BitExtractorC& bits, EntryT& e)
{
    e.uiSatId = bits.popBitsUi(6);
    e.bL1PCode = bits.popBitsUi(1) != 0;
    e.ulL1Pseudorange = static_cast<uint32_t>(bits.popBitsUl(24));
    e.lL1PhaseMinusRange = signedField(static_cast<uint32_t>(bits.popBitsUl(20)), 20);
    e.uiL1LockTime = bits.popBitsUi(7);
    if constexpr (std::is_same_v<EntryT, Msg1002EntryT> || std::is_same_v<EntryT, Msg1004EntryT>) {
        e.uiL1Ambiguity = bits.popBitsUi(8);
        e.uiL1Cnr = bits.popBitsUi(8);
    }
    if constexpr (std::is_same_v<EntryT, Msg1003EntryT> || std::is_same_v<EntryT, Msg1004EntryT>) {
        e.uiL2CodeInd = bits.popBitsUi(2);
        e.nL2MinusL1Range = static_cast<int16_t>(signedField(bits.popBitsUn(14), 14));
        e.lL2PhaseMinusL1Range = signedField(static_cast<uint32_t>(bits.popBitsUl(20)), 20);
        e.uiL2LockTime = bits.popBitsUi(7);
    }
    if constexpr (std::is_same_v<EntryT, Msg1004EntryT>) {
        e.uiL2Cnr = bits.popBitsUi(8);
    }
}

unsigned payloadBits(const unsigned char* frame)
{
    // Whole bytes, so the total may include padding bits after the last field.
    return 8u * payloadLength(frame);
}

BSS::BIO::BitExtractorC payloadBitsOf(const unsigned char* frame)
{
    return BSS::BIO::BitExtractorC(frame + 3, payloadLength(frame), 0);
}

} // namespace

// Reads the station id from payload bits 12 to 23, whatever the message number. With a filter set,
// a payload too short to hold an id is dropped without any call to the consumers.
bool RTCM3HiDecoderC::CheckReferenceId(const unsigned char* frame)
{
    if (m_filter.acceptsAll()) {
        return true;
    }
    if (payloadLength(frame) < 3) {
        return false;
    }
    const auto id = static_cast<uint16_t>(((frame[4] & 0x0F) << 8) | frame[5]);
    return m_filter.accept(id);
}

void RTCM3HiDecoderC::procRTCM3(const unsigned char* frame)
{
    if (!CheckReferenceId(frame)) {
        return;
    }
    // The number is the first 12 bits of the payload: bytes 0x3E 0xD0 give 0x3ED, which is 1005. A
    // shorter payload counts as number 0 and is reported as unknown.
    const unsigned number = payloadLength(frame) >= 2 ? ((frame[3] << 4) | (frame[4] >> 4)) : 0;
    switch (number) {
    case 1001: convert1001(frame); break;
    case 1002: convert1002(frame); break;
    case 1003: convert1003(frame); break;
    case 1004: convert1004(frame); break;
    case 1005: convert1005(frame); break;
    case 1006: convert1006(frame); break;
    case 1007: convert1007(frame); break;
    case 1008: convert1008(frame); break;
    case 1013: convert1013(frame); break;
    default: provideUnknown(); break;
    }
}

void RTCM3HiDecoderC::convertHeader1(BSS::BIO::BitExtractorC& bits, MsgHeader1T& header)
{
    header.unMsgNum = bits.popBitsUn(12);
    header.unStationId = bits.popBitsUn(12);
    header.ulEpochTime = static_cast<uint32_t>(bits.popBitsUl(30));
    header.bSynchronous = bits.popBitsUi(1) != 0;
    header.uiNumOfSatProc = bits.popBitsUi(5);
    header.bSmoothing = bits.popBitsUi(1);
    header.uiSmoothingInterval = bits.popBitsUi(3);
}

// Reads the header and its satellite entries for 1001 to 1004; the entry type selects the layout.
// The caller's array must hold MAX_OBS_SATELLITES entries. A count of zero succeeds, and surplus
// bits after the last entry are ignored.
template <class EntryT>
bool RTCM3HiDecoderC::convertObservations(const unsigned char* frame, MsgHeader1T& header, EntryT* entries)
{
    const unsigned total = payloadBits(frame);
    if (total < HEADER1_BITS) {
        return false;
    }
    auto bits = payloadBitsOf(frame);
    convertHeader1(bits, header);
    const unsigned n = header.uiNumOfSatProc;
    // The subtraction cannot wrap, since total was checked above. Twelve 1004 satellites need 64 +
    // 1500 = 1564 bits, so a payload of 196 bytes passes with 4 bits of padding.
    if (n > MAX_OBS_SATELLITES || total - HEADER1_BITS < n * entryBits<EntryT>()) {
        return false;
    }
    for (unsigned i = 0; i < n; ++i) {
        readEntry(bits, entries[i]);
    }
    return true;
}

void RTCM3HiDecoderC::convert1001(const unsigned char* frame)
{
    MsgHeader1T header{};
    Msg1001EntryT entries[MAX_OBS_SATELLITES]{};
    if (!convertObservations(frame, header, entries)) {
        return reject();
    }
    provide1001(&header, entries, header.uiNumOfSatProc);
}

void RTCM3HiDecoderC::convert1002(const unsigned char* frame)
{
    MsgHeader1T header{};
    Msg1002EntryT entries[MAX_OBS_SATELLITES]{};
    if (!convertObservations(frame, header, entries)) {
        return reject();
    }
    provide1002(&header, entries, header.uiNumOfSatProc);
}

void RTCM3HiDecoderC::convert1003(const unsigned char* frame)
{
    MsgHeader1T header{};
    Msg1003EntryT entries[MAX_OBS_SATELLITES]{};
    if (!convertObservations(frame, header, entries)) {
        return reject();
    }
    provide1003(&header, entries, header.uiNumOfSatProc);
}

void RTCM3HiDecoderC::convert1004(const unsigned char* frame)
{
    MsgHeader1T header{};
    Msg1004EntryT entries[MAX_OBS_SATELLITES]{};
    if (!convertObservations(frame, header, entries)) {
        return reject();
    }
    provide1004(&header, entries, header.uiNumOfSatProc);
}

// Shared by 1005 and 1006: a null height means 1005, otherwise the 16-bit antenna height is read
// as well.
bool RTCM3HiDecoderC::convertReferencePoint(const unsigned char* frame, Msg1005ContentT& c, uint16_t* height)
{
    // The fixed part is 34 bits up to the flags, three coordinates of 38 and two 2-bit fields
    // between them: 152 bits or 19 bytes. The height makes it 21 bytes.
    if (payloadBits(frame) < (height != nullptr ? 168u : 152u)) {
        return false;
    }
    auto bits = payloadBitsOf(frame);
    // Pops the upper 6 bits and then the lower 32 in separate statements, which fixes their order.
    // Each call advances the shared extractor, so the calls must stay in field order.
    auto coordinate = [&bits]() {
        const unsigned char top = bits.popBitsUi(6);
        const unsigned long bottom = bits.popBitsUl(32);
        return BSS::BIO::int38TODouble(top, bottom);
    };
    c.unMsgNum = bits.popBitsUn(12);
    c.unStationId = bits.popBitsUn(12);
    c.uiItrfYear = bits.popBitsUi(6);
    c.bGps = bits.popBitsUi(1) != 0;
    c.bGlonass = bits.popBitsUi(1) != 0;
    c.bGalileo = bits.popBitsUi(1) != 0;
    c.bRefStation = bits.popBitsUi(1) != 0;
    c.dEcefX = coordinate();
    c.uiXBits = bits.popBitsUi(2);
    c.dEcefY = coordinate();
    c.uiQuarterCycle = bits.popBitsUi(2);
    c.dEcefZ = coordinate();
    if (height != nullptr) {
        *height = bits.popBitsUn(16);
    }
    return true;
}

void RTCM3HiDecoderC::convert1005(const unsigned char* frame)
{
    Msg1005ContentT content{};
    if (!convertReferencePoint(frame, content, nullptr)) {
        return reject();
    }
    provide1005(&content, nullptr);
}

void RTCM3HiDecoderC::convert1006(const unsigned char* frame)
{
    Msg1005ContentT content{};
    uint16_t height = 0;
    if (!convertReferencePoint(frame, content, &height)) {
        return reject();
    }
    provide1005(&content, &height);
}

// A counter byte and that many characters; a counter beyond the record or
// beyond the payload rejects the message.
bool RTCM3HiDecoderC::convertDescriptor(BSS::BIO::BitExtractorC& bits, char* text)
{
    // The caller must make sure that these 8 bits are present; only the characters are checked
    // here. The limit of 32 leaves the last byte of the record's array for the terminating zero.
    const unsigned n = bits.popBitsUi(8);
    if (n > MAX_DESCRIPTOR_LENGTH || bits.getRemainingBits() < 8u * n) {
        return false;
    }
    for (unsigned i = 0; i < n; ++i) {
        text[i] = static_cast<char>(bits.popBitsUi(8));
    }
    text[n] = '\0';
    return true;
}

void RTCM3HiDecoderC::convert1007(const unsigned char* frame)
{
    const unsigned total = payloadBits(frame);
    Msg1007ContentT content{};
    auto bits = payloadBitsOf(frame);
    // 40 bits are the two 12-bit fields, the counter and the setup id with an empty descriptor;
    // 288 leaves room for 31 characters.
    if (total < 40 || total > 288) {
        return reject();
    }
    content.unMsgNum = bits.popBitsUn(12);
    content.unStationId = bits.popBitsUn(12);
    // The descriptor has variable length, so the setup id behind it needs its own check.
    if (!convertDescriptor(bits, content.szDesc) || bits.getRemainingBits() < 8) {
        return reject();
    }
    content.uiSetupId = bits.popBitsUi(8);
    provide1007(&content, content.szDesc);
}

void RTCM3HiDecoderC::convert1008(const unsigned char* frame)
{
    const unsigned total = payloadBits(frame);
    Msg1008ContentT content{};
    auto bits = payloadBitsOf(frame);
    // One byte more than 1007 for the serial number's counter; 544 bits allow 62 characters in
    // both texts together.
    if (total < 48 || total > 544) {
        return reject();
    }
    content.msg1007.unMsgNum = bits.popBitsUn(12);
    content.msg1007.unStationId = bits.popBitsUn(12);
    // 16 bits cover the setup id and the serial number's counter, which convertDescriptor pops
    // unchecked.
    if (!convertDescriptor(bits, content.msg1007.szDesc) || bits.getRemainingBits() < 16) {
        return reject();
    }
    content.msg1007.uiSetupId = bits.popBitsUi(8);
    if (!convertDescriptor(bits, content.szSerialNo)) {
        return reject();
    }
    provide1008(&content, content.msg1007.szDesc, content.szSerialNo);
}

void RTCM3HiDecoderC::convert1013(const unsigned char* frame)
{
    // 12 + 12 + 16 + 17 + 5 + 8 bits; an entry is 12 + 1 + 16.
    constexpr unsigned headerBits = 70;
    constexpr unsigned bitsPerEntry = 29;
    const unsigned total = payloadBits(frame);
    // 72 is the first whole number of bytes that holds the 70 header bits, and it keeps the
    // subtraction below from wrapping.
    if (total < 72) {
        return reject();
    }
    auto bits = payloadBitsOf(frame);
    Msg1013HeaderT header{};
    header.unMsgNum = bits.popBitsUn(12);
    header.unStationId = bits.popBitsUn(12);
    header.dMjd = bits.popBitsUn(16);
    header.ulSecondsOfDay = static_cast<uint32_t>(bits.popBitsUl(17));
    header.uiNumOfMsgIds = bits.popBitsUi(5);
    header.uiLeapSeconds = bits.popBitsUi(8);
    const unsigned n = header.uiNumOfMsgIds;
    // Must precede the loop, since the count can exceed the array. Two entries need 70 + 58 = 128
    // bits, exactly 16 bytes.
    if (n > MAX_1013_ENTRIES || total - headerBits < n * bitsPerEntry) {
        return reject();
    }
    Msg1013EntryT entries[MAX_1013_ENTRIES]{};
    for (unsigned i = 0; i < n; ++i) {
        entries[i].unMsgId = bits.popBitsUn(12);
        entries[i].bSynchronous = bits.popBitsUi(1) != 0;
        entries[i].unInterval = bits.popBitsUn(16);
    }
    provide1013(&header, entries, n);
}

} // namespace CIO::RTCM3
