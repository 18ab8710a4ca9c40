/*
 * Unpacks framed CMR packets into message records and hands them to the attached consumers.
 * procCMR drops packets of stations the filter refuses, then branches on the type byte to a
 * convert method, which checks the length, pulls the fields in wire order and passes a record on
 * its own stack to the matching provide method. CMR+ packets take a longer way: their pages feed a
 * block buffer kept between calls, and a block is converted once its last byte is in. Packets must
 * therefore arrive in stream order, one at a time.
 */
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiDecoder.h"

#include "Bss/Bss_Bio/BSS_BIO_BitCollector.h"
#include "Cio/Cio_Cmr/CIO_CMR_Frame.h"

#include <algorithm>
#include <cstring>

namespace CIO::CMR {

namespace {

// Flips the sign bit and subtracts its weight, which carries the sign into the upper bits. With
// width 12, 0xFFF becomes 0x7FF - 0x800 = -1 and 0x005 becomes 0x805 - 0x800 = 5. raw must have no
// bits set above width, or they spoil the result.
int32_t signExtend(uint32_t raw, unsigned width)
{
    const uint32_t sign = 1u << (width - 1);
    return static_cast<int32_t>((raw ^ sign) - sign);
}

// X, Y or Z with the 14-bit field that shares its last word.
void readCoordinate(BSS::BIO::BitExtractorC& bits, double& coordinate, int16_t& field)
{
    const auto s = static_cast<int32_t>(static_cast<uint32_t>(bits.popBitsUl(32)));
    const unsigned short t = bits.popBitsUn(16);
    // The word holds the count divided by 4 and rounded down, the top two bits of t the remainder.
    // So -5 arrives as -2 and 3: -2 * 4 + 3 = -5. The sum is formed in double because 34 bits do
    // not fit an int32_t.
    coordinate = static_cast<double>(s) * 4.0 + (t >> 14);
    field = static_cast<int16_t>(signExtend(t & 0x3FFFu, 14));
}

// Consumes 6 bytes; the order of the pops is the layout. The top three bits of flags are the
// message type, which convertCMR has already used.
void readHeader1_2(BSS::BIO::BitExtractorC& bits, CMR1_2HdrT& h)
{
    h.uiVersion = bits.popBitsUi(3);
    h.uiStationId = bits.popBitsUi(5);
    const unsigned char flags = bits.popBitsUi(8);
    h.bLowBattery = (flags & 0x10) != 0;
    h.bLowMemory = (flags & 0x08) != 0;
    h.bL2Enabled = (flags & 0x02) != 0;
    h.ulEpochTime = static_cast<uint32_t>(bits.popBitsUl(18));
    h.uiMotion = bits.popBitsUi(2);
    h.uiSpare = static_cast<uint8_t>(bits.popBitsUn(12));
}

} // namespace

// Data byte 0 has the station in its low five bits in CMR, type-7 and CMR+ packets alike, so one
// test serves them before the type is looked at.
bool CMRHiDecoderC::CheckReferenceId(const unsigned char* packet)
{
    return m_filter.acceptsAll() || m_filter.accept(packet[4] & 0x1F);
}

void CMRHiDecoderC::procCMR(const unsigned char* packet)
{
    if (!CheckReferenceId(packet)) {
        return;
    }
    switch (packet[2]) {
    case TYPE_OWN: convertArvena(packet); break;
    case TYPE_CMR: convertCMR(packet); break;
    case TYPE_CMR_PLUS: convertCMRPlus(packet); break;
    default: break;
    }
}

void CMRHiDecoderC::convertCMR(const unsigned char* packet)
{
    const unsigned length = packet[3];
    if (length < 2) {
        return reject();
    }
    const unsigned char* data = packet + 4;
    switch (data[1] >> 5) {
    case 0: convertCMR0(data, length); break;
    case 1: convertCMR1(data, length); break;
    case 2: convertCMR2(data, length); break;
    default: break;
    }
}

void CMRHiDecoderC::convertCMR0(const unsigned char* data, unsigned length)
{
    if (length < 6) {
        return reject();
    }
    BSS::BIO::BitExtractorC bits(data, static_cast<unsigned short>(length), 0);
    CMR0HdrT header{};
    header.uiVersion = bits.popBitsUi(3);
    header.uiStationId = bits.popBitsUi(5);
    bits.skip(3);
    const unsigned count = std::min<unsigned>(bits.popBitsUi(5), MAX_CMR0_SATELLITES);
    header.ulEpochTime = static_cast<uint32_t>(bits.popBitsUl(18));
    header.uiClockBiasValid = bits.popBitsUi(2);
    header.nClockOffset = static_cast<int16_t>(signExtend(bits.popBitsUn(12), 12));
    CMR0ChanT sats[MAX_CMR0_SATELLITES]{};
    for (unsigned i = 0; i < count; ++i) {
        // The fixed part of an entry is 5 + 3 + 24 + 20 + 4 + 8 = 64 bits, and L2 adds 56 more
        // when its flag is set. A packet that ends early is dropped whole, so consumers get no
        // partial list.
        if (bits.getRemainingBits() < 64) {
            return reject();
        }
        CMR0ChanT& s = sats[i];
        s.uiPrn = bits.popBitsUi(5);
        s.bPCode = bits.popBitsUi(1) != 0;
        s.bPhaseValid = bits.popBitsUi(1) != 0;
        s.bL2Present = bits.popBitsUi(1) != 0;
        s.ulL1Range = static_cast<uint32_t>(bits.popBitsUl(24));
        s.lL1CarrierMinusCode = signExtend(static_cast<uint32_t>(bits.popBitsUl(20)), 20);
        s.uiL1Snr = bits.popBitsUi(4);
        s.uiL1SlipCount = bits.popBitsUi(8);
        if (!s.bL2Present) {
            continue;
        }
        if (bits.getRemainingBits() < 56) {
            return reject();
        }
        const unsigned char flags = bits.popBitsUi(8);
        s.bL2CodeAvail = (flags & 0x80) != 0;
        s.bL2PCode = (flags & 0x40) != 0;
        s.bL2CodeValid = (flags & 0x20) != 0;
        s.bL2PhaseValid = (flags & 0x10) != 0;
        s.bL2PhaseFull = (flags & 0x08) != 0;
        s.nL2MinusL1Range = static_cast<int16_t>(bits.popBitsUn(16));
        s.lL2CarrierMinusCode = signExtend(static_cast<uint32_t>(bits.popBitsUl(20)), 20);
        s.uiL2Snr = bits.popBitsUi(4);
        s.uiL2SlipCount = bits.popBitsUi(8);
    }
    provideCMR0(&header, sats, count);
}

void CMRHiDecoderC::convertCMR1(const unsigned char* data, unsigned length)
{
    if (length < 25) {
        return reject();
    }
    BSS::BIO::BitExtractorC bits(data, static_cast<unsigned short>(length), 0);
    CMR1MsgT m{};
    readHeader1_2(bits, m.hdr);
    readCoordinate(bits, m.dX, m.nAntHeight);
    readCoordinate(bits, m.dY, m.nEastOffset);
    readCoordinate(bits, m.dZ, m.nNorthOffset);
    m.uiPosAccuracy = bits.popBitsUi(4);
    provideCMR1(&m);
}

void CMRHiDecoderC::convertCMR2(const unsigned char* data, unsigned length)
{
    if (length < 31) {
        return reject();
    }
    BSS::BIO::BitExtractorC bits(data, static_cast<unsigned short>(length), 0);
    CMR2MsgT m{};
    readHeader1_2(bits, m.hdr);
    // This length counts itself, the 24 characters of the two short fields and the long id, so 75
    // leaves 50 characters for the long id.
    m.uiLength = std::min<uint8_t>(data[6], 75);
    std::memcpy(m.szShortId, data + 7, 8);
    std::memcpy(m.szCogoCode, data + 15, 16);
    if (m.uiLength >= 26) {
        const unsigned n = m.uiLength - 25u;
        // The check at the top covers the packet up to the long id; the id needs its own, as the
        // length byte may promise more than was sent. A value of 30 means 5 characters and
        // requires 36 bytes.
        if (length < 31 + n) {
            return reject();
        }
        std::memcpy(m.szLongId, data + 31, n);
        m.szLongId[n] = '\0';
    }
    provideCMR2(&m);
}

void CMRHiDecoderC::convertArvena(const unsigned char* packet)
{
    const unsigned length = packet[3];
    const unsigned char* data = packet + 4;
    // Three set top bits mean message type 7, and the next three select the subtype: 0xE0 to 0xE3
    // is subtype 0, 0xE4 to 0xE7 subtype 1.
    if (length < 2 || (data[1] & 0xE0) != 0xE0) {
        return;
    }
    switch ((data[1] >> 2) & 0x07) {
    case 0: convertArvena7_0(data, length); break;
    case 1: convertArvena7_1(data, length); break;
    default: break;
    }
}

void CMRHiDecoderC::convertArvena7_0(const unsigned char* data, unsigned length)
{
    if (length < 6) {
        return reject();
    }
    BSS::BIO::BitExtractorC bits(data, static_cast<unsigned short>(length), 0);
    Arvena7_0HdrT header{};
    header.uiVersion = bits.popBitsUi(3);
    header.uiStationId = bits.popBitsUi(5);
    bits.skip(6);
    header.uiHdrBits = bits.popBitsUi(2);
    header.ulEpochTime = static_cast<uint32_t>(bits.popBitsUl(18));
    bits.skip(6);
    const unsigned count = bits.popBitsUi(5);
    bits.skip(3);
    Arvena7_0ChanT sats[MAX_ARVENA7_0_SATELLITES]{};
    for (unsigned i = 0; i < count; ++i) {
        if (bits.getRemainingBits() < 48) {
            return reject();
        }
        Arvena7_0ChanT& s = sats[i];
        s.uiPrn = bits.popBitsUi(5);
        s.bL2Present = bits.popBitsUi(1) != 0;
        bits.skip(2);
        s.lL1Velocity = signExtend(static_cast<uint32_t>(bits.popBitsUl(24)), 24);
        s.nL1Acceleration = static_cast<int16_t>(bits.popBitsUn(16));
        if (!s.bL2Present) {
            continue;
        }
        if (bits.getRemainingBits() < 24) {
            return reject();
        }
        const unsigned char b0 = bits.popBitsUi(8);
        const unsigned char b1 = bits.popBitsUi(8);
        const unsigned char b2 = bits.popBitsUi(8);
        // The two 12-bit differences share the middle byte: its low half ends the velocity, its
        // high half starts the acceleration. Bytes 0xFF 0x0F 0x02 give 0xFFF = -1 and 0x002 = 2.
        s.nL2VelocityDiff = static_cast<int16_t>(signExtend((b0 << 4) | (b1 & 0x0F), 12));
        s.nL2AccelerationDiff = static_cast<int16_t>(signExtend(((b1 & 0xF0) << 4) | b2, 12));
    }
    provideArvena7_0(&header, sats, count);
}

void CMRHiDecoderC::convertArvena7_1(const unsigned char* data, unsigned length)
{
    if (length < 11) {
        return reject();
    }
    BSS::BIO::BitExtractorC bits(data, static_cast<unsigned short>(length), 0);
    Arvena7_1MsgT m{};
    m.uiVersion = bits.popBitsUi(3);
    m.uiStationId = bits.popBitsUi(5);
    bits.skip(6);
    m.uiHdrBits = bits.popBitsUi(2);
    m.ulEpochTime = static_cast<uint32_t>(bits.popBitsUl(18));
    m.bFlag = bits.popBitsUi(1) != 0;
    m.uiRcvType = bits.popBitsUi(4);
    m.uiRcvSubType = bits.popBitsUi(3);
    m.uiAntType = bits.popBitsUi(6);
    bits.skip(7);
    m.cL2PcoDiff = static_cast<int8_t>(signExtend(bits.popBitsUi(7), 7));
    m.uiPowerSource = bits.popBitsUi(2);
    m.uiBattery1 = bits.popBitsUi(4);
    m.uiBattery2 = bits.popBitsUi(4);
    m.uiBattery3 = bits.popBitsUi(4);
    m.bMemDevice = bits.popBitsUi(1) != 0;
    m.uiMemTime1 = bits.popBitsUi(3);
    m.uiMemTime2 = bits.popBitsUi(3);
    bits.skip(1);
    m.uiLogRate = bits.popBitsUi(4);
    provideArvena7_1(&m);
}

void CMRHiDecoderC::convertCMRPlus(const unsigned char* packet)
{
    const unsigned length = packet[3];
    if (length < 3) {
        return;
    }
    const unsigned char* data = packet + 4;
    decodeScrollingMsg(data + 3, length - 3, data[0], data[1], data[2]);
}

// Drops the partial block and waits for page 0; the station is kept.
void CMRHiDecoderC::resetCollection()
{
    m_plusExpectedPage = 0;
    m_plusCollected = 0;
}

// Joins the pages of one station into blocks. A block may span pages, and a page may hold the end
// of one block and the start of the next. Pages of another station are ignored until that station
// sends page 0, which takes the collection over.
void CMRHiDecoderC::decodeScrollingMsg(const unsigned char* data, unsigned length, unsigned char stationByte,
                                       unsigned char page, unsigned char lastPage)
{
    const unsigned char station = stationByte & 0x1F;
    if (station == m_plusStation) {
        // A lost or repeated page breaks the byte sequence. Expecting 3 and getting 5 resets and
        // drops the page; getting 0 resets too, but is then accepted below as a new start.
        if (page != m_plusExpectedPage) {
            resetCollection();
        }
    } else if (page == 0) {
        m_plusStation = station;
        resetCollection();
    } else {
        return;
    }
    if (page != m_plusExpectedPage) {
        return;
    }
    m_plusExpectedPage = page >= lastPage ? 0 : static_cast<unsigned char>(page + 1);
    for (unsigned i = 0; i < length; ++i) {
        m_plusBlock[m_plusCollected++] = data[i];
        if (m_plusCollected < 2) {
            continue;
        }
        const unsigned blockLength = m_plusBlock[1];
        if (blockLength < 2) {
            // A block that cannot hold its own header: start over with the next page 0.
            resetCollection();
            return reject();
        }
        // The length includes the block's two header bytes. Completion is tested before the buffer
        // limit, so a block of exactly 128 bytes still gets through.
        if (m_plusCollected == blockLength) {
            convertCMRPlusComplete(stationByte);
            m_plusCollected = 0;
        }
        // A block longer than the buffer never completes; the length byte
        // cannot exceed 255, so the buffer is checked here.
        if (m_plusCollected >= BLOCK_BUFFER_SIZE) {
            resetCollection();
            return reject();
        }
    }
}

// Needs a whole block in m_plusBlock and checks that its length covers the fields of its kind. The
// station byte goes into the records unmasked, unlike the comparison in decodeScrollingMsg.
// Unknown kinds are ignored.
void CMRHiDecoderC::convertCMRPlusComplete(unsigned char stationByte)
{
    const unsigned length = m_plusBlock[1];
    const unsigned char* b = m_plusBlock;
    switch (b[0]) {
    case 1: {
        if (length < 6) {
            return reject();
        }
        CMRPlus1MsgT m{stationByte, (b[2] & 0x10) != 0, (b[2] & 0x08) != 0, (b[2] & 0x02) != 0,
                       static_cast<uint8_t>((b[3] >> 4) & 0x03), b[4], b[5]};
        provideCMRPlus1(&m);
        break;
    }
    case 2: {
        if (length < 21) {
            return reject();
        }
        CMRPlus2MsgT m{};
        m.uiStationId = stationByte;
        BSS::BIO::BitExtractorC bits(b + 2, 19, 0);
        readCoordinate(bits, m.dX, m.nAntHeight);
        readCoordinate(bits, m.dY, m.nEastOffset);
        readCoordinate(bits, m.dZ, m.nNorthOffset);
        m.uiPosAccuracy = bits.popBitsUi(4);
        provideCMRPlus2(&m);
        break;
    }
    case 3: {
        // 26 bytes are the 24 characters without a long id, as the encoder sends them.
        if (length < 26) {
            return reject();
        }
        CMRPlus3MsgT m{};
        m.uiStationId = stationByte;
        // Two header bytes and 24 characters are counted in the length, so 76 leaves 50 for the
        // long id and 26 leaves none, with just the terminator written.
        m.uiLength = static_cast<uint8_t>(std::min(length, 76u));
        std::memcpy(m.szShortId, b + 2, 8);
        std::memcpy(m.szCogoCode, b + 10, 16);
        const unsigned n = m.uiLength - 26u;
        std::memcpy(m.szLongId, b + 26, n);
        m.szLongId[n] = '\0';
        provideCMRPlus3(&m);
        break;
    }
    default: break;
    }
}

// Reports a block 1 record in which just the station is filled in; the other fields stay zero and
// carry no information. The station filter in procCMR still applies first.
void CMRHiScanDecoderC::convertCMRPlus(const unsigned char* packet)
{
    if (packet[3] < 3) {
        return;
    }
    CMRPlus1MsgT m{};
    m.uiStationId = packet[4];
    provideCMRPlus1(&m);
}

} // namespace CIO::CMR
