// The CMR correction input and output: the input's conversions of messages
// encoded by the codec and fed through its port, the generator's fields,
// and epochs and station data that go out through the output and come back
// through the input.
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Cdv/Cdv_Rel/CDV_REL_CMRGenerator.h"
#include "Cdv/Cdv_Rel/CDV_REL_CMRInController.h"
#include "Cdv/Cdv_Rel/CDV_REL_CMROutController.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiEncoder.h"
#include "Cio/Cio_Cmr/CIO_CMR_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_PositionEngine.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace CIO::CMR;
using namespace CDV::REL;
using CPI::RC_NA;
using CPI::RC_OK;

constexpr uint16_t CMR_WEEK = 1316;
// Six whole days into the week, and also exactly 2160 times 240000 ms, so the time field of a
// message for this epoch is 0 and that of an epoch one second later is 1000.
constexpr uint32_t EPOCH_MS = 518400000;
constexpr uint8_t STATION = 7;
// The reference store files the station under this tagged id, not under the bare 7 the messages
// carry, so lookups and comparisons need the tagged form.
constexpr uint32_t STATION_ID = STATION | CMRProcessorC::STATION_ID_TAG;
// Metres light travels in one millisecond. A CMR L1 range is sent modulo this length, and the
// input has to find the missing multiple itself.
constexpr double LIGHT_MS = 299792.458;
constexpr double LAMBDA1 = 299792458.0 / 1575.42e6;
constexpr double LAMBDA2 = 299792458.0 / 1227.6e6;

// In `flags`, 0x80 alone is an L1 channel, 0x40 on top of it makes it L2, and bit 0 says the lock
// continues from the epoch before. `sn` counts quarters of a dB-Hz: 160 is 40 dB-Hz.
POS_OBS_CHANNEL channel(uint8_t prn, uint32_t flags, double range, double phase, uint8_t sn, uint16_t cont)
{
    POS_OBS_CHANNEL c{};
    c.uiPrn = prn;
    c.flags = flags;
    c.range = range;
    c.phase = phase;
    c.sn = sn;
    c.cont = cont;
    c.unAvFlags = 0x13;
    return c;
}

// A rover epoch tracking `prns` on L1 C/A with plausible ranges.
POS_OBSERVATION roverEpoch(uint32_t ms, std::initializer_list<uint8_t> prns)
{
    POS_OBSERVATION o{};
    o.time = BSS::TIM::GpsC(CMR_WEEK, ms);
    o.status = 3;
    o.station_id = 1;
    // Slots fill from the front without gaps. The rest stay zeroed, and satellite number 0 marks
    // an empty slot.
    int n = 0;
    for (uint8_t prn : prns) {
        o.chan[n++] = channel(prn, 0x80, 20000000.0 + prn * 100000.0, 0.0, 0, 0);
    }
    return o;
}

// Looks a channel up by satellite and band because the order of slots may differ between what was
// sent and what came back. The pointer leads into `o`, so it must not outlive that epoch; a
// satellite or band that is absent gives null.
const POS_OBS_CHANNEL* findChannel(const POS_OBSERVATION& o, uint8_t prn, bool l2)
{
    for (const POS_OBS_CHANNEL& c : o.chan) {
        if (c.uiPrn == prn && ((c.flags & 0x40) != 0) == l2) {
            return &c;
        }
    }
    return nullptr;
}

// Fixture for one input fed in memory. The encoder writes messages into `m_bytes`, `flush` passes
// them to `m_reader`, the input decodes them from there into the global reference store, and
// `newest` or `stationPoint` reads the result back from the store.
class CMRInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both stores are global and outlive a test, so epochs and station data of an earlier test
        // would otherwise be found by this one.
        POS::ROV::init();
        POS::REF::init();
        // Messages carry the time only modulo 240000 ms, while the tests expect full GPS times
        // back. The clock therefore has to stand near the epochs sent, here 200 ms after the
        // first.
        m_clock.set(CMR_WEEK, EPOCH_MS + 200);
        m_encoder.setWritePort(&m_bytes);
        m_input.setReader(&m_reader);
    }
    void TearDown() override { m_input.setReader(nullptr); }

    // A satellite with valid code and phase on both bands. The same `slips` value goes into the L1
    // and L2 counters, so a change of it restarts both locks.
    static CMR0ChanT entry(uint8_t prn, uint8_t slips = 0)
    {
        CMR0ChanT e{};
        e.uiPrn = prn;
        e.bPhaseValid = true;
        // In eighths of an L1 cycle: 1000003 for satellite 3 is about 23786.78 m.
        e.ulL1Range = 1000000u + prn;
        // In 1/256 cycle: 5000 puts the phase 19.53 cycles below the range expressed in cycles.
        e.lL1CarrierMinusCode = 5000;
        e.uiL1Snr = 8;
        e.uiL1SlipCount = slips;
        e.bL2Present = true;
        e.bL2CodeAvail = true;
        e.bL2CodeValid = true;
        e.bL2PhaseValid = true;
        e.bL2PhaseFull = true;
        // In centimetres, so the L2 range comes out 2.34 m longer than the L1 range.
        e.nL2MinusL1Range = 234;
        e.lL2CarrierMinusCode = -7000;
        e.uiL2Snr = 9;
        e.uiL2SlipCount = slips;
        return e;
    }
    void sendEpoch(uint32_t ms, const std::vector<CMR0ChanT>& entries, uint8_t version = 3, int16_t clock = 0,
                   uint8_t clockValid = 0)
    {
        // The header takes the validity before the clock offset, the reverse of this method's
        // parameters. The time is cut to its remainder modulo 240000 ms.
        const CMR0HdrT h{version, STATION, ms % 240000, clockValid, clock};
        m_encoder.procCMR0(&h, entries.data(), static_cast<unsigned>(entries.size()));
        flush();
    }
    // Until this is called, encoded messages stay in `m_bytes` and the input sees nothing of them.
    void flush() { m_reader.feed(m_bytes.take()); }
    static POS_OBSERVATION newest()
    {
        POS_OBSERVATION o{};
        // A failed read is recorded but does not end the test, since a function that returns a
        // value cannot use the fatal ASSERT macros.
        EXPECT_EQ(POS_REF_GetObservation(0, &o), RC_OK);
        return o;
    }
    static POS_REF_POINT stationPoint()
    {
        POS_REF_POINT p{};
        EXPECT_EQ(POS_REF_GetPosition(STATION_ID, POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE, &p), RC_OK);
        return p;
    }
    // The tasks running, no antenna, and the station's own position given
    // to the outputs: that position, in `station` (a fatal failure when the
    // outputs refuse it).
    static void giveStationPosition(POS_REF_POINT& station)
    {
        BSS::TSK::TEST::ensureTaskManager();
        POS_CTL_SetAntennaInfo(POS_ANT_INFO{});
        station = POS_REF_POINT{};
        station.coord_flags = POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN;
        station.point.valid1 = POS_V1_COORDS | POS_V1_ANT_HEIGHT;
        station.point.coords = POS_COORDS{{4075580.1234, 931854.4567, 4801568.7891}};
        // ASSERT leaves the function by a plain return, which needs a void function. That is why
        // the position comes back through a parameter and why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(POS_REF_SetOutPosition(station), RC_OK);
    }
    // The extended CMR output of the station, coordinates every second and
    // descriptions every two, with `deviceData`, and `hardware` when given:
    // run until `done` holds of what it wrote (handed over piece by piece),
    // then stopped.
    template <class DoneT>
    static void runStationOutput(CDV::DeviceDataControllerC* deviceData, BSS::HAL::HardwareControllerC* hardware,
                                 DoneT done)
    {
        // The output is declared after the writer and the engine it is given pointers to, so it is
        // destroyed before them.
        RelTest::BufferWriterC wire;
        POS::PositionEngineC engine;
        CMROutControllerC out(deviceData);
        if (hardware != nullptr) {
            out.SetHardwareController(hardware);
        }
        out.setWriter(&wire);
        CommonConfigurationT common{};
        CMRConfigurationT config;
        config.eCmrFormat = CMRGeneratorC::EXTENDED;
        config.uiStationId = STATION;
        // Rates are in milliseconds.
        config.ulRefPosRate = 1000;
        config.ulRefDescRate = 2000;
        // Writer and configuration are in place before the start, because from then on the output
        // works on its own task.
        out.setConfiguration(common, config);
        out.attach(&engine);
        out.start(BSS::TSK::StartModeT{});
        // `done` sees just the bytes written since its last call, so it has to keep what it needs
        // from earlier pieces. A timeout is recorded with EXPECT rather than ASSERT, so that the
        // output is still stopped below.
        EXPECT_TRUE(TestSupport::eventually([&] { return done(wire.take()); }));
        out.stop(BSS::TSK::StopModeT{});
        // Waiting matters: the task must have ended before the writer, the engine and the output
        // go out of scope.
        EXPECT_TRUE(out.waitForStop(TestSupport::HANG_BOUND_MS));
        out.detachFromPos();
    }

    RelTest::ClockC m_clock;
    RelTest::FeedReaderC m_reader;
    RelTest::BufferWriterC m_bytes;
    CMRHiEncoderC m_encoder;
    // Declared last and so destroyed first, before the reader and the encoder.
    CMRInControllerC m_input;
};

TEST_F(CMRInputTest, EpochTakesWholeRangesFromTheRoverAndDropsSatellitesItDoesNotTrack)
{
    // No rover epoch is stored yet. Without an approximate range the whole light milliseconds of
    // satellite 3 cannot be found, so the epoch arrives but its channels are left out.
    sendEpoch(EPOCH_MS, {entry(3)});
    POS_OBSERVATION o = newest();
    EXPECT_EQ(o.chan[0].uiPrn, 0) << "without a rover epoch the epoch has no channels";
    EXPECT_EQ(o.station_id & 0xFFFF, STATION_ID);

    // The rover epoch is one second older than the base epoch that follows and still serves.
    // Satellite 5 is missing from it on purpose.
    ASSERT_EQ(POS_ROV_NewObservation(roverEpoch(EPOCH_MS, {3, 9})), RC_OK);
    // Version 2 with a valid clock offset of 100 units: 50 us plus the old
    // receivers' half millisecond.
    sendEpoch(EPOCH_MS + 1000, {entry(3), entry(5), entry(9)}, 2, 100, 3);
    o = newest();
    EXPECT_EQ(o.time, BSS::TIM::GpsC(CMR_WEEK, EPOCH_MS + 1000));
    EXPECT_NEAR(o.clk_offs, 0.00055, 1e-12);
    EXPECT_EQ(o.status, 7);
    // Satellite 5 is not tracked: satellite 9 takes its slots.
    EXPECT_EQ(o.chan[0].uiPrn, 3);
    // A dual-frequency satellite takes two neighbouring slots, L1 before L2.
    EXPECT_EQ(o.chan[1].uiPrn, 3);
    EXPECT_EQ(o.chan[2].uiPrn, 9);
    EXPECT_EQ(o.chan[3].uiPrn, 9);
    EXPECT_EQ(o.chan[4].uiPrn, 0);

    const POS_OBS_CHANNEL& l1 = o.chan[0];
    const double modulo = (1000000 + 3) * LAMBDA1 / 8.0;
    const double rover = 20000000.0 + 3 * 100000.0;
    // The multiple is the one that brings the range closest to the rover's, after allowing for the
    // clock offset. Here (20300000 - 23786.78 + 164885.85) / 299792.458 is 68.18, which rounds to
    // 68 and gives a range of about 20409673.92 m.
    const double n = std::floor((rover - modulo + 0.00055 * 299792458.0) / LIGHT_MS + 0.5);
    EXPECT_NEAR(l1.range, modulo + n * LIGHT_MS, 1e-6);
    EXPECT_NEAR(l1.phase, l1.range / LAMBDA1 - 5000 / 256.0, 1e-6);
    EXPECT_EQ(l1.flags, 0x80u);
    // No reference receiver known: the second SNR scale.
    EXPECT_EQ(l1.sn, (8 + 14) * 8);
    const POS_OBS_CHANNEL& l2 = o.chan[1];
    EXPECT_EQ(l2.flags, 0xC0u);
    EXPECT_NEAR(l2.range, l1.range + 2.34, 1e-6);
    // The L2 phase is counted from the L1 range, not from the L2 range. The field is -7000, so
    // 7000 / 256 = 27.34 L2 cycles are added.
    EXPECT_NEAR(l2.phase, (l1.range + 7000 * LAMBDA2 / 256.0) / LAMBDA2, 1e-6);
    // One step of the L2 field is 16 units, or 4 dB-Hz: 9 gives 144, which is 36 dB-Hz.
    EXPECT_EQ(l2.sn, 9 * 16);
}

// The SNR scale follows the reference receiver: the first epoch is read
// before its station is known and takes the second scale; from the next on,
// the station's receiver (the configured type 7) gives the first.
TEST_F(CMRInputTest, TheSnrScaleFollowsTheReceiverOfTheStationOnceItIsKnown)
{
    // The configuration is shared by the whole process, so it is saved here and written back at
    // the end.
    POS_REF_PARAMETER_CFG kept{};
    ASSERT_EQ(POS_REF_GetParameterCfg(&kept), RC_OK);
    POS_REF_PARAMETER_CFG cfg = kept;
    cfg.rcv_type = 7;
    ASSERT_EQ(POS_REF_SetParameterCfg(cfg), RC_OK);
    ASSERT_EQ(POS_ROV_NewObservation(roverEpoch(EPOCH_MS, {3})), RC_OK);
    sendEpoch(EPOCH_MS, {entry(3)});
    EXPECT_EQ(newest().chan[0].sn, (8 + 14) * 8);
    ASSERT_EQ(POS_ROV_NewObservation(roverEpoch(EPOCH_MS + 1000, {3})), RC_OK);
    sendEpoch(EPOCH_MS + 1000, {entry(3)});
    // The first scale gives (11.2 + 30.5) * 4 = 166.8, cut to 166, against 176 on the second scale
    // for the same field value of 8. The two results differ, so the check can tell the scales
    // apart.
    EXPECT_EQ(newest().chan[0].sn, static_cast<int>((8 * 1.4 + 30.5) * 4.0));
    EXPECT_EQ(POS_REF_SetParameterCfg(kept), RC_OK);
}

TEST_F(CMRInputTest, OwnVelocityMessageCompletesTheEpochOfItsTimeOnly)
{
    // Sends the extended message with velocities and accelerations for satellite 3. It carries no
    // ranges: the input holds its entries until an observation message of the same time arrives.
    const auto sendExtra = [&](uint32_t ms) {
        const Arvena7_0HdrT h{0, STATION, ms % 240000, 3};
        Arvena7_0ChanT x{};
        x.uiPrn = 3;
        x.bL2Present = true;
        // A velocity unit is 1/1638.4 L1 cycle per second, so 16384 is 10 cycles per second.
        x.lL1Velocity = 16384;
        x.nL1Acceleration = 1048;
        x.nL2VelocityDiff = -1638;
        x.nL2AccelerationDiff = 0;
        m_encoder.procArvena7_0(&h, &x, 1);
        flush();
    };
    ASSERT_EQ(POS_ROV_NewObservation(roverEpoch(EPOCH_MS, {3})), RC_OK);
    // The velocities go first, since the observation message that follows is what completes the
    // epoch and stores it.
    sendExtra(EPOCH_MS);
    sendEpoch(EPOCH_MS, {entry(3)});
    POS_OBSERVATION o = newest();
    EXPECT_EQ(o.status2, 12);
    EXPECT_NEAR(o.chan[0].vel, 10 * LAMBDA1, 1e-5);
    EXPECT_NEAR(o.chan[0].acc, 1048 * LAMBDA1 / 10485.76, 1e-5);
    // These two bits mark velocity and acceleration as available.
    EXPECT_EQ(o.chan[0].unAvFlags & 0x300, 0x300);
    // L2 velocity is L1 velocity plus the difference, both in L1 cycles: 10 - 1638 / 1638.4 is
    // 9.0002, not quite 9. The tolerance is wider here for that reason.
    EXPECT_NEAR(o.chan[1].vel, 9 * LAMBDA1, 1e-4);

    // The velocities belong to the second before the observations, so they must be left out
    // although the satellite matches.
    sendExtra(EPOCH_MS + 1000);
    sendEpoch(EPOCH_MS + 2000, {entry(3)});
    o = newest();
    EXPECT_EQ(o.status2, 0);
    EXPECT_EQ(o.chan[0].unAvFlags & 0x300, 0) << "entries of another epoch are not used";
}

TEST_F(CMRInputTest, SlipCounterChangeRestartsTheLock)
{
    ASSERT_EQ(POS_ROV_NewObservation(roverEpoch(EPOCH_MS, {3})), RC_OK);
    // One epoch of a sequence: the slip count sent, then the lock continuity bit and lock counter
    // expected back.
    struct CaseT {
        uint32_t ms;
        uint8_t slips;
        uint32_t continuous;
        uint16_t cont;
    };
    // The order matters, because the input compares a counter with the one it received before. The
    // first epoch has no predecessor and starts at 0, the same count one second later gives 20,
    // the change from 4 to 5 starts again at 0, and a repeated 5 gives 20 again.
    for (const CaseT& c : {CaseT{EPOCH_MS, 4, 0, 0}, CaseT{EPOCH_MS + 1000, 4, 1, 20}, CaseT{EPOCH_MS + 2000, 5, 0, 0},
                           CaseT{EPOCH_MS + 3000, 5, 1, 20}}) {
        sendEpoch(c.ms, {entry(3, c.slips)});
        const POS_OBSERVATION o = newest();
        EXPECT_EQ(o.chan[0].flags & 1, c.continuous) << c.ms;
        EXPECT_EQ(o.chan[0].cont, c.cont) << c.ms;
        EXPECT_EQ(o.chan[1].flags & 1, c.continuous) << c.ms;
    }
}

TEST_F(CMRInputTest, StationNameComesFromTheLongOrTheShortIdAndMovedCoordinatesDropIt)
{
    CMR1MsgT coordinates{};
    coordinates.hdr = CMR1_2HdrT{3, STATION, true, false, true, EPOCH_MS % 240000, 1, 0};
    // Coordinates are sent in millimetres and stored in metres: 4075580123 becomes 4075580.123.
    coordinates.dX = 4075580123.0;
    coordinates.dY = 931854456.0;
    coordinates.dZ = 4801568789.0;
    coordinates.nAntHeight = 1500;
    coordinates.nEastOffset = 20;
    coordinates.uiPosAccuracy = 11; // 0.01 m
    m_encoder.procCMR1(&coordinates);
    flush();
    POS_REF_POINT p = stationPoint();
    EXPECT_NEAR(p.point.coords.c[0], 4075580.123, 1e-6);
    EXPECT_NEAR(p.point.coords.c[2], 4801568.789, 1e-6);
    EXPECT_EQ(p.point.valid1 & POS_V1_QUALITY, POS_V1_QUALITY);
    BatteryStatusCMRReferenceT battery{};
    ASSERT_EQ(m_input.getRtmeInReferenceBatteryStatus(&battery), RC_OK);
    // The battery flag travels in the header of the station message; nothing else has been sent so
    // far.
    EXPECT_TRUE(battery.bLowBattery);

    struct CaseT {
        const char* shortId;
        const char* longId;
        const char* name;
    };
    // With an empty long id the short id is the name, without its leading blanks. A long id
    // starting with "@A" gives the text of its first field without the padding. Other text is cut
    // to 16 characters, which is why the last name ends in "l".
    const CaseT cases[] = {
        {"   REF12", "", "REF12"},
        {"ID07    ", "@ABASE1                B                D..@       ", "BASE1"},
        {"ID07    ", "Second station long id text", "Second station l"},
    };
    for (const CaseT& c : cases) {
        CMR2MsgT m{};
        m.hdr = coordinates.hdr;
        // The short ids above are exactly 8 characters, padded with blanks, so the copy takes no
        // terminator along.
        std::memcpy(m.szShortId, c.shortId, 8);
        std::strncpy(m.szLongId, c.longId, MAX_LONG_ID);
        // The length is 25 more than the text of the long id: 25 when it is empty, 52 for the 27
        // characters of the last case.
        m.uiLength = static_cast<uint8_t>(25 + std::strlen(c.longId));
        m_encoder.procCMR2(&m);
        flush();
        p = stationPoint();
        EXPECT_STREQ(p.station_name, c.name);
        EXPECT_EQ(p.has_name, 2);
    }
    // The name changed while a name was known: the coordinates are no
    // longer taken as the station's.
    EXPECT_EQ(p.point.valid1 & POS_V1_COORDS, 0);

    m_encoder.procCMR1(&coordinates);
    flush();
    EXPECT_STREQ(stationPoint().station_name, "Second station l") << "the same coordinates keep the name";
    // One unit is a millimetre. Even so small a move counts as another place, and the name known
    // for the old one is dropped.
    coordinates.dY += 1.0;
    m_encoder.procCMR1(&coordinates);
    flush();
    p = stationPoint();
    EXPECT_EQ(p.has_name, 0);
    EXPECT_STREQ(p.station_name, "");
}

TEST_F(CMRInputTest, OwnStationMessageSetsStatusAndReceiverAndOversizedMessagesAreRejected)
{
    unsigned long rate = 0;
    // Before a message of the station has arrived the getters answer RC_NA instead of a default
    // value.
    EXPECT_EQ(m_input.getRtmeInReferenceLoggingRate(&rate), RC_NA);
    BatteryStatusArvenaReferenceT battery{};
    EXPECT_EQ(m_input.getRtmeInReferenceBatteryStatus(&battery), RC_NA);

    // The message uses its own compact codes, and the checks below show what the input turns them
    // into.
    Arvena7_1MsgT m{};
    m.uiStationId = STATION;
    m.ulEpochTime = EPOCH_MS % 240000;
    m.bFlag = true;
    m.uiRcvType = 3;
    m.uiAntType = 19;
    m.cL2PcoDiff = -12;
    m.uiPowerSource = 3;
    // Charge in steps of 10 %: 4 becomes 40 and 10 becomes 100, while 12 lies outside the scale
    // and is reported as 255.
    m.uiBattery1 = 4;
    m.uiBattery2 = 12;
    m.uiBattery3 = 10;
    m.bMemDevice = true;
    // Codes, not minutes: 3 is read as 30 minutes and 7 as 300.
    m.uiMemTime1 = 3;
    m.uiMemTime2 = 7;
    // Also a code: 4 stands for an interval of 1000 ms.
    m.uiLogRate = 4;
    m_encoder.procArvena7_1(&m);
    flush();
    ASSERT_EQ(m_input.getRtmeInReferenceLoggingRate(&rate), RC_OK);
    EXPECT_EQ(rate, 1000u);
    ASSERT_EQ(m_input.getRtmeInReferenceBatteryStatus(&battery), RC_OK);
    EXPECT_EQ(battery.uiPowerSource, 3);
    EXPECT_EQ(battery.uiCharge[0], 40);
    EXPECT_EQ(battery.uiCharge[1], 255);
    EXPECT_EQ(battery.uiCharge[2], 100);
    MemoryStatusArvenaReferenceT memory{};
    ASSERT_EQ(m_input.getRtmeInReferenceMemoryStatus(&memory), RC_OK);
    EXPECT_EQ(memory.bMemDevice, 1);
    EXPECT_EQ(memory.unLoggingMinutes, 30);
    EXPECT_EQ(memory.unSecondMinutes, 300);
    POS_REF_PARAMETERS parameters{};
    ASSERT_EQ(POS_REF_GetRcvdParameters(0, &parameters), RC_OK);
    // Receiver and antenna types are translated from the codes of the message to those of the
    // store: 3 becomes 9 and 19 becomes 17.
    EXPECT_EQ(parameters.rcv_type, 9);
    EXPECT_EQ(parameters.antenna.type, 17);
    // The L2 phase centre difference is sent in millimetres and stored in metres.
    EXPECT_NEAR(parameters.antenna.l2_pco_up, -0.012, 1e-6);

    // 31 satellites: one more than the processor keeps; rejected and
    // counted, and the next epoch is not completed by it.
    const Arvena7_0HdrT h{0, STATION, EPOCH_MS % 240000, 3};
    std::vector<Arvena7_0ChanT> many(31);
    // Numbers 1 to 31 include satellite 3, and the time is that of the epoch sent below. If the
    // message were kept, that epoch would get velocities and a nonzero status2.
    for (unsigned i = 0; i < many.size(); ++i) {
        many[i].uiPrn = static_cast<uint8_t>(i + 1);
    }
    const unsigned long before = m_input.getRejectedMessages();
    m_encoder.procArvena7_0(&h, many.data(), 31);
    flush();
    EXPECT_EQ(m_input.getRejectedMessages(), before + 1);
    ASSERT_EQ(POS_ROV_NewObservation(roverEpoch(EPOCH_MS, {3})), RC_OK);
    sendEpoch(EPOCH_MS, {entry(3)});
    EXPECT_EQ(newest().status2, 0);
}

// Hands the messages of a generator to the test.
class MessagesC : public CMRHiConsumerC {
public:
    void procCMR0(const CMR0HdrT* h, const CMR0ChanT* e, unsigned n) override
    {
        // Header and entries are copied, so the test can look at them after the generator has
        // returned. A later epoch replaces them.
        header = *h;
        entries.assign(e, e + n);
    }
    // Collects one value per call in order, so that the index is the number of the epoch.
    void scheduleScrollingMsg(bool restart, unsigned char) override { restarts.push_back(restart); }
    CMR0HdrT header{};
    std::vector<CMR0ChanT> entries;
    std::vector<bool> restarts;
};

TEST(CMRGenerator, ObservationFieldsSatelliteOrderAndSlipCounters)
{
    CMRGeneratorC generator;
    MessagesC messages;
    generator.attach(&messages);
    generator.setStationId(STATION);
    POS_OBSERVATION o{};
    o.time = BSS::TIM::GpsC(CMR_WEEK, EPOCH_MS + 1000);
    int n = 0;
    // Satellites 32 down to 19 are handed in falling order, so the rising order expected below has
    // to come from the generator.
    for (uint8_t prn = 32; prn > 18; --prn) {
        o.chan[n++] = channel(prn, 0x80, 21000000.0 + prn, 110000000.0 + prn, 160, 400);
    }
    // The L2 channel stands apart from the L1 channel of satellite 19, so the two have to be
    // paired by satellite number rather than by neighbouring slots.
    o.chan[n++] = channel(19, 0xC0, 21000003.0, 85000000.0, 160, 400);
    generator.generateObservations(o);
    EXPECT_EQ(messages.header.ulEpochTime, (EPOCH_MS + 1000) % 240000);
    EXPECT_EQ(messages.header.uiClockBiasValid, 3);
    // 14 satellites: the first 12 in satellite order; 32 goes out as 0.
    ASSERT_EQ(messages.entries.size(), 12u);
    EXPECT_EQ(messages.entries[0].uiPrn, 19);
    EXPECT_EQ(messages.entries[11].uiPrn, 30);
    EXPECT_EQ(messages.entries[0].uiL1Snr, 6) << "40 dB-Hz";
    // The reverse of the input's second scale: 160 / 16 = 10 on L2, and 160 / 8 - 14 = 6 on L1.
    EXPECT_EQ(messages.entries[0].uiL2Snr, 10);
    EXPECT_TRUE(messages.entries[0].bL2Present);
    EXPECT_FALSE(messages.entries[1].bL2Present);
    // Later counts are compared with this one, so the test does not depend on where the generator
    // starts counting.
    const uint8_t slips = messages.entries[0].uiL1SlipCount;

    // A lock that restarted (cont drops from 400 to 20) counts a slip.
    for (POS_OBS_CHANNEL& c : o.chan) {
        if (c.uiPrn == 19 && !(c.flags & 0x40)) {
            c.cont = 20;
        }
    }
    o.time = BSS::TIM::GpsC(CMR_WEEK, EPOCH_MS + 2000);
    generator.generateObservations(o);
    EXPECT_EQ(messages.entries[0].uiL1SlipCount, slips + 1);
    EXPECT_EQ(messages.entries[0].uiL2SlipCount, slips) << "L2 kept its lock";

    // Satellite 32 fell beyond the 12 above, so it is sent alone to show its number on the wire.
    POS_OBSERVATION only32{};
    only32.time = o.time;
    only32.chan[0] = channel(32, 0x80, 21000000.0, 110000000.0, 160, 400);
    generator.generateObservations(only32);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].uiPrn, 0);

    // CMR+: a new cycle of station pages every 15 epochs.
    generator.setFormat(CMRGeneratorC::PLUS);
    // 31 epochs cover two full cycles and the start of a third: restarts are due at 0, 15 and 30.
    for (int k = 0; k < 31; ++k) {
        generator.generateObservations(only32);
    }
    // Exactly 31 also shows that the three epochs generated before the change of format scheduled
    // no pages.
    ASSERT_EQ(messages.restarts.size(), 31u);
    for (int k = 0; k < 31; ++k) {
        EXPECT_EQ(messages.restarts[k], k % 15 == 0) << k;
    }
    generator.detach(&messages);
    // For the first pair of rates the offset equals their difference of 2000 ms; for the second
    // the difference is 30000 ms but the offset is 5000.
    EXPECT_EQ(CMROutControllerC::descriptionOffset(3000, 5000), 2000u);
    EXPECT_EQ(CMROutControllerC::descriptionOffset(30000, 60000), 5000u);
}

TEST_F(CMRInputTest, CoordinatesAndDescriptionOfTheGeneratorComeBackThroughTheInput)
{
    CMRGeneratorC generator;
    generator.attach(&m_encoder);
    generator.setStationId(STATION);
    POS_REF_POINT point{};
    point.point.coords = POS_COORDS{{4075580.1234, 931854.4567, 4801568.7891}};
    point.point.valid1 = POS_V1_COORDS;
    point.has_name = 1;
    std::strcpy(point.station_name, "PILLAR 0759");
    const BSS::TIM::GpsC now(CMR_WEEK, EPOCH_MS);
    generator.generateCoordinates(point, 1.5f, POS_PNT_HORZ_OFFSET{0.25f, -0.125f}, now, {true, false});
    generator.generateDescription(point, now, {});
    flush();
    const POS_REF_POINT p = stationPoint();
    for (int k = 0; k < 3; ++k) {
        // Coordinates travel in whole millimetres, so the fourth decimal of the source is lost.
        EXPECT_NEAR(p.point.coords.c[k], point.point.coords.c[k], 0.001);
    }
    EXPECT_STREQ(p.station_name, "PILLAR 0759");
    EXPECT_EQ(p.ref_flags & 0x03, 0) << "the long id says KN";
    generator.detach(&m_encoder);
}

// The message types of the CMR packets in `bytes` (the first three bits of
// the second data byte), 0xFF for a packet of another type.
std::set<uint8_t> cmrMessageTypes(const RelTest::BytesT& bytes)
{
    std::set<uint8_t> types;
    // Steps from packet to packet and ends at the first byte that does not start one, or when too
    // few bytes are left. A last packet still being written is counted by its first bytes, and the
    // step past it ends the loop.
    for (size_t at = 0; at + MIN_PACKET_LENGTH <= bytes.size() && bytes[at] == STX;) {
        // Byte 3 holds the length of the data; the 6 more are the four bytes before the data and
        // the checksum and end byte after it.
        const size_t length = bytes[at + 3] + 6u;
        // Three bits give 0 to 7, so 0xFF cannot be mistaken for a message type.
        types.insert(bytes[at + 2] == TYPE_CMR ? static_cast<uint8_t>(bytes[at + 5] >> 5) : 0xFF);
        at += length;
    }
    return types;
}

TEST_F(CMRInputTest, ARunningOutputSendsCoordinatesAndDescriptionOnItsTimers)
{
    POS_REF_POINT station;
    ASSERT_NO_FATAL_FAILURE(giveStationPosition(station));
    // No epoch is handed out: what comes is the timers' work.
    RelTest::BytesT bytes;
    std::set<uint8_t> types;
    runStationOutput(nullptr, nullptr, [&](const RelTest::BytesT& more) {
        // A piece may end in the middle of a packet, so the pieces are joined and the whole is
        // scanned again from the start.
        bytes.insert(bytes.end(), more.begin(), more.end());
        types = cmrMessageTypes(bytes);
        return types.count(1) && types.count(2);
    });
    EXPECT_EQ(types.count(0), 0u) << "an observation message without an epoch";
    EXPECT_EQ(types.count(1), 1u) << "no coordinates";
    EXPECT_EQ(types.count(2), 1u) << "no description";

    // The joined bytes go to the input after the run, to show that the messages counted can also
    // be decoded.
    m_reader.feed(bytes);
    const POS_REF_POINT p = stationPoint();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(p.point.coords.c[k], station.point.coords.c[k], 0.001);
    }
}

TEST_F(CMRInputTest, TheOwnStationMessageCarriesTheLoggingMemoryAndRateOfTheDeviceData)
{
    POS_REF_POINT station;
    ASSERT_NO_FATAL_FAILURE(giveStationPosition(station));
    // Logging every second to the card, which has 2.1 MB left: 119 minutes
    // of single- or 61 of dual-frequency epochs, both in the code "more
    // than 60".
    CDV::DeviceDataControllerC deviceData;
    deviceData.setMemoryDevice(BSS::HAL::MEM_CFCARD);
    deviceData.setLoggingRate(1000);
    BSS::HAL::HardwareControllerC hardware;
    hardware.getMemDeviceController()->setFreeMemorySpace(100000000, 2100000, 100000000, 50000000, 100000000,
                                                          50000000, 0, 0, 0x0F, true);
    MemoryStatusArvenaReferenceT memory{};
    runStationOutput(&deviceData, &hardware, [&](const RelTest::BytesT& more) {
        // Pieces go straight to the input, which puts packets together across them. The memory
        // status becomes available once the station's own message is complete, and that ends the
        // run.
        m_reader.feed(more);
        return m_input.getRtmeInReferenceMemoryStatus(&memory) == RC_OK;
    });

    ASSERT_EQ(m_input.getRtmeInReferenceMemoryStatus(&memory), RC_OK);
    EXPECT_EQ(memory.bMemDevice, 1);
    EXPECT_EQ(memory.unLoggingMinutes, 0);  // the card is not the receiver's own memory
    // The value stands for "more than 60", so it is the same whether single or dual frequency is
    // assumed.
    EXPECT_EQ(memory.unSecondMinutes, 60);
    unsigned long rate = 0;
    ASSERT_EQ(m_input.getRtmeInReferenceLoggingRate(&rate), RC_OK);
    EXPECT_EQ(rate, 1000u);
}

// The station headers flag low memory when the logging memory has less
// than 5 % of its size free or is none that logging can use.
TEST_F(CMRInputTest, TheStationHeadersFlagLowMemoryOfTheLoggingMemoryOfTheDeviceData)
{
    POS_REF_POINT station;
    ASSERT_NO_FATAL_FAILURE(giveStationPosition(station));
    // Only the free space of the card varies; the other memories stay half free. The last case
    // therefore shows that a nearly full card does not matter when logging goes to internal
    // memory.
    struct CaseT {
        BSS::HAL::MemDeviceType device;
        unsigned long cardFree;
        bool low;
    };
    // Each case flips the bit, so a header of the case before cannot pass.
    const CaseT cases[] = {
        {BSS::HAL::MEM_RAMDISK, 50000000, true}, // no logging memory
        {BSS::HAL::MEM_CFCARD, 50000000, false}, // half of the card free
        {BSS::HAL::MEM_CFCARD, 2100000, true},   // 2.1 % of the card free
        {BSS::HAL::MEM_INTERNAL, 2100000, false},
    };
    // Output, device data and hardware are new for each case, but the input is the fixture's and
    // still holds the status of the case before.
    for (const CaseT& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.device));
        CDV::DeviceDataControllerC deviceData;
        deviceData.setMemoryDevice(c.device);
        deviceData.setLoggingRate(1000);
        BSS::HAL::HardwareControllerC hardware;
        // The RAM disk has room too: only its kind makes it low.
        hardware.getMemDeviceController()->setFreeMemorySpace(100000000, c.cardFree, 100000000, 50000000, 100000000,
                                                              50000000, 100000000, 50000000, 0x0F, true);
        MemoryStatusCMRReferenceT memory{};
        runStationOutput(&deviceData, &hardware, [&](const RelTest::BytesT& more) {
            m_reader.feed(more);
            // Waits for the expected value, not merely for a status, since the old one remains
            // readable until a new header arrives.
            return m_input.getRtmeInReferenceMemoryStatus(&memory) == RC_OK && (memory.bLowMemory != 0) == c.low;
        });
        ASSERT_EQ(m_input.getRtmeInReferenceMemoryStatus(&memory), RC_OK);
        EXPECT_EQ(memory.bLowMemory != 0, c.low);
    }
}

// Two epochs of three satellites, one without L2, with velocities.
POS_OBSERVATION sourceEpoch(uint32_t ms, double drift)
{
    POS_OBSERVATION o{};
    o.time = BSS::TIM::GpsC(CMR_WEEK, ms);
    o.status = 3;
    o.station_id = 759;
    o.smooth_int = -1;
    o.clk_offs = POS_CLK_OFFS_NA;
    const double ranges[] = {20311445.258, 23407378.219, 24767686.375};
    const double phases[] = {7712103.227, 17984490.035, 55923622.160};
    const uint8_t prns[] = {8, 3, 28};
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        POS_OBS_CHANNEL& c = o.chan[n++];
        // `drift` moves range and phase together, as a real change of distance would: 0.731 m is
        // also 3.84 L1 cycles. The lock then stays unbroken between the two epochs.
        c = channel(prns[i], 0x81, ranges[i] + drift, phases[i] + drift / LAMBDA1, 176, 1200);
        c.vel = static_cast<float>(120.5 + i);
        c.acc = 0.25f;
        c.unAvFlags |= 0x300;
        // The third satellite, 28, gets no L2 channel, which leaves five channels for three
        // satellites.
        if (i == 2) {
            continue;
        }
        POS_OBS_CHANNEL& c2 = o.chan[n++];
        // 0.779 is close to the ratio of the L2 to the L1 frequency. The extra 2.345 m falls
        // between two whole centimetres, so the rounding of the L2 range difference is exercised
        // too.
        c2 = channel(prns[i], 0xC1, ranges[i] + drift + 2.345, phases[i] * 0.779 + drift / LAMBDA2, 160, 1200);
        c2.vel = static_cast<float>(120.5 + i + 0.01);
        c2.acc = 0.25f;
        c2.unAvFlags |= 0x300;
    }
    return o;
}

TEST(CMROutputRoundTrip, HandedOutEpochsComeBackThroughTheInputWithinQuantisation)
{
    BSS::TSK::TEST::ensureTaskManager();
    POS::ROV::init();
    POS::REF::init();
    POS_CTL_SetAntennaInfo(POS_ANT_INFO{});
    RelTest::ClockC clock;
    clock.set(CMR_WEEK, EPOCH_MS + 200);
    RelTest::BufferWriterC wire;
    POS::PositionEngineC engine;
    CMROutControllerC out;
    out.setWriter(&wire);
    out.setObsRate(1000);
    CommonConfigurationT common{};
    CMRConfigurationT config;
    config.eCmrFormat = CMRGeneratorC::EXTENDED;
    config.uiStationId = STATION;
    out.setConfiguration(common, config);
    // With the extended format the output reports the message with velocities as its observation
    // message.
    EXPECT_EQ(out.getRtmeOutMsg(), eCmrArvena7_0);
    out.attach(&engine);
    out.start(BSS::TSK::StartModeT{});

    const POS_OBSERVATION sources[] = {sourceEpoch(EPOCH_MS, 0.0), sourceEpoch(EPOCH_MS + 1000, 0.731)};
    RelTest::BytesT frames[2];
    for (int k = 0; k < 2; ++k) {
        // The bytes are kept apart by epoch, because the matching rover epoch has to be stored
        // before each part is fed to the input.
        frames[k] = RelTest::outputOfEpoch(wire, sources[k]);
        ASSERT_FALSE(frames[k].empty()) << "epoch " << k << " produced no message";
    }
    RtmeOutObservationStatT stat{};
    ASSERT_EQ(out.getRtmeOutObservationStatistics(&stat), RC_OK);
    // The statistics describe the epoch sent last: satellites 3, 8 and 28, with L2 on the first
    // two.
    EXPECT_EQ(stat.ucNumSats, 3);
    EXPECT_EQ(stat.ucNumSatsL2, 2);
    out.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(out.waitForStop(TestSupport::HANG_BOUND_MS));
    out.detachFromPos();

    // Clears what the output side left in the reference store, so the epochs read below can only
    // have come through the input.
    POS::REF::init();
    CMRInControllerC in;
    RelTest::FeedReaderC port;
    in.setReader(&port);
    // Indexed by satellite number, 1 to 32, and by band, 0 for L1 and 1 for L2.
    double cycleOffset[33][2] = {};
    for (int k = 0; k < 2; ++k) {
        // The input resolves whole milliseconds of range from the rover.
        ASSERT_EQ(POS_ROV_NewObservation(sources[k]), RC_OK);
        port.feed(frames[k]);
        POS_OBSERVATION got{};
        ASSERT_EQ(POS_REF_GetObservation(0, &got), RC_OK);
        EXPECT_EQ(got.time, sources[k].time);
        EXPECT_EQ(got.station_id & 0xFFFF, STATION_ID);
        EXPECT_EQ(got.status2, 12) << "velocities came with the epoch";
        for (const POS_OBS_CHANNEL& s : sources[k].chan) {
            if (s.uiPrn == 0) {
                continue;
            }
            const bool l2 = (s.flags & 0x40) != 0;
            const POS_OBS_CHANNEL* g = findChannel(got, s.uiPrn, l2);
            ASSERT_NE(g, nullptr) << "satellite " << int(s.uiPrn) << (l2 ? " L2" : " L1");
            // Ranges are sent in eighths of an L1 cycle, so rounding costs up to a sixteenth,
            // about 12 mm. L2 adds up to 5 mm for its difference in whole centimetres.
            EXPECT_NEAR(g->range, s.range, l2 ? LAMBDA1 / 16 + 0.005 : LAMBDA1 / 16) << int(s.uiPrn);
            // 16 units is one step of the L2 field and two steps of the L1 field.
            EXPECT_NEAR(g->sn, s.sn, 16) << int(s.uiPrn);
            EXPECT_NEAR(g->vel, s.vel, 0.001) << int(s.uiPrn);
            // The phase comes back less whole cycles, the same during a lock.
            const double offset = s.phase - g->phase;
            // The phase is sent in steps of 1/256 cycle, so apart from that the difference has to
            // be a whole number of cycles.
            EXPECT_NEAR(offset, std::round(offset), 1.0 / 256 + 0.0001) << int(s.uiPrn);
            double& first = cycleOffset[s.uiPrn][l2 ? 1 : 0];
            if (k == 0) {
                first = std::round(offset);
            } else {
                // A different number of cycles in the second epoch would look like a cycle slip to
                // whoever uses the phase.
                EXPECT_EQ(std::round(offset), first) << "cycles taken off changed within a lock";
                // Checked from the second epoch on, because the first has no earlier one to
                // continue.
                EXPECT_EQ(g->flags & 1, 1u) << "lock continuity lost";
            }
        }
    }
    // `port` is declared after `in` and so destroyed before it; the input has to let go of it
    // while it still exists.
    in.setReader(nullptr);
}

} // namespace
