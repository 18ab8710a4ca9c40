/*
 * Splits a complete RTCM 2 data frame, parity already removed, into typed message records and
 * hands them to the provide methods of the reader base. procRTCM2 is the way in: it filters by
 * station, picks a converter from the type field, and the converter runs a bit reader over the
 * frame from the header onwards. Reads are sequential, so the order of the pops is the message
 * layout itself. A converter tests the bits left before it reads a fixed part, then takes list
 * entries while a whole one remains. Records start zeroed, so optional fields a frame leaves out
 * read as zero.
 */
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiDecoder.h"

#include "Bss/Bss_Bio/BSS_BIO_BitCollector.h"
#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"

#include <cstring>

namespace CIO::RTCM2 {

namespace {

using BitsT = BSS::BIO::BitExtractorC;

// Two words of 24 data bits; the pops in fillCommonHeader add up to it: 8 + 6 + 10 + 13 + 3 + 5 +
// 3.
constexpr unsigned HEADER_BITS = 48;

// Widens a two's complement field of `width` bits: flipping the sign bit and subtracting it again
// carries it into the upper bits. With width 12, 0xFFF becomes 0x7FF - 0x800 = -1, while 0x005
// becomes 0x805 - 0x800 = 5. The bits of `raw` above the field must be zero.
int32_t signExtend(uint32_t raw, unsigned width)
{
    const uint32_t sign = 1u << (width - 1);
    return static_cast<int32_t>((raw ^ sign) - sign);
}

uint8_t bit(BitsT& bits)
{
    return bits.popBitsUi(1);
}

// One length test covers all seven pops. The fields land where other code reads the frame
// directly: type in the upper six bits of frame[1], station in the ten bits after it, word count
// in the upper five bits of frame[5].
bool fillCommonHeader(BitsT& bits, CommonHeaderT& h)
{
    if (bits.getRemainingBits() < HEADER_BITS) {
        return false;
    }
    h.uiPreamble = bits.popBitsUi(8);
    h.uiMessageId = bits.popBitsUi(6);
    h.unStationId = bits.popBitsUn(10);
    h.unZCount = bits.popBitsUn(13);
    h.uiSeqNo = bits.popBitsUi(3);
    h.uiNumWords = bits.popBitsUi(5);
    h.uiHealth = bits.popBitsUi(3);
    return true;
}

// Takes exactly 40 bits and tests nothing; the loops of convertMsg1 and convertMsg2 make sure that
// many are left. The 16-bit and 8-bit corrections fill their types, so a plain cast restores the
// sign.
void fillMsg1Entry(BitsT& bits, Msg1EntryT& e)
{
    e.uiScaleFactor = bit(bits);
    e.uiUdre = bits.popBitsUi(2);
    e.uiSatId = bits.popBitsUi(5);
    e.nPrc = static_cast<int16_t>(bits.popBitsUn(16));
    e.cRrc = static_cast<int8_t>(bits.popBitsUi(8));
    e.uiIod = bits.popBitsUi(8);
}

// These 24 bits (2 + 2 + 20) come once, between the common header and the entries of types 18 to
// 21.
bool fillMsg18to21Header(BitsT& bits, Msg18to21HeaderT& h)
{
    if (bits.getRemainingBits() < 24) {
        return false;
    }
    h.uiFreqIndicator = bits.popBitsUi(2);
    h.uiSmoothingInterval = bits.popBitsUi(2);
    h.ulTimeOfMeasurement = static_cast<uint32_t>(bits.popBitsUl(20));
    return true;
}

// The first three bits of an 18 to 21 entry in the 2.2/2.3 layout.
template <class EntryT>
void fillFlags22(BitsT& bits, EntryT& e)
{
    e.bMultipleMsg = bit(bits);
    e.bPCode = bit(bits);
    e.bGlonass = bit(bits);
    e.uiSatId = bits.popBitsUi(5);
}

// The fillEntry overloads take 48 bits apiece and rely on convertObservations to have tested for
// them. The entry type of the record selects the overload, so a change of width here must be
// matched in that loop.
void fillEntry(BitsT& bits, Msg18_v22_23EntryT& e)
{
    fillFlags22(bits, e);
    e.uiDataQuality = bits.popBitsUi(3);
    e.uiLossCount = bits.popBitsUi(5);
    e.lCarrierPhase = static_cast<int32_t>(bits.popBitsUl(32));
}

// Differs from the 2.2/2.3 layout in the third bit, which is passed over instead of being stored
// as bGlonass; the positions after it are the same.
void fillEntry(BitsT& bits, Msg18_v21EntryT& e)
{
    e.bMultipleMsg = bit(bits);
    e.bPCode = bit(bits);
    bits.skip(1);
    e.uiSatId = bits.popBitsUi(5);
    e.uiDataQuality = bits.popBitsUi(3);
    e.uiLossCount = bits.popBitsUi(5);
    e.lCarrierPhase = static_cast<int32_t>(bits.popBitsUl(32));
}

void fillEntry(BitsT& bits, Msg19_v22_23EntryT& e)
{
    fillFlags22(bits, e);
    e.uiDataQuality = bits.popBitsUi(4);
    e.uiMultipath = bits.popBitsUi(4);
    e.ulPseudorange = static_cast<uint32_t>(bits.popBitsUl(32));
}

// The first bit is skipped as well as the third, so this entry carries no multiple-message flag.
void fillEntry(BitsT& bits, Msg19_v21EntryT& e)
{
    bits.skip(1);
    e.bPCode = bit(bits);
    bits.skip(1);
    e.uiSatId = bits.popBitsUi(5);
    e.uiDataQuality = bits.popBitsUi(4);
    e.uiMultipath = bits.popBitsUi(4);
    e.ulPseudorange = static_cast<uint32_t>(bits.popBitsUl(32));
}

void fillEntry(BitsT& bits, Msg20_v22_23EntryT& e)
{
    fillFlags22(bits, e);
    e.uiDataQuality = bits.popBitsUi(3);
    e.uiLossCount = bits.popBitsUi(5);
    e.uiIod = bits.popBitsUi(8);
    // 24 bits do not fill an int32_t, so the sign has to be extended by hand: 0xFFFFFF gives -1,
    // where a cast alone would give 16777215.
    e.lPhaseCorr = signExtend(static_cast<uint32_t>(bits.popBitsUl(24)), 24);
}

void fillEntry(BitsT& bits, Msg20_v21EntryT& e)
{
    e.bMultipleMsg = bit(bits);
    e.bPCode = bit(bits);
    bits.skip(1);
    e.uiSatId = bits.popBitsUi(5);
    e.uiDataQuality = bits.popBitsUi(3);
    e.uiLossCount = bits.popBitsUi(5);
    e.uiIod = bits.popBitsUi(8);
    e.lPhaseCorr = signExtend(static_cast<uint32_t>(bits.popBitsUl(24)), 24);
}

void fillEntry(BitsT& bits, Msg21_v22_23EntryT& e)
{
    fillFlags22(bits, e);
    e.uiRrcScale = bit(bits);
    e.uiDataQuality = bits.popBitsUi(3);
    e.uiPrcScale = bit(bits);
    e.uiMultipath = bits.popBitsUi(3);
    e.uiIod = bits.popBitsUi(8);
    e.nPrc = static_cast<int16_t>(bits.popBitsUn(16));
    e.cRrc = static_cast<int8_t>(bits.popBitsUi(8));
}

// Not a variant of the layout above with one bit dropped: the range-rate scale sits in the first
// bit, the range scale comes before the quality, and multipath has four bits instead of three. The
// total is still 48.
void fillEntry(BitsT& bits, Msg21_v21EntryT& e)
{
    e.uiRrcScale = bit(bits);
    e.bPCode = bit(bits);
    bits.skip(1);
    e.uiSatId = bits.popBitsUi(5);
    e.uiPrcScale = bit(bits);
    e.uiDataQuality = bits.popBitsUi(3);
    e.uiMultipath = bits.popBitsUi(4);
    e.uiIod = bits.popBitsUi(8);
    e.nPrc = static_cast<int16_t>(bits.popBitsUn(16));
    e.cRrc = static_cast<int8_t>(bits.popBitsUi(8));
}

// Reads 24 bits into exactly three characters with no terminator, so the tag must not be used as a
// C string.
void fillTag(BitsT& bits, char (&tag)[3])
{
    for (char& c : tag) {
        c = static_cast<char>(bits.popBitsUi(8));
    }
}

// The six high bits arrive first, then the lower 32. They are popped in separate statements
// because the order of evaluation of function arguments is not fixed.
double coordinate38(BitsT& bits)
{
    const unsigned char top = bits.popBitsUi(6);
    const unsigned long bottom = bits.popBitsUl(32);
    return BSS::BIO::int38TODouble(top, bottom);
}

} // namespace

unsigned short RTCM2HiDecoderC::getRTCM2Len(const unsigned char* frame)
{
    return frameLength(frame);
}

// Any version other than 21 selects the 2.2/2.3 layout. The three values are separate atomics and
// are stored one after the other, not as one step.
void RTCM2HiDecoderC::applySettings(const structRTCM2HiDecSettings* settings)
{
    m_version = settings->unVersion;
    m_acceptSPVR = settings->bAcceptSPVR != 0;
    m_acceptAdVVR = settings->bAcceptAdVVR != 0;
}

// The station id straddles two bytes: with frame[1] = 0x07 and frame[2] = 0x2A it is (3 << 8) |
// 0x2A = 810, and the six bits above it give type 1.
bool RTCM2HiDecoderC::CheckReferenceId(const unsigned char* frame)
{
    return m_filter.acceptsAll() || m_filter.accept(static_cast<uint16_t>(((frame[1] & 0x03) << 8) | frame[2]));
}

// The station filter comes first, so a frame from a station that is not accepted is dropped
// without being counted as rejected. Types with no case here are passed over in the same silent
// way.
void RTCM2HiDecoderC::procRTCM2(const unsigned char* frame)
{
    if (!CheckReferenceId(frame)) {
        return;
    }
    const unsigned type = frame[1] >> 2;
    switch (type) {
    case 1:
    case 9: convertMsg1(frame); break;
    case 2: convertMsg2(frame); break;
    case 3: convertMsg3(frame); break;
    case 18:
    case 19:
    case 20:
    case 21: convertMsg18to21(frame, type); break;
    case 22: convertMsg22(frame); break;
    case 23: convertMsg23(frame); break;
    case 24: convertMsg24(frame); break;
    case 59: {
        // The tag occupies bytes 6 to 8, so three words must be present before it is compared.
        // This holds even when both type-59 layouts are switched off.
        if (getRTCM2Len(frame) < 9) {
            return reject();
        }
        // Only two characters are compared here; the third is kept in acTag whatever it is. A
        // layout that is switched off or unknown is ignored and not counted.
        if (m_acceptSPVR && frame[6] == 'S' && frame[7] == 'P') {
            convertMsg59_SPVR(frame);
        } else if (m_acceptAdVVR && frame[6] == 'A' && frame[7] == 'd' && frame[8] == 'V') {
            convertMsg59_AdVVR(frame);
        }
        break;
    }
    default: break;
    }
}

void RTCM2HiDecoderC::convertMsg1(const unsigned char* frame)
{
    BitsT bits(frame, getRTCM2Len(frame), 0);
    Msg1T m{};
    if (!fillCommonHeader(bits, m.header)) {
        return reject();
    }
    long n = 0;
    // Entries run across word boundaries, three of them filling five words. A frame with N = 4 has
    // 96 bits behind the header: two entries are read and the last 16 bits are left as padding. A
    // frame with no entry is still delivered, with n = 0.
    while (n < static_cast<long>(MAX_ENTRIES) && bits.getRemainingBits() >= 40) {
        fillMsg1Entry(bits, m.entries[n++]);
    }
    provideMsg1(&m, n);
}

// The entries have the layout of type 1, so the same reader serves; only the record type and the
// receiving method differ.
void RTCM2HiDecoderC::convertMsg2(const unsigned char* frame)
{
    BitsT bits(frame, getRTCM2Len(frame), 0);
    Msg2T m{};
    if (!fillCommonHeader(bits, m.header)) {
        return reject();
    }
    long n = 0;
    while (n < static_cast<long>(MAX_ENTRIES) && bits.getRemainingBits() >= 40) {
        fillMsg1Entry(bits, m.entries[n++]);
    }
    provideMsg2(&m, n);
}

// Three signed 32-bit values follow the header, 96 bits in all, which makes a full frame of 18
// bytes.
void RTCM2HiDecoderC::convertMsg3(const unsigned char* frame)
{
    BitsT bits(frame, getRTCM2Len(frame), 0);
    Msg3T m{};
    if (!fillCommonHeader(bits, m.header) || bits.getRemainingBits() < 96) {
        return reject();
    }
    m.lX = static_cast<int32_t>(bits.popBitsUl(32));
    m.lY = static_cast<int32_t>(bits.popBitsUl(32));
    m.lZ = static_cast<int32_t>(bits.popBitsUl(32));
    provideMsg3(&m);
}

// Shared reader for the eight records of types 18 to 21. A false return means the frame has
// already been counted as rejected; `count` is written only on success.
template <class RecordT>
bool RTCM2HiDecoderC::convertObservations(const unsigned char* frame, RecordT& record, long& count)
{
    BitsT bits(frame, getRTCM2Len(frame), 0);
    if (!fillCommonHeader(bits, record.header) || !fillMsg18to21Header(bits, record.obsHeader)) {
        reject();
        return false;
    }
    count = 0;
    // Padding up to a word end is shorter than 24 bits, so it cannot be mistaken for a further
    // 48-bit entry.
    while (count < static_cast<long>(MAX_ENTRIES) && bits.getRemainingBits() >= 48) {
        fillEntry(bits, record.entries[count++]);
    }
    return true;
}

void RTCM2HiDecoderC::convertMsg18to21(const unsigned char* frame, unsigned type)
{
    // Read once, so a change of settings during the call cannot switch the layout halfway through.
    const bool v21 = m_version == 21;
    long n = 0;
    // Takes a zeroed record by value and the matching provide method, and calls the latter only if
    // the conversion succeeded.
    auto run = [&](auto record, auto provide) {
        if (convertObservations(frame, record, n)) {
            (this->*provide)(&record, n);
        }
    };
    // Type and layout are folded into one key: type 18 gives 36, or 37 in the 2.1 layout, up to
    // type 21 with 42 and 43. The default is key 43, since procRTCM2 passes only types 18 to 21.
    switch (type * 2 + (v21 ? 1 : 0)) {
    case 36: run(Msg18_v22_23T{}, &RTCM2HiDecoderC::provideMsg18_v22_23); break;
    case 37: run(Msg18_v21T{}, &RTCM2HiDecoderC::provideMsg18_v21); break;
    case 38: run(Msg19_v22_23T{}, &RTCM2HiDecoderC::provideMsg19_v22_23); break;
    case 39: run(Msg19_v21T{}, &RTCM2HiDecoderC::provideMsg19_v21); break;
    case 40: run(Msg20_v22_23T{}, &RTCM2HiDecoderC::provideMsg20_v22_23); break;
    case 41: run(Msg20_v21T{}, &RTCM2HiDecoderC::provideMsg20_v21); break;
    case 42: run(Msg21_v22_23T{}, &RTCM2HiDecoderC::provideMsg21_v22_23); break;
    default: run(Msg21_v21T{}, &RTCM2HiDecoderC::provideMsg21_v21); break;
    }
}

void RTCM2HiDecoderC::convertMsg22(const unsigned char* frame)
{
    BitsT bits(frame, getRTCM2Len(frame), 0);
    Msg22T m{};
    if (!fillCommonHeader(bits, m.header) || bits.getRemainingBits() < 24) {
        return reject();
    }
    // Kept in the record because the encoder decides from it which of the optional words to write.
    m.uiNumWords = m.header.uiNumWords;
    m.cL1DeltaX = static_cast<int8_t>(bits.popBitsUi(8));
    m.cL1DeltaY = static_cast<int8_t>(bits.popBitsUi(8));
    m.cL1DeltaZ = static_cast<int8_t>(bits.popBitsUi(8));
    // The second and third words are optional, and the third is looked for only when the second is
    // there. The second is filled by 2 + 4 + 18 bits.
    if (bits.getRemainingBits() >= 24) {
        bits.skip(2);
        m.bFlagA = bit(bits);
        m.bFlagB = bit(bits);
        m.bFlagC = bit(bits);
        m.bNoHeight = bit(bits);
        m.ulAntennaHeight = static_cast<uint32_t>(bits.popBitsUl(18));
        if (bits.getRemainingBits() >= 24) {
            m.cL2DeltaX = static_cast<int8_t>(bits.popBitsUi(8));
            m.cL2DeltaY = static_cast<int8_t>(bits.popBitsUi(8));
            m.cL2DeltaZ = static_cast<int8_t>(bits.popBitsUi(8));
        }
    }
    provideMsg22(&m);
}

void RTCM2HiDecoderC::convertMsg23(const unsigned char* frame)
{
    const unsigned short length = getRTCM2Len(frame);
    BitsT bits(frame, length, 0);
    Msg23T m{};
    if (!fillCommonHeader(bits, m.header) || bits.getRemainingBits() < 8) {
        return reject();
    }
    bits.skip(1);
    m.bAntennaFlag = bit(bits);
    m.bSerialFollows = bit(bits);
    m.uiDescLen = bits.popBitsUi(5);
    // Covers the description and the setup id behind it, so neither the copy below nor the pop
    // after it runs past the frame.
    if (bits.getRemainingBits() < 8u * m.uiDescLen + 8) {
        return reject();
    }
    // The text is copied straight from the frame, as it starts on a byte boundary: 48 header bits
    // and 8 flag bits put it at byte 7. A zero byte ends the copy early, yet the bit reader below
    // still moves on by the full stated length.
    for (unsigned i = 0; i < m.uiDescLen && frame[7 + i] != 0; ++i) {
        m.szDesc[i] = static_cast<char>(frame[7 + i]);
    }
    m.szDesc[m.uiDescLen] = '\0';
    bits.skip(static_cast<unsigned short>(8 * m.uiDescLen));
    m.uiSetupId = bits.popBitsUi(8);
    if (m.bSerialFollows && bits.getRemainingBits() >= 8) {
        bits.skip(3);
        m.uiSerialLen = bits.popBitsUi(5);
        // Six header bytes, the flag byte, the setup id and the serial length byte come before the
        // serial number, besides the description. With a description of 5 it starts at byte 14; a
        // serial length of 8 then needs 22 bytes, so a 21-byte frame is rejected and a 24-byte one
        // passes.
        const unsigned first = 9u + m.uiDescLen;
        if (first + m.uiSerialLen > length) {
            return reject();
        }
        for (unsigned i = 0; i < m.uiSerialLen && frame[first + i] != 0; ++i) {
            m.szSerialNo[i] = static_cast<char>(frame[first + i]);
        }
        m.szSerialNo[m.uiSerialLen] = '\0';
    }
    provideMsg23(&m);
}

void RTCM2HiDecoderC::convertMsg24(const unsigned char* frame)
{
    BitsT bits(frame, getRTCM2Len(frame), 0);
    Msg24T m{};
    // Three coordinates of 38 bits, two gaps of 2 and two flags make 120 bits, or five words.
    if (!fillCommonHeader(bits, m.header) || bits.getRemainingBits() < 120) {
        return reject();
    }
    m.dEcefX = coordinate38(bits);
    bits.skip(2);
    m.dEcefY = coordinate38(bits);
    bits.skip(2);
    m.dEcefZ = coordinate38(bits);
    m.bSystemFlag = bit(bits);
    m.bHeightFollows = bit(bits);
    // If the flag is set but the word is absent, the record is still delivered with the flag set
    // and a height of zero.
    if (m.bHeightFollows && bits.getRemainingBits() >= 24) {
        m.ulAntennaHeight = static_cast<uint32_t>(bits.popBitsUl(18));
    }
    provideMsg24(&m);
}

void RTCM2HiDecoderC::convertMsg59_SPVR(const unsigned char* frame)
{
    BitsT bits(frame, getRTCM2Len(frame), 0);
    Msg59SPVRT m{};
    // The fixed part is 24 bits of tag, 96 of coordinates, 24 of deltas and 32 of satellite mask.
    if (!fillCommonHeader(bits, m.header) || bits.getRemainingBits() < 176) {
        return reject();
    }
    Msg59SPVRHeaderT& h = m.spHeader;
    fillTag(bits, h.acTag);
    h.lX = static_cast<int32_t>(bits.popBitsUl(32));
    h.lY = static_cast<int32_t>(bits.popBitsUl(32));
    h.lZ = static_cast<int32_t>(bits.popBitsUl(32));
    h.cDeltaX = static_cast<int8_t>(bits.popBitsUi(8));
    h.cDeltaY = static_cast<int8_t>(bits.popBitsUi(8));
    h.cDeltaZ = static_cast<int8_t>(bits.popBitsUi(8));
    h.ulSatMask = static_cast<uint32_t>(bits.popBitsUl(32));
    long n = 0;
    while (n < static_cast<long>(MAX_ENTRIES) && bits.getRemainingBits() >= 48) {
        // The 48 bits tested for are four 12-bit values, so that number and the size of anCorr
        // must change together.
        for (int16_t& value : m.entries[n].anCorr) {
            value = static_cast<int16_t>(signExtend(bits.popBitsUn(12), 12));
        }
        ++n;
    }
    provideMsg59_SPVR(&m, n);
}

void RTCM2HiDecoderC::convertMsg59_AdVVR(const unsigned char* frame)
{
    BitsT bits(frame, getRTCM2Len(frame), 0);
    Msg59AdVVRT m{};
    // Tag, one byte of kind and sequence, and the satellite mask: 24 + 8 + 32 bits.
    if (!fillCommonHeader(bits, m.header) || bits.getRemainingBits() < 64) {
        return reject();
    }
    Msg59AdVVRHeaderT& h = m.advHeader;
    fillTag(bits, h.acTag);
    h.uiKind = bits.popBitsUi(5);
    bits.skip(1);
    h.uiSeq = bits.popBitsUi(2);
    h.ulSatMask = static_cast<uint32_t>(bits.popBitsUl(32));
    long n = 0;
    // An entry is 8 + 4 + 2 + 10 + 11 + 10 + 11 = 56 bits, so seven whole bytes; the two
    // correction widths alternate.
    while (n < static_cast<long>(MAX_ENTRIES) && bits.getRemainingBits() >= 56) {
        Msg59AdVVREntryT& e = m.entries[n++];
        e.uiIod = bits.popBitsUi(8);
        bits.skip(4);
        e.bScale10 = bit(bits);
        e.bScale11 = bit(bits);
        e.nCorr10a = static_cast<int16_t>(signExtend(bits.popBitsUn(10), 10));
        e.nCorr11a = static_cast<int16_t>(signExtend(bits.popBitsUn(11), 11));
        e.nCorr10b = static_cast<int16_t>(signExtend(bits.popBitsUn(10), 10));
        e.nCorr11b = static_cast<int16_t>(signExtend(bits.popBitsUn(11), 11));
    }
    provideMsg59_AdVVR(&m, n);
}

} // namespace CIO::RTCM2
