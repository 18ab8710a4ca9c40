// A QX2 log made from the first epochs of a real RINEX observation file, with
// real RTCM 2 and RTCM 3 messages wrapped into it, replayed from a file port
// through the dispatcher with each of its masks.
#include "Bss/Bss_Hal/BSS_HAL_FilePort.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cdv/Cdv_Mec/tests/EngineMessages.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRConsumer.h"
#include "Cio/Cio_Cmr/CIO_CMR_Frame.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_MessageRecorder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Consumer.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Decoder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Consumer.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ctl/tests/RinexObs.h"
#include "Pos/Pos_Orb/tests/RinexNav.h"
#include "Qmn/QMN_DBG_ReplayDispatcher.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

using BSS::TIM::GpsC;
using CIO::QX2::TEST::BodyC;
using CIO::QX2::TEST::BytesT;
using QMN::DBG::ReplayDispatcherC;

namespace {

constexpr unsigned char END_MARK = 0x21; // last frame of a test log
// Decimal 32, so these frames are counted under "qx2 32".
constexpr unsigned char OTHER_QX2 = 0x20; // the frame wrapped in 0xB1 sub-id 1

using CountsT = std::map<std::string, int>;

// What the dispatcher's four readers handed on.
class SeenC {
public:
    void count(const std::string& what)
    {
        std::lock_guard lock(m_mutex);
        ++m_counts[what];
    }
    // The flag is set under the same lock the waiter tests it with, so an end that comes before
    // waitForEnd() is called is not lost.
    void end()
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_cv.notify_all();
    }
    bool waitForEnd()
    {
        // Bounded, so a replay that stalls makes the test fail with false instead of hanging it.
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_ended; });
    }
    CountsT counts()
    {
        std::lock_guard lock(m_mutex);
        return m_counts;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    CountsT m_counts;
    bool m_ended = false;
};

// Sorts frames by the message id in byte 4. The end mark wakes the waiting test and is not
// counted, so the expected counts need no entry for it.
struct QX2SeenC : CIO::QX2::QX2ConsumerC {
    explicit QX2SeenC(SeenC& seen) : seen(seen) {}
    void procQX2(const unsigned char* frame) override
    {
        if (frame[4] == END_MARK) {
            seen.end();
        } else {
            seen.count("qx2 " + std::to_string(frame[4]));
        }
    }
    SeenC& seen;
};
struct RTCM2SeenC : CIO::RTCM2::RTCM2ConsumerC {
    explicit RTCM2SeenC(SeenC& seen) : seen(seen) {}
    // The message type is the upper six bits of the second byte: type 18 is stored as 18 << 2 =
    // 0x48.
    void procRTCM2(const unsigned char* frame) override { seen.count("rtcm2 " + std::to_string(frame[1] >> 2)); }
    SeenC& seen;
};
struct RTCM3SeenC : CIO::RTCM3::RTCM3ConsumerC {
    explicit RTCM3SeenC(SeenC& seen) : seen(seen) {}
    void procRTCM3(const unsigned char* frame) override
    {
        // The recording holds just the length and payload of the message, so this checks that the
        // dispatcher hands on a complete frame with preamble and checksum.
        EXPECT_TRUE(CIO::RTCM3::isCorrectRTCM3(frame));
        // The message number is the first twelve bits of the payload: bytes 0x3E 0xC0 give 0x3E0 |
        // 0xC = 0x3EC, which is 1004.
        seen.count("rtcm3 " + std::to_string((frame[3] << 4) | (frame[4] >> 4)));
    }
    SeenC& seen;
};
struct CMRSeenC : CIO::CMR::CMRConsumerC {
    explicit CMRSeenC(SeenC& seen) : seen(seen) {}
    void procCMR(const unsigned char* packet) override
    {
        // The type is in the upper three bits of this byte, and for type 7 a subtype follows in
        // bits 2 to 4: 0xE4 is counted as "cmr 7/1", 0x20 as "cmr 1".
        const unsigned second = packet[5];
        const unsigned type = second >> 5;
        seen.count("cmr " + std::to_string(type) + (type == 7 ? "/" + std::to_string((second >> 2) & 7) : ""));
    }
    SeenC& seen;
};

// Collects the frames of the RTCM 2 decoder.
struct RTCM2FramesC : CIO::RTCM2::RTCM2ConsumerC {
    void procRTCM2(const unsigned char* frame) override
    {
        // Copied, because the frames are used after the decoder has gone on to later data.
        frames.emplace_back(frame, frame + CIO::RTCM2::frameLength(frame));
    }
    std::vector<BytesT> frames;
};

void appendFrame(BytesT& log, const BytesT& frame)
{
    log.insert(log.end(), frame.begin(), frame.end());
}

// Encodes one epoch as a QX2 measurement message of id 13: a header with the epoch's time and
// week, then one block for each channel in use.
BytesT measurementFrame(const POS_OBSERVATION& o)
{
    BodyC b;
    b.u8(13).u8(23).u8(0).u32(static_cast<uint32_t>(o.time.getMilliseconds())).u16(o.time.getWeek()).u8(0);
    // Stops at the first channel without a PRN, so the channels in use have to be packed at the
    // front.
    for (unsigned i = 0; i < POS_OBS_CHANNELS && o.chan[i].uiPrn != 0; ++i) {
        const POS_OBS_CHANNEL& c = o.chan[i];
        const double whole = std::floor(c.range);
        // The range is sent as whole units and a 16-bit fraction: 20000000.5 becomes 20000000 and
        // 32768. Scaling by 65535 and not 65536 keeps a fraction that rounds up to one within 16
        // bits.
        const auto fraction = static_cast<unsigned>(std::lround((c.range - whole) * 65535.0));
        // The status word carries the channel index in its low five bits and the signal from bit 5
        // upwards, beside the flag that marks the channel as measured.
        b.u32((i & 0x1F) | CIO::QX2::MSG0D_STATUS_MEASURED | (POS_ChannelSignal(c) << 5)).u8(c.uiPrn).f32(0.0f);
        b.u8(0).u8(0).u32(static_cast<uint32_t>(whole)).u16(fraction).u16(0);
    }
    return b.frame(13);
}

// The first message of each type the file holds.
std::map<unsigned, BytesT> firstRTCM2ByType()
{
    const BytesT file = TestSupport::readBytes(TestSupport::dataPath("gnss/testglo.rtcm2"));
    CIO::RTCM2::RTCM2DecoderC decoder;
    RTCM2FramesC collected;
    decoder.attach(&collected);
    // Fed in pieces of at most 512 bytes, so a message may be split between two calls and the
    // decoder has to carry it over. The last piece is whatever remains.
    for (size_t at = 0; at < file.size(); at += 512) {
        decoder.procReadData(file.data() + at, static_cast<unsigned short>(std::min<size_t>(512, file.size() - at)));
    }
    // `collected` is declared after the decoder and destroyed before it, so it is detached while
    // both exist.
    decoder.detach(&collected);
    std::map<unsigned, BytesT> byType;
    for (const BytesT& frame : collected.frames) {
        byType.try_emplace(frame[1] >> 2, frame);
    }
    return byType;
}

// The payload of the first 1004 message of the file.
BytesT firstRTCM3Payload()
{
    const BytesT file = TestSupport::readBytes(TestSupport::dataPath("gnss/testglo.rtcm3"));
    for (size_t at = 0; at + 6 < file.size(); ++at) {
        if (file[at] != 0xD3) {
            continue;
        }
        const unsigned short length = CIO::RTCM3::payloadLength(&file[at]);
        // A frame is three header bytes, the payload and three checksum bytes, hence length + 6.
        // That the frame fits in the file is tested first, so the checksum test does not read past
        // the end.
        if (at + length + 6 <= file.size() && CIO::RTCM3::isCorrectRTCM3(&file[at]) &&
            ((file[at + 3] << 4) | (file[at + 4] >> 4)) == 1004) {
            return BytesT(file.begin() + static_cast<ptrdiff_t>(at + 3),
                          file.begin() + static_cast<ptrdiff_t>(at + 3 + length));
        }
    }
    // Nothing found gives an empty payload, which makeRecording reports as a test failure.
    return {};
}

// A log with the time of each of its epochs; the tests use these times to place the gate and to
// check the clock after the replay.
struct RecordingT {
    BytesT log;
    std::vector<GpsC> epochs;
};

// Each epoch: a time stamp, the measurements, a time message, RTCM 2 types
// 1, 3, 18 and 22, an RTCM 3 message, CMR messages of types 0, 1, 7/1 and
// 7/2, a wrapped QX2 frame and a message 0xFF; an end mark after the last.
RecordingT makeRecording(size_t epochs)
{
    RecordingT r;
    const auto file = PosTest::readRinexObs(TestSupport::dataPath("gnss/30400920.05o").string(), 0, epochs);
    const auto rtcm2 = firstRTCM2ByType();
    const BytesT rtcm3 = firstRTCM3Payload();
    EXPECT_FALSE(rtcm3.empty());
    for (const POS_OBSERVATION& o : file.epochs) {
        const auto ms = static_cast<uint32_t>(o.time.getMilliseconds());
        r.epochs.push_back(o.time);
        // The first body byte of a 0xB1 frame is its sub-id: 2 marks a time stamp, 1 a wrapped QX2
        // frame. The stamp opens the epoch, ahead of the data that belongs to it.
        appendFrame(r.log, BodyC().u8(2).u32(ms).u16(o.time.getWeek()).frame(0xB1));
        appendFrame(r.log, measurementFrame(o));
        appendFrame(r.log, BodyC().u32(ms).u16(o.time.getWeek()).frame(22));
        for (unsigned type : {1u, 3u, 18u, 22u}) {
            EXPECT_TRUE(rtcm2.count(type)) << "RTCM 2 type " << type;
            BodyC body;
            for (unsigned char byte : rtcm2.at(type)) {
                body.u8(byte);
            }
            appendFrame(r.log, body.frame(15));
        }
        BodyC rtcm3Body;
        // The payload length goes first, high byte before low: 130 bytes are written as 0x00 0x82.
        rtcm3Body.u8(rtcm3.size() >> 8).u8(rtcm3.size() & 0xFF);
        for (unsigned char byte : rtcm3) {
            rtcm3Body.u8(byte);
        }
        appendFrame(r.log, rtcm3Body.frame(0xC3));
        // The four values are 0x00, 0x20, 0xE4 and 0xE8, for types 0, 1, 7/1 and 7/2. The length 3
        // in the frame covers 0x11, this byte and 0x22.
        for (unsigned second : {0u << 5, 1u << 5, 7u << 5 | 1u << 2, 7u << 5 | 2u << 2}) {
            appendFrame(r.log, BodyC().u8(0).u8(CIO::CMR::TYPE_CMR).u8(3).u8(0x11).u8(second).u8(0x22).frame(0xC1));
        }
        BodyC wrapped;
        wrapped.u8(1);
        for (unsigned char byte : BodyC().u8(7).frame(OTHER_QX2)) {
            wrapped.u8(byte);
        }
        appendFrame(r.log, wrapped.frame(0xB1));
        appendFrame(r.log, BodyC().u8(9).frame(0xFF));
    }
    appendFrame(r.log, BodyC().u8(0).frame(END_MARK));
    return r;
}

// Every reader's share of an epoch, counted over `epochs` epochs, and the
// parts that a gate holds back over `gated` of them.
CountsT expectedCounts(int epochs, int gated, bool wrappedQX2, bool messageFF)
{
    // With four epochs and two gated, the held-back messages (such as "qx2 13" and "cmr 0") are
    // expected twice, and those that pass the gate (such as "rtcm2 3" and "rtcm3 1004") four
    // times.
    const int open = epochs - gated;
    return {
        {"qx2 13", open},       {"qx2 22", open},        {"rtcm2 1", open},     {"rtcm2 3", epochs},
        {"rtcm2 18", open},     {"rtcm2 22", epochs},    {"rtcm3 1004", epochs}, {"cmr 0", open},
        {"cmr 1", epochs},      {"cmr 7/1", epochs},     {"cmr 7/2", open},     {"qx2 32", wrappedQX2 ? epochs : 0},
        {"qx2 255", messageFF ? epochs : 0},
    };
}

// SeenC has no entry for a message that did not come, so expected zeros have to go before the two
// maps are compared.
CountsT withoutZeros(CountsT counts)
{
    std::erase_if(counts, [](const auto& entry) { return entry.second == 0; });
    return counts;
}

} // namespace

TEST(ReplayDispatcher, ARecordedLogReplaysThroughEachMask)
{
    TS_REQUIRE_DATA("gnss/30400920.05o");
    TS_REQUIRE_DATA("gnss/testglo.rtcm2");
    TS_REQUIRE_DATA("gnss/testglo.rtcm3");
    BSS::TSK::TEST::ensureTaskManager();
    TestSupport::TempDir dir("replay");
    const RecordingT four = makeRecording(4);
    // A paced replay takes as long as the time its epochs span, so the paced case gets the shorter
    // recording.
    const RecordingT two = makeRecording(2);
    ASSERT_EQ(four.epochs.size(), 4u);

    // Holds the recording by reference, so `four` and `two` have to outlive the table.
    struct CaseT {
        const char* name;
        const RecordingT& recording;
        unsigned long mask;
        GpsC start;
        CountsT expected;
    };
    // The masks are sums of bits: 0x01 paces, 0x02 runs unpaced, 0x10 gates until the start time,
    // 0x20 drops wrapped QX2 frames and 0x40 drops message 0xFF. So 0x11 is gated and paced, 0x42
    // unpaced without 0xFF.
    const CaseT cases[] = {
        {"0x02: unpaced, everything passes", four, 0x02, GpsC(), expectedCounts(4, 0, true, true)},
        {"0x01: paced to real time", two, 0x01, GpsC(), expectedCounts(2, 0, true, true)},
        {"0x11: gated until the third epoch, then paced", four, 0x11, four.epochs[2], expectedCounts(4, 2, true, true)},
        {"0x22: wrapped QX2 frames dropped", four, 0x22, GpsC(), expectedCounts(4, 0, false, true)},
        {"0x42: message 0xFF dropped", four, 0x42, GpsC(), expectedCounts(4, 0, true, false)},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "replay.qx2";
        TestSupport::writeBytes(path, c.recording.log);
        auto* port = new BSS::HAL::FilePortC(path.c_str(), 39);
        auto* task = new BSS::HAL::ReaderTaskC(2, port);
        // The record and the four consumers are declared outside the dispatcher's block. They stay
        // attached until it is destroyed, so they have to live longer than it does.
        SeenC seen;
        QX2SeenC qx2(seen);
        RTCM2SeenC rtcm2(seen);
        RTCM3SeenC rtcm3(seen);
        CMRSeenC cmr(seen);
        {
            ReplayDispatcherC dispatcher(port, task, c.mask, c.start);
            dispatcher.getQX2Reader()->attach(&qx2);
            dispatcher.getRTCM2Reader()->attach(&rtcm2);
            dispatcher.getRTCM3Reader()->attach(&rtcm3);
            dispatcher.getCMRReader()->attach(&cmr);
            dispatcher.init(BSS::TSK::StartModeT{});
            dispatcher.start(BSS::TSK::StartModeT{});
            // The end mark is the log's last frame, so stopping after it cuts off nothing that
            // should be counted. The consumers were attached before the start for the same reason
            // at the other end.
            EXPECT_TRUE(seen.waitForEnd());
            dispatcher.stop(BSS::TSK::StopModeT{});
            EXPECT_TRUE(dispatcher.waitForStop(TestSupport::HANG_BOUND_MS));
            dispatcher.cleanup(BSS::TSK::StopModeT{});

            EXPECT_EQ(seen.counts(), withoutZeros(c.expected));
            EXPECT_FALSE(dispatcher.isGated());
            // The log's last time stamp set the firmware clock.
            const int64_t last = c.recording.epochs.back().getTotalMs();
            const int64_t now = GpsC::getCurrentTime().getTotalMs();
            EXPECT_GE(now, last);
            // The clock has run on since the last stamp was applied; ten minutes is the allowance
            // for that.
            EXPECT_LT(now, last + 600000);
        }
        // The replay shifted a process-wide clock offset; put back so that the next case starts
        // from the machine's own time.
        GpsC::c_llSysTimeOffset = 0;
    }
}

TEST(ReplayDispatcher, WrappedMessagesLongerThanTheirFrameAreDropped)
{
    BSS::TSK::TEST::ensureTaskManager();
    // Built without port or task and not started: frames go straight into procMsg, and the counts
    // are read as soon as it returns.
    ReplayDispatcherC dispatcher(nullptr, nullptr, 0x02, GpsC());
    SeenC seen;
    QX2SeenC qx2(seen);
    RTCM2SeenC rtcm2(seen);
    RTCM3SeenC rtcm3(seen);
    CMRSeenC cmr(seen);
    dispatcher.getQX2Reader()->attach(&qx2);
    dispatcher.getRTCM2Reader()->attach(&rtcm2);
    dispatcher.getRTCM3Reader()->attach(&rtcm3);
    dispatcher.getCMRReader()->attach(&cmr);

    const BytesT innerTooLong = [] {
        BytesT inner = BodyC().u8(7).frame(OTHER_QX2);
        // The change is made in the inner frame before wrapping, so the outer frame is well formed
        // and just the length inside it is wrong.
        inner[2] = 0xF0; // claims far more than the outer frame holds
        BodyC body;
        body.u8(1);
        for (unsigned char byte : inner) {
            body.u8(byte);
        }
        return body.frame(0xB1);
    }();
    const BytesT frames[] = {
        BodyC().u8(0x03).u8(0xFF).fill(10, 0xAA).frame(0xC3),             // RTCM 3 of 1023 bytes in 10
        BodyC().u8(0).u8(CIO::CMR::TYPE_CMR).u8(200).fill(5, 0x20).frame(0xC1), // CMR of 200 bytes in 5
        BodyC().u8(0x66).u8(3 << 2).fill(3, 0).u8(31 << 3).fill(6, 0).frame(15), // 31 RTCM 2 words in 2
        innerTooLong,
    };
    for (const BytesT& frame : frames) {
        dispatcher.procMsg(frame.data());
    }
    EXPECT_EQ(seen.counts(), CountsT{});
    // A sound frame still passes afterwards.
    dispatcher.procMsg(BodyC().u8(0x00).u8(0x03).u8(0x3E).u8(0xC0).u8(0x00).frame(0xC3).data());
    // The frame above declares 0x0003 bytes and carries exactly 3E C0 00, which is message 1004. A
    // count of one also shows that the dropped frames left nothing behind.
    EXPECT_EQ(seen.counts(), (CountsT{{"rtcm3 1004", 1}}));
}

namespace {

// The rover store's epochs, as the position engine is told of them.
class RoverEpochsC : public BSS::TSK::ObserverC {
public:
    RoverEpochsC() { attach(POS::ROV::getObservationSubject()); }
    ~RoverEpochsC() override { detach(); }
    // The notification brings just a handle, and the epoch is fetched from the store with it. An
    // epoch that cannot be fetched is not added, so it shows up as a missing one in the test's
    // count.
    void update(unsigned short handle, unsigned long) override
    {
        POS_OBSERVATION o{};
        if (POS_ROV_GetObservation(handle, &o) == CPI::RC_OK) {
            std::lock_guard lock(m_mutex);
            m_epochs.push_back(o);
        }
    }
    std::vector<POS_OBSERVATION> epochs()
    {
        std::lock_guard lock(m_mutex);
        return m_epochs;
    }

private:
    std::mutex m_mutex;
    std::vector<POS_OBSERVATION> m_epochs;
};

} // namespace

// The receiver's own measurements and broadcast ephemerides in a recorded
// log: replayed, they reach the rover and satellite stores through the
// measurement engine's controller as the engine's live messages would,
// phase, code and orbit intact.
TEST(ReplayDispatcher, ReplayedMeasurementsAndEphemeridesReachTheirStores)
{
    TS_REQUIRE_DATA("gnss/30400920.05o");
    TS_REQUIRE_DATA("gnss/30400920.05n");
    constexpr size_t EPOCHS = 12;
    BSS::TSK::TEST::ensureTaskManager();
    const auto file = PosTest::readRinexObs(TestSupport::dataPath("gnss/30400920.05o").string(), 0, EPOCHS);
    ASSERT_EQ(file.epochs.size(), EPOCHS);
    // The latest ephemeris of each satellite, as the engine would hand it on.
    std::map<uint8_t, POS_SAT_EPHEMERIS> latest;
    for (const POS_SAT_EPHEMERIS& e : PosTest::readRinexNav(TestSupport::dataPath("gnss/30400920.05n").string())) {
        // A later entry for the same PRN overwrites the earlier one, so what remains is the last
        // in the file.
        latest[e.prn] = e;
    }
    ASSERT_FALSE(latest.empty());
    BytesT log;
    // Filled while the measurement frames are built, keyed by PRN and signal: the offset between
    // the phase in the file and the phase put into the frame. It is needed again for the
    // comparison below.
    std::map<CDV::MEC::TEST::AmbiguityKeyT, double> ambiguities;
    for (const POS_OBSERVATION& o : file.epochs) {
        appendFrame(log, BodyC().u8(2).u32(static_cast<uint32_t>(o.time.getMilliseconds())).u16(o.time.getWeek()).frame(0xB1));
        // The address comparison picks out the first epoch, so the ephemerides go into the log
        // once, after the first time stamp and before the first measurements.
        if (&o == &file.epochs.front()) {
            for (const auto& [prn, e] : latest) {
                appendFrame(log, CDV::MEC::TEST::ephemerisFrame(e));
            }
        }
        appendFrame(log, CDV::MEC::TEST::measurementFrame(o, ambiguities));
    }
    appendFrame(log, BodyC().u8(0).frame(END_MARK));

    TestSupport::TempDir dir("replay");
    const auto path = dir / "rover.qx2";
    TestSupport::writeBytes(path, log);
    auto* port = new BSS::HAL::FilePortC(path.c_str(), 39);
    auto* task = new BSS::HAL::ReaderTaskC(2, port);
    // Attached to the rover store before the replay begins, so that the first epoch is seen too.
    RoverEpochsC rover;
    SeenC seen;
    QX2SeenC endMark(seen);
    {
        // Passive, as the system makes it for a replay.
        CDV::MEC::MeasEngControllerC engine(nullptr, true);
        engine.init(BSS::TSK::StartModeT{});
        engine.start(BSS::TSK::StartModeT{});
        ReplayDispatcherC dispatcher(port, task, 0x02, GpsC());
        // The engine and the end mark's consumer listen to the same reader, so the test learns of
        // the end from the very stream that feeds the engine.
        engine.setQX2Reader(dispatcher.getQX2Reader());
        dispatcher.getQX2Reader()->attach(&endMark);
        dispatcher.init(BSS::TSK::StartModeT{});
        dispatcher.start(BSS::TSK::StartModeT{});
        EXPECT_TRUE(seen.waitForEnd());
        dispatcher.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(dispatcher.waitForStop(TestSupport::HANG_BOUND_MS));
        dispatcher.cleanup(BSS::TSK::StopModeT{});
        // The engine is stopped after the dispatcher has come to rest, when no more frames can be
        // handed to it.
        engine.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(engine.waitForStop(TestSupport::HANG_BOUND_MS));
        engine.cleanup(BSS::TSK::StopModeT{});
    }
    GpsC::c_llSysTimeOffset = 0;

    const std::vector<POS_OBSERVATION> got = rover.epochs();
    // An assertion, because the loop below indexes `got` up to EPOCHS.
    ASSERT_EQ(got.size(), EPOCHS);
    for (size_t e = 0; e < EPOCHS; ++e) {
        const POS_OBSERVATION& want = file.epochs[e];
        SCOPED_TRACE("epoch " + std::to_string(e));
        EXPECT_EQ(got[e].time, want.time);
        for (int i = 0; i < POS_OBS_CHANNELS; ++i) {
            const POS_OBS_CHANNEL& w = want.chan[i];
            const POS_OBS_CHANNEL& g = got[e].chan[i];
            // Compared before the skip, so a channel that is unused in the file has to be unused
            // in the store as well.
            EXPECT_EQ(g.uiPrn, w.uiPrn) << "channel " << i;
            if (w.uiPrn == 0) {
                continue;
            }
            const double lambda = CDV::MEC::TEST::wavelengthOf(w);
            EXPECT_NEAR(g.phase + ambiguities.at({w.uiPrn, POS_ChannelSignal(w)}), w.phase, 1e-4) << "channel " << i;
            // The range is allowed an error of 1/32 of the wavelength, about 6 mm at the 0.19 m of
            // GPS L1.
            EXPECT_NEAR(g.range, w.range, lambda / 32.0) << "channel " << i;
        }
    }
    for (const auto& [prn, want] : latest) {
        SCOPED_TRACE("PRN " + std::to_string(prn));
        POS_SAT_EPHEMERIS e{};
        // Asked for by issue of data, so an older ephemeris of the same satellite would not
        // satisfy it. The fields below are compared without tolerance: the way through frame,
        // reader and store must not alter them.
        ASSERT_EQ(POS_SAT_GetEphemeris(prn, want.iode, &e), CPI::RC_OK);
        EXPECT_EQ(e.week, want.week);
        EXPECT_EQ(e.iodc, want.iodc);
        EXPECT_EQ(e.toe, want.toe);
        EXPECT_EQ(e.toc, want.toc);
        EXPECT_EQ(e.m0, want.m0);
        EXPECT_EQ(e.sqrt_a, want.sqrt_a);
        EXPECT_EQ(e.omega, want.omega);
        EXPECT_EQ(e.cis, want.cis);
        EXPECT_EQ(e.af0, want.af0);
        EXPECT_EQ(e.af2, want.af2);
    }
}
