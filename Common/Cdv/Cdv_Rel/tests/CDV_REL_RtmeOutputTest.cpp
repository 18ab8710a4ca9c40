// The correction output base (parameter checks, satellite limits, time
// slicing, the ring of output epochs) and the RTCM 3 output end to end:
// epochs handed out by the reference store come back through the RTCM 3
// input as the same observations.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3OutController.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_PositionEngine.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <chrono>
#include <cmath>
#include <future>
#include <thread>

namespace {

using namespace CDV::REL;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

// The static parameter checks are run over tables of cases, then the time slots are tested with a
// running output task, and finally whole epochs make a round trip. In the round trip the output
// controller turns engine epochs into frames, which are kept and later fed to an input controller.
// The reference store serves both halves and is initialised again between them. An output has to
// be configured before it is started, and stopped and waited for before it goes out of scope.
CommonConfigurationT common(uint32_t format, uint8_t slicing = 0, uint8_t stations = 0, uint8_t slot = 0)
{
    CommonConfigurationT c{};
    c.m_eFormat = format;
    c.m_bTimeSlicing = slicing;
    c.m_uiNumTSRefStn = stations;
    c.m_uiTSRefStnNo = slot;
    return c;
}

TEST(RtmeOutParameters, ChecksOfBaudRateAgainstRateAndTimeSlicing)
{
    struct CaseT {
        CommonConfigurationT config;
        uint8_t kind;
        unsigned long baud, interval;
        long rc;
        eCheckRealtimeParameter reason;
    };
    // Both the verdict and its reason are checked. With three stations, 500 ms is refused even at
    // 115200 baud, so the interval limit does not depend on the line speed, while at 1000 ms 9600
    // baud suffices and 4800 does not.
    const CaseT cases[] = {
        {common(2), 0, 1200, 1000, RC_OK, eCheckOk},
        {common(2), 0, 600, 1000, RC_NOTOK, eCheckBaudTooLowForRate},
        {common(2), 0, 230400, 100, RC_OK, eCheckOk},       // a rate outside the table
        {common(2), 0, 300, 10000, RC_OK, eCheckOk},        // slower than any limit
        {common(2, 1, 3, 1), 0, 115200, 500, RC_NOTOK, eCheckRateTooHighForTimeSlicing},
        {common(2, 1, 3, 1), 0, 9600, 1000, RC_OK, eCheckOk},
        {common(2, 1, 3, 1), 0, 4800, 1000, RC_NOTOK, eCheckBaudTooLowForStations},
        {common(2, 1, 5, 1), 0, 115200, 1000, RC_NOTOK, eCheckStationsOutOfRange},
        {common(1), 2, 2400, 1000, RC_NOTOK, eCheckBaudTooLowForRate},
        {common(0), 2, 2400, 1000, RC_OK, eCheckOk}, // CMR+ at 1 s needs 2400
    };
    for (const CaseT& c : cases) {
        // Starts afresh for each case, so that a reason left from the case before cannot satisfy
        // the check.
        eCheckRealtimeParameter reason = eCheckOk;
        EXPECT_EQ(RtmeOutControllerC::CheckRealtimeOutParameters(c.config, c.kind, c.baud, c.interval, &reason), c.rc)
            << c.baud << " baud, " << c.interval << " ms";
        EXPECT_EQ(reason, c.reason) << c.baud << " baud, " << c.interval << " ms";
    }
}

TEST(RtmeOutParameters, ProposalsOfRateAndStations)
{
    struct CaseT {
        unsigned long baud;
        long rc;
        unsigned long interval;
    };
    // RTCM 2 messages 18 and 19 at 1000 ms need 4800 baud.
    for (const CaseT& c : {CaseT{2400, RC_OK, 2000}, CaseT{4800, RC_OK, 1000}, CaseT{300, RC_NOTOK, 10000}}) {
        // Two proposals come back together: the baud rate needed for the wanted 1000 ms, and the
        // interval the given baud rate can keep up with. At 2400 baud, half of the 4800 needed,
        // the interval doubles to 2000 ms. At 300 baud the call fails but still fills in both
        // values.
        unsigned long baud = 0, interval = 0;
        EXPECT_EQ(RtmeOutControllerC::GetRealtimeOutRateProposal(common(1), 2, c.baud, 1000, &baud, &interval), c.rc);
        EXPECT_EQ(baud, 4800u);
        EXPECT_EQ(interval, c.interval) << c.baud;
    }
    unsigned long bauds[3] = {};
    // These rates agree with the station counts below and the cases above: 4800 baud carries two
    // stations, and three need 9600.
    ASSERT_EQ(RtmeOutControllerC::GetRealtimeOutTimeSliceProposal(common(2, 1, 3, 0), 0, bauds), RC_OK);
    EXPECT_EQ(bauds[0], 4800u);
    EXPECT_EQ(bauds[1], 9600u);
    EXPECT_EQ(bauds[2], 9600u);
    uint8_t stations = 0;
    EXPECT_EQ(RtmeOutControllerC::GetRealtimeOutTimeSliceProposal(common(2, 1, 4, 0), 0, 4800, 1000, stations), RC_OK);
    EXPECT_EQ(stations, 2);
    EXPECT_EQ(RtmeOutControllerC::GetRealtimeOutTimeSliceProposal(common(2, 1, 4, 0), 0, 1200, 1000, stations), RC_OK);
    EXPECT_EQ(stations, 1);
    EXPECT_EQ(RtmeOutControllerC::GetRealtimeOutTimeSliceProposal(common(2, 1, 4, 0), 0, 300, 1000, stations),
              RC_NOTOK);
    // A configuration without time slicing has no number of stations to propose, so the call is
    // refused.
    EXPECT_EQ(RtmeOutControllerC::GetRealtimeOutTimeSliceProposal(common(2), 0, 9600, 1000, stations), RC_NOTOK);
}

TEST(RtmeOutParameters, DescriptorOffsetOfTheRtcm3Timers)
{
    EXPECT_EQ(RTCM3OutControllerC::descriptorOffset(3000, 5000), 2000u);
    EXPECT_EQ(RTCM3OutControllerC::descriptorOffset(1000, 5000), 0u);
    EXPECT_EQ(RTCM3OutControllerC::descriptorOffset(30000, 60000), 5000u);
}

// The periods of 3000 and 5000 ms are the pair for which descriptorOffset() is expected to give
// 2000.
RTCM3ConfigurationT rtcm3Config(uint16_t station = 759)
{
    RTCM3ConfigurationT c{};
    c.bExtendedObs = 1;
    c.ulRefStnRate = 3000;
    c.ulSecondRate = 5000;
    c.unStationId = station;
    return c;
}

// Exposes the time-slot scheduling of the output base.
class SlicedOutputC : public RTCM3OutControllerC {
public:
    using RtmeOutControllerC::delayOutObsProcessing;
};

// A command that reports the week and time it was run with through a promise, so the test can wait
// for the task that runs it. The promise takes one value only; running the same object a second
// time would throw.
class RanAtC : public BSS::TSK::CommandC {
public:
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }
    void ran(unsigned short week, unsigned long ms) { m_at.set_value(BSS::TIM::GpsC(week, ms)); }
    std::promise<BSS::TIM::GpsC> m_at;
};

TEST(RtmeOutTimeSlicing, SlotOffsetsLimitsAndScheduling)
{
    // The output runs as a task, so the task manager has to exist before start() is called.
    BSS::TSK::TEST::ensureTaskManager();
    RelTest::ClockC clock;
    SlicedOutputC out;
    out.setBaudRate(300);
    out.setObsRate(2500);
    out.setConfiguration(common(2), rtcm3Config());
    EXPECT_EQ(out.getSatelliteLimit(), 10) << "RTCM 3 at 2.5 s over 300 baud";
    // The limit follows a new baud rate at once, without the configuration being set again.
    out.setBaudRate(1200);
    EXPECT_EQ(out.getSatelliteLimit(), RtmeOutControllerC::NO_SATELLITE_LIMIT);
    out.setBaudRate(230400);
    EXPECT_EQ(out.getSatelliteLimit(), RtmeOutControllerC::NO_SATELLITE_LIMIT);

    for (uint8_t slot : {0, 1, 2}) {
        out.setConfiguration(common(2, 1, 3, slot), rtcm3Config());
        // Three stations share one second, and 1000 / 3 is cut to 333 ms, so the slots begin at 0,
        // 333 and 666 ms.
        EXPECT_EQ(out.getTimeSlicingOffset(), 333 * slot);
    }
    out.setBaudRate(9600);
    EXPECT_EQ(out.getSatelliteLimit(), 9) << "three stations over 9600 baud";

    out.setConfiguration(common(2, 1, 3, 1), rtcm3Config());
    out.start(BSS::TSK::StartModeT{});
    // The clock stands 100 ms into the second, before slot 1 opens at 333 ms. The command is
    // therefore due at 518400333 and not at once.
    clock.set(1316, 518400100);
    RanAtC command;
    // The future is taken before the command is scheduled, as the command may run on another
    // thread from then on.
    std::future<BSS::TIM::GpsC> at = command.m_at.get_future();
    out.delayOutObsProcessing(BSS::TSK::Param0T(&RanAtC::ran), &command);
    ASSERT_EQ(at.wait_for(TestSupport::HANG_BOUND), std::future_status::ready);
    EXPECT_EQ(at.get(), BSS::TIM::GpsC(1316, 518400333));
    // Waiting for the end of the task keeps it from using the output after this function has
    // returned.
    out.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(out.waitForStop(TestSupport::HANG_BOUND_MS));
}

// Two engine epochs of three satellites, one of them without L2.
POS_OBSERVATION sourceEpoch(uint32_t ms, double drift)
{
    POS_OBSERVATION o{};
    o.time = BSS::TIM::GpsC(1316, ms);
    o.status = 3;
    o.station_id = 759;
    o.smooth_int = -1;
    o.clk_offs = POS_CLK_OFFS_NA;
    const double ranges[] = {20311445.258, 23407378.219, 24767686.375};
    const double phases[] = {7712103.227, 17984490.035, 55923622.160};
    const uint8_t prns[] = {8, 3, 28};
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        // Channels are packed without gaps: satellites 8 and 3 take two each and satellite 28 one,
        // five in all.
        POS_OBS_CHANNEL& c = o.chan[n++];
        c.uiPrn = prns[i];
        c.flags = 0x80 | 0x01;
        c.cont = 1200;
        c.unAvFlags = 0x13;
        c.sn = 176;
        c.range = ranges[i] + drift;
        // The drift is in metres, so it is divided by the wavelength here: 0.731 m is about 3.84
        // cycles. Range and phase move by the same distance, which keeps their difference
        // constant, as during an unbroken lock.
        c.phase = phases[i] + drift / (299792458.0 / 1575.42e6);
        if (i == 2) {
            continue;
        }
        POS_OBS_CHANNEL& c2 = o.chan[n++];
        c2.uiPrn = prns[i];
        c2.flags = 0xC0 | 0x01;
        c2.cont = 1200;
        c2.unAvFlags = 0x13;
        c2.sn = 150;
        c2.range = ranges[i] + drift + 2.345;
        // 0.779 is roughly 1227.6 / 1575.42, the ratio between the cycle counts of the two signals
        // over one distance.
        c2.phase = phases[i] * 0.779 + drift / (299792458.0 / 1227.6e6);
    }
    return o;
}

// Bit 0x40 of the flags tells the second signal from the first. A channel without a usable range
// (0x02) is passed over, so the caller gets null for it.
const POS_OBS_CHANNEL* findChannel(const POS_OBSERVATION& o, uint8_t prn, bool l2)
{
    for (const POS_OBS_CHANNEL& c : o.chan) {
        if (c.uiPrn == prn && ((c.flags & 0x40) != 0) == l2 && (c.unAvFlags & 0x02)) {
            return &c;
        }
    }
    return nullptr;
}

TEST(RTCM3OutputRoundTrip, HandedOutEpochsComeBackThroughTheInputWithinQuantisation)
{
    BSS::TSK::TEST::ensureTaskManager();
    POS::ROV::init();
    POS::REF::init();
    POS_CTL_SetAntennaInfo(POS_ANT_INFO{});
    RelTest::ClockC clock;
    clock.set(1316, 518400200);
    RelTest::BufferWriterC wire;
    POS::PositionEngineC engine;
    RTCM3OutControllerC out;
    // Writer, rates and configuration are set and the engine attached before the task starts, so
    // that the first epoch already finds the output ready.
    out.setWriter(&wire);
    out.setObsRate(1000);
    out.setConfiguration(common(2), rtcm3Config(759));
    out.attach(&engine);
    out.start(BSS::TSK::StartModeT{});

    const POS_OBSERVATION sources[] = {sourceEpoch(518400000, 0.0), sourceEpoch(518401000, 0.731)};
    // The frames are kept per epoch, so that each can be fed and checked before the next one
    // replaces it as the newest.
    RelTest::BytesT frames[2];
    for (int k = 0; k < 2; ++k) {
        frames[k] = RelTest::outputOfEpoch(wire, sources[k]);
        ASSERT_FALSE(frames[k].empty()) << "epoch " << k << " produced no message";
    }
    RtmeOutObservationStatT stat{};
    ASSERT_EQ(out.getRtmeOutObservationStatistics(&stat), RC_OK);
    EXPECT_EQ(stat.ucNumSats, 3);
    EXPECT_EQ(stat.ucNumSatsL2, 2);
    // The output is stopped and detached from the engine before the store is initialised again, so
    // it takes no part in the second half.
    out.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(out.waitForStop(TestSupport::HANG_BOUND_MS));
    out.detachFromPos();

    POS::REF::init();
    RTCM3InControllerC in;
    RelTest::FeedReaderC port;
    in.setReader(&port);
    // Indexed directly by satellite number, with row 0 unused, and by signal. It keeps the whole
    // cycles found in the first epoch for comparison with the second.
    double cycleOffset[33][2] = {};
    for (int k = 0; k < 2; ++k) {
        port.feed(frames[k]);
        POS_OBSERVATION got{};
        ASSERT_EQ(POS_REF_GetObservation(0, &got), RC_OK);
        EXPECT_EQ(got.time, sources[k].time);
        for (const POS_OBS_CHANNEL& s : sources[k].chan) {
            if (s.uiPrn == 0) {
                continue;
            }
            const bool l2 = (s.flags & 0x40) != 0;
            const POS_OBS_CHANNEL* g = findChannel(got, s.uiPrn, l2);
            ASSERT_NE(g, nullptr) << "satellite " << int(s.uiPrn) << (l2 ? " L2" : " L1");
            EXPECT_NEAR(g->range, s.range, 0.021) << int(s.uiPrn);
            EXPECT_EQ(g->sn, s.sn);
            // The phase comes back less whole cycles, the same during a lock.
            const double lambda = l2 ? 299792458.0 / 1227.6e6 : 299792458.0 / 1575.42e6;
            const double offset = s.phase - g->phase;
            // Phase travels in steps of 0.5 mm. The tolerance of 0.6 mm is about 0.003 cycle on
            // L1.
            EXPECT_NEAR(offset, std::round(offset), 0.0006 / lambda) << int(s.uiPrn);
            double& first = cycleOffset[s.uiPrn][l2 ? 1 : 0];
            if (k == 0) {
                first = std::round(offset);
            } else {
                // The sender has to subtract the same number of cycles for as long as the lock
                // lasts, or the receiving side would see a jump in phase.
                EXPECT_EQ(std::round(offset), first) << "cycles taken off changed within a lock";
                EXPECT_EQ(g->flags & 1, 1u) << "lock continuity lost";
            }
        }
    }
    // The port is declared after the input and so destroyed before it; the input has to let go of
    // it first.
    in.setReader(nullptr);
}

} // namespace
