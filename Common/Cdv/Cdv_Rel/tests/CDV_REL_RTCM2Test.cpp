// The RTCM 2 correction input and output: the real recording against
// RTKLIB's decoding of it, conversions of messages encoded by
// the codec, the generator's fields, our raw-observation messages back
// through the input, and our output decoded by RTKLIB's convbin.
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2Generator.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2OutController.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Consumer.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Decoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiEncoder.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_PositionEngine.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitManager.h"
#include "Pos/Pos_Orb/tests/RinexNav.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace CIO::RTCM2;
using namespace CDV::REL;
using CPI::RC_NA;
using CPI::RC_OK;

// Carrier wavelengths in metres, the speed of light over the carrier frequency: about 0.1903 m for
// L1 and 0.2442 m for L2. Phases here are in cycles and ranges in metres, so the tests multiply a
// phase by one of these before comparing the two.
constexpr double RTCM2_LAMBDA1 = 299792458.0 / 1575.42e6;
constexpr double RTCM2_LAMBDA2 = 299792458.0 / 1227.6e6;

// Every epoch an input hands to the reference store.
class EpochRecorderC : public BSS::TSK::ObserverC {
public:
    // The notification's arguments are ignored: the epoch is read back from the reference store as
    // observation 0, so a test sees what a user of the store would get. An epoch announced twice
    // is recorded twice, which the tests of late messages rely on. If the store has nothing to
    // give, no entry is added, and the epoch counts of the tests then show the gap.
    void update(unsigned short, unsigned long) override
    {
        POS_OBSERVATION o{};
        if (POS_REF_GetObservation(0, &o) == RC_OK) {
            epochs.push_back(o);
        }
    }
    std::vector<POS_OBSERVATION> epochs;
};

// Looks a satellite up by number and frequency; bit 0x40 of the flags marks an L2 channel. The
// result points into the observation passed in, so it is valid no longer than that observation,
// and it is null when the channel is absent.
const POS_OBS_CHANNEL* rtcm2FindChannel(const POS_OBSERVATION& o, uint8_t prn, bool l2)
{
    for (const POS_OBS_CHANNEL& c : o.chan) {
        if (c.uiPrn == prn && ((c.flags & 0x40) != 0) == l2) {
            return &c;
        }
    }
    return nullptr;
}

// The recording's GPS entries (RTKLIB 2.4.3's convbin keeps only its
// GLONASS data, so it is no reference here): whole epochs, phases that
// follow the ranges from epoch to epoch, and the station of messages 3/22
// where RTKLIB puts it.
TEST(RTCM2Recording, RawObservationEpochsOfTheRecordingAreWholeAndContinuous)
{
    TS_REQUIRE_DATA("gnss/testglo.rtcm2");
    POS::REF::init();
    RelTest::ClockC clock;
    // The messages carry just a time within the hour, so the clock must supply the hour and the
    // week. 516600 s of the week is Friday 23:30, in the same hour as the recording, which ends at
    // 23:15:30.
    clock.set(1709, 516600000); // 2012-10-12 23:30 GPS time, after the recording
    RelTest::FeedReaderC port;
    RTCM2InControllerC rtcm2;
    rtcm2.SetRtcmInConfiguration(eRtcm2V23, eRtcm2Msg18_19Set, false, false, false);
    EpochRecorderC recorder;
    // Attached before the first byte is fed, since an epoch delivered earlier would not be
    // recorded.
    recorder.attach(rtcm2.getObsMsgSubject());
    rtcm2.setReader(&port);
    port.feed(TestSupport::readBytes(TestSupport::dataPath("gnss/testglo.rtcm2")));
    rtcm2.setReader(nullptr);
    recorder.detach();
    ASSERT_EQ(recorder.epochs.size(), 186u) << "one epoch of messages 18 and 19 per second";
    EXPECT_EQ(rtcm2.getRejectedMessages(), 0u);
    // 2012-10-12 23:12:25 GPS time, one second apart.
    EXPECT_EQ(recorder.epochs.front().time, BSS::TIM::GpsC(1709, 515545000));
    // 186 epochs one second apart span 185 s. Together with the count above, this shows that no
    // second of the recording is missing.
    EXPECT_EQ(recorder.epochs.back().time, BSS::TIM::GpsC(1709, 515545000 + 185 * 1000));

    int compared = 0;
    for (size_t k = 0; k < recorder.epochs.size(); ++k) {
        const POS_OBSERVATION& e = recorder.epochs[k];
        // Reference stations heard over RTCM 2 are stored under the message's station number
        // combined with this tag, so the tag bits must be set in each epoch.
        EXPECT_EQ(e.station_id & RTCM2ProcessorC::STATION_ID_TAG, RTCM2ProcessorC::STATION_ID_TAG);
        for (const POS_OBS_CHANNEL& c : e.chan) {
            // Satellite number 0 marks an unused slot of the fixed channel array.
            if (c.uiPrn == 0) {
                continue;
            }
            const bool l2 = (c.flags & 0x40) != 0;
            const double lambda = l2 ? RTCM2_LAMBDA2 : RTCM2_LAMBDA1;
            // Bit 0x01 says that the phase is there, 0x02 the range, and 0x60 the two sigmas. A
            // channel of a whole epoch has them all, and the comparisons below may read both
            // values.
            ASSERT_EQ(c.unAvFlags & 0x63, 0x63) << int(c.uiPrn);
            // Half a millisecond of light is about 149.9 km. The transmitted phase has an
            // arbitrary number of whole turns of its field, and this bound shows that the input
            // picked the turn that lies near the range.
            EXPECT_LT(std::fabs(lambda * c.phase - c.range), 0.0005 * 299792458.0) << int(c.uiPrn);
            // For an L1 channel this finds the channel itself and the range check is trivial; for
            // an L2 channel it demands an L1 partner in the same epoch.
            const POS_OBS_CHANNEL* l1 = rtcm2FindChannel(e, c.uiPrn, false);
            ASSERT_NE(l1, nullptr);
            EXPECT_NEAR(c.range, l1->range, 30.0) << "L1 and L2 ranges of satellite " << int(c.uiPrn);
            if (k == 0) {
                continue;
            }
            const POS_OBS_CHANNEL* before = rtcm2FindChannel(recorder.epochs[k - 1], c.uiPrn, l2);
            // A satellite that has just risen has no predecessor, and without bit 1 the loss count
            // changed, so the phase may have jumped. Neither case can be held to continuity.
            if (before == nullptr || !(c.flags & 1)) {
                continue;
            }
            // Over one second the carrier moves with the range.
            EXPECT_NEAR(lambda * (c.phase - before->phase), c.range - before->range, 2.0) << int(c.uiPrn);
            // The lock time must grow strictly from one epoch to the next as long as the loss
            // count stays.
            EXPECT_GT(c.cont, before->cont) << int(c.uiPrn);
            ++compared;
        }
    }
    // Guards against a loop that skipped nearly everything and so passed without testing. Over 185
    // pairs of epochs, 3000 comparisons are a little more than 16 channels a pair.
    EXPECT_GT(compared, 3000);

    // Messages 3 and 22: the station's L1 phase centre, named after it.
    POS_REF_POINT station{};
    // The position is asked for under the station number of the first epoch, so this also shows
    // that the station messages and the observations are filed under the same station.
    ASSERT_EQ(POS_REF_GetPosition(recorder.epochs[0].station_id, POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE, &station),
              RC_OK);
    EXPECT_NEAR(station.point.coords.c[0], -3869297.51, 0.01);
    EXPECT_NEAR(station.point.coords.c[1], 3436571.33, 0.01);
    EXPECT_NEAR(station.point.coords.c[2], 3717369.38, 0.01);
    // rfind with start position 0 can match just at the beginning, so this tests for the prefix.
    EXPECT_EQ(std::string(station.station_name).rfind("RTCM-Ref ", 0), 0u);
}

// Fixture that runs hand-made messages through the input without a byte stream: the encoder writes
// frames into m_frames, flush() hands them to the input through m_replay, and m_recorder keeps
// each epoch the input then puts into the reference store. A test configures the input first,
// encodes messages, flushes, and looks at the recorder. Nothing reaches the input before flush().
class RTCM2InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        POS::REF::init();
        // 518400.2 s is 0.2 s into Saturday of week 1316. Times of the hour in the messages are
        // counted from that midnight, so a message at 1000 ms belongs to 518401 s.
        m_clock.set(1316, 518400200);
        m_encoder.setLogWriter(&m_frames);
        m_input.setRTCM2Reader(&m_replay);
        m_recorder.attach(m_input.getObsMsgSubject());
    }
    void TearDown() override
    {
        // The links are cut while recorder, input and reader all still exist; the members are
        // destroyed only after this.
        m_recorder.detach();
        m_input.setRTCM2Reader(nullptr);
    }
    // Frames the encoder wrote, handed to the input's message decoder.
    class ReplayC : public RTCM2ReaderC {
    public:
        // Splits the buffer into frames by the length the decoder reads from each one and passes
        // them on one by one. The buffer must start at a frame and hold whole frames, which is
        // what the encoder writes.
        void replay(RelTest::BufferWriterC& frames)
        {
            const RelTest::BytesT bytes = frames.take();
            for (size_t at = 0; at < bytes.size();) {
                const unsigned short length = RTCM2HiDecoderC::getRTCM2Len(bytes.data() + at);
                provideRTCM2(bytes.data() + at);
                at += length;
            }
        }
        using RTCM2ReaderC::provideRTCM2;
    };
    static CommonHeaderT header(uint8_t type, uint32_t msOfHour)
    {
        // Preamble 0x66, station 21, and the time as a z-count in steps of 600 ms. The division
        // drops the remainder: 1000 ms gives z-count 1, and the missing 400 ms have to travel in
        // the observation header of messages 18 to 21. Messages without that header need multiples
        // of 600 ms.
        return CommonHeaderT{0x66, 21, type, static_cast<uint16_t>(msOfHour / 600), 0, 0, 0};
    }
    // Taking the frames empties the buffer, so each flush replays just what was encoded since the
    // one before.
    void flush() { m_replay.replay(m_frames); }

    RelTest::ClockC m_clock;
    RelTest::BufferWriterC m_frames;
    RTCM2HiEncoderC m_encoder{nullptr};
    ReplayC m_replay;
    RTCM2InControllerC m_input;
    EpochRecorderC m_recorder;
};

// Messages 20 and 21 of one epoch for L1 and L2 of satellite 5.
template <class Msg20T, class Msg21T>
void correctionEpoch(RTCM2HiEncoderC& encoder, uint32_t msOfHour, bool withL2Msg21)
{
    // Frequency indicator 0 is L1 and 2 is L2. The order on the wire is therefore L1 message 20,
    // L1 message 21, L2 message 20, L2 message 21, and withL2Msg21 decides whether the last one is
    // sent.
    for (uint8_t f : {0, 2}) {
        Msg20T m20{};
        m20.header = CommonHeaderT{0x66, 21, 20, static_cast<uint16_t>(msOfHour / 600), 0, 0, 0};
        // The part of the time below one z-count step, in microseconds: for 2000 ms the z-count is
        // 3 (1800 ms) and this field is 200000.
        m20.obsHeader = {0, f, (msOfHour % 600) * 1000};
        m20.entries[0].uiSatId = 5;
        m20.entries[0].lPhaseCorr = -512;
        m20.entries[0].uiIod = 77;
        Msg21T m21{};
        // Message 21 takes over the header and observation header of message 20, since the two are
        // put into one epoch by their equal time.
        m21.header = m20.header;
        m21.header.uiMessageId = 21;
        m21.obsHeader = m20.obsHeader;
        m21.entries[0].uiSatId = 5;
        m21.entries[0].nPrc = -150;
        m21.entries[0].cRrc = 10;
        m21.entries[0].uiIod = 77;
        // The encoder's functions take the message layout of versions 2.2 and 2.3, so the calls
        // are compiled for that layout alone; with another layout the function encodes nothing.
        if constexpr (std::is_same_v<Msg20T, Msg20_v22_23T>) {
            encoder.procMsg20_v22_23(&m20, 1);
            if (f == 0 || withL2Msg21) {
                encoder.procMsg21_v22_23(&m21, 1);
            }
        }
    }
}

TEST_F(RTCM2InputTest, CorrectionEpochsWithoutTheirL2Message21AreTakenFromThenOn)
{
    m_input.SetRtcmInConfiguration(eRtcm2V22, eRtcm2Msg20_21Set, false, false, false);
    correctionEpoch<Msg20_v22_23T, Msg21_v22_23T>(m_encoder, 1000, false);
    flush();
    EXPECT_TRUE(m_recorder.epochs.empty()) << "the L2 message 21 may still come";
    // The next epoch's arrival is what tells the input that the first will get no L2 message 21.
    // It hands the first one on, and from then on an epoch is complete with its L2 message 20, so
    // this call yields two epochs.
    correctionEpoch<Msg20_v22_23T, Msg21_v22_23T>(m_encoder, 2000, false);
    flush();
    ASSERT_EQ(m_recorder.epochs.size(), 2u) << "the next epoch delivered the first, and is complete itself";
    const POS_OBSERVATION& o = m_recorder.epochs[1];
    EXPECT_EQ(o.status2 & 5, 5);
    const POS_OBS_CHANNEL* l1 = rtcm2FindChannel(o, 5, false);
    ASSERT_NE(l1, nullptr);
    // The stored values are the corrections with their sign turned. Range: -150 steps of 0.02 m is
    // -3.0 m, stored as 3.0. Rate: 10 steps of 0.002 m/s is stored as -0.02. Phase: -512 steps of
    // 1/256 cycle is -2 cycles, stored as 2.0.
    EXPECT_NEAR(l1->range, 3.0, 1e-9);
    EXPECT_NEAR(l1->vel, -0.02, 1e-6);
    EXPECT_NEAR(l1->phase, 2.0, 1e-9);
    EXPECT_EQ(l1->issue, 77);
    EXPECT_EQ(l1->flags & 1, 1u) << "the loss count stayed";
    const POS_OBS_CHANNEL* l2 = rtcm2FindChannel(o, 5, true);
    // The L2 channel is still present because message 20 brought its phase; just the range bit
    // 0x02 is missing.
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(l2->unAvFlags & 0x02, 0) << "no L2 message 21";

    // An L2 message 21 comes again: from the next epoch on it is waited for.
    correctionEpoch<Msg20_v22_23T, Msg21_v22_23T>(m_encoder, 3000, true);
    flush();
    // This epoch was complete with its L2 message 20, so the message 21 behind it does not hand it
    // on a second time. It does switch the waiting on again for the epoch that follows.
    ASSERT_EQ(m_recorder.epochs.size(), 3u);
    correctionEpoch<Msg20_v22_23T, Msg21_v22_23T>(m_encoder, 4000, true);
    flush();
    ASSERT_EQ(m_recorder.epochs.size(), 4u);
    const POS_OBS_CHANNEL* withCode = rtcm2FindChannel(m_recorder.epochs[3], 5, true);
    ASSERT_NE(withCode, nullptr);
    EXPECT_NE(withCode->unAvFlags & 0x02, 0);
}

TEST_F(RTCM2InputTest, RawMessagesWithAGlonassEntryAreIgnoredAndPhaseCrossingTheFieldLimitStaysContinuous)
{
    m_input.SetRtcmInConfiguration(eRtcm2V23, eRtcm2Msg18_19Set, false, false, false);
    const double range = 21000000.0;
    // Encodes messages 18 and 19 of one epoch for both frequencies and flushes. Satellite 9 is in
    // both messages; satellite 4 is in message 18 alone and, when asked for, is marked as a
    // GLONASS satellite.
    const auto epoch = [&](uint32_t ms, int32_t raw, bool glonass) {
        for (uint8_t f : {0, 2}) {
            Msg18_v22_23T m18{};
            m18.header = header(18, ms);
            m18.obsHeader = {0, f, (ms % 600) * 1000};
            m18.entries[0] = Msg18_v22_23EntryT{9, 0, 3, 2, raw, 0, 1};
            m18.entries[1] = Msg18_v22_23EntryT{4, 0, 3, 2, raw, static_cast<uint8_t>(glonass), 1};
            // With the mark set the whole message is dropped, satellite 9 included, although its
            // own entry is in order. Message 19 then has no partner.
            m_encoder.procMsg18_v22_23(&m18, 2);
            Msg19_v22_23T m19{};
            m19.header = header(19, ms);
            m19.obsHeader = m18.obsHeader;
            // The range goes out in steps of 0.02 m: 21000000 m is 1050000000, which fits the
            // unsigned 32-bit field.
            m19.entries[0] = Msg19_v22_23EntryT{9, 0, 15, 4, static_cast<uint32_t>(range * 50), 0, 1};
            m_encoder.procMsg19_v22_23(&m19, 1);
        }
        flush();
    };
    epoch(1000, 100 * 256, true);
    EXPECT_TRUE(m_recorder.epochs.empty()) << "its message 18 was ignored: the epoch stays incomplete";
    // A phase that grows past a whole turn of the field: the raw value
    // goes from its bottom to its top.
    epoch(2000, 256, false);
    // The raw phase runs against the stored phase, in 1/256 cycle. Two cycles more take it from
    // 256 down by 512 to -256, and one turn of 2^31 steps higher that is 0x7FFFFF00. The input has
    // to recognise the turn and report a growth of 2 cycles, not a drop of about 8.4 million.
    epoch(3000, 0x7FFFFF00, false);
    ASSERT_EQ(m_recorder.epochs.size(), 2u);
    const POS_OBS_CHANNEL* a = rtcm2FindChannel(m_recorder.epochs[0], 9, false);
    const POS_OBS_CHANNEL* b = rtcm2FindChannel(m_recorder.epochs[1], 9, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->phase - a->phase, 2.0, 1e-6);
    // Going round the field's limit must not be taken for a loss of lock.
    EXPECT_EQ(b->flags & 1, 1u);
    EXPECT_LT(std::fabs(RTCM2_LAMBDA1 * b->phase - b->range), 0.0005 * 299792458.0);
    // Quality code 4 of the message 19 entry stands for 20 · e^(0.4 · 4) = 20 · 4.953 = 99.06,
    // stored as 99.
    EXPECT_EQ(b->rng_rms, static_cast<uint16_t>(std::lround(20 * std::exp(1.6))));
}

TEST_F(RTCM2InputTest, CodeCorrectionsWithoutAKnownOrbitAreNotUsed)
{
    m_input.SetRtcmInConfiguration(eRtcm2V22, eRtcm2Msg1, false, false, false);
    // No orbits: a message 1 alone changes nothing in use, and a satellite
    // without ephemeris stays out of the epoch.
    Msg1T m1{};
    // 1200 ms is exactly z-count 2. Message 1 has no field for a remainder, so its time must be a
    // whole number of steps.
    m1.header = header(1, 1200);
    m1.entries[0] = Msg1EntryT{7, 0, 0, 1000, 5, 33};
    // -32768 is the lowest value of the 16-bit field, which RTCM reserves for a satellite that
    // must not be used.
    m1.entries[1] = Msg1EntryT{8, 0, 0, -32768, 5, 33};
    m_encoder.procMsg1(&m1, 2);
    flush();
    RtmeInRtcm1_2ObservationDataT status{};
    ASSERT_EQ(m_input.getCurrentRtmeInObservationRtcmMsg1_2(&status), RC_OK);
    EXPECT_EQ(status.uiNumSat, 0);
    // The epoch is handed on even though no satellite could be used: an empty first slot, but a
    // time and a status that the receiver can see.
    ASSERT_EQ(m_recorder.epochs.size(), 1u);
    EXPECT_EQ(m_recorder.epochs[0].status2, 7);
    EXPECT_EQ(m_recorder.epochs[0].chan[0].uiPrn, 0);
}

// Code corrections with the orbits of a real navigation file in the orbit
// manager, so that issues of data are known and ephemerides are stored.
class RTCM2CodeCorrectionTest : public RTCM2InputTest {
protected:
    static constexpr uint16_t WEEK = 1316;
    static constexpr uint32_t HOUR_MS = 525600000; // 2005-04-02 (day 92) 02:00 GPS time

    void SetUp() override
    {
        TS_REQUIRE_DATA("gnss/30400920.05n");
        // The base fixture sets its own clock, so it has to run first; the clock is moved to 02:10
        // afterwards, inside the hour that the message times refer to. The task manager must exist
        // before the orbit manager is started below.
        RTCM2InputTest::SetUp();
        BSS::TSK::TEST::ensureTaskManager();
        m_clock.set(WEEK, HOUR_MS + 600000);
        POS::SAT::init();
        // Keeps one ephemeris for each satellite, the one whose reference time is nearest to
        // 02:00. On a tie the first one read stays, as the comparison is strict.
        std::map<int, POS_SAT_EPHEMERIS> nearest;
        for (const POS_SAT_EPHEMERIS& e :
             PosTest::readRinexNav(TestSupport::dataPath("gnss/30400920.05n").string())) {
            auto it = nearest.find(e.prn);
            const double from = std::abs(double(e.toe) - HOUR_MS / 1000.0);
            if (it == nearest.end() || from < std::abs(double(it->second.toe) - HOUR_MS / 1000.0)) {
                nearest[e.prn] = e;
            }
        }
        for (const auto& [prn, e] : nearest) {
            // Just healthy satellites with a reference time within two hours of 02:00 are used.
            // The map is ordered by satellite number, so sat(0), sat(1) and so on ascend as well.
            if (e.health == 0 && std::abs(double(e.toe) - HOUR_MS / 1000.0) <= 7200.0) {
                m_ephemerides.push_back(e);
                ASSERT_EQ(POS_SAT_NewEphemeris(e), RC_OK);
            }
        }
        // The tests take up to four different satellites by index; fewer ephemerides would make
        // sat() read past the end.
        ASSERT_GE(m_ephemerides.size(), 5u);
        m_orbits = std::make_unique<POS::ORB::OrbitManagerC>();
        m_orbits->init(BSS::TSK::StartModeT{});
        m_orbits->start(BSS::TSK::StartModeT{});
        // The orbit manager takes the ephemerides in its own time, so the test polls until each
        // issue of data is visible. A correction sent before that would be judged as one with an
        // unknown issue, and the result would depend on timing.
        const bool known = TestSupport::eventually([&] {
            int16_t iods[32][2];
            POS_CTL_GetOrbitIods(iods);
            return std::all_of(m_ephemerides.begin(), m_ephemerides.end(), [&](const POS_SAT_EPHEMERIS& e) {
                // The table is indexed by satellite number less one. The corrections carry 8 bits
                // of the issue, hence the mask.
                return iods[e.prn - 1][0] == (e.iode & 0xFF);
            });
        });
        ASSERT_TRUE(known) << "the orbit manager did not take the ephemerides";
    }
    void TearDown() override
    {
        // SetUp may have ended before the orbit manager was made, and TearDown runs all the same.
        // Otherwise the order is stop, wait, destroy, so that the task is no longer running when
        // its object goes away.
        if (m_orbits) {
            m_orbits->stop(BSS::TSK::StopModeT{});
            EXPECT_TRUE(m_orbits->waitForStop(TestSupport::HANG_BOUND_MS));
            m_orbits.reset();
        }
        RTCM2InputTest::TearDown();
    }

    // The reference stays valid for the whole test because the vector does not grow after SetUp.
    const POS_SAT_EPHEMERIS& sat(size_t k) const { return m_ephemerides[k]; }
    // The issue as the messages carry it, the low 8 bits. newerIodOf wraps in the same width, so
    // 255 is followed by 0.
    static uint8_t iodOf(const POS_SAT_EPHEMERIS& e) { return static_cast<uint8_t>(e.iode & 0xFF); }
    // An issue the receiver has no orbit of (the reference's newer one).
    static uint8_t newerIodOf(const POS_SAT_EPHEMERIS& e) { return static_cast<uint8_t>((e.iode + 1) & 0xFF); }
    // Metres of range the input hands to the engine for a correction.
    static double rangeOf(double prc, const POS_SAT_EPHEMERIS& e) { return -(prc - e.tgd * 299792458.0); }

    // A message 1, 2 or 9 at a time of the hour in whole steps of the
    // z-count (600 ms).
    void send(uint8_t id, uint32_t msOfHour, std::initializer_list<Msg1EntryT> entries)
    {
        // Encodes the entries as one message and flushes at once, so the order of the calls in a
        // test is the order in which the input sees the messages. The entry fields used are
        // satellite, scale (third), correction, rate and issue of data.
        Msg1T m{};
        m.header = header(id, msOfHour);
        long n = 0;
        for (const Msg1EntryT& e : entries) {
            m.entries[n++] = e;
        }
        // Message 2 has an encoder function of its own; messages 1 and 9 share one and differ by
        // the type in the header.
        if (id == 2) {
            m_encoder.procMsg2(&m, n);
        } else {
            m_encoder.procMsg1(&m, n);
        }
        flush();
    }
    static BSS::TIM::GpsC at(uint32_t msOfHour) { return BSS::TIM::GpsC(WEEK, HOUR_MS + msOfHour); }

    std::vector<POS_SAT_EPHEMERIS> m_ephemerides;
    std::unique_ptr<POS::ORB::OrbitManagerC> m_orbits;
};

// Message 1 with the receiver's issue of data is used as it is; with
// another issue only through a message 2 for the receiver's issue that is
// at most 300 s older, the delta carried forward by its rate; a late
// message 2 brings a waiting satellite in.
TEST_F(RTCM2CodeCorrectionTest, Message2DeltasBridgeAnIssueOfDataTheReceiverDoesNotHave)
{
    m_input.SetRtcmInConfiguration(eRtcm2V22, eRtcm2Msg1, false, false, false);
    const POS_SAT_EPHEMERIS &a = sat(0), &b = sat(1), &c = sat(2), &d = sat(3);
    // Deltas for b (6 s before its message 1) and d (over 300 s before).
    send(2, 100200, {Msg1EntryT{d.prn, 0, 0, 50, 0, iodOf(d)}});
    // A rate of -10 steps is -0.02 m/s. It matters because this delta is 6 s older than the
    // message 1 it will be added to.
    send(2, 414000, {Msg1EntryT{b.prn, 0, 0, 50, -10, iodOf(b)}});
    // Four cases in one message: a has the receiver's issue, b a newer one with a fresh delta, c a
    // newer one without a delta, and d a newer one whose delta is 420.0 - 100.2 = 319.8 s old and
    // so over the limit.
    send(1, 420000,
         {Msg1EntryT{a.prn, 0, 0, 1000, 5, iodOf(a)}, Msg1EntryT{b.prn, 0, 1, 100, 5, newerIodOf(b)},
          Msg1EntryT{c.prn, 0, 0, -400, 0, newerIodOf(c)}, Msg1EntryT{d.prn, 0, 0, 700, 0, newerIodOf(d)}});
    ASSERT_FALSE(m_recorder.epochs.empty());
    // A copy, since the recorder's vector may move its elements when later epochs arrive. The
    // channel pointers below point into this copy and show other contents once it is assigned
    // again.
    POS_OBSERVATION epoch = m_recorder.epochs.back();
    EXPECT_EQ(epoch.time, at(420000));
    const POS_OBS_CHANNEL* ca = rtcm2FindChannel(epoch, a.prn, false);
    ASSERT_NE(ca, nullptr);
    // 1000 steps of 0.02 m are 20 m. rangeOf turns the sign and takes the satellite's group delay
    // into account: with a delay of -5 ns, about -1.5 m, the result would be -21.5 m.
    EXPECT_NEAR(ca->range, rangeOf(20.0, a), 1e-6);
    EXPECT_NEAR(ca->vel, -0.01, 1e-6);
    EXPECT_EQ(ca->issue, iodOf(a));
    const POS_OBS_CHANNEL* cb = rtcm2FindChannel(epoch, b.prn, false);
    ASSERT_NE(cb, nullptr) << "message 2 six seconds older bridges the new issue";
    // b uses scale 1, so its correction counts in 0.32 m while the delta counts in 0.02 m: 32 + 1
    // - 0.12 = 32.88 m. The last term is the delta's rate over the 6 s between the two messages.
    const double bPrc = 100 * 0.32 + 50 * 0.02 + (-10 * 0.002) * 6.0;
    EXPECT_NEAR(cb->range, rangeOf(bPrc, b), 1e-6);
    // The rates add up in the same way, 0.16 - 0.02 = 0.14 m/s, and the sign is turned.
    EXPECT_NEAR(cb->vel, -(5 * 0.032 - 10 * 0.002), 1e-6);
    // The channel reports the receiver's issue and not the one in message 1, because after adding
    // the delta the correction fits the receiver's orbit.
    EXPECT_EQ(cb->issue, iodOf(b));
    EXPECT_EQ(rtcm2FindChannel(epoch, c.prn, false), nullptr) << "no delta for c yet";
    EXPECT_EQ(rtcm2FindChannel(epoch, d.prn, false), nullptr) << "d's delta is 320 s old";

    // c's delta arrives after its message 1: the epoch is handed on again
    // with c, its delta carried back over the 3 s.
    send(2, 423000, {Msg1EntryT{c.prn, 0, 0, 10, 100, iodOf(c)}});
    epoch = m_recorder.epochs.back();
    // The late delta does not make a new time: the epoch keeps that of message 1, and the recorder
    // gets it a second time, now with c.
    EXPECT_EQ(epoch.time, at(420000));
    const POS_OBS_CHANNEL* cc = rtcm2FindChannel(epoch, c.prn, false);
    ASSERT_NE(cc, nullptr);
    // The time difference is negative here, 420 - 423 = -3 s, so the sum is -8 + 0.2 - 0.6 = -8.4
    // m.
    EXPECT_NEAR(cc->range, rangeOf(-400 * 0.02 + 10 * 0.02 + (100 * 0.002) * -3.0, c), 1e-6);
    EXPECT_EQ(cc->issue, iodOf(c));

    RtmeInRtcm1_2ObservationDataT status{};
    ASSERT_EQ(m_input.getCurrentRtmeInObservationRtcmMsg1_2(&status), RC_OK);
    EXPECT_EQ(status.time, at(420000));
    std::vector<uint8_t> sats;
    for (uint8_t i = 0; i < status.uiNumSat; ++i) {
        sats.push_back(status.aSats[i].uiSatId);
    }
    std::vector<uint8_t> expected{a.prn, b.prn, c.prn};
    // The status must list the satellites by number, whatever order they came into use. c was
    // added last, by the late delta.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sats, expected) << "in ascending satellite order";

    // A new message 1 for a with an issue the receiver lacks and no delta:
    // a's correction stays, but is not passed off as the new epoch's.
    send(1, 430200, {Msg1EntryT{a.prn, 0, 0, 1500, 0, newerIodOf(a)}});
    epoch = m_recorder.epochs.back();
    // The time has moved on to the new message 1. Including a under it would date its old
    // correction 10.2 s too late.
    EXPECT_EQ(epoch.time, at(430200));
    EXPECT_EQ(rtcm2FindChannel(epoch, a.prn, false), nullptr);
}

// Message 9 comes in groups: an epoch holds every satellite corrected in
// the last 300 s, each with the age of its group in tenths of a second.
TEST_F(RTCM2CodeCorrectionTest, Message9GroupsMakeOneEpochOfCorrectionsUpTo300SecondsOld)
{
    m_input.SetRtcmInConfiguration(eRtcm2V22, eRtcm2Msg9, false, false, false);
    const POS_SAT_EPHEMERIS &a = sat(0), &b = sat(1), &c = sat(2);
    send(9, 100200, {Msg1EntryT{a.prn, 0, 0, 100, 0, iodOf(a)}});
    send(9, 101400, {Msg1EntryT{b.prn, 0, 0, 200, 0, iodOf(b)}});
    send(1, 102000, {Msg1EntryT{c.prn, 0, 0, 300, 0, iodOf(c)}}); // message 1 is not this link's
    POS_OBSERVATION epoch = m_recorder.epochs.back();
    // The time is that of the latest message 9 group. The message 1 sent after it neither moved
    // the time nor brought c in.
    EXPECT_EQ(epoch.time, at(101400));
    const POS_OBS_CHANNEL* ca = rtcm2FindChannel(epoch, a.prn, false);
    const POS_OBS_CHANNEL* cb = rtcm2FindChannel(epoch, b.prn, false);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    // a's group is 101.4 - 100.2 = 1.2 s older than the epoch, which makes 12 tenths.
    EXPECT_EQ(ca->time_offset, 12);
    EXPECT_EQ(cb->time_offset, 0);
    EXPECT_NEAR(ca->range, rangeOf(2.0, a), 1e-6);
    EXPECT_EQ(rtcm2FindChannel(epoch, c.prn, false), nullptr);

    // 300 s after b's group a's is too old; b's is exactly at the limit.
    send(9, 401400, {Msg1EntryT{c.prn, 0, 0, 300, 0, iodOf(c)}});
    epoch = m_recorder.epochs.back();
    EXPECT_EQ(rtcm2FindChannel(epoch, a.prn, false), nullptr);
    ASSERT_NE(rtcm2FindChannel(epoch, b.prn, false), nullptr);
    EXPECT_EQ(rtcm2FindChannel(epoch, b.prn, false)->time_offset, 3000);
    ASSERT_NE(rtcm2FindChannel(epoch, c.prn, false), nullptr);
}

// Message 59 in both kinds goes to the engine's virtual reference
// correction of the station that sent it.
TEST_F(RTCM2InputTest, VirtualReferenceCorrectionsOfMessage59ReachTheEngine)
{
    m_input.SetRtcmInConfiguration(eRtcm2V23, eRtcm2Msg20_21Set, true, true, false);
    // The engine takes corrections only of a station it knows: message 3 first.
    Msg3T m3{};
    m3.header = header(3, 1200);
    // Coordinates in centimetres: 400000000 is 4000000.00 m.
    m3.lX = 400000000;
    m3.lY = 100000000;
    m3.lZ = 480000000;
    m_encoder.procMsg3(&m3);

    Msg59SPVRT sp{};
    sp.header = header(59, 1800);
    std::memcpy(sp.spHeader.acTag, "SPV", 3);
    sp.spHeader.lX = 400000123;
    sp.spHeader.lY = 100000456;
    sp.spHeader.lZ = 480000789;
    sp.spHeader.cDeltaX = 64;
    // In this kind bit 0 stands for satellite 32 and bit n for satellite n. The entries follow the
    // bits from the lowest up, so the first belongs to 32 and the second to 5.
    sp.spHeader.ulSatMask = (1u << 0) | (1u << 5); // satellites 32 and 5
    sp.entries[0] = Msg59SPVREntryT{{10, -20, 30, -40}};
    sp.entries[1] = Msg59SPVREntryT{{1, 2, 3, 4}};
    m_encoder.procMsg59_SPVR(&sp, 2);
    flush();
    POS_REF_VR_CORRECTION vr{};
    ASSERT_EQ(POS::REF::getVirtualRefCorrection(0, &vr), RC_OK);
    EXPECT_EQ(vr.kind, 0);
    EXPECT_EQ(vr.valid, 1);
    // The delta field refines the centimetre coordinate in steps of 1/256 cm: 64 steps are 0.25
    // cm, or 0.0025 m.
    EXPECT_NEAR(vr.xyz[0], 4000001.23 + 64 / 25600.0, 1e-6);
    EXPECT_NEAR(vr.xyz[2], 4800007.89, 1e-6);
    ASSERT_EQ(vr.count, 2);
    EXPECT_EQ(vr.entry[0].prn, 32);
    // The first two values of an entry come out doubled, 10 as 20 and -20 as -40, while the fourth
    // is passed on as it is.
    EXPECT_EQ(vr.entry[0].corr[0], 20);
    EXPECT_EQ(vr.entry[0].corr[1], -40);
    EXPECT_EQ(vr.entry[0].corr[3], -40);
    EXPECT_EQ(vr.entry[1].prn, 5);

    Msg59AdVVRT adv{};
    adv.header = header(59, 2400);
    std::memcpy(adv.advHeader.acTag, "AdV", 3);
    adv.advHeader.uiKind = 5;
    adv.advHeader.uiSeq = 1;
    // This kind counts differently from the one above: bit n stands for satellite n + 1.
    adv.advHeader.ulSatMask = 1u << 6; // satellite 7
    adv.entries[0] = Msg59AdVVREntryT{88, 1, 0, 100, -200, 300, -400};
    m_encoder.procMsg59_AdVVR(&adv, 1);
    flush();
    // The second kind replaces the first entirely: kind and count are those of the new message,
    // and satellites 32 and 5 are gone.
    ASSERT_EQ(POS::REF::getVirtualRefCorrection(0, &vr), RC_OK);
    EXPECT_EQ(vr.kind, 1);
    ASSERT_EQ(vr.count, 1);
    EXPECT_EQ(vr.entry[0].prn, 7);
    EXPECT_EQ(vr.entry[0].iod_check, 1);
    EXPECT_EQ(vr.entry[0].iod, 88);
    // The entry's values change places on the way: 100 and 300 are multiplied by 4 and land in
    // corr[2] and corr[3], and -200 lands in corr[0] unscaled.
    EXPECT_EQ(vr.entry[0].corr[0], -200) << "11 unscaled";
    EXPECT_EQ(vr.entry[0].corr[2], 400) << "10 scaled by 4";
    EXPECT_EQ(vr.entry[0].corr[3], 1200);
}

// Messages 23 and 24 of an RTCM 2.3 link: the antenna reference point and
// the antenna's name and serial number; links of other versions ignore them.
TEST_F(RTCM2InputTest, Messages23And24GiveTheStationsAntennaOnVersion23Only)
{
    // Sends the same two station messages each time, so that the configured version is the one
    // thing that differs between the two halves of the test.
    const auto sendStation = [this] {
        Msg23T m23{};
        m23.header = header(23, 1200);
        const char desc[] = "ANT-FIELD-42";
        // The texts go out with a length and without the terminating zero, hence sizeof less one.
        m23.uiDescLen = sizeof desc - 1;
        std::memcpy(m23.szDesc, desc, sizeof desc - 1);
        m23.uiSetupId = 3;
        m23.bSerialFollows = 1;
        const char serial[] = "SN7781";
        m23.uiSerialLen = sizeof serial - 1;
        std::memcpy(m23.szSerialNo, serial, sizeof serial - 1);
        m_encoder.procMsg23(&m23);
        Msg24T m24{};
        m24.header = header(24, 1200);
        // Message 24 counts in 0.1 mm: 40755801234 is 4075580.1234 m. The antenna height of 15000
        // is 1.5 m in the same unit.
        m24.dEcefX = 40755801234.0;
        m24.dEcefY = 9318544567.0;
        m24.dEcefZ = 48015687891.0;
        m24.bHeightFollows = 1;
        m24.ulAntennaHeight = 15000;
        m_encoder.procMsg24(&m24);
        flush();
    };
    // The key under which the store files station 21 when it is heard over RTCM 2.
    const uint32_t station = 21 | RTCM2ProcessorC::STATION_ID_TAG;
    POS_REF_POINT arp{};
    m_input.SetRtcmInConfiguration(eRtcm2V22, eRtcm2Msg20_21Set, false, false, false);
    sendStation();
    // This half has to run first: once the version 2.3 link has stored the antenna reference
    // point, its absence could no longer be shown.
    EXPECT_NE(POS_REF_GetPosition(station, POS_CF_CARTESIAN | POS_PK_ARP, &arp), RC_OK) << "2.2 ignores them";

    m_input.SetRtcmInConfiguration(eRtcm2V23, eRtcm2Msg20_21Set, false, false, false);
    sendStation();
    ASSERT_EQ(POS_REF_GetPosition(station, POS_CF_CARTESIAN | POS_PK_ARP, &arp), RC_OK);
    EXPECT_NEAR(arp.point.coords.c[0], 4075580.1234, 1e-6);
    EXPECT_NEAR(arp.point.coords.c[1], 931854.4567, 1e-6);
    EXPECT_NEAR(arp.point.coords.c[2], 4801568.7891, 1e-6);
    EXPECT_STREQ(arp.station_name, "RTCM-Ref 0021");
    POS_REF_PARAMETERS parameters{};
    ASSERT_EQ(POS_REF_GetRcvdParameters(station, &parameters), RC_OK);
    EXPECT_STREQ(parameters.antenna.szAntName, "ANT-FIELD-42");
    EXPECT_STREQ(parameters.antenna.szAntNo, "SN7781");
    EXPECT_EQ(parameters.antenna.setup, 3);
}

TEST(RTCM2Generator, CodeCorrectionScaleRtkFieldsAndSequence)
{
    // Scale factors and quality codes of the tables.
    EXPECT_EQ(RTCM2GeneratorC::codeQuality(0.02), 0);
    // The codes follow 0.02 · e^(0.4 n). Code 9 is 0.73 and code 10 is 1.09, so 1.0 needs 10. Code
    // 14 ends at 5.41, and 9.0 gets 15, the highest a 4-bit field holds.
    EXPECT_EQ(RTCM2GeneratorC::codeQuality(1.0), 10);
    EXPECT_EQ(RTCM2GeneratorC::codeQuality(9.0), 15);
    EXPECT_EQ(RTCM2GeneratorC::phaseQuality(0.005), 1);
    EXPECT_EQ(RTCM2GeneratorC::multipathCode(false, 0.0), 15);
    EXPECT_EQ(RTCM2GeneratorC::multipathCode(true, 0.3), 3);
    uint32_t at23 = 0, at24 = 0;
    // Messages 23 and 24 are spread over the station message interval so that they do not load one
    // epoch together. At 10 s they go 3 s and 6 s in, at 30 s 3 s and 7 s in, and an interval of 1
    // s leaves no room, so both offsets are 0.
    RTCM2OutControllerC::stationMessageOffsets(10000, &at23, &at24);
    EXPECT_EQ(at23, 3000u);
    EXPECT_EQ(at24, 6000u);
    RTCM2OutControllerC::stationMessageOffsets(30000, &at23, &at24);
    EXPECT_EQ(at23, 3000u);
    EXPECT_EQ(at24, 7000u);
    RTCM2OutControllerC::stationMessageOffsets(1000, &at23, &at24);
    EXPECT_EQ(at23, 0u);
    EXPECT_EQ(at24, 0u);
}

// Collects what a generator hands on.
class RTCM2MessagesC : public RTCM2HiConsumerC {
public:
    // Messages are copied together with their entry count, so the tests can compare them after the
    // generator has gone on to later epochs. Types without an override here, such as message 20,
    // are not collected.
    void procMsg18_v22_23(const Msg18_v22_23T* m, long n) override { msg18.emplace_back(*m, n); }
    void procMsg19_v22_23(const Msg19_v22_23T* m, long n) override { msg19.emplace_back(*m, n); }
    void procMsg21_v22_23(const Msg21_v22_23T* m, long n) override { msg21.emplace_back(*m, n); }
    void procMsg22(const Msg22T* m) override { msg22.push_back(*m); }
    void procMsg24(const Msg24T* m) override { msg24.push_back(*m); }
    std::vector<std::pair<Msg18_v22_23T, long>> msg18;
    std::vector<std::pair<Msg19_v22_23T, long>> msg19;
    std::vector<std::pair<Msg21_v22_23T, long>> msg21;
    std::vector<Msg22T> msg22;
    std::vector<Msg24T> msg24;
};

POS_OBS_CHANNEL rawChannel(uint8_t prn, bool l2, double range, double phase, uint16_t cont)
{
    POS_OBS_CHANNEL c{};
    c.uiPrn = prn;
    // Both values have bit 0x80 and the continuity bit 1 set; L2 adds 0x40, the bit
    // rtcm2FindChannel looks at.
    c.flags = l2 ? 0xC1 : 0x81;
    c.range = range;
    c.phase = phase;
    c.cont = cont;
    c.ph_rms = 200;
    c.rng_rms = 300;
    // Range, phase and both sigmas are marked present, so the generator has what it needs for
    // messages 18 and 19.
    c.unAvFlags = 0x63;
    return c;
}

TEST(RTCM2Generator, RawMessagesLossCountsAndStationHeights)
{
    RTCM2GeneratorC generator;
    RTCM2MessagesC messages;
    generator.attach(&messages);
    RTCM2GeneratorC::ConfigurationT config;
    config.typeObsMsg = eRtcm2Msg18_19Set;
    config.version = eRtcm2V23;
    config.rtkInterval = 1000;
    generator.applyConfiguration(config);
    generator.setStationId(21);
    // The first set holds the raw observations, and the other two hold corrections, which stay
    // empty in this configuration.
    POS_OBSERVATION sets[3] = {};
    sets[0].time = BSS::TIM::GpsC(1316, 518401000);
    sets[0].chan[0] = rawChannel(3, false, 21000000.0, 110000000.25, 400);
    sets[0].chan[1] = rawChannel(3, true, 21000002.0, 85000000.5, 400);
    ASSERT_TRUE(generator.generateEpoch(sets, false).sent);
    ASSERT_EQ(messages.msg18.size(), 2u);
    ASSERT_EQ(messages.msg19.size(), 2u);
    // L1 18, L1 19, L2 18, L2 19 take consecutive sequence numbers.
    EXPECT_EQ((messages.msg19[0].first.header.uiSeqNo + 8 - messages.msg18[0].first.header.uiSeqNo) % 8, 1);
    EXPECT_EQ((messages.msg18[1].first.header.uiSeqNo + 8 - messages.msg19[0].first.header.uiSeqNo) % 8, 1);
    EXPECT_EQ((messages.msg19[1].first.header.uiSeqNo + 8 - messages.msg18[1].first.header.uiSeqNo) % 8, 1);
    EXPECT_EQ(messages.msg18[1].first.obsHeader.uiFreqIndicator, 2);
    // 21000000 m in steps of 0.02 m.
    EXPECT_EQ(messages.msg19[0].first.entries[0].ulPseudorange, 1050000000u);
    EXPECT_EQ(messages.msg19[0].first.entries[0].bMultipleMsg, 1) << "L2 follows";
    EXPECT_EQ(messages.msg19[1].first.entries[0].bMultipleMsg, 0) << "the last message of the epoch";
    const uint8_t loss = messages.msg18[0].first.entries[0].uiLossCount;
    // A lock time that drops counts a loss; 32 losses come round again.
    for (int k = 1; k <= 32; ++k) {
        sets[0].time = BSS::TIM::GpsC(1316, 518401000 + 1000 * k);
        // The lock time goes 400, 20, 400, 20 and so on, so it drops at each odd k and rises at
        // each even one. L2 keeps 400 throughout and serves as the control.
        sets[0].chan[0].cont = static_cast<uint16_t>(k % 2 == 0 ? 400 : 20);
        generator.generateEpoch(sets, false);
    }
    std::vector<uint8_t> losses;
    // Messages 18 alternate between L1 and L2, so the even indices are the L1 ones, one for each
    // epoch.
    for (size_t i = 0; i < messages.msg18.size(); i += 2) {
        losses.push_back(messages.msg18[i].first.entries[0].uiLossCount);
    }
    EXPECT_EQ(losses[1], (loss + 1) % 32);
    EXPECT_EQ(losses[2], (loss + 1) % 32) << "a rising lock time is no loss";
    EXPECT_EQ(messages.msg18[1].first.entries[0].uiLossCount, messages.msg18.back().first.entries[0].uiLossCount)
        << "L2 kept its lock";

    POS_REF_POINT point{};
    point.point.coords = POS_COORDS{{4075580.1234, 931854.4567, 4801568.7891}};
    generator.generateMsg3And22(point, nullptr, 12.0f);
    ASSERT_EQ(messages.msg22.size(), 1u);
    // One word means that the part carrying the height is left out, rather than sent with a value
    // cut to fit.
    EXPECT_EQ(messages.msg22[0].uiNumWords, 1) << "12 m does not fit the message 22 height";
    EXPECT_TRUE(messages.msg22[0].bFlagB && messages.msg22[0].bFlagC);
    generator.generateMsg24(point, 12.0f);
    ASSERT_EQ(messages.msg24.size(), 1u);
    EXPECT_EQ(messages.msg24[0].bHeightFollows, 1);
    EXPECT_EQ(messages.msg24[0].ulAntennaHeight, 120000u);
    // Compared exactly: the generator has to round the product with 10000 to a whole number, or
    // the error of the multiplication would show.
    EXPECT_EQ(messages.msg24[0].dEcefX, 40755801234.0);
    // messages is destroyed before generator, being declared after it, so the generator must let
    // go of it first.
    generator.detach(&messages);
}

TEST(RTCM2Generator, CorrectionMessagesScaleLargeCorrections)
{
    RTCM2GeneratorC generator;
    RTCM2MessagesC messages;
    generator.attach(&messages);
    RTCM2GeneratorC::ConfigurationT config;
    config.typeObsMsg = eRtcm2Msg20_21Set;
    config.version = eRtcm2V22;
    config.rtkInterval = 1000;
    config.l1Only = true;
    generator.applyConfiguration(config);
    POS_OBSERVATION sets[3] = {};
    // All three sets carry the same time, and the corrections are given in the second and third,
    // with bit 1 of status2 set.
    sets[0].time = sets[1].time = sets[2].time = BSS::TIM::GpsC(1316, 518401000);
    sets[1].status2 = sets[2].status2 = 1;
    for (POS_OBSERVATION* s : {&sets[1], &sets[2]}) {
        s->chan[0] = rawChannel(3, false, -700.0, 1.5, 400);
        s->chan[0].unAvFlags |= 0x100;
        s->chan[1] = rawChannel(4, false, -600.0, 1.5, 400);
        s->chan[1].unAvFlags |= 0x100;
    }
    ASSERT_TRUE(generator.generateEpoch(sets, true).sent);
    ASSERT_EQ(messages.msg21.size(), 1u) << "L1 only";
    const Msg21_v22_23T& m = messages.msg21[0].first;
    ASSERT_EQ(messages.msg21[0].second, 2);
    EXPECT_EQ(m.entries[0].uiPrcScale, 1);
    // A stored range of -700 m is a correction of 700 m. In steps of 0.02 m that is 35000, more
    // than the 32767 a signed 16-bit field holds, so scale 1 with steps of 0.32 m is used: 700 /
    // 0.32 = 2187.5, rounded to 2188.
    EXPECT_EQ(m.entries[0].nPrc, 2188);
    EXPECT_EQ(m.entries[1].uiPrcScale, 0);
    // 600 / 0.02 = 30000 still fits, so satellite 4 keeps the fine scale. The scale is chosen for
    // each entry and not for the whole message.
    EXPECT_EQ(m.entries[1].nPrc, 30000);
    EXPECT_EQ(m.entries[0].bMultipleMsg, 0) << "with L1 only the L1 message 21 ends the epoch";
    generator.detach(&messages);
}

TEST(RTCM2RoundTrip, RawObservationsComeBackThroughTheInputWithinQuantisation)
{
    POS::REF::init();
    RelTest::ClockC clock;
    clock.set(1316, 518400200);
    RelTest::BufferWriterC bytes;
    RTCM2HiEncoderC encoder(&bytes);
    RTCM2GeneratorC generator;
    generator.attach(&encoder);
    RTCM2GeneratorC::ConfigurationT config;
    config.typeObsMsg = eRtcm2Msg18_19Set;
    config.version = eRtcm2V23;
    config.rtkInterval = 1000;
    generator.applyConfiguration(config);
    generator.setStationId(21);

    RTCM2InControllerC input;
    input.SetRtcmInConfiguration(eRtcm2V23, eRtcm2Msg18_19Set, false, false, false);
    RelTest::FeedReaderC port;
    input.setReader(&port);
    EpochRecorderC recorder;
    recorder.attach(input.getObsMsgSubject());
    std::vector<POS_OBSERVATION> sources;
    for (int k = 0; k < 3; ++k) {
        POS_OBSERVATION sets[3] = {};
        sets[0].time = BSS::TIM::GpsC(1316, 518400000 + 1000 * k);
        sets[0].smooth_int = -1;
        // Range and phase move by the same distance, 0.731 m an epoch, each phase by its own
        // wavelength. Otherwise the input could not be expected to report continuous phases.
        const double drift = 0.731 * k;
        // The phase starts far from the range divided by the wavelength. The input will move it by
        // whole cycles, and the checks below allow for that.
        sets[0].chan[0] = rawChannel(8, false, 20311445.258 + drift, 7712103.227 + drift / RTCM2_LAMBDA1, 1200);
        sets[0].chan[1] = rawChannel(8, true, 20311447.603 + drift, 6007728.41 + drift / RTCM2_LAMBDA2, 1200);
        sets[0].chan[2] = rawChannel(28, false, 24767686.375 + drift, 55923622.160 + drift / RTCM2_LAMBDA1, 1200);
        sets[0].chan[3] = rawChannel(28, true, 24767688.1 + drift, 43564501.7 + drift / RTCM2_LAMBDA2, 1200);
        generator.generateEpoch(sets, false);
        port.feed(bytes.take());
        sources.push_back(sets[0]);
    }
    recorder.detach();
    input.setReader(nullptr);
    generator.detach(&encoder);

    ASSERT_EQ(recorder.epochs.size(), sources.size());
    std::map<int, double> offsets;
    for (size_t k = 0; k < sources.size(); ++k) {
        const POS_OBSERVATION& got = recorder.epochs[k];
        EXPECT_EQ(got.time, sources[k].time);
        EXPECT_EQ(got.smooth_int, -1);
        for (const POS_OBS_CHANNEL& s : sources[k].chan) {
            if (s.uiPrn == 0) {
                continue;
            }
            const bool l2 = (s.flags & 0x40) != 0;
            const POS_OBS_CHANNEL* g = rtcm2FindChannel(got, s.uiPrn, l2);
            ASSERT_NE(g, nullptr) << int(s.uiPrn);
            // One step of the range field in message 19 is 0.02 m.
            EXPECT_NEAR(g->range, s.range, 0.02) << int(s.uiPrn);
            const double difference = s.phase - g->phase;
            // Source and result may differ by any whole number of cycles, but the fraction must
            // agree to one step of the phase field, 1/256 cycle.
            EXPECT_NEAR(difference, std::round(difference), 1.0 / 256 + 1e-6) << int(s.uiPrn);
            // Remembers the whole-cycle difference of each channel from its first epoch; satellite
            // 8 has key 16 for L1 and 17 for L2. In later epochs emplace finds the key taken and
            // the difference has to be the same, or the input has made a cycle slip of its own.
            const auto [first, inserted] = offsets.emplace(s.uiPrn * 2 + l2, std::round(difference));
            if (!inserted) {
                EXPECT_EQ(std::round(difference), first->second) << int(s.uiPrn);
                EXPECT_EQ(g->flags & 1, 1u) << "lock continuity";
            }
        }
    }
}

// The message types of the frames an RTCM 2 decoder finds.
struct RTCM2TypesC : CIO::RTCM2::RTCM2ConsumerC {
    // The second byte of a frame holds the 6-bit message type above the two top bits of the
    // station number. Type 24 appears as 0x60 to 0x63, and the shift leaves 24.
    void procRTCM2(const unsigned char* frame) override { types.insert(frame[1] >> 2); }
    std::set<unsigned> types;
};

TEST(RTCM2OutputTimers, ARunningOutputSendsItsStationMessagesOnItsTimers)
{
    BSS::TSK::TEST::ensureTaskManager();
    POS::ROV::init();
    POS::REF::init();
    POS_CTL_SetAntennaInfo(POS_ANT_INFO{});
    RelTest::ClockC clock;
    clock.set(1316, 518400200);
    POS_REF_POINT station{};
    station.coord_flags = POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN;
    // The antenna height is declared valid and left at zero, so the phase centre and the reference
    // point coincide and both can be compared with the same coordinates at the end.
    station.point.valid1 = POS_V1_COORDS | POS_V1_ANT_HEIGHT;
    station.point.coords = POS_COORDS{{4075580.1234, 931854.4567, 4801568.7891}};
    ASSERT_EQ(POS_REF_SetOutPosition(station), RC_OK);

    RelTest::BufferWriterC wire;
    POS::PositionEngineC engine;
    RTCM2OutControllerC out;
    out.setWriter(&wire);
    CommonConfigurationT common{};
    common.m_eFormat = CommonConfigurationT::RTCM2;
    RTCM2ConfigurationT config;
    config.eVersion = eRtcm2V23;
    config.uiStationMsgs = 2;
    // With an interval of 1 s the offsets of messages 23 and 24 are both 0, as the test of
    // stationMessageOffsets shows, so the wait stays short.
    config.ulStationMsgInterval = 1000;
    config.unStationId = 21;
    out.setConfiguration(common, config);
    out.attach(&engine);
    out.start(BSS::TSK::StartModeT{});

    // No epoch is handed out: what comes is the timers' work, read by an
    // input until it knows the station's position (3) and reference point (24),
    // and by a decoder that names each message that came.
    RTCM2InControllerC input;
    input.SetRtcmInConfiguration(eRtcm2V23, eRtcm2Msg18_19Set, false, false, false);
    RelTest::FeedReaderC port;
    input.setReader(&port);
    CIO::RTCM2::RTCM2DecoderC decoder;
    RTCM2TypesC seen;
    decoder.attach(&seen);
    const uint32_t id = 21 | RTCM2ProcessorC::STATION_ID_TAG;
    POS_REF_POINT l1{}, arp{};
    // Each pass takes the bytes written since the last one and gives the same bytes to both
    // readers; taking them a second time would find them gone. It ends when both positions are
    // stored and types 23 and 24 were seen.
    const bool came = TestSupport::eventually([&] {
        const RelTest::BytesT bytes = wire.take();
        port.feed(bytes);
        // The decoder takes its length as an unsigned short, so the bytes go in pieces of at most
        // 512: 1200 bytes become 512, 512 and 176. Frames may be cut anywhere, as on a real line.
        for (size_t at = 0; at < bytes.size(); at += 512) {
            decoder.procReadData(bytes.data() + at, static_cast<unsigned short>(std::min<size_t>(512, bytes.size() - at)));
        }
        return POS_REF_GetPosition(id, POS_CF_CARTESIAN | POS_PK_L1_PHASE_CENTRE, &l1) == RC_OK &&
               POS_REF_GetPosition(id, POS_CF_CARTESIAN | POS_PK_ARP, &arp) == RC_OK && seen.types.count(23) &&
               seen.types.count(24);
    });
    decoder.detach(&seen);
    out.stop(BSS::TSK::StopModeT{});
    // The output's task has to be over before it is detached from the engine, and before the
    // writer and the engine go out of scope.
    EXPECT_TRUE(out.waitForStop(TestSupport::HANG_BOUND_MS));
    out.detachFromPos();
    input.setReader(nullptr);
    // Checked after the clean-up on purpose: a failing ASSERT returns at once and would otherwise
    // leave the task running on objects that are being destroyed.
    ASSERT_TRUE(came) << "the station messages did not come";
    EXPECT_EQ(seen.types.count(23), 1u) << "antenna type definition";
    EXPECT_EQ(seen.types.count(24), 1u) << "antenna reference point";
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(l1.point.coords.c[k], station.point.coords.c[k], 0.01);
        EXPECT_NEAR(arp.point.coords.c[k], station.point.coords.c[k], 0.01);
    }
}

TEST(RTCM2Convbin, RawObservationMessagesDecodeToTheSourceObservations)
{
    REAL_BASELINE_REQUIRE_DATA();
    if (!std::filesystem::exists("/usr/bin/convbin")) {
        GTEST_SKIP() << "convbin (Debian package rtklib) is not installed";
    }
    PosTest::RinexObsFile rover, base;
    std::vector<POS_SAT_EPHEMERIS> nav;
    ASSERT_TRUE(RealBaseline::load(&rover, &base, &nav));
    // The clock of a receiver sending this recording reads the recording's
    // time: the station messages 22 and 3 go out stamped with its first
    // epoch, like the observations, and the stream is the same in every run.
    // Stamped from the host's clock their modified z-count falls anywhere in
    // the hour, and 1958.4 to 1977.6 s past it the z-count word begins with
    // the preamble: convbin reads the file twice, starts the second reading
    // with the parity bits of the file's last word, so misses the first
    // message start and takes that word for one, and every epoch comes out
    // an hour early. The test's clock holds the host's (RelTest::ClockC).
    RelTest::ClockC clock;
    clock.set(base.epochs.front().time);

    RelTest::BufferWriterC bytes;
    RTCM2HiEncoderC encoder(&bytes);
    RTCM2GeneratorC generator;
    generator.attach(&encoder);
    RTCM2GeneratorC::ConfigurationT config;
    config.typeObsMsg = eRtcm2Msg18_19Set;
    config.version = eRtcm2V23;
    config.rtkInterval = 1000;
    generator.applyConfiguration(config);
    // The station number field has 10 bits; 759 fits and passes the mask unchanged.
    generator.setStationId(759 & 0x3FF);
    POS_REF_POINT station{};
    station.point.coords = POS_COORDS{{RealBaseline::kBase[0], RealBaseline::kBase[1], RealBaseline::kBase[2]}};
    generator.generateMsg3And22(station, nullptr, 0.0f);
    // Each epoch is copied, so the sigmas and flags set here do not get into base, which is the
    // reference for the comparison below.
    for (POS_OBSERVATION epoch : base.epochs) {
        // The recording carries no sigmas; the messages need them.
        for (POS_OBS_CHANNEL& c : epoch.chan) {
            c.ph_rms = 100;
            c.rng_rms = 300;
            c.unAvFlags |= 0x60;
        }
        POS_OBSERVATION sets[3] = {epoch, {}, {}};
        generator.generateEpoch(sets, false);
    }
    generator.detach(&encoder);

    TestSupport::TempDir dir("convbin2");
    TestSupport::writeBytes(dir / "base.rtcm2", bytes.take());
    // The stream carries times within the hour, so convbin is given an approximate start time with
    // -tr to find the day and hour. Its output is silenced, and a failure shows in the exit
    // status.
    const std::string command = "convbin -r rtcm2 -tr 2005/04/02 00:00:00 -v 2.11 -o '" + (dir / "base.obs").string() +
                                "' '" + (dir / "base.rtcm2").string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const PosTest::RinexObsFile decoded = PosTest::readRinexObs((dir / "base.obs").string(), 0, 10000);
    ASSERT_EQ(decoded.epochs.size(), base.epochs.size());

    std::map<int64_t, const POS_OBSERVATION*> byTime;
    for (const POS_OBSERVATION& e : base.epochs) {
        // The map points into base.epochs, which must not change from here on.
        byTime[e.time.getTotalMs()] = &e;
    }
    int compared = 0;
    for (const POS_OBSERVATION& got : decoded.epochs) {
        const auto it = byTime.find(got.time.getTotalMs());
        ASSERT_NE(it, byTime.end()) << "an epoch at a time the source does not have";
        for (const POS_OBS_CHANNEL& g : got.chan) {
            if (g.uiPrn == 0) {
                continue;
            }
            const bool l2 = POS_ChannelSignal(g) == POS_SIG_L2;
            const POS_OBS_CHANNEL* s = rtcm2FindChannel(*it->second, g.uiPrn, l2);
            ASSERT_NE(s, nullptr) << "satellite " << int(g.uiPrn);
            // A value is compared when both sides have it; the source may lack one that the other
            // file format fills or leaves blank.
            if ((g.unAvFlags & 0x02) && (s->unAvFlags & 0x02)) {
                EXPECT_NEAR(g.range, s->range, 0.02) << int(g.uiPrn);
            }
            if ((g.unAvFlags & 0x01) && (s->unAvFlags & 0x01)) {
                // The phase less whole cycles, in 1/256 cycle steps.
                const double cycles = s->phase - g.phase;
                // One step of the phase field plus 0.001 cycle, since RINEX writes observations
                // with three decimals.
                EXPECT_NEAR(cycles, std::round(cycles), 1.0 / 256 + 0.001) << int(g.uiPrn);
            }
            ++compared;
        }
    }
    // As with the recording, a minimum count keeps the test from passing on an almost empty
    // decoding.
    EXPECT_GT(compared, 1000);
}

} // namespace
