// The position, velocity and receiver-state messages of a port, with
// positions handed to the status controller the way the position engine
// hands them over: what the binary bodies carry (taken apart here byte by
// byte), the one-shot answers through the port, the table's outputs on new
// positions, and the answers and sentences that must not claim a message
// went out.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_MsgAdv.h"
#include "Owi/Nmea/OWI_NMEA_MsgGGA.h"
#include "Owi/Nmea/OWI_NMEA_MsgStandard.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_MsgAntenna.h"
#include "Owi/OWI_MsgPosition.h"
#include "Owi/OWI_MsgReceiverState.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OwiTestSupport.h"
#include "Owi/tests/OwiRunningSystem.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Qsc/QSC_CorvoSystemController.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace OWI {
namespace {

constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;
constexpr unsigned short WEEK = 2100;
constexpr unsigned char RATE_1S = 4;
constexpr uint8_t SOL_CODE_DIFF = 0x02;
constexpr uint8_t SOL_FLOAT = 0x04;
constexpr uint8_t SOL_FIXED = 0x08;

// The engine's position of these tests: 0.02 m in each horizontal
// component, 0.03 m in height, moving 5 m/s.
struct PointT : TEST::EnginePointT {
    PointT()
    {
        variance[0] = 0.0004f;
        variance[1] = 0.0004f;
        variance[2] = 0.0009f;
        withVelocity = true;
        velocity = POS_VELOCITY{3.0f, 4.0f, 0.5f};
        satellitesUsed = 5;
        maskL1 = 0x1F;
        maskL2 = 0x0F;
    }
};

// Frames as the port wrote them; a writer that can be told to fail.
class FrameWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard lock(m_mutex);
        if (failing) {
            return CPI::RC_NOTOK;
        }
        m_frames.emplace_back(data, data + length);
        return length;
    }
    void discardWr() override {}
    std::vector<std::vector<unsigned char>> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_frames, {});
    }
    bool failing = false;

private:
    std::mutex m_mutex;
    std::vector<std::vector<unsigned char>> m_frames;
};

// A binary body read field by field, little-endian.
class BodyReaderC {
public:
    // The body of a 250/<subId> frame; empty when the frame is another.
    BodyReaderC(const std::vector<unsigned char>& frame, unsigned char subId)
    {
        if (frame.size() > 8 && frame[4] == 250 && frame[5] == subId) {
            m_bytes.assign(frame.begin() + 6, frame.end() - 2);
        }
    }
    size_t size() const { return m_bytes.size(); }
    template <class T>
    T next()
    {
        T value{};
        if (m_at + sizeof value <= m_bytes.size()) {
            std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        }
        m_at += sizeof value;
        return value;
    }
    void skip(size_t n) { m_at += n; }

private:
    std::vector<unsigned char> m_bytes;
    size_t m_at = 0;
};

// What 250/2 and 250/7 share.
struct PositionBodyT {
    uint8_t hour = 0;
    uint16_t latency = 0;
    uint8_t measurement = 0;
    uint8_t type = 0;
    uint8_t noPosition = 0;
    uint8_t grid[2] = {};
    double coordinates[3] = {};
    float quality[3] = {};
};

PositionBodyT readPosition(BodyReaderC& body)
{
    PositionBodyT p;
    p.hour = body.next<uint8_t>();
    body.skip(6); // minute .. year
    p.latency = body.next<uint16_t>();
    p.measurement = body.next<uint8_t>();
    body.next<uint16_t>(); // confidence
    p.type = body.next<uint8_t>();
    body.next<uint8_t>(); // position flag
    p.noPosition = body.next<uint8_t>();
    p.grid[0] = body.next<uint8_t>();
    p.grid[1] = body.next<uint8_t>();
    for (double& c : p.coordinates) {
        c = body.next<double>();
    }
    for (float& q : p.quality) {
        q = body.next<float>();
    }
    return p;
}

// A one-shot request of class 250 with its first parameter.
MsgRequestT oneShot(unsigned char subClass, bool binary, uint8_t first)
{
    return TEST::MsgRequestBuilderC(250, subClass).binary(binary).rate(RATE_ONCE).u8(first);
}

class OwiPositionMessagesTest : public testing::Test {
protected:
    OwiPositionMessagesTest()
    {
        m_port.init(BSS::TSK::StartModeT{});
        m_port.start(BSS::TSK::StartModeT{});
    }
    ~OwiPositionMessagesTest() override
    {
        m_port.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_port.waitForStop(TestSupport::HANG_BOUND_MS));
        m_port.cleanup(BSS::TSK::StopModeT{});
    }

    // A position as the engine delivers it, the firmware clock 250 ms past
    // its epoch; returns once the status controller and the port worked it off.
    void deliver(const PointT& point)
    {
        BSS::TIM::GpsC(WEEK, point.ms + 250).makeToCurrentTime();
        POS::CTL::deliverPeriodic(enginePoint(point));
        ASSERT_TRUE(m_barrier.pass(m_system.getTask()));
        ASSERT_TRUE(m_barrier.pass(m_port.getPortTask()));
    }
    unsigned char answer(const MsgRequestT& request) { return m_port.procOneShotRequest(request); }

    OWI::TEST::ClockT m_clock{WEEK, 100000};
    OWI::TEST::RunningSystemT m_running;
    QSC::CorvoSystemControllerC& m_system = m_running.system;
    SubControllerContainerC& m_container = m_running.container;
    FrameWriterC m_writer;
    OWI::TEST::NullReaderC m_reader;
    SubControllerC m_port{m_container, &m_reader, m_writer, 1};
    PosTest::BarrierC m_barrier;
};

struct TypeCaseT {
    const char* name;
    uint8_t solution;
    uint8_t kind;
    uint8_t subKind;
    uint8_t type;
};

TEST_F(OwiPositionMessagesTest, PositionBodyReportsTypeCoordinatesQualitiesAndLatency)
{
    const TypeCaseT cases[] = {
        {"phase fixed", SOL_FIXED, 0, 0, 2},
        {"phase float", SOL_FLOAT, 0, 0, 1},
        {"code differential", SOL_CODE_DIFF, 0, 0, 3},
        {"stand-alone", 0, 0, 0, 0},
        {"given coordinates", 0, 15, 10, 0},
    };
    for (const TypeCaseT& c : cases) {
        PointT point;
        point.solution = c.solution;
        point.kind = c.kind;
        point.subKind = c.subKind;
        deliver(point);
        ASSERT_EQ(RESULT_DONE, answer(oneShot(2, true, MsgPositionAndQualityC::WGS84_ELLIPSOIDAL))) << c.name;
        const auto frames = m_writer.take();
        ASSERT_EQ(1u, frames.size()) << c.name;
        BodyReaderC body(frames[0], 2);
        ASSERT_EQ(53u, body.size()) << c.name;
        const PositionBodyT p = readPosition(body);
        EXPECT_EQ(c.type, p.type) << c.name;
        // From the epoch to the firmware clock, which moved on from 250 ms past it.
        EXPECT_GE(p.latency, 250) << c.name;
        EXPECT_EQ(1, p.measurement) << c.name;
        EXPECT_EQ(0, p.grid[0]) << c.name;
        if (c.type == 0) {
            // No position type: no coordinates either.
            EXPECT_EQ(1, p.noPosition) << c.name;
            EXPECT_EQ(0.0, p.coordinates[0]) << c.name;
            EXPECT_EQ(0.0f, p.quality[0]) << c.name;
            continue;
        }
        EXPECT_EQ(0, p.noPosition) << c.name;
        EXPECT_NEAR(point.latitude * RADIANS_PER_DEGREE, p.coordinates[0], 1e-12) << c.name;
        EXPECT_NEAR(point.longitude * RADIANS_PER_DEGREE, p.coordinates[1], 1e-12) << c.name;
        EXPECT_NEAR(point.height, p.coordinates[2], 1e-9) << c.name;
        EXPECT_NEAR(0.02f, p.quality[0], 1e-6) << c.name;
        EXPECT_NEAR(0.02f, p.quality[1], 1e-6) << c.name;
        EXPECT_NEAR(0.03f, p.quality[2], 1e-6) << c.name;
    }
}

TEST_F(OwiPositionMessagesTest, QualityFormAddsSatellitesDilutionsSpeedInKnotsAndCourse)
{
    PointT point;
    deliver(point);
    MsgPositionAndQualityC tpv(true, 0, RATE_ONCE, &m_port, true, MsgPositionAndQualityC::WGS84_ELLIPSOIDAL, true);
    ASSERT_EQ(CPI::RC_OK, tpv.request(0, 0));
    const auto frames = m_writer.take();
    ASSERT_EQ(1u, frames.size());
    BodyReaderC body(frames[0], 7);
    ASSERT_EQ(76u, body.size());
    readPosition(body);
    // 5 m/s at atan2(4, 3) east of north; one knot is 1852 m an hour.
    EXPECT_NEAR(5.0 * 3600.0 / 1852.0, body.next<float>(), 1e-4);
    EXPECT_NEAR(std::atan2(4.0, 3.0) / RADIANS_PER_DEGREE, body.next<float>(), 1e-4);
    EXPECT_NEAR(0.9f, body.next<float>(), 1e-6);
    EXPECT_NEAR(1.5f, body.next<float>(), 1e-6);
    EXPECT_NEAR(0.8f, body.next<float>(), 1e-6);
    body.skip(2); // visible and tracked: the status controller's, without a measurement engine
    EXPECT_EQ(5, body.next<uint8_t>()); // the larger of 5 on L1 and 4 on L2

    // A dilution the engine does not know goes as -1.
    point.hdop = 0xFFFF;
    deliver(point);
    ASSERT_EQ(CPI::RC_OK, tpv.request(0, 0));
    const auto unknown = m_writer.take();
    ASSERT_EQ(1u, unknown.size());
    BodyReaderC withUnknown(unknown[0], 7);
    readPosition(withUnknown);
    withUnknown.skip(8);
    EXPECT_EQ(-1.0f, withUnknown.next<float>());
    EXPECT_NEAR(1.5f, withUnknown.next<float>(), 1e-6);
}

TEST_F(OwiPositionMessagesTest, PositionThatCannotBeConvertedToTheGridIsNotSentAtAll)
{
    deliver(PointT());
    // No coordinate system with a projection is active: the grid conversion fails.
    MsgPositionAndQualityC pos(true, 0, RATE_ONCE, &m_port, true, MsgPositionAndQualityC::LOCAL_GRID, false);
    EXPECT_EQ(CPI::RC_NOTOK, pos.request(0, 0));
    EXPECT_TRUE(m_writer.take().empty());
    EXPECT_EQ(RESULT_ANSWER_FAILED, answer(oneShot(2, true, MsgPositionAndQualityC::LOCAL_GRID)));
    EXPECT_EQ(RESULT_ANSWER_FAILED, answer(oneShot(7, false, MsgPositionAndQualityC::LOCAL_GRID)));
    EXPECT_TRUE(m_writer.take().empty());
}

TEST_F(OwiPositionMessagesTest, VelocityIsReportedForPositionsThatCarryOne)
{
    PointT point;
    point.kind = 35;
    point.subKind = 7;
    deliver(point);
    ASSERT_EQ(RESULT_DONE, answer(oneShot(8, true, 1)));
    const auto frames = m_writer.take();
    ASSERT_EQ(1u, frames.size());
    BodyReaderC body(frames[0], 8);
    ASSERT_EQ(32u, body.size());
    body.skip(7);
    EXPECT_NEAR(5.0f, body.next<float>(), 1e-5);                                        // m/s
    body.next<float>();                                                                 // its quality
    EXPECT_NEAR(std::atan2(4.0, 3.0) / RADIANS_PER_DEGREE, body.next<float>(), 1e-4);   // degrees
    body.next<float>();                                                                 // its quality
    EXPECT_EQ(1, body.next<uint8_t>());                                                 // from true north
    EXPECT_NEAR(0.5f, body.next<float>(), 1e-6);                                        // up

    // A position without that kind of velocity: nothing to send, and no failure.
    deliver(PointT());
    MsgVelocityAndDirectionC vel(true, 0, RATE_ONCE, &m_port, true, true);
    EXPECT_EQ(CPI::RC_OK, vel.request(0, 0));
    EXPECT_TRUE(m_writer.take().empty());
}

TEST_F(OwiPositionMessagesTest, OnNewDataTheTableSendsEveryPositionAndStopsWhenRerated)
{
    MsgRequestT request = oneShot(2, true, 0);
    request.rate = RATE_ON_NEW_DATA;
    ASSERT_EQ(RESULT_DONE, m_port.getMessageTable().configureOutput(request, false));
    for (uint32_t ms : {101000u, 102000u}) {
        PointT point;
        point.ms = ms;
        deliver(point);
    }
    EXPECT_EQ(2u, m_writer.take().size());

    // Once-a-minute output: off the position subject.
    request.rate = 15;
    ASSERT_EQ(RESULT_DONE, m_port.getMessageTable().configureOutput(request, false));
    PointT later;
    later.ms = 103000;
    deliver(later);
    EXPECT_TRUE(m_writer.take().empty());
}

TEST_F(OwiPositionMessagesTest, AnswersThatDidNotGoOutAreNotReportedDone)
{
    deliver(PointT());
    m_writer.failing = true;
    for (unsigned char subClass : {2, 7, 151, 175}) {
        EXPECT_EQ(RESULT_ANSWER_FAILED, answer(oneShot(subClass, true, 0))) << int(subClass);
    }
    m_writer.failing = false;
    EXPECT_EQ(RESULT_DONE, answer(oneShot(151, true, 0)));
}

// Position sentences sent at once answer whether they went out, alone and
// in the gateway's cycle (whose third step forces the position sentence).
TEST_F(OwiPositionMessagesTest, SentencesThatDidNotGoOutAreNotReportedSent)
{
    deliver(PointT());
    NMEA::MsgGGAC gga(131, RATE_ONCE, &m_port, true);
    NMEA::MsgZDAC zda(132, RATE_ONCE, &m_port, true);
    for (MsgBaseC* sentence : {static_cast<MsgBaseC*>(&gga), static_cast<MsgBaseC*>(&zda)}) {
        m_writer.failing = true;
        EXPECT_EQ(RC_NOT_SENT, sentence->request(0, 0));
        m_writer.failing = false;
        EXPECT_EQ(CPI::RC_OK, sentence->request(0, 0));
        EXPECT_EQ(1u, m_writer.take().size());
    }
    NMEA::MsgAdvC group(152, RATE_1S, &m_port, true);
    group.request(0, 0);
    group.request(0, 0);
    m_writer.take();
    m_writer.failing = true;
    EXPECT_EQ(RC_NOT_SENT, group.request(0, 0));
    m_writer.failing = false;
    EXPECT_EQ(3, group.getCounter());
}

TEST_F(OwiPositionMessagesTest, ReceiverStateAnswers)
{
    // Kinematic unless the engine says static.
    ASSERT_EQ(RESULT_DONE, answer(oneShot(151, true, 0)));
    auto frames = m_writer.take();
    ASSERT_EQ(1u, frames.size());
    BodyReaderC dynamics(frames[0], 151);
    EXPECT_EQ(MsgCurrentDynamicsC::KINEMATIC, dynamics.next<uint8_t>());

    // No reference output: the answer says none is available.
    ASSERT_EQ(RESULT_DONE, answer(oneShot(175, true, 0)));
    frames = m_writer.take();
    ASSERT_EQ(1u, frames.size());
    BodyReaderC reference(frames[0], 175);
    EXPECT_EQ(1u, reference.size());
    EXPECT_EQ(0, reference.next<uint8_t>());

    // The reference station's antenna height without a reference position:
    // a failure, and nothing sent.
    ASSERT_EQ(RESULT_ANSWER_FAILED, answer(oneShot(128, true, 1)));
    EXPECT_TRUE(m_writer.take().empty());
}

TEST(OwiPostProcessingReferenceTest, QualityClassBoundaries)
{
    struct CaseT {
        double quality;
        unsigned char expected;
    };
    for (const CaseT& c : {CaseT{0.005, 3}, CaseT{0.01, 2}, CaseT{0.4999, 2}, CaseT{0.5, 1}, CaseT{99.9, 1},
                           CaseT{100.0, 0}}) {
        EXPECT_EQ(c.expected, MsgPostProcessingRefC::qualityClass(c.quality)) << c.quality;
    }
}

} // namespace
} // namespace OWI
