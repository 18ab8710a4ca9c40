/*
 * Packs message records into CMR packets and writes them to the port, with a copy to the log. The
 * methods for types 0, 1, 2 and 7 build their data at buffer + 4 and pass it to output, which
 * frames and sends it at once. The three CMR+ methods just fill their place in m_staging;
 * scheduleScrollingMsg copies the staged blocks to m_transmit and sends one page of that copy per
 * call. m_mutex guards the staging area and its flags, not the page state, so scheduling calls
 * must not overlap.
 */
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiEncoder.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cio/Cio_Cmr/CIO_CMR_Frame.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstring>

namespace CIO::CMR {

namespace {

constexpr unsigned short PACKET_BUFFER = MAX_PACKET_LENGTH;
// Block 1 takes 6 bytes and block 2 takes 21, so block 3 starts at 27. A change to a block's size
// must move the offsets after it and keep the sum within STAGING_SIZE.
constexpr unsigned BLOCK3_OFFSET = 27;
constexpr unsigned MAX_BLOCK3_LENGTH = 26 + MAX_LONG_ID;

void putByte(unsigned char*& cursor, unsigned value)
{
    BSS::BIO::outUint8_t(cursor, static_cast<uint8_t>(value));
}

// Bits 33 to 2 of the 38-bit count as a word, then bits 1 and 0 on top of
// the low 14 bits of the field that shares the word.
void putCoordinate(unsigned char*& cursor, double value, int16_t field)
{
    unsigned char top = 0;
    unsigned long bottom = 0;
    BSS::BIO::doubleTOInt38(&value, &top, &bottom);
    const uint64_t count = (static_cast<uint64_t>(top) << 32) | bottom;
    BSS::BIO::outBEUint32_t(cursor, static_cast<uint32_t>(count >> 2));
    // A count of 7 goes out as 1 in the word and 3 in the top two bits, which readCoordinate joins
    // again as 1 * 4 + 3. The mask on field keeps the sign bits of a negative value out of those
    // two bits.
    BSS::BIO::outBEUint16_t(cursor, static_cast<uint16_t>(((count & 3u) << 14) | (static_cast<uint16_t>(field) & 0x3FFFu)));
}

// Version 3 and station 5 give 0x65. The mask keeps a station above 31 from running into the
// version bits.
unsigned char firstByte(uint8_t version, uint8_t station)
{
    return static_cast<unsigned char>(((version & 0x07) << 5) | (station & 0x1F));
}

} // namespace

// The base is default-constructed rather than copied, so the new encoder does not take over the
// other one's place in a consumer list and has to be attached on its own.
CMRHiEncoderC::CMRHiEncoderC(const CMRHiEncoderC& other) : CMRHiConsumerC()
{
    copyFrom(other);
}

CMRHiEncoderC& CMRHiEncoderC::operator=(const CMRHiEncoderC& other)
{
    if (this != &other) {
        copyFrom(other);
    }
    return *this;
}

void CMRHiEncoderC::copyFrom(const CMRHiEncoderC& other)
{
    m_port = other.m_port;
    m_log = other.m_log;
    m_carriageReturn = other.m_carriageReturn;
    std::memcpy(m_staging, other.m_staging, sizeof m_staging);
    std::copy(std::begin(other.m_present), std::end(other.m_present), std::begin(m_present));
    std::memcpy(m_transmit, other.m_transmit, sizeof m_transmit);
    m_total = other.m_total;
    m_position = other.m_position;
    m_nextPage = other.m_nextPage;
    m_lastPage = other.m_lastPage;
}

void CMRHiEncoderC::endOfMsg()
{
    if (m_carriageReturn && m_port != nullptr) {
        const unsigned char cr = 0x0D;
        // Only separates frames for the eye: the decoders find frames
        // without it, so a refused one is not made up for.
        (void)m_port->write(&cr, 1);
    }
}

// The buffer needs four free bytes before the data and room behind them for the end of the frame.
// A frame length of 0 means no frame was built, and nothing is written. The log gets its copy
// first, whether or not the port then takes the frame.
void CMRHiEncoderC::output(unsigned char* buffer, unsigned dataLength, unsigned char type, unsigned short bufferSize)
{
    if (dataLength > 255) {
        return;
    }
    const unsigned short length = wrapCMRMsg(type, static_cast<unsigned char>(dataLength), bufferSize, buffer);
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

void CMRHiEncoderC::fillHeader1_2(unsigned char*& cursor, const CMR1_2HdrT& h, unsigned char messageType)
{
    putByte(cursor, firstByte(h.uiVersion, h.uiStationId));
    putByte(cursor, ((messageType & 0x07) << 5) | (h.bLowBattery ? 0x10 : 0) | (h.bLowMemory ? 0x08 : 0) |
                        (h.bL2Enabled ? 0x02 : 0));
    BSS::BIO::outBEUint32_t(cursor, ((h.ulEpochTime & 0x3FFFFu) << 14) | ((h.uiMotion & 0x03u) << 12) | h.uiSpare);
}

void CMRHiEncoderC::procCMR0(const CMR0HdrT* h, const CMR0ChanT* entries, unsigned count)
{
    // An entry takes at most 8 + 7 = 15 bytes, so 31 of them fit the buffer although a packet
    // cannot hold that many. With L2 throughout, 16 satellites give 6 + 240 = 246 bytes and are
    // sent; 17 give 261 and output drops the message.
    unsigned char buffer[PACKET_BUFFER + 15 * 31];
    unsigned char* cursor = buffer + 4;
    // The count field has five bits. Masking first keeps the written count, the loop and the
    // buffer size in step; a count of 33 becomes 1.
    count &= 0x1F;
    putByte(cursor, firstByte(h->uiVersion, h->uiStationId));
    putByte(cursor, count);
    BSS::BIO::outBEUint32_t(cursor, ((h->ulEpochTime & 0x3FFFFu) << 14) | ((h->uiClockBiasValid & 0x03u) << 12) |
                                        (static_cast<uint16_t>(h->nClockOffset) & 0x0FFFu));
    for (unsigned i = 0; i < count; ++i) {
        const CMR0ChanT& s = entries[i];
        putByte(cursor, ((s.uiPrn & 0x1F) << 3) | (s.bPCode ? 4 : 0) | (s.bPhaseValid ? 2 : 0) | (s.bL2Present ? 1 : 0));
        // The 20-bit carrier value is split: its upper 8 bits follow the 24-bit range in this
        // word, its lower 12 share the next two bytes with uiL1Snr. 0xABCDE goes out as 0xAB and
        // 0xCDE.
        BSS::BIO::outBEUint32_t(cursor, ((s.ulL1Range & 0xFFFFFFu) << 8) |
                                            ((static_cast<uint32_t>(s.lL1CarrierMinusCode) >> 12) & 0xFFu));
        BSS::BIO::outBEUint16_t(cursor, static_cast<uint16_t>(((static_cast<uint32_t>(s.lL1CarrierMinusCode) & 0xFFFu) << 4) |
                                                              (s.uiL1Snr & 0x0Fu)));
        putByte(cursor, s.uiL1SlipCount);
        if (!s.bL2Present) {
            continue;
        }
        putByte(cursor, (s.bL2CodeAvail ? 0x80 : 0) | (s.bL2PCode ? 0x40 : 0) | (s.bL2CodeValid ? 0x20 : 0) |
                            (s.bL2PhaseValid ? 0x10 : 0) | (s.bL2PhaseFull ? 0x08 : 0));
        BSS::BIO::outBEUint16_t(cursor, static_cast<uint16_t>(s.nL2MinusL1Range));
        const uint32_t carrier = static_cast<uint32_t>(s.lL2CarrierMinusCode) & 0xFFFFFu;
        putByte(cursor, carrier >> 12);
        BSS::BIO::outBEUint16_t(cursor, static_cast<uint16_t>(((carrier & 0xFFFu) << 4) | (s.uiL2Snr & 0x0Fu)));
        putByte(cursor, s.uiL2SlipCount);
    }
    output(buffer, static_cast<unsigned>(cursor - buffer - 4), TYPE_CMR, sizeof buffer);
}

void CMRHiEncoderC::procCMR1(const CMR1MsgT* m)
{
    unsigned char buffer[PACKET_BUFFER];
    unsigned char* cursor = buffer + 4;
    fillHeader1_2(cursor, m->hdr, 1);
    putCoordinate(cursor, m->dX, m->nAntHeight);
    putCoordinate(cursor, m->dY, m->nEastOffset);
    putCoordinate(cursor, m->dZ, m->nNorthOffset);
    putByte(cursor, (m->uiPosAccuracy & 0x0F) << 4);
    output(buffer, static_cast<unsigned>(cursor - buffer - 4), TYPE_CMR, sizeof buffer);
}

void CMRHiEncoderC::procCMR2(const CMR2MsgT* m)
{
    unsigned char buffer[PACKET_BUFFER];
    unsigned char* cursor = buffer + 4;
    fillHeader1_2(cursor, m->hdr, 2);
    // The long id holds at most 50 characters: a longer length is not sent as such.
    const unsigned length = std::min<unsigned>(m->uiLength, 25 + MAX_LONG_ID);
    putByte(cursor, length);
    std::memcpy(cursor, m->szShortId, 8);
    std::memcpy(cursor + 8, m->szCogoCode, 16);
    cursor += 24;
    // The length byte counts itself and the 24 characters, so 25 or less means no long id. A value
    // of 30 adds 5 characters, which makes 36 data bytes.
    if (length >= 26) {
        std::memcpy(cursor, m->szLongId, length - 25);
        cursor += length - 25;
    }
    output(buffer, static_cast<unsigned>(cursor - buffer - 4), TYPE_CMR, sizeof buffer);
}

void CMRHiEncoderC::procArvena7_0(const Arvena7_0HdrT* h, const Arvena7_0ChanT* entries, unsigned count)
{
    unsigned char buffer[PACKET_BUFFER + 9 * 31];
    unsigned char* cursor = buffer + 4;
    count &= 0x1F;
    putByte(cursor, firstByte(h->uiVersion, h->uiStationId));
    putByte(cursor, 0xE0 + (h->uiHdrBits & 0x03));
    BSS::BIO::outBEUint32_t(cursor, (((h->ulEpochTime & 0x3FFFFu) << 11) + count) << 3);
    for (unsigned i = 0; i < count; ++i) {
        const Arvena7_0ChanT& s = entries[i];
        putByte(cursor, ((s.uiPrn & 0x1F) << 3) | (s.bL2Present ? 4 : 0));
        putByte(cursor, (static_cast<uint32_t>(s.lL1Velocity) >> 16) & 0xFF);
        BSS::BIO::outBEUint16_t(cursor, static_cast<uint16_t>(s.lL1Velocity));
        BSS::BIO::outBEUint16_t(cursor, static_cast<uint16_t>(s.nL1Acceleration));
        if (s.bL2Present) {
            const unsigned a = static_cast<uint16_t>(s.nL2VelocityDiff) & 0xFFFu;
            const unsigned b = static_cast<uint16_t>(s.nL2AccelerationDiff) & 0xFFFu;
            // The middle byte takes the top four bits of b and the low four of a: 0x123 and 0x456
            // go out as 0x12, 0x43, 0x56.
            putByte(cursor, a >> 4);
            putByte(cursor, ((b >> 8) << 4) | (a & 0x0F));
            putByte(cursor, b & 0xFF);
        }
    }
    output(buffer, static_cast<unsigned>(cursor - buffer - 4), TYPE_OWN, sizeof buffer);
}

// cL2PcoDiff goes out as 7 bits in bits 8 to 2 and uiMemTime1 as 3 bits in
// bits 2 to 0 of byte 9, which is what the decoder reads back.
void CMRHiEncoderC::procArvena7_1(const Arvena7_1MsgT* m)
{
    unsigned char buffer[PACKET_BUFFER];
    unsigned char* cursor = buffer + 4;
    putByte(cursor, firstByte(m->uiVersion, m->uiStationId));
    putByte(cursor, 0xE4 + (m->uiHdrBits & 0x03));
    BSS::BIO::outBEUint32_t(cursor, ((m->ulEpochTime & 0x3FFFFu) << 14) | (m->bFlag ? (1u << 13) : 0) |
                                        ((m->uiRcvType & 0x0Fu) << 9) | ((m->uiRcvSubType & 0x07u) << 6) |
                                        (m->uiAntType & 0x3Fu));
    BSS::BIO::outBEUint16_t(cursor, static_cast<uint16_t>(((static_cast<uint8_t>(m->cL2PcoDiff) & 0x7Fu) << 2) |
                                                          (m->uiPowerSource & 0x03u)));
    putByte(cursor, ((m->uiBattery1 & 0x0F) << 4) | (m->uiBattery2 & 0x0F));
    putByte(cursor, ((m->uiBattery3 & 0x0F) << 4) | (m->bMemDevice ? 0x08 : 0) | (m->uiMemTime1 & 0x07));
    putByte(cursor, ((m->uiMemTime2 & 0x07) << 5) | (m->uiLogRate & 0x0F));
    output(buffer, static_cast<unsigned>(cursor - buffer - 4), TYPE_OWN, sizeof buffer);
}

// Stores the block for a later scheduleScrollingMsg, replacing an earlier one. The station in the
// message is not kept, because the page header takes the station passed to that call; the same
// goes for blocks 2 and 3.
void CMRHiEncoderC::procCMRPlus1(const CMRPlus1MsgT* m)
{
    BSS::TSK::GuardC guard(m_mutex);
    unsigned char* b = m_staging;
    b[0] = 1;
    b[1] = 6;
    b[2] = static_cast<unsigned char>((m->bLowBattery ? 16 : 0) | (m->bLowMemory ? 8 : 0) | (m->bL2Enabled ? 2 : 0));
    b[3] = static_cast<unsigned char>((m->uiMotion & 3) * 16);
    b[4] = m->uiReserved;
    b[5] = m->uiAntType;
    m_present[0] = true;
}

void CMRHiEncoderC::procCMRPlus2(const CMRPlus2MsgT* m)
{
    BSS::TSK::GuardC guard(m_mutex);
    unsigned char* cursor = m_staging + 6;
    putByte(cursor, 2);
    putByte(cursor, 21);
    putCoordinate(cursor, m->dX, m->nAntHeight);
    putCoordinate(cursor, m->dY, m->nEastOffset);
    putCoordinate(cursor, m->dZ, m->nNorthOffset);
    putByte(cursor, (m->uiPosAccuracy & 0x0F) << 4);
    m_present[1] = true;
}

void CMRHiEncoderC::procCMRPlus3(const CMRPlus3MsgT* m)
{
    BSS::TSK::GuardC guard(m_mutex);
    // The block holds its 24 characters and at most 50 of long id.
    const unsigned length = std::clamp<unsigned>(m->uiLength, 26, MAX_BLOCK3_LENGTH);
    unsigned char* b = m_staging + BLOCK3_OFFSET;
    b[0] = 3;
    b[1] = static_cast<unsigned char>(length);
    std::memcpy(b + 2, m->szShortId, 8);
    std::memcpy(b + 10, m->szCogoCode, 16);
    if (length > 26) {
        std::memcpy(b + 26, m->szLongId, length - 26);
    }
    m_present[2] = true;
}

// Sends nothing until the three blocks have been staged once. A restart then begins at page 0 with
// the staged contents; without one, the copy in m_transmit is repeated after its last page.
void CMRHiEncoderC::scheduleScrollingMsg(bool restart, unsigned char stationId)
{
    if (m_nextPage == 0 || restart) {
        BSS::TSK::GuardC guard(m_mutex);
        if (m_present[0] && m_present[1] && m_present[2]) {
            // Sending from a copy keeps the pages of a cycle consistent while the CMR+ methods go
            // on changing m_staging.
            std::memcpy(m_transmit, m_staging, sizeof m_transmit);
            m_total = BLOCK3_OFFSET + m_staging[BLOCK3_OFFSET + 1];
            m_position = 0;
            m_nextPage = 0;
            // Rounds up to pages of 7 bytes. Without a long id the total is 27 + 26 = 53, so pages
            // 0 to 7 are sent, the last with 4 bytes.
            m_lastPage = static_cast<unsigned char>((m_total + 6) / 7 - 1);
        }
    }
    // Must come before the wrap below: with nothing prepared the total is 0, so the wrap would set
    // the position to 0 and an empty page would go out. A real position stays within 27 + 76 = 103
    // and cannot be mistaken for 255.
    if (m_position == 255) {
        return;
    }
    if (m_position >= m_total) {
        m_position = 0;
        m_nextPage = 0;
    }
    const unsigned n = std::min(7u, m_total - m_position);
    unsigned char buffer[16];
    buffer[4] = stationId;
    buffer[5] = m_nextPage;
    buffer[6] = m_lastPage;
    std::memcpy(buffer + 7, m_transmit + m_position, n);
    output(buffer, 3 + n, TYPE_CMR_PLUS, sizeof buffer);
    // Moves on even when the port refused the page, since output reports nothing back.
    // CMRHiDecoderC then sees a gap and waits for the next page 0.
    m_position += n;
    ++m_nextPage;
}

} // namespace CIO::CMR
