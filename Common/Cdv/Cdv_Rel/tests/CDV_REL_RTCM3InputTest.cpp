// The RTCM 3 correction input against the position engine's reference
// store: messages encoded by the codec, fed through the input's port.
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace {

using namespace CIO::RTCM3;
using namespace CDV::REL;
using RelTest::BytesT;

// Messages built by the encoder collect in a byte buffer, pass through the reader to the input
// controller and end up in the reference store, where the tests read them back. The controller
// gathers messages marked synchronous until one without the mark closes the epoch. The stores are
// shared by the whole process, so they are initialised before each test. The messages give only a
// time in the week; the week in the expected times is the one set on the fixture's clock.
constexpr uint16_t WEEK = 1316;
// Six whole days in milliseconds (6 * 86400000). The offsets the tests add, at most 75 s, stay
// below the end of the week at 604800000.
constexpr uint32_t EPOCH_MS = 518400000;
constexpr uint16_t STATION = 12;
constexpr double LAMBDA1 = 299792458.0 / 1575.42e6;

class RTCM3InputTest : public ::testing::Test {
protected:
    // The stores are emptied before the input is connected, so that an epoch found later can only
    // come from the running test. The clock stands 200 ms after the epoch, as if the message had
    // just arrived.
    void SetUp() override
    {
        POS::ROV::init();
        POS::REF::init();
        POS_CTL_SetAntennaInfo(POS_ANT_INFO{});
        m_clock.set(WEEK, EPOCH_MS + 200);
        m_encoder.setWritePort(&m_bytes);
        m_input.setReader(&m_reader);
    }
    // Takes the input off the reader while both still exist; the fixture's members are destroyed
    // only after this.
    void TearDown() override { m_input.setReader(nullptr); }

    // A true synchronous flag announces further messages for the same epoch. The count is narrowed
    // to eight bits, so it has to stay below 256.
    MsgHeader1T header(uint16_t number, uint32_t ms, bool synchronous, unsigned count)
    {
        MsgHeader1T h{};
        h.unMsgNum = number;
        h.unStationId = STATION;
        h.ulEpochTime = ms;
        h.bSynchronous = synchronous;
        h.uiNumOfSatProc = static_cast<uint8_t>(count);
        return h;
    }
    // The satellite number goes into the pseudorange, so that neighbouring satellites differ by
    // one step of 0.02 m and a mix-up shows in the range. The default lock value is the largest
    // the seven-bit indicator can hold.
    static Msg1004EntryT entry(uint8_t sat, uint8_t lock = 127)
    {
        Msg1004EntryT e{};
        e.uiSatId = sat;
        e.ulL1Pseudorange = 1000000u + sat;
        e.uiL1Ambiguity = 70;
        e.lL1PhaseMinusRange = 1234;
        e.uiL1LockTime = lock;
        e.nL2MinusL1Range = 150;
        e.lL2PhaseMinusL1Range = -4321;
        e.uiL2LockTime = lock;
        e.uiL2CodeInd = 0;
        e.uiL1Cnr = 180;
        e.uiL2Cnr = 160;
        return e;
    }
    void send1004(uint32_t ms, bool synchronous, const std::vector<Msg1004EntryT>& entries)
    {
        const MsgHeader1T h = header(1004, ms, synchronous, static_cast<unsigned>(entries.size()));
        m_encoder.proc1004(&h, entries.data(), static_cast<unsigned>(entries.size()));
        flush();
    }
    // The encoder only fills the buffer, and nothing reaches the input before this call. The tests
    // read the store straight afterwards, so they rely on the delivery being finished when feed()
    // returns.
    void flush() { m_reader.feed(m_bytes.take()); }
    // The newest epoch of the reference store; false when there is none.
    static bool newest(POS_OBSERVATION* o) { return POS_REF_GetObservation(0, o) == CPI::RC_OK; }
    // Counts used channel slots, not satellites: one with both signals counts twice, and a slot
    // with number 0 is empty.
    static int channels(const POS_OBSERVATION& o)
    {
        int n = 0;
        for (const POS_OBS_CHANNEL& c : o.chan) {
            n += c.uiPrn != 0 ? 1 : 0;
        }
        return n;
    }

    // The encoder and the input keep pointers to the buffer and the reader. Those are declared
    // first and therefore destroyed last.
    RelTest::ClockC m_clock;
    RelTest::FeedReaderC m_reader;
    RelTest::BufferWriterC m_bytes;
    RTCM3HiEncoderC m_encoder;
    RTCM3InControllerC m_input;
};

TEST_F(RTCM3InputTest, SynchronousMessagesMakeOneEpochAndItsFieldsScaleBack)
{
    // Two satellites come in the first message and one in the second, which together give the six
    // channels expected below.
    send1004(EPOCH_MS, true, {entry(3), entry(7)});
    POS_OBSERVATION o{};
    EXPECT_FALSE(newest(&o)) << "an epoch was delivered before its last message";
    send1004(EPOCH_MS, false, {entry(12)});
    ASSERT_TRUE(newest(&o));
    EXPECT_EQ(channels(o), 6);
    EXPECT_EQ(o.time, BSS::TIM::GpsC(WEEK, EPOCH_MS));
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.clk_offs, POS_CLK_OFFS_NA);
    // The two signals of a satellite lie next to each other, the first signal in front.
    const POS_OBS_CHANNEL& l1 = o.chan[0];
    const POS_OBS_CHANNEL& l2 = o.chan[1];
    // 70 whole light milliseconds are 20985472.06 m, and 1000003 steps of 0.02 m add 20000.06 m,
    // which makes 21005472.12 m.
    const double range = 70 * 299792.458 + 1000003 * 0.02;
    EXPECT_EQ(l1.uiPrn, 3);
    EXPECT_EQ(l1.flags & 0xE0, 0x80u);
    EXPECT_NEAR(l1.range, range, 1e-6);
    // The message sends phase as a distance relative to the range: 1234 * 0.0005 is 0.617 m. Added
    // to the range and divided by the wavelength, it gives cycles.
    EXPECT_NEAR(l1.phase, (1234 * 0.0005 + range) / LAMBDA1, 1e-6);
    EXPECT_EQ(l1.sn, 180);
    // In this mask 0x01 stands for a usable phase and 0x02 for a usable range.
    EXPECT_EQ(l1.unAvFlags & 0x13, 0x13);
    EXPECT_EQ(l2.uiPrn, 3);
    EXPECT_EQ(l2.flags & 0xC0, 0xC0u);
    EXPECT_NEAR(l2.range, range + 150 * 0.02, 1e-6);
    EXPECT_EQ(m_input.getInterruptedEpochs(), 0u);
}

TEST_F(RTCM3InputTest, InterruptedEpochIsCountedAndNotDelivered)
{
    // This epoch announces a further message that never comes. The next message has a time one
    // second later, which makes the input drop what it had gathered.
    send1004(EPOCH_MS, true, {entry(3)});
    send1004(EPOCH_MS + 1000, false, {entry(5)});
    POS_OBSERVATION o{};
    ASSERT_TRUE(newest(&o));
    EXPECT_EQ(o.time, BSS::TIM::GpsC(WEEK, EPOCH_MS + 1000));
    EXPECT_EQ(channels(o), 2);
    ASSERT_EQ(POS_REF_GetObservation(1, &o), CPI::RC_NA) << "the interrupted epoch reached the engine";
    EXPECT_EQ(m_input.getInterruptedEpochs(), 1u);
}

TEST_F(RTCM3InputTest, ThirteenDualFrequencySatellitesFillTwentyFourChannels)
{
    // Thirteen satellites with two signals would need 26 channels. The epoch takes 24, so
    // satellite 12 fills the last pair and satellite 13 is left out entirely.
    std::vector<Msg1004EntryT> entries;
    for (uint8_t sat = 1; sat <= 13; ++sat) {
        entries.push_back(entry(sat));
    }
    send1004(EPOCH_MS, false, entries);
    POS_OBSERVATION o{};
    ASSERT_TRUE(newest(&o));
    EXPECT_EQ(channels(o), 24);
    EXPECT_EQ(o.chan[23].uiPrn, 12);
}

TEST_F(RTCM3InputTest, LockIndicatorThatDropsRestartsTheLock)
{
    send1004(EPOCH_MS, false, {entry(3, 10)});
    send1004(EPOCH_MS + 30000, false, {entry(3, 40)});
    POS_OBSERVATION o{};
    ASSERT_TRUE(newest(&o));
    EXPECT_EQ(o.chan[0].flags & 1, 1u) << "30 s of lock shown by indicator 40 (27 expected)";
    // The lock is counted at 20 per second, so the 30 s between the two epochs make 600.
    EXPECT_EQ(o.chan[0].cont, 600);
    // Indicator 5 is below the 40 sent before, which can only mean that the lock was lost in
    // between. The continuity bit and the count both go back to zero.
    send1004(EPOCH_MS + 60000, false, {entry(3, 5)});
    ASSERT_TRUE(newest(&o));
    EXPECT_EQ(o.chan[0].flags & 1, 0u);
    EXPECT_EQ(o.chan[0].cont, 0);
}

TEST_F(RTCM3InputTest, UnknownMessageEndsTheEpochUnderConstruction)
{
    send1004(EPOCH_MS, true, {entry(3)});
    // A 1019 (ephemeris) frame, which this input does not read.
    const unsigned char payload[] = {0x3F, 0xB0, 0, 0, 0, 0, 0, 0};
    // Three header bytes, eight of payload and three of checksum take 14 of the 16 bytes. The
    // payload is copied to offset 3 because wrapRTCM3Msg() fills in the bytes around it.
    unsigned char frame[16] = {};
    std::memcpy(frame + 3, payload, sizeof payload);
    ASSERT_EQ(wrapRTCM3Msg(0, sizeof payload, sizeof frame, frame), sizeof payload + 6);
    m_reader.feed(BytesT(frame, frame + sizeof payload + 6));
    // The epoch still expected another message, yet it is delivered with what it has. This differs
    // from an observation message with a new time, which discards the unfinished epoch.
    POS_OBSERVATION o{};
    ASSERT_TRUE(newest(&o));
    EXPECT_EQ(channels(o), 2);
}

TEST_F(RTCM3InputTest, CompactMessageTakesTheWholeRangeFromTheRoverOrLeavesTheSatelliteOut)
{
    // This message type has no field for the whole light milliseconds, so its range is known only
    // modulo 299792.458 m. With no rover observation in the store yet, the satellite cannot be
    // resolved.
    Msg1001EntryT e{};
    e.uiSatId = 9;
    e.ulL1Pseudorange = 123456;
    e.lL1PhaseMinusRange = PHASE_MISSING;
    MsgHeader1T h = header(1001, EPOCH_MS, false, 1);
    m_encoder.proc1001(&h, &e, 1);
    flush();
    POS_OBSERVATION o{};
    ASSERT_TRUE(newest(&o)) << "an epoch without resolvable satellites is still delivered";
    EXPECT_EQ(channels(o), 0);

    POS_OBSERVATION rover{};
    rover.time = BSS::TIM::GpsC(WEEK, EPOCH_MS);
    rover.status = 2;
    rover.station_id = 1;
    rover.chan[0].uiPrn = 9;
    rover.chan[0].flags = 0x80;
    rover.chan[0].unAvFlags = 0x02;
    rover.chan[0].range = 21000000.0;
    // The rover epoch has to be in the store before the next message is decoded, since its range
    // supplies the missing whole milliseconds.
    ASSERT_EQ(POS_ROV_NewObservation(rover), CPI::RC_OK);
    h.ulEpochTime = EPOCH_MS + 1000;
    m_encoder.proc1001(&h, &e, 1);
    flush();
    ASSERT_TRUE(newest(&o));
    ASSERT_EQ(channels(o), 1);
    const double m = 123456 * 0.02;
    // m is 2469.12 m, and (21000000 - 2469.12) / 299792.458 is 70.04, which rounds to 70. The full
    // range is then 20985472.06 + 2469.12 = 20987941.18 m.
    EXPECT_NEAR(o.chan[0].range, m + std::floor((21000000.0 - m) / 299792.458 + 0.5) * 299792.458, 1e-6);
    EXPECT_EQ(o.chan[0].unAvFlags & 0x01, 0) << "no phase was sent";
}

TEST_F(RTCM3InputTest, AntennaReferencePointNamesTheStationAndCarriesItsHeight)
{
    Msg1005ContentT m{};
    m.unMsgNum = 1006;
    m.unStationId = STATION;
    m.uiItrfYear = 5;
    // Coordinates and height are sent in units of 0.1 mm, so this one is -3976219.5082 m and the
    // height of 15000 is 1.5 m.
    m.dEcefX = -39762195082.0;
    m.dEcefY = 33823725671.0;
    m.dEcefZ = 36525129849.0;
    const uint16_t height = 15000;
    m_encoder.proc1005(&m, &height);
    flush();
    POS_REF_POINT p{};
    // The store knows the station by 0x600C: the transmitted number 12 (0x00C) with 0x6000 added.
    ASSERT_EQ(POS_REF_GetPosition(0x600C, POS_CF_CARTESIAN | POS_PK_ARP, &p), CPI::RC_OK);
    EXPECT_STREQ(p.station_name, "RTCM-Ref 0012");
    EXPECT_EQ(p.station_id & 0xFFFF, 0x600C);
    EXPECT_EQ(p.itrf_year, 5);
    EXPECT_NEAR(p.point.coords.c[0], -3976219.5082, 1e-6);
    EXPECT_NEAR(p.point.coords.c[2], 3652512.9849, 1e-6);
    EXPECT_NEAR(p.point.ant_height, 1.5, 1e-6);
    unsigned short id = 0;
    ASSERT_EQ(m_input.getRtmeInReferenceId(&id), CPI::RC_OK);
    EXPECT_EQ(id, 0x600C);
}

TEST_F(RTCM3InputTest, AntennaDescriptorReplacesTheWholeName)
{
    Msg1008ContentT m{};
    m.msg1007.unMsgNum = 1008;
    m.msg1007.unStationId = STATION;
    m.msg1007.uiSetupId = 3;
    std::strcpy(m.msg1007.szDesc, "ANT");
    std::strcpy(m.szSerialNo, "SN42");
    m_encoder.proc1008(&m, m.msg1007.szDesc, m.szSerialNo);
    flush();
    POS_REF_PARAMETERS p{};
    ASSERT_EQ(POS_REF_GetRcvdParameters(0, &p), CPI::RC_OK);
    // The length is bounded by 32 so that reading cannot run past that many characters if no
    // terminator is found. Characters left behind "ANT" would make the comparison fail.
    EXPECT_EQ(std::string(p.antenna.szAntName, strnlen(p.antenna.szAntName, 32)), "ANT");
    EXPECT_EQ(std::string(p.antenna.szAntNo, strnlen(p.antenna.szAntNo, 32)), "SN42");
    EXPECT_EQ(p.antenna.setup, 3);
}

// Reception statistics follow the firmware clock: one message a second.
// The fixture's clock holds the host's, so that each message arrives at the
// moment the test sets however long the machine takes to pass it on.
TEST_F(RTCM3InputTest, MessageIntervalAndQualityFollowTheStream)
{
    RtmeInObservationStatT stat{};
    BSS::TIM::GpsC last;
    EXPECT_EQ(m_input.getRtmeInObservationStatistics(&stat), CPI::RC_NA);
    EXPECT_EQ(m_input.getRtmeInTimeLastReferenceObservation(&last), CPI::RC_NA);
    const uint32_t start = EPOCH_MS + 3000;
    // Arrival jitter of 20 ms either side rounds away.
    const int jitter[] = {0, 20, -20, 10};
    for (uint32_t k = 0; k < 70; ++k) {
        // Adding 20 to the jitter puts each arrival 0 to 40 ms after its epoch, never before it. A
        // negative jitter wraps in the unsigned sum, but the total comes out right.
        m_clock.set(WEEK, start + k * 1000 + jitter[k % 4] + 20);
        send1004(start + k * 1000, false, {entry(3)});
        if (k == 2) {
            ASSERT_EQ(m_input.getRtmeInObservationStatistics(&stat), CPI::RC_OK) << "interval known after 3";
        }
    }
    ASSERT_EQ(m_input.getRtmeInObservationStatistics(&stat), CPI::RC_OK);
    EXPECT_DOUBLE_EQ(stat.dQuality, 100.0);
    EXPECT_EQ(stat.ucNumSatsLow, 1);
    ASSERT_EQ(m_input.getRtmeInTimeLastReferenceObservation(&last), CPI::RC_OK);
    // The time reported is that of arrival by the clock, not the epoch time in the message: for k
    // = 69 the jitter is 20, which gives start + 69040 ms.
    EXPECT_EQ(last, BSS::TIM::GpsC(WEEK, start + 69 * 1000 + jitter[69 % 4] + 20));

    // The expected count has the slack of one message; two lost show.
    m_clock.set(WEEK, start + 72 * 1000 + 20);
    send1004(start + 72 * 1000, false, {entry(3)});
    ASSERT_EQ(m_input.getRtmeInObservationStatistics(&stat), CPI::RC_OK);
    EXPECT_LT(stat.dQuality, 100.0);
}

// A base that tracks G03 on L1 only, G07 and G12 on both signals: the
// status counts three satellites, two of them with the second signal, and
// the current epoch holds G03 with its first signal's values.
TEST_F(RTCM3InputTest, ASatelliteWithoutTheSecondSignalCountsAndShowsOnTheFirst)
{
    Msg1004EntryT l1Only = entry(3);
    // Both second-signal values have to be marked missing, since zero would be a valid difference
    // to the first signal.
    l1Only.nL2MinusL1Range = L2_RANGE_MISSING;
    l1Only.lL2PhaseMinusL1Range = PHASE_MISSING;
    l1Only.uiL2Cnr = 0;
    // The statistics start once two intervals agree.
    for (uint32_t k = 0; k < 4; ++k) {
        m_clock.set(WEEK, EPOCH_MS + k * 1000 + 20);
        send1004(EPOCH_MS + k * 1000, false, {l1Only, entry(7), entry(12)});
    }
    RtmeInObservationStatT stat{};
    ASSERT_EQ(m_input.getRtmeInObservationStatistics(&stat), CPI::RC_OK);
    EXPECT_EQ(stat.ucNumSatsLow, 3) << "all satellites";
    EXPECT_EQ(stat.ucNumSatsHigh, 2) << "those with the second signal";

    RtmeInObservationDataT epoch{};
    ASSERT_EQ(m_input.getCurrentRtmeInObservation(&epoch), CPI::RC_OK);
    // Stops the test on a wrong count, because the loop below reads three entries. They are
    // expected in the order sent.
    ASSERT_EQ(epoch.ucNumSats, 3);
    const struct {
        uint8_t prn;
        uint8_t valid;
    } expected[] = {
        {3, RTME_L1_PHASE | RTME_L1_CODE},
        {7, RTME_L1_PHASE | RTME_L1_CODE | RTME_L2_PHASE | RTME_L2_CODE},
        {12, RTME_L1_PHASE | RTME_L1_CODE | RTME_L2_PHASE | RTME_L2_CODE},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(epoch.aSats[i].uiPrn, expected[i].prn) << i;
        EXPECT_EQ(epoch.aSats[i].ucValid, expected[i].valid) << "G" << int(expected[i].prn);
    }
    const double range = 70 * 299792.458 + 1000003 * 0.02;
    EXPECT_NEAR(epoch.aSats[0].dL1Code, range, 1e-6);
}

} // namespace
