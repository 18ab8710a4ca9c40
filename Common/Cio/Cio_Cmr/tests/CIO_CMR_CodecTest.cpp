/*
 * Tests the CMR codec from both ends: records go through the encoder into a memory port, and the
 * bytes go back through packet decoder and message decoder into a collector. Round trips alone
 * would miss an error made alike on both sides, so packets written out by hand pin the byte layout
 * as well. Further cases feed broken, over-long, foreign or out-of-order input and check that
 * nothing wrong is delivered. The helper classes attach to each other by plain pointers, so they
 * are detached before they go out of scope.
 */
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRConsumer.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRDecoder.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiDecoder.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiEncoder.h"
#include "Cio/Cio_Cmr/CIO_CMR_Frame.h"
#include "Cio/Cio_Com/tests/CIO_TestStream.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace CIO::CMR;
using CIO::TEST::BytesT;

namespace {

// Copies each packet, taking its size from the length byte: N + 6.
class PacketCollectorC : public CMRConsumerC {
public:
    void procCMR(const unsigned char* p) override { packets.emplace_back(p, p + p[3] + 6); }
    std::vector<BytesT> packets;
};

// Stands in for the port and keeps every write twice: joined in bytes, to feed a decoder, and one
// by one in packets, to count writes. The data is recorded even when answer reports a refusal, so
// a test can see what was offered.
class BufferWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        packets.emplace_back(data, data + length);
        return answer;
    }
    void discardWr() override {}
    BytesT bytes;
    std::vector<BytesT> packets;
    long answer = 0; // what every write answers
};

// Satellite records are replaced by each new message, while the other kinds pile up in vectors. An
// old sats0 therefore looks like a new one after a dropped message; count0 tells the two apart.
class MessageCollectorC : public CMRHiConsumerC {
public:
    void procCMR0(const CMR0HdrT* h, const CMR0ChanT* e, unsigned n) override
    {
        header0 = *h;
        sats0.assign(e, e + n);
        ++count0;
    }
    void procCMR1(const CMR1MsgT* m) override { cmr1.push_back(*m); }
    void procCMR2(const CMR2MsgT* m) override { cmr2.push_back(*m); }
    void procArvena7_0(const Arvena7_0HdrT* h, const Arvena7_0ChanT* e, unsigned n) override
    {
        header7_0 = *h;
        sats7_0.assign(e, e + n);
    }
    void procArvena7_1(const Arvena7_1MsgT* m) override { own7_1.push_back(*m); }
    void procCMRPlus1(const CMRPlus1MsgT* m) override { plus1.push_back(*m); }
    void procCMRPlus2(const CMRPlus2MsgT* m) override { plus2.push_back(*m); }
    void procCMRPlus3(const CMRPlus3MsgT* m) override { plus3.push_back(*m); }

    CMR0HdrT header0{};
    std::vector<CMR0ChanT> sats0;
    int count0 = 0;
    std::vector<CMR1MsgT> cmr1;
    std::vector<CMR2MsgT> cmr2;
    Arvena7_0HdrT header7_0{};
    std::vector<Arvena7_0ChanT> sats7_0;
    std::vector<Arvena7_1MsgT> own7_1;
    std::vector<CMRPlus1MsgT> plus1;
    std::vector<CMRPlus2MsgT> plus2;
    std::vector<CMRPlus3MsgT> plus3;
};

// The whole receiving path: bytes enter at packets, framed packets go to messages, decoded records
// to collector. The destructor body detaches while all three members still exist, since they are
// destroyed only after it.
struct ChainT {
    ChainT()
    {
        packets.attach(&messages);
        messages.attach(&collector);
    }
    ~ChainT()
    {
        messages.detach(&collector);
        packets.detach(&messages);
    }
    CMRDecoderC packets;
    CMRHiDecoderC messages;
    MessageCollectorC collector;
};

// Places the data at offset 4, where wrapCMRMsg expects it, and frames it in a buffer of exactly
// the needed size. The length is cast to one byte, so data may hold at most 255 bytes.
BytesT packetOf(unsigned char type, const BytesT& data)
{
    BytesT packet(data.size() + 6);
    std::copy(data.begin(), data.end(), packet.begin() + 4);
    EXPECT_EQ(wrapCMRMsg(type, static_cast<unsigned char>(data.size()), static_cast<unsigned short>(packet.size()),
                         packet.data()),
              packet.size());
    return packet;
}

} // namespace

TEST(CMRFrame, GoldenPacketsChecksumAndSearch)
{
    // With no data the sum covers only status 0, type 0x93 and length 0, so the checksum equals
    // the type.
    const BytesT empty = {0x02, 0x00, 0x93, 0x00, 0x93, 0x03};
    EXPECT_TRUE(isCorrectCMR(empty.data()));
    EXPECT_EQ(packetOf(0x93, {}), empty);
    // 0x93 + 2 + 0xFF + 0xFF wraps to 0x93.
    const BytesT wrapped = {0x02, 0x00, 0x93, 0x02, 0xFF, 0xFF, 0x93, 0x03};
    EXPECT_EQ(calcCMRChecksum(wrapped.data()), 0x93);
    // Two data bytes need 8 bytes of packet; with 7 the call must return 0 and leave the 0xAA
    // filling as it was.
    BytesT small(7, 0xAA);
    EXPECT_EQ(wrapCMRMsg(0x93, 2, 7, small.data()), 0);
    EXPECT_EQ(small, BytesT(7, 0xAA));

    CMRDecoderC decoder;
    PacketCollectorC collector;
    decoder.attach(&collector);
    BytesT status = wrapped;
    status[1] = 0x40; // status is not checked, but summed
    // The new status raises the sum by 0x40: 0x93 + 0x40 = 0xD3.
    status[6] = 0xD3;
    BytesT noEtx = wrapped;
    noEtx[7] = 0x04;
    BytesT stream = {0x55, 0x03};
    for (const BytesT& p : {noEtx, empty, status, wrapped}) {
        stream.insert(stream.end(), p.begin(), p.end());
    }
    // The 0x02 length byte of the broken packet looks like an STX announcing 0x93
    // bytes: the search waits for them before it moves on.
    EXPECT_EQ(calcCMRChecksum(wrapped.data()), 0x93);
    CIO::TEST::feedInChunks(decoder, stream, 3, 4);
    EXPECT_TRUE(collector.packets.empty());
    // The false packet is 0x93 + 6 = 153 bytes long. These zeros complete it, its ETX place then
    // holds 0, and the search goes on through the bytes already held, where the three good packets
    // are.
    CIO::TEST::feed(decoder, BytesT(0x93 + 6, 0x00));
    ASSERT_EQ(collector.packets.size(), 3u);
    EXPECT_EQ(collector.packets[0], empty);
    EXPECT_EQ(collector.packets[1], status);
    EXPECT_EQ(collector.packets[2], wrapped);
    decoder.detach(&collector);
}

// Type 0, version 3, station 5, one satellite without L2, written out by hand:
// epoch 0x3FFFF, clock valid 3 and offset -1 fill the word with ones; PRN 0 (32),
// P code and phase valid: 0x06; range 0x123456; carrier minus code -2 (0xFFFFE),
// SNR 9; slip count 0x7F. Checksum 0x93 + 0x0E + data sum 0x86A = 0x90B -> 0x0B.
const BytesT c_type0 = {0x02, 0x00, 0x93, 0x0E, 0x65, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x12,
                        0x34, 0x56, 0xFF, 0xFF, 0xE9, 0x7F, 0x0B, 0x03};

// Checks each direction against the same hand-written bytes, so that encoder and decoder cannot
// agree on a wrong layout.
TEST(CMRCodec, Type0GoldenPacketBothWays)
{
    BufferWriterC port;
    CMRHiEncoderC encoder(&port);
    // The first data byte joins version and station: 3 * 32 + 5 = 0x65.
    CMR0HdrT header{3, 5, 0x3FFFF, 3, -1};
    CMR0ChanT sat{};
    sat.uiPrn = 0;
    sat.bPCode = true;
    sat.bPhaseValid = true;
    sat.ulL1Range = 0x123456;
    sat.lL1CarrierMinusCode = -2;
    // SNR shares a byte with the low four bits of carrier minus code: 0xE and 9 give 0xE9.
    sat.uiL1Snr = 9;
    sat.uiL1SlipCount = 0x7F;
    encoder.procCMR0(&header, &sat, 1);
    EXPECT_EQ(port.bytes, c_type0);

    ChainT chain;
    CIO::TEST::feed(chain.packets, c_type0);
    ASSERT_EQ(chain.collector.sats0.size(), 1u);
    const CMR0ChanT& got = chain.collector.sats0[0];
    EXPECT_EQ(chain.collector.header0.nClockOffset, -1);
    EXPECT_EQ(chain.collector.header0.ulEpochTime, 0x3FFFFu);
    EXPECT_EQ(got.uiPrn, 0);
    EXPECT_EQ(got.ulL1Range, 0x123456u);
    EXPECT_EQ(got.lL1CarrierMinusCode, -2);
    EXPECT_EQ(got.uiL1Snr, 9);
    EXPECT_FALSE(got.bL2Present);
}

// The carriage return follows a packet the port took, never one it refused:
// alone on the line it would be a byte of its own.
TEST(CMRCodec, CarriageReturnOnlyAfterAPacketThePortTook)
{
    for (const long answer : {CPI::RC_OK, CPI::RC_NOTOK}) {
        BufferWriterC port;
        port.answer = answer;
        CMRHiEncoderC encoder(&port);
        structCMREncSettings settings{true};
        encoder.applySettings(&settings);
        CMR0HdrT header{3, 5, 0x3FFFF, 3, -1};
        // An all-zero satellite has no L2, so the packet is as long as c_type0, 6 + 6 + 8 = 20
        // bytes, and its size can serve as the expected one.
        CMR0ChanT sat{};
        encoder.procCMR0(&header, &sat, 1);
        ASSERT_FALSE(port.packets.empty());
        EXPECT_EQ(port.packets[0].size(), c_type0.size()) << answer;
        // The carriage return is a write of its own, hence two writes when the port accepts and
        // one when it refuses.
        EXPECT_EQ(port.packets.size(), answer == CPI::RC_OK ? 2u : 1u) << answer;
        EXPECT_EQ(port.packets.back().back(), answer == CPI::RC_OK ? 0x0D : c_type0.back()) << answer;
    }
}

TEST(CMRCodec, Type0WithL2RoundTripAndCountLimit)
{
    BufferWriterC port;
    CMRHiEncoderC encoder(&port);
    CMR0HdrT header{0, 31, 239999, 0, 2047};
    std::vector<CMR0ChanT> sats(12);
    for (unsigned i = 0; i < sats.size(); ++i) {
        CMR0ChanT& s = sats[i];
        s.uiPrn = static_cast<uint8_t>(i + 20);
        // Satellites 1, 5 and 9 carry L2, so long and short entries alternate and a wrong step
        // between entries shows up in the next one.
        s.bL2Present = i % 4 == 1;
        // Range and carrier minus code sit at the ends of their 24-bit unsigned and 20-bit signed
        // fields.
        s.ulL1Range = 0xFFFFFF - i;
        s.lL1CarrierMinusCode = i % 2 ? -524288 : 524287;
        s.uiL1Snr = 15;
        s.uiL1SlipCount = 255;
        // Without L2 these members stay zero; the comparison below covers them too, so the decoder
        // has to deliver zeros for them.
        if (s.bL2Present) {
            s.bL2CodeAvail = s.bL2PCode = s.bL2CodeValid = s.bL2PhaseValid = s.bL2PhaseFull = true;
            s.nL2MinusL1Range = -32768;
            s.lL2CarrierMinusCode = -1;
            s.uiL2Snr = 3;
            s.uiL2SlipCount = 1;
        }
    }
    encoder.procCMR0(&header, sats.data(), 3);
    ASSERT_EQ(port.packets.size(), 1u);
    // Satellite 1 is the only one of the first three with L2: 6 + 24 + 7 = 37 data bytes.
    EXPECT_EQ(port.packets[0][3], 6 + 3 * 8 + 7); // one of three with L2
    encoder.procCMR0(&header, sats.data(), 12);

    ChainT chain;
    // The port holds both packets, with 3 and 12 satellites; the second replaces the first in the
    // collector.
    CIO::TEST::feedInChunks(chain.packets, port.bytes, 9, 11);
    ASSERT_EQ(chain.collector.sats0.size(), 12u);
    for (unsigned i = 0; i < 12; ++i) {
        const CMR0ChanT& a = sats[i];
        const CMR0ChanT& b = chain.collector.sats0[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(std::tie(a.uiPrn, a.bL2Present, a.ulL1Range, a.lL1CarrierMinusCode, a.uiL1Snr, a.uiL1SlipCount,
                           a.bL2CodeAvail, a.bL2PCode, a.bL2CodeValid, a.bL2PhaseValid, a.bL2PhaseFull,
                           a.nL2MinusL1Range, a.lL2CarrierMinusCode, a.uiL2Snr, a.uiL2SlipCount),
                  std::tie(b.uiPrn, b.bL2Present, b.ulL1Range, b.lL1CarrierMinusCode, b.uiL1Snr, b.uiL1SlipCount,
                           b.bL2CodeAvail, b.bL2PCode, b.bL2CodeValid, b.bL2PhaseValid, b.bL2PhaseFull,
                           b.nL2MinusL1Range, b.lL2CarrierMinusCode, b.uiL2Snr, b.uiL2SlipCount));
    }
    EXPECT_EQ(chain.collector.header0.nClockOffset, 2047);

    // 15 announced: read as 12; the packet holds only 11, so it is dropped and counted.
    BytesT data = {0x05, 15, 0, 0, 0, 0};
    // These are 94 data bytes, while 12 satellites without L2 need 6 + 96 = 102.
    data.resize(6 + 11 * 8, 0);
    // sats0 still holds the 12 satellites from before, so only the counter can show that nothing
    // was delivered.
    const int before = chain.collector.count0;
    CIO::TEST::feed(chain.packets, packetOf(TYPE_CMR, data));
    EXPECT_EQ(chain.collector.count0, before);
    EXPECT_EQ(chain.messages.getRejectedMessages(), 1u);
    // The count byte still says 15, but now the 12 satellites that are read are all there.
    data.resize(6 + 12 * 8, 0);
    CIO::TEST::feed(chain.packets, packetOf(TYPE_CMR, data));
    EXPECT_EQ(chain.collector.sats0.size(), 12u);
}

TEST(CMRCodec, ReferenceMessagesRoundTripAtExtremes)
{
    BufferWriterC port;
    CMRHiEncoderC encoder(&port);
    // Coordinates reach the ends of 34 signed bits, -2^33 and 2^33 - 1, and the offsets those of
    // 14 bits, -8192 and 8191. The value -1 checks the sign extension with every bit set.
    CMR1MsgT position{{7, 31, true, true, true, 0x3FFFF, 3, 0xAB}, 8589934591.0, 8191, -8589934592.0, -8192, -1.0, -1, 15};
    encoder.procCMR1(&position);
    CMR2MsgT description{};
    description.hdr = {1, 2, false, true, false, 12345, 1, 0};
    description.uiLength = 80;
    // Exactly 8 and 16 characters, copied without a NUL, because the arrays have no room for one.
    std::memcpy(description.szShortId, "SHORT_ID", 8);
    std::memcpy(description.szCogoCode, "COGO-CODE-16CHAR", 16);
    std::memset(description.szLongId, 'L', 50);
    encoder.procCMR2(&description);
    // The length byte follows the 6-byte message header and counts itself: 1 + 8 + 16 + 50 = 75.
    ASSERT_EQ(port.packets[1][4 + 6], 75); // the length is limited to a 50-character long id

    ChainT chain;
    CIO::TEST::feed(chain.packets, port.bytes);
    ASSERT_EQ(chain.collector.cmr1.size(), 1u);
    const CMR1MsgT& p = chain.collector.cmr1[0];
    EXPECT_EQ(p.dX, 8589934591.0);
    EXPECT_EQ(p.dY, -8589934592.0);
    EXPECT_EQ(p.dZ, -1.0);
    EXPECT_EQ(std::tie(p.nAntHeight, p.nEastOffset, p.nNorthOffset, p.uiPosAccuracy),
              std::make_tuple(int16_t{8191}, int16_t{-8192}, int16_t{-1}, uint8_t{15}));
    EXPECT_EQ(std::tie(p.hdr.uiVersion, p.hdr.uiStationId, p.hdr.bLowBattery, p.hdr.bLowMemory, p.hdr.bL2Enabled,
                       p.hdr.ulEpochTime, p.hdr.uiMotion, p.hdr.uiSpare),
              std::make_tuple(uint8_t{7}, uint8_t{31}, true, true, true, uint32_t{0x3FFFF}, uint8_t{3}, uint8_t{0xAB}));
    ASSERT_EQ(chain.collector.cmr2.size(), 1u);
    const CMR2MsgT& d = chain.collector.cmr2[0];
    EXPECT_EQ(d.uiLength, 75);
    // Built without a length, so this also checks that the decoder closes the long id with a NUL;
    // the cogo code below needs its 16 given.
    EXPECT_EQ(std::string(d.szLongId), std::string(50, 'L'));
    EXPECT_EQ(std::string(d.szCogoCode, 16), "COGO-CODE-16CHAR");

    // A length byte of 80 from a peer counts as 75: 50 characters of long id.
    BytesT data(6 + 1 + 24 + 55, 'x');
    data[0] = 0x02;
    // The message type lies in the top three bits of the second data byte.
    data[1] = 2 << 5;
    data[6] = 80;
    CIO::TEST::feed(chain.packets, packetOf(TYPE_CMR, data));
    ASSERT_EQ(chain.collector.cmr2.size(), 2u);
    EXPECT_EQ(chain.collector.cmr2[1].uiLength, 75);
    EXPECT_EQ(std::strlen(chain.collector.cmr2[1].szLongId), 50u);
}

TEST(CMRCodec, OwnType7MessagesReadBackAsWritten)
{
    BufferWriterC port;
    CMRHiEncoderC encoder(&port);
    Arvena7_0HdrT header{2, 9, 0x3FFFF, 3};
    // The first satellite takes the lowest values and the second the highest, for 24-bit velocity
    // and 16-bit acceleration. The L2 differences are at the ends of 12 bits.
    Arvena7_0ChanT sats[2] = {{31, true, -8388608, -32768, 2047, -2048}, {1, false, 8388607, 32767, 0, 0}};
    encoder.procArvena7_0(&header, sats, 2);
    // An entry with L2 takes 9 bytes and one without takes 6, after 6 bytes of header.
    ASSERT_EQ(port.packets[0][3], 6 + 9 + 6);

    ChainT chain;
    std::vector<Arvena7_1MsgT> table;
    for (int pco : {-64, -5, 0, 63}) {
        for (uint8_t memTime : {0, 5, 7}) {
            // The two memory times are always different, 0 and 7, 5 and 2 or 7 and 0, so swapped
            // fields would be noticed. The memory device flag is set in one case of three.
            Arvena7_1MsgT m{7, 31, 0x3FFFF, 2, true, 10, 5, 63, static_cast<int8_t>(pco), 3, 11, 0, 15, memTime == 5,
                            memTime, static_cast<uint8_t>(7 - memTime), 15};
            table.push_back(m);
            encoder.procArvena7_1(&m);
        }
    }
    CIO::TEST::feed(chain.packets, port.bytes);
    ASSERT_EQ(chain.collector.sats7_0.size(), 2u);
    EXPECT_EQ(chain.collector.header7_0.ulEpochTime, 0x3FFFFu);
    EXPECT_EQ(chain.collector.header7_0.uiHdrBits, 3);
    for (unsigned i = 0; i < 2; ++i) {
        const Arvena7_0ChanT& a = sats[i];
        const Arvena7_0ChanT& b = chain.collector.sats7_0[i];
        EXPECT_EQ(std::tie(a.uiPrn, a.bL2Present, a.lL1Velocity, a.nL1Acceleration),
                  std::tie(b.uiPrn, b.bL2Present, b.lL1Velocity, b.nL1Acceleration));
        // Without L2 the differences carry no meaning and are not compared.
        if (a.bL2Present) {
            EXPECT_EQ(std::tie(a.nL2VelocityDiff, a.nL2AccelerationDiff), std::tie(b.nL2VelocityDiff, b.nL2AccelerationDiff));
        }
    }
    ASSERT_EQ(chain.collector.own7_1.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const Arvena7_1MsgT& a = table[i];
        const Arvena7_1MsgT& b = chain.collector.own7_1[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(std::tie(a.uiVersion, a.uiStationId, a.ulEpochTime, a.uiHdrBits, a.bFlag, a.uiRcvType, a.uiRcvSubType,
                           a.uiAntType, a.cL2PcoDiff, a.uiPowerSource, a.uiBattery1, a.uiBattery2, a.uiBattery3,
                           a.bMemDevice, a.uiMemTime1, a.uiMemTime2, a.uiLogRate),
                  std::tie(b.uiVersion, b.uiStationId, b.ulEpochTime, b.uiHdrBits, b.bFlag, b.uiRcvType, b.uiRcvSubType,
                           b.uiAntType, b.cL2PcoDiff, b.uiPowerSource, b.uiBattery1, b.uiBattery2, b.uiBattery3,
                           b.bMemDevice, b.uiMemTime1, b.uiMemTime2, b.uiLogRate));
    }

    // Written by hand: bits 8 to 2 of bytes 6 and 7 hold 0x7F: -1 mm. A second byte
    // of 0xC4 (top bits 110) is not an own message.
    const BytesT pco = {0x00, 0xE4, 0, 0, 0, 0, 0x01, 0xFC, 0, 0, 0};
    CIO::TEST::feed(chain.packets, packetOf(TYPE_OWN, pco));
    ASSERT_EQ(chain.collector.own7_1.size(), table.size() + 1);
    EXPECT_EQ(chain.collector.own7_1.back().cL2PcoDiff, -1);
    BytesT other = pco;
    // packetOf computes a fresh checksum, so the packet passes the frame check and it is the
    // message type that keeps it out. The count stays at 13.
    other[1] = 0xC4;
    CIO::TEST::feed(chain.packets, packetOf(TYPE_OWN, other));
    EXPECT_EQ(chain.collector.own7_1.size(), table.size() + 1);
}

// Supplies the three CMR+ blocks that the encoder needs before it sends pages. Their station id is
// left at 0, because the id sent comes from the scheduling call.
class CMRPlusTest : public testing::Test {
protected:
    void SetUp() override
    {
        block1 = {0, true, false, true, 2, 0x55, 17};
        block2 = {0, 8589934591.0, 100, -8589934592.0, -100, 12345678.0, 5, 9};
        block3 = {0, 26, {}, {}, {}};
        std::memcpy(block3.szShortId, "STATION1", 8);
        std::memcpy(block3.szCogoCode, "COGO............", 16);
    }
    void giveBlocks(CMRHiEncoderC& encoder)
    {
        encoder.procCMRPlus1(&block1);
        encoder.procCMRPlus2(&block2);
        encoder.procCMRPlus3(&block3);
    }
    CMRPlus1MsgT block1{};
    CMRPlus2MsgT block2{};
    CMRPlus3MsgT block3{};
};

TEST_F(CMRPlusTest, PagesCycleAndAssembleBackIntoTheBlocks)
{
    BufferWriterC port;
    CMRHiEncoderC encoder(&port);
    encoder.scheduleScrollingMsg(false, 0x25);
    EXPECT_TRUE(port.packets.empty()); // nothing before all three blocks are there
    giveBlocks(encoder);
    // Each call sends one page: eight pages make a round, and the ninth call begins it again.
    for (int i = 0; i < 9; ++i) {
        encoder.scheduleScrollingMsg(false, 0x25);
    }
    ASSERT_EQ(port.packets.size(), 9u);
    // A page has three leading bytes: station, page number and number of the last page. Seven
    // pages carry 7 bytes and the last one 4, which makes 53 bytes of blocks.
    for (int page = 0; page < 8; ++page) {
        EXPECT_EQ(port.packets[page][5], page);
        EXPECT_EQ(port.packets[page][6], 7);
        EXPECT_EQ(port.packets[page][3], 3 + (page < 7 ? 7 : 4));
    }
    EXPECT_EQ(port.packets[8], port.packets[0]);

    ChainT chain;
    CIO::TEST::feed(chain.packets, port.bytes);
    // The first block is complete within page 0, so the repeated page 0 delivers it a second time,
    // while the other two blocks need later pages.
    ASSERT_EQ(chain.collector.plus1.size(), 2u); // page 8 begins the next round
    ASSERT_EQ(chain.collector.plus2.size(), 1u);
    ASSERT_EQ(chain.collector.plus3.size(), 1u);
    const CMRPlus1MsgT& one = chain.collector.plus1[0];
    // The blocks were given with station 0; 0x25 is the id passed to scheduleScrollingMsg.
    EXPECT_EQ(one.uiStationId, 0x25);
    EXPECT_EQ(std::tie(one.bLowBattery, one.bLowMemory, one.bL2Enabled, one.uiMotion, one.uiReserved, one.uiAntType),
              std::make_tuple(true, false, true, uint8_t{2}, uint8_t{0x55}, uint8_t{17}));
    const CMRPlus2MsgT& two = chain.collector.plus2[0];
    EXPECT_EQ(std::tie(two.dX, two.nAntHeight, two.dY, two.nEastOffset, two.dZ, two.nNorthOffset, two.uiPosAccuracy),
              std::tie(block2.dX, block2.nAntHeight, block2.dY, block2.nEastOffset, block2.dZ, block2.nNorthOffset,
                       block2.uiPosAccuracy));
    EXPECT_EQ(std::string(chain.collector.plus3[0].szShortId, 8), "STATION1");
}

TEST_F(CMRPlusTest, ForeignAndOutOfOrderPages)
{
    BufferWriterC port;
    CMRHiEncoderC encoder(&port);
    giveBlocks(encoder);
    for (int i = 0; i < 8; ++i) {
        encoder.scheduleScrollingMsg(false, 3);
    }
    const auto& pages = port.packets;
    // Another station's page 1 in between is ignored.
    BytesT foreign = pages[1];
    foreign[4] = 4;
    // With the old checksum the packet would already fail the frame check and the station
    // comparison would not be tested.
    foreign[foreign.size() - 2] = calcCMRChecksum(foreign.data());
    {
        ChainT chain;
        CIO::TEST::feed(chain.packets, pages[0]);
        CIO::TEST::feed(chain.packets, foreign);
        for (size_t i = 1; i < pages.size(); ++i) {
            CIO::TEST::feed(chain.packets, pages[i]);
        }
        EXPECT_EQ(chain.collector.plus3.size(), 1u);
    }
    // Page 3 after page 1 resets the collection: nothing is assembled.
    {
        ChainT chain;
        // Page 2 is left out. The first block is not checked, as page 0 alone completes it.
        for (int i : {0, 1, 3, 4, 5, 6, 7}) {
            CIO::TEST::feed(chain.packets, pages[i]);
        }
        EXPECT_TRUE(chain.collector.plus2.empty());
        EXPECT_TRUE(chain.collector.plus3.empty());
    }
    // A block length longer than the block buffer never overruns it.
    {
        ChainT chain;
        for (unsigned char page = 0; page < 40; ++page) {
            // Each page brings 7 bytes after its three leading ones, 280 over all 40 pages, and
            // repeats the length byte 200. The test asks for at least one rejection, not for an
            // exact number.
            BytesT data = {5, page, 39, 9, 200, 1, 2, 3, 4, 5};
            CIO::TEST::feed(chain.packets, packetOf(TYPE_CMR_PLUS, data));
        }
        EXPECT_GE(chain.messages.getRejectedMessages(), 1u);
    }
}

TEST(CMRCodec, StationFilterAndScanDecoder)
{
    ChainT chain;
    // The filter starts open and takes the station of the first message, here 5, which it then
    // reports as its own setting.
    chain.messages.SetRefStnAcceptance({CIO::ACCEPT_FIRST, 0});
    CIO::TEST::feed(chain.packets, c_type0); // station 5
    BytesT other = c_type0;
    other[4] = 0x66; // station 6
    // Offset 18 is 4 + 14 data bytes; without the new sum the packet would be lost before the
    // station filter sees it.
    other[18] = calcCMRChecksum(other.data());
    CIO::TEST::feed(chain.packets, other);
    EXPECT_EQ(chain.collector.count0, 1);
    EXPECT_EQ(chain.messages.getRefStnAcceptance().unStationId, 5);

    CMRDecoderC packets;
    CMRHiScanDecoderC scan;
    MessageCollectorC collector;
    packets.attach(&scan);
    scan.attach(&collector);
    // A lone page 3 of a round whose start was not received is enough for the scan decoder to
    // report station 0x27.
    CIO::TEST::feed(packets, packetOf(TYPE_CMR_PLUS, {0x27, 3, 7, 1}));
    ASSERT_EQ(collector.plus1.size(), 1u);
    EXPECT_EQ(collector.plus1[0].uiStationId, 0x27);
    scan.detach(&collector);
    packets.detach(&scan);
}
