// The measurement-engine controller against a scripted engine on a
// pseudo-terminal: the initialisation sequence, settings held back until
// the sequence reaches them, the watchdog, observations, navigation data,
// raw messages; and a stop of the engine's task that runs out.
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cdv/Cdv_Mec/CDV_MEC_StateMachine.h"
#include "Cdv/Cdv_Mec/tests/CDV_MEC_EngineSim.h"
#include "Cdv/Cdv_Mec/tests/EngineMessages.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ctl/tests/RinexObs.h"
#include "../../../Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "TestSupport.h"
#include "os/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

using namespace CDV::MEC;
using namespace CDV::MEC::TEST;
using namespace CPI;

namespace {

constexpr unsigned char PORT_NO = 6;
// Time-out of a request whose answer must count: however loaded the machine,
// the scripted engine answers well within it.
constexpr long ANSWER_WITHIN_MS = 1000;

// Waits (bounded) until `done` holds.
bool eventually(const std::function<bool()>& done)
{
    return TestSupport::eventually(done);
}

// Counts notifications of a subject, keeping the last event and parameter.
class CountingObserverC : public BSS::TSK::ObserverC {
public:
    ~CountingObserverC() override { detach(); }
    void update(unsigned short event, unsigned long param) override
    {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(event, param);
    }
    std::vector<std::pair<unsigned short, unsigned long>> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<unsigned short, unsigned long>> m_events;
};

// Keeps every epoch the rover store announces.
class MeasEngControllerEpochCollectorC : public BSS::TSK::ObserverC {
public:
    MeasEngControllerEpochCollectorC() { attach(POS::ROV::getObservationSubject()); }
    ~MeasEngControllerEpochCollectorC() override { detach(); }
    void update(unsigned short handle, unsigned long) override
    {
        POS_OBSERVATION o{};
        if (POS_ROV_GetObservation(handle, &o) == RC_OK) {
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

class MeasEngControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        // The satellite store is the process's: a test that waits for the
        // almanac a scan feeds must not find the one an earlier test left.
        POS::SAT::init();
        BSS::HAL::ExtRS232PortC::setDevicePath(PORT_NO, m_pty.slaveName());
        m_port = std::make_unique<BSS::HAL::ExtRS232PortC>(PORT_NO);
        ASSERT_EQ(m_port->configure(9600, 8, 0, 1), RC_OK);
        m_reader = std::make_unique<BSS::HAL::ReaderTaskC>(PORT_NO + 1, m_port.get());
        m_reader->start(BSS::TSK::StartModeT{});
        m_engine = std::make_unique<EngineSimC>(m_pty);
    }
    void TearDown() override
    {
        if (m_controller) {
            m_controller->stop(BSS::TSK::StopModeT{});
            EXPECT_TRUE(m_controller->waitForStop(TestSupport::HANG_BOUND_MS));
            m_controller->cleanup(BSS::TSK::StopModeT{});
            m_controller.reset();
        }
        m_reader->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_reader->waitForStop(TestSupport::HANG_BOUND_MS));
        m_reader->cleanup(BSS::TSK::StopModeT{});
        m_reader.reset();
        m_engine.reset();
        m_port.reset();
        BSS::HAL::ExtRS232PortC::setDevicePath(PORT_NO, "");
    }

    // A controller on the port, driven as a real engine is (download mode
    // off) unless `downloadMode`.
    MeasEngControllerC& makeController(bool downloadMode)
    {
        m_controller = std::make_unique<MeasEngControllerC>(m_reader.get(), downloadMode);
        m_controller->setDebugLevel(std::getenv("MEC_DEBUG") ? std::strtoul(std::getenv("MEC_DEBUG"), nullptr, 0) : 0);
        m_controller->setWritePort(m_port.get());
        return *m_controller;
    }
    void start()
    {
        m_controller->init(BSS::TSK::StartModeT{});
        m_controller->start(BSS::TSK::StartModeT{});
    }
    bool running() { return eventually([&] { return m_controller->getInitLevel() == 13; }); }

    TestSupport::PtyPair m_pty;
    std::unique_ptr<BSS::HAL::ExtRS232PortC> m_port;
    std::unique_ptr<BSS::HAL::ReaderTaskC> m_reader;
    std::unique_ptr<EngineSimC> m_engine;
    std::unique_ptr<MeasEngControllerC> m_controller;
};

// A frame of the expected sequence: message id, and for requests the
// message asked for and its rate code.
struct StepFrameT {
    uint8_t id;
    uint8_t requested;
    uint8_t rate;
};

std::vector<StepFrameT> framesOf(const std::vector<SentT>& sent)
{
    std::vector<StepFrameT> out;
    for (const SentT& s : sent) {
        out.push_back({s.id, s.id == 0x82 ? s.requested() : uint8_t{0}, s.id == 0x82 ? s.rate() : uint8_t{0}});
    }
    return out;
}

std::string describe(const std::vector<StepFrameT>& frames)
{
    std::string text;
    char one[32];
    for (const StepFrameT& f : frames) {
        std::snprintf(one, sizeof one, f.id == 0x82 ? " req%02X@%u" : " %02X", f.id == 0x82 ? f.requested : f.id,
                      f.rate);
        text += one;
    }
    return text;
}

} // namespace

TEST_F(MeasEngControllerTest, InitialisationSequenceRunsInOrderWithAcknowledgementsAndHeldSettings)
{
    MeasEngControllerC& c = makeController(false);
    // Before the sequence reaches their levels, settings are only kept.
    ASSERT_EQ(c.setRateMsg0D(2000), RC_OK);
    MeQX2TimeMarkControlT mark;
    mark.interval = 1000;
    ASSERT_EQ(c.setTimeMarkCtrl(mark), RC_OK);
    EXPECT_EQ(c.getRateMsg0D(), 2000ul);
    EXPECT_TRUE(m_engine->sent().empty()) << "nothing is sent below a setting's level";
    CIO::QX2::Msg13HdrT versionHeader{};
    CIO::QX2::Msg13ComponentHdrT versionComponent{};
    CIO::QX2::Msg13ComponentME2T version{};
    EXPECT_EQ(c.getMEVersionInfo(versionHeader, versionComponent, version), RC_NA) << "not before level 2";

    // The engine rejects the tracking control once: the step is repeated.
    auto rejected = std::make_shared<bool>(false);
    m_engine->setScript([rejected](const SentT& s, EngineSimC& e) {
        if (s.id == 0x86 && !*rejected) {
            *rejected = true;
            e.ack(0x86, 2);
            return true;
        }
        return false;
    });
    c.setStep(0x1F0, false);
    start();
    ASSERT_TRUE(running()) << describe(framesOf(m_engine->sent()));

    const std::vector<StepFrameT> expected = {
        {0x82, 0x13, 200},            // link check (a normal start skips the reset)
        {0x82, 0x13, 200},            // version
        {0x82, 0xF0, 201},            // error status on change (0x1F0 disabled)
        {0x86, 0, 0},   {0x86, 0, 0}, // tracking control, rejected once
        {0x95, 0, 0},                 // time mark
        {0x82, 0xFA, 201},            // its pulses, since the interval is not 0
        {0x8B, 0, 0},                 // event inputs (none enabled: no 08)
        {0x85, 0, 0},                 // time and position
        {0x82, 0x0D, 5},              // observations at the held 2000 ms
        {0x82, 0x16, 200}, {0x82, 0x16, 8}, {0x82, 0x14, 201}, {0x82, 0x14, 200}, {0x82, 0x14, 15},
        {0x82, 0x15, 251}, {0x82, 0x8D, 200},
        {0x8D, 0, 0},   {0x8D, 0, 0},   {0x8D, 0, 0}, {0x8D, 0, 0}, // mode twice, smoothing, loops
    };
    const std::vector<StepFrameT> got = framesOf(m_engine->sent());
    ASSERT_EQ(got.size(), expected.size()) << describe(got);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].id, expected[i].id) << i << describe(got);
        EXPECT_EQ(got[i].requested, expected[i].requested) << i << describe(got);
        EXPECT_EQ(got[i].rate, expected[i].rate) << i << describe(got);
    }
    const std::vector<SentT> sent = m_engine->sent();
    EXPECT_EQ(sent[2].body[4], 0) << "plain request";
    EXPECT_EQ(sent[6].body[4], 0xA0) << "the pulse message's sub-id";

    // Running: a setting goes to the engine at once and waits for its answer.
    m_engine->clearSent();
    EXPECT_EQ(c.setRateMsg0D(1000), RC_OK);
    ASSERT_EQ(m_engine->sent().size(), 1u);
    EXPECT_EQ(m_engine->sent()[0].requested(), 0x0D);
    EXPECT_EQ(m_engine->sent()[0].rate(), 4);
    EXPECT_EQ(c.getRateMsg0D(), 1000ul);
    // An unchanged component configuration is not sent at all.
    MeQX2ComponentConfigT same;
    c.getComponentConfig(same);
    EXPECT_EQ(c.setComponentConfig(same), RC_OK);
    EXPECT_EQ(m_engine->sent().size(), 1u);
    // A rejected setting is reported and not kept.
    m_engine->setScript([](const SentT& s, EngineSimC& e) {
        if (s.id == 0x82 && s.requested() == 0x16) {
            e.ack(0x82, 3);
            return true;
        }
        return false;
    });
    EXPECT_EQ(c.setRateMsg16(1000), RC_NOTOK);
    EXPECT_EQ(c.getRateMsg16(), 5000ul);
    // An engine that does not answer: a time-out, nothing kept.
    m_engine->setScript([](const SentT& s, EngineSimC&) { return s.id == 0x82 && s.requested() == 0x14; });
    c.setMsgTimeoutFF(100);
    EXPECT_EQ(c.setRateMsg14(1000), RC_TIME_OUT);
    EXPECT_EQ(c.getRateMsg14(), 60000ul);

    char steps[512];
    c.retrieveInitSeqString(steps, sizeof steps);
    EXPECT_EQ(std::string(steps).find("0x1f0"), std::string::npos) << steps;
    EXPECT_NE(std::string(steps).find(" 0x91 0x13 0xf0 0x80"), std::string::npos) << steps;
    char cut[6];
    c.retrieveInitSeqString(cut, sizeof cut);
    EXPECT_STREQ(cut, " 0x91");
}

TEST_F(MeasEngControllerTest, WatchdogRestartsASilentEngineAndFillsInEmptyEpochs)
{
    MeasEngControllerC& c = makeController(false);
    CountingObserverC errors;
    errors.attach(c.getErrorStatusSubject());
    MeasEngControllerEpochCollectorC epochs;
    start();
    ASSERT_TRUE(running());
    c.setMsgTimeoutFF(200);
    // The engine falls silent: no epochs, and its link check goes
    // unanswered until the controller fills in an empty epoch.
    auto silent = std::make_shared<std::atomic<bool>>(true);
    m_engine->setScript([silent](const SentT&, EngineSimC&) { return silent->load(); });
    m_engine->clearSent();

    // Error status 3 comes from the watchdog (the engine's own reports
    // carry 0 to 2).
    ASSERT_TRUE(eventually([&] {
        for (const auto& [severity, controller] : errors.events()) {
            if (severity == 3) {
                EXPECT_EQ(controller, reinterpret_cast<unsigned long>(&c));
                return true;
            }
        }
        return false;
    }));
    ASSERT_TRUE(eventually([&] {
        for (const POS_OBSERVATION& o : epochs.epochs()) {
            if (o.kind == 60 && o.chan[0].uiPrn == 0 && o.clk_offs == POS_CLK_OFFS_NA) {
                return true;
            }
        }
        return false;
    })) << "empty epochs while the engine is silent";
    *silent = false;
    ASSERT_TRUE(running());
    const std::vector<SentT> again = m_engine->sent();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].id, 0x82);
    EXPECT_EQ(again[0].requested(), 0x13) << "a running engine restarts at the link check";
    for (const SentT& s : again) {
        EXPECT_NE(s.id, 0x85) << "a restarted sequence does not send time and position";
        EXPECT_NE(s.id, 0x91) << "nor a reset";
    }
}

TEST_F(MeasEngControllerTest, LinkCheckOutOfRetriesRestartsWithoutResetAndGoesOn)
{
    MeasEngControllerC& c = makeController(false);
    // Every unanswered link check costs the whole time-out, and an answer
    // that comes after it counts as a failure too: the time-out is far above
    // what a loaded machine takes to answer, so that only the silent ones fail.
    c.setMsgTimeoutFF(ANSWER_WITHIN_MS);
    auto unanswered = std::make_shared<int>(11);
    m_engine->setScript([unanswered](const SentT& s, EngineSimC&) {
        return s.id == 0x82 && s.requested() == 0x13 && (*unanswered)-- > 0;
    });
    start();
    ASSERT_TRUE(running());
    const std::vector<SentT> sent = m_engine->sent();
    size_t linkChecks = 0;
    while (linkChecks < sent.size() && sent[linkChecks].id == 0x82 && sent[linkChecks].requested() == 0x13) {
        ++linkChecks;
    }
    // Ten failures end the round; the new round skips the reset and one more
    // failure lets the sequence go on with the port configuration, then the
    // version request (the 12th request for 13) is answered.
    EXPECT_EQ(linkChecks, 12u) << describe(framesOf(sent));
    for (const SentT& s : sent) {
        EXPECT_NE(s.id, 0x91);
    }
}

TEST_F(MeasEngControllerTest, InDownloadModeNothingIsSentOnTheControllersInitiative)
{
    MeasEngControllerC& c = makeController(true);
    start();
    EXPECT_EQ(c.setRateMsg0D(2000), RC_OK);
    EXPECT_EQ(c.setTrackingCtrl(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), RC_OK);
    // Operations without a level still talk to the engine; a reset the
    // engine refuses is reported.
    m_engine->setScript([](const SentT& s, EngineSimC& e) {
        if (s.id == 0x91) {
            e.ack(0x91, 1);
            return true;
        }
        return false;
    });
    EXPECT_EQ(c.resetGPSSubsystem(1), RC_NOTOK);
    const std::vector<SentT> sent = m_engine->sent();
    ASSERT_EQ(sent.size(), 1u) << describe(framesOf(sent));
    EXPECT_EQ(sent[0].id, 0x91);
    EXPECT_EQ(c.getInitLevel(), 0);
}

TEST_F(MeasEngControllerTest, DownloadBlocksAreRepeatedOnRequestAndRejectsAreReported)
{
    MeasEngControllerC& c = makeController(false);
    uint8_t buffer[5 + 4 + 2] = {0, 0, 0, 0, 0, 0x21, 1, 2, 3};
    uint8_t code = 0xEE;
    EXPECT_EQ(c.sendDownloadMsg(buffer, 4, sizeof buffer, 1000, &code), RC_NA) << "only in download mode";
    EXPECT_TRUE(m_engine->sent().empty());
    EXPECT_EQ(code, 0xEE);

    c.setDownloadMode(true);
    m_engine->clearSent();
    // Code 1 asks for the block again; after the fourth write it stands.
    m_engine->setScript([](const SentT& s, EngineSimC& e) {
        if (s.id == 0xA1) {
            e.send(BodyC().u8(s.body[0]).u8(1).frame(0xA1));
            return true;
        }
        return false;
    });
    EXPECT_EQ(c.sendDownloadMsg(buffer, 4, sizeof buffer, 1000, &code), RC_NOTOK);
    EXPECT_EQ(code, 1);
    size_t writes = 0;
    for (const SentT& s : m_engine->sent()) {
        writes += s.id == 0xA1 ? 1 : 0;
    }
    EXPECT_EQ(writes, 4u);

    // Accepted through FF of A1.
    m_engine->clearSent();
    m_engine->setScript(nullptr);
    EXPECT_EQ(c.sendDownloadMsg(buffer, 4, sizeof buffer, 1000, &code), RC_OK);
    EXPECT_EQ(code, 0);

    // A rejected block is a failure, with the engine's code.
    m_engine->setScript([](const SentT& s, EngineSimC& e) {
        if (s.id == 0xA1) {
            e.send(BodyC().u8(s.body[0]).u8(7).frame(0xA1));
            return true;
        }
        return false;
    });
    EXPECT_EQ(c.sendDownloadMsg(buffer, 4, sizeof buffer, 1000, &code), RC_NOTOK);
    EXPECT_EQ(code, 7);
}

namespace {

constexpr size_t RINEX_EPOCHS = 12;
constexpr uint8_t TIME_STATUS = MEASUREMENT_TIME_STATUS;
constexpr float CN0 = MEASUREMENT_CN0;

} // namespace

TEST_F(MeasEngControllerTest, MeasurementMessagesBecomeTheObservationsOfTheRinexFile)
{
    TS_REQUIRE_DATA("gnss/30400920.05o");
    const PosTest::RinexObsFile file =
        PosTest::readRinexObs(TestSupport::dataPath("gnss/30400920.05o").string(), 0, RINEX_EPOCHS);
    ASSERT_EQ(file.epochs.size(), RINEX_EPOCHS);
    // Passive, as the system creates it: epochs are processed all the same.
    makeController(true);
    start();
    MeasEngControllerEpochCollectorC collector;
    std::map<AmbiguityKeyT, double> ambiguities;
    for (size_t e = 0; e < file.epochs.size(); ++e) {
        m_engine->send(measurementFrame(file.epochs[e], ambiguities));
        if (e == 0) {
            // An epoch with an invalid time kind is dropped whole.
            std::map<AmbiguityKeyT, double> scratch = ambiguities;
            m_engine->send(measurementFrame(file.epochs[1], scratch, 3));
        }
    }
    ASSERT_TRUE(eventually([&] { return collector.epochs().size() >= RINEX_EPOCHS; }));
    const std::vector<POS_OBSERVATION> got = collector.epochs();
    ASSERT_EQ(got.size(), RINEX_EPOCHS);

    const double phaseTolerance = 0.5 / 65536.0 + 1e-7;
    // Lock time and epoch of each satellite's signal as last seen.
    std::map<AmbiguityKeyT, std::pair<int64_t, int64_t>> locks;
    int64_t previousMs = 0;
    for (size_t e = 0; e < RINEX_EPOCHS; ++e) {
        const POS_OBSERVATION& want = file.epochs[e];
        const POS_OBSERVATION& o = got[e];
        std::map<AmbiguityKeyT, std::pair<int64_t, int64_t>> seen;
        SCOPED_TRACE("epoch " + std::to_string(e));
        EXPECT_EQ(o.time, want.time);
        EXPECT_EQ(o.kind, TIME_STATUS);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.station_id, 0u);
        EXPECT_EQ(o.smooth_int, -1);
        EXPECT_EQ(o.clk_offs, POS_CLK_OFFS_NA);
        for (int i = 0; i < POS_OBS_CHANNELS; ++i) {
            const POS_OBS_CHANNEL& w = want.chan[i];
            const POS_OBS_CHANNEL& g = o.chan[i];
            SCOPED_TRACE("channel " + std::to_string(i));
            EXPECT_EQ(g.uiPrn, w.uiPrn);
            EXPECT_EQ(g.chan, w.chan);
            if (w.uiPrn == 0) {
                EXPECT_EQ(g.flags, 0u);
                EXPECT_EQ(g.range, 0.0);
                EXPECT_EQ(g.unAvFlags, 0);
                continue;
            }
            // The engine's phase-valid bit travels on as 0x4000.
            EXPECT_EQ(g.flags, w.flags | 0x4000u);
            const double lambda = wavelengthOf(w);
            EXPECT_NEAR(g.phase + ambiguities.at({w.uiPrn, POS_ChannelSignal(w)}), w.phase, phaseTolerance);
            EXPECT_NEAR(g.range, w.range, lambda / 64.0 + lambda * phaseTolerance);
            EXPECT_EQ(g.doppler, 0.0f) << "no Doppler in the message";
            EXPECT_EQ(g.unAvFlags, 0x73);
            // The lock time runs on from the epoch before while the file
            // keeps the signal locked, and starts again otherwise.
            const int64_t ms = o.time.getTotalMs();
            const auto before = locks.find({g.uiPrn, POS_ChannelSignal(g)});
            const bool runsOn = e > 0 && (w.flags & 1) && before != locks.end() && before->second.second == previousMs;
            EXPECT_EQ(g.cont, runsOn ? before->second.first + (ms - previousMs) / 50 : int64_t{0});
            seen[{g.uiPrn, POS_ChannelSignal(g)}] = {g.cont, ms};
            EXPECT_EQ(g.sn, static_cast<uint8_t>(std::lround(CN0 * 4)));
            EXPECT_EQ(g.ph_rms, static_cast<uint16_t>(lambda * std::exp(5 / (2 * std::sqrt(3.0))) * 390.625));
            EXPECT_EQ(g.rng_rms, static_cast<uint16_t>(std::exp(0.4 * 3) * 20));
        }
        locks = seen;
        previousMs = o.time.getTotalMs();
    }
}

namespace {

constexpr uint8_t ALM_WEEK = 0x2A;
constexpr uint8_t ALM_TOA = 0x90;
constexpr uint8_t EPH_PRN = 3;
constexpr uint16_t EPH_ISSUE = 0x55;
constexpr unsigned ALM_HELD = 4; // PRN 1 to 4 have an almanac

BytesT record(uint8_t seed)
{
    BytesT r(24);
    for (unsigned i = 0; i < r.size(); ++i) {
        r[i] = static_cast<uint8_t>(seed + i);
    }
    return r;
}

BytesT almanacRecord(uint8_t prn)
{
    BytesT r = record(static_cast<uint8_t>(prn * 16));
    r[5] = ALM_TOA;
    return r;
}

BytesT ionoUtcRecord()
{
    BytesT r(24, 0);
    r[15] = ALM_WEEK;
    r[19] = ALM_WEEK;
    r[20] = 13; // leap seconds as the clock has them
    r[23] = 13;
    return r;
}

BytesT sf5Record()
{
    BytesT r = record(0x60);
    r[0] = ALM_WEEK;
    r[1] = ALM_TOA;
    return r;
}

// The engine's answer to a request for one navigation record.
BytesT navRecordFrame(uint8_t subId, uint8_t prn)
{
    BodyC b;
    b.u8(subId);
    auto bytes = [&](const BytesT& r) {
        for (uint8_t v : r) {
            b.u8(v);
        }
    };
    switch (subId) {
    case 0x82:
        b.u8(prn).u8(1);
        b.u16(0).u16(1300).u16(EPH_ISSUE).u16(0).u16(0).u16(0).u16(0).u16(0).u16(EPH_ISSUE & 0xFF);
        b.f32(0).f64(0.5).f32(0).f64(0.01).f64(5153.7).f64(1.0).f64(0.95).f64(0.3);
        for (int i = 0; i < 8; ++i) {
            b.f32(0);
        }
        b.u32(7200).u32(7200).f32(0).f32(0).f32(0).u8(0).u8(0).u8(0);
        break;
    case 0x81:
        if (prn > ALM_HELD) {
            b.u8(prn).u8(0); // the engine has no almanac of this satellite
            break;
        }
        b.u8(prn).u8(2);
        bytes(almanacRecord(prn));
        b.u8(ALM_WEEK).u8(1).u8(0);
        break;
    case 0x84:
        b.u8(2);
        bytes(ionoUtcRecord());
        b.u8(ALM_WEEK).u8(ALM_TOA).u8(1);
        break;
    case 0x88:
        b.u8(2);
        bytes(sf5Record());
        b.u8(1);
        break;
    default:
        b.u8(2);
        bytes(record(0x30));
        b.u8(ALM_WEEK).u8(ALM_TOA).u8(1);
        break;
    }
    return b.frame(0x88);
}

} // namespace

TEST_F(MeasEngControllerTest, NavigationMessagesFeedOneAlmanac)
{
    MeasEngControllerC& c = makeController(false);
    // This engine sends no epochs: the watchdog would restart it after 1.5 s
    // of silence, and the restart scans again, however far the scan was.
    ASSERT_EQ(c.setEnableWatchdog(false), RC_OK);
    MeAlmanacT almanac;
    bool available[MeasEngControllerC::ALMANAC_FLAGS];
    ASSERT_EQ(c.getAlmanacData(almanac, available), RC_OK);
    for (bool a : available) {
        EXPECT_FALSE(a) << "nothing before a scan";
    }
    struct RequestsT {
        std::mutex mutex;
        std::map<std::pair<uint8_t, uint8_t>, int> count;
    };
    auto requests = std::make_shared<RequestsT>();
    m_engine->setScript([requests](const SentT& s, EngineSimC& e) {
        if (s.id != 0x82 || s.rate() != 200) {
            return false;
        }
        if (s.requested() == 0x14) {
            BodyC b;
            b.u8(1).u8(ALM_WEEK).u8(ALM_TOA).u8(9);
            for (int prn = 1; prn <= 32; ++prn) {
                b.u16(prn == EPH_PRN ? EPH_ISSUE : 0xFFFF);
            }
            e.send(b.frame(0x14));
            return true;
        }
        if (s.requested() == 0x88) {
            {
                std::lock_guard lock(requests->mutex);
                ++requests->count[{s.body[5], s.body[6]}];
            }
            e.send(navRecordFrame(s.body[5], s.body[6]));
            return true;
        }
        return false;
    });
    start();
    ASSERT_TRUE(running());
    POS_SAT_ALMANAC fed{};
    ASSERT_TRUE(eventually([&] {
        return POS_SAT_GetAlmanac(&fed) == RC_OK && fed.health1.status == 2 && fed.sat[0].status == 2;
    }));

    // Every record was asked for once: the ephemeris announced, 32 almanacs,
    // ionosphere and UTC, and both pages.
    {
        std::lock_guard lock(requests->mutex);
        EXPECT_EQ(requests->count.size(), 36u);
        for (const auto& [key, count] : requests->count) {
            EXPECT_EQ(count, 1) << "sub-id " << int(key.first) << " PRN " << int(key.second);
        }
        EXPECT_EQ(requests->count.count({0x82, EPH_PRN}), 1u);
    }
    for (unsigned prn = 1; prn <= 32; ++prn) {
        SCOPED_TRACE("PRN " + std::to_string(prn));
        EXPECT_EQ(fed.sat[prn - 1].id, prn);
        if (prn <= ALM_HELD) {
            EXPECT_EQ(fed.sat[prn - 1].status, 2);
            const BytesT r = almanacRecord(static_cast<uint8_t>(prn));
            EXPECT_TRUE(std::equal(r.begin(), r.end(), fed.sat[prn - 1].words));
        } else {
            EXPECT_EQ(fed.sat[prn - 1].status, 0);
        }
    }
    const BytesT sf5 = sf5Record();
    EXPECT_TRUE(std::equal(sf5.begin(), sf5.end(), fed.health1.words));
    EXPECT_EQ(fed.iono_utc.status, 2);
    EXPECT_EQ(fed.health2.status, 2);
    POS_SAT_EPHEMERIS eph{};
    ASSERT_EQ(POS_SAT_GetEphemeris(EPH_PRN, -1, &eph), RC_OK);
    EXPECT_EQ(eph.iodc, EPH_ISSUE);
    EXPECT_EQ(eph.toe, 7200u);

    ASSERT_EQ(c.getAlmanacData(almanac, available), RC_OK);
    for (unsigned i = 0; i < 32; ++i) {
        EXPECT_EQ(available[i], i < ALM_HELD) << i;
    }
    EXPECT_TRUE(available[32] && available[33] && available[34]);
    EXPECT_TRUE(std::equal(sf5.begin(), sf5.end(), almanac.sf5()));

    // The collected almanac goes back into the engine record by record.
    m_engine->clearSent();
    m_engine->setScript(nullptr);
    bool send[MeasEngControllerC::ALMANAC_FLAGS] = {};
    send[0] = send[33] = true;
    EXPECT_EQ(c.sendAlmanacData(almanac, send), RC_OK);
    const std::vector<SentT> uploads = m_engine->sent();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].id, 0x88);
    EXPECT_EQ(uploads[0].body[0], 0x81);
    EXPECT_EQ(uploads[0].body[1], 1);
    EXPECT_EQ(uploads[1].body[0], 0x08);
    // A rejected upload is reported.
    m_engine->setScript([](const SentT& s, EngineSimC& e) {
        if (s.id == 0x88) {
            e.ack(0x88, 2);
            return true;
        }
        return false;
    });
    EXPECT_EQ(c.sendAlmanacData(almanac, send), RC_NOTOK);
}

TEST_F(MeasEngControllerTest, EngineReportsReachTheirStoresAndSubjects)
{
    MeasEngControllerC& c = makeController(true);
    start();
    CountingObserverC events;
    events.attach(c.getExternalEventSubject());
    CountingObserverC errors;
    errors.attach(c.getErrorStatusSubject());
    CountingObserverC waas;
    waas.attach(c.getMessageSubject());

    CIO::QX2::Msg08BodyT body{};
    EXPECT_FALSE(c.getEventData(2ul, body)) << "no event yet";
    EXPECT_EQ(c.getExtEventHandleLast(2), 0xFFFF);
    m_engine->send(BodyC().u8(1).u8(2).u32(77).u32(5).u16(1).u16(2).u16(3).frame(0x08));
    m_engine->send(BodyC().u8(0).frame(0x08)); // without a body: nothing
    m_engine->send(BodyC().u8(1).u32(0).u32(1).u32(0).u32(0).frame(0xF0));
    // An epoch with an augmentation satellite, and one with a channel in
    // the invalid band that is dropped whole.
    BodyC epoch;
    epoch.u8(13).u8(23).u8(0).u32(1000).u16(1300).u8(100);
    epoch.u32(1 | 0x80 | 1u << 25).u8(122).f32(40).u8(0x37).u8(0).u32(5).u16(0).u16(0);
    m_engine->send(epoch.frame(0x0D));
    BodyC invalid;
    invalid.u8(13).u8(23).u8(0).u32(2000).u16(1300).u8(100);
    invalid.u32(2 | 3u << 5).u8(121);
    m_engine->send(invalid.frame(0x0D));
    m_engine->send(BodyC().u32(3000).u16(1300).u8(1).u8(124).u8(9).f32(1.5f).f32(0.25f).frame(0x20));

    ASSERT_TRUE(eventually([&] { return !events.events().empty() && !errors.events().empty() && !waas.events().empty(); }));
    const auto [handle, input] = events.events()[0];
    EXPECT_EQ(input, 2ul);
    EXPECT_EQ(events.events().size(), 1u);
    ASSERT_TRUE(c.getEventData(handle, 2, body));
    EXPECT_EQ(body.ulValue2, 77u);
    ASSERT_TRUE(c.getEventData(2ul, body)) << "the newest of input 2";
    EXPECT_EQ(c.getExtEventHandleLast(2), handle);
    EXPECT_FALSE(c.getEventData(3ul, body));
    EXPECT_EQ(c.getExtEventHandleLast(0), 0xFFFF);
    EXPECT_EQ(errors.events()[0].first, 2) << "bit 0 of the second status word";
    EXPECT_EQ(waas.events()[0].first, 2) << "an augmentation epoch";

    WAASQualityT quality[2];
    unsigned char count = 0;
    ASSERT_EQ(c.getWaasQuality(BSS::TIM::GpsC(), quality, count), RC_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(quality[0].prn, 122);
    EXPECT_EQ(quality[0].quality, 0x37);

    EXPECT_FALSE(c.setWAASSettings(WAASSettingsT{true, 1, 119}));
    MeQX2TrackingModeT mode;
    c.getTrackingMode(mode);
    EXPECT_EQ(mode.waasMode, 0) << "a refused setting changes nothing";
    EXPECT_TRUE(c.setWAASSettings(WAASSettingsT{true, 2, 124}));
    c.getTrackingMode(mode);
    EXPECT_EQ(mode.mode & MeQX2TrackingModeT::WAAS, MeQX2TrackingModeT::WAAS);
    EXPECT_EQ(mode.waasMode, 64);
    EXPECT_EQ(mode.waasSat, 124);
}

TEST_F(MeasEngControllerTest, BluetoothModuleAnswersAreJudgedLineByLine)
{
    MeasEngControllerC& c = makeController(true);
    m_engine->setScript(bluetoothModule({{"AT*AILBA?\r", "*AILBA: 0012F3AABBCC\r\nOK\r\n"},
                                         {"AT*AGDM?\r", "*AGDM: 3\r\nOK\r\n"},
                                         {"AT*AGCM?\r", "*AGCM: 2\r\nOK\r\n"},
                                         {"AT*AGLN?\r", "*AGLN: \"field unit\"\r\nOK\r\n"},
                                         {"AT*AILVI?\r", "*AILVI: \"maker\",\"module\",\"1.2\"\r\nOK\r\n"},
                                         {"AT*AMRS=9,1,1,1,1,1,1\r", "ERROR\r\n"}}));

    char text[300];
    ASSERT_EQ(c.getBluetoothBDAdress(text), RC_OK);
    EXPECT_STREQ(text, "0012F3AABBCC");
    ASSERT_EQ(c.getBluetoothLocalName(text), RC_OK);
    EXPECT_STREQ(text, "field unit");
    ASSERT_EQ(c.getBluetoothFWVersion(text), RC_OK);
    EXPECT_STREQ(text, "maker,module,1.2");
    bool dataMode = false;
    ASSERT_EQ(c.getBluetoothMode(dataMode), RC_OK);
    EXPECT_TRUE(dataMode);
    const std::vector<std::string> queries = moduleCommands(m_engine->sent());
    ASSERT_GE(queries.size(), 3u);
    EXPECT_EQ(queries[0], "///");
    EXPECT_EQ(queries[1], "AT*AILBA?\r");
    EXPECT_EQ(queries[2], "AT*ADDM\r") << "back to data mode after a successful query";

    // "ERROR" ends the conversation without going back to data mode.
    m_engine->clearSent();
    EXPECT_EQ(c.setBluetoothSerialParameter(), RC_NA);
    const std::vector<SentT> serial = m_engine->sent();
    EXPECT_EQ(moduleCommands(serial), (std::vector<std::string>{"///", "AT*AMRS=9,1,1,1,1,1,1\r"}));
    ASSERT_FALSE(serial.empty());
    EXPECT_EQ(serial.back().requested(), 0xCB);
    EXPECT_EQ(serial.back().rate(), 251) << "transparent mode switched off";

    // A name that would end its quotes is refused before anything is sent.
    m_engine->clearSent();
    EXPECT_EQ(c.setBluetoothLocalName("a\",1\rAT*AGFP=0"), RC_IVPARAM);
    EXPECT_TRUE(m_engine->sent().empty());
    // The module's PIN is a setting: digits only.
    EXPECT_FALSE(c.setBluetoothPin("12a"));
    EXPECT_FALSE(c.setBluetoothPin("1\r"));
    EXPECT_TRUE(c.setBluetoothPin("4711"));
    m_engine->setScript(bluetoothModule({}));
    EXPECT_EQ(c.setBluetoothDefaultParameter(), RC_OK);
    const std::vector<std::string> defaults = moduleCommands(m_engine->sent());
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), "AT*AGFP=4711,1\r"), defaults.end());
    ASSERT_FALSE(defaults.empty());
    EXPECT_EQ(defaults.back(), "AT*ADDM\r");
}

namespace {

// A command on the engine's task that ignores the stop: it runs until its
// thread is asked to end, as a kill asks (TaskC::kill).
class StubbornCommandC : public BSS::TSK::CommandC {
public:
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }
    void run(unsigned short, unsigned long)
    {
        running = true;
        while (!OS::ThisThread::stopRequested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        running = false;
    }

    std::atomic<bool> running{false};
};

} // namespace

TEST(MeasEngStateMachineTest, AStopKillsTheEnginesTaskWhenItDoesNotEndInTime)
{
    BSS::TSK::TEST::ensureTaskManager();
    StubbornCommandC command; // outlives the task that runs it
    MeasEngControllerC owner(nullptr, true);
    MeQX2StateMachineC machine(&owner, true);
    machine.init(BSS::TSK::StartModeT{});
    machine.getTask().start(BSS::TSK::StartModeT{});
    ASSERT_EQ(machine.getTask().requestExecution(&StubbornCommandC::run, &command, 0, 0), RC_OK);
    ASSERT_TRUE(eventually([&] { return command.running.load(); }));

    machine.stop(BSS::TSK::StopModeT{});
    EXPECT_FALSE(command.running) << "the command went on after the stop";
    EXPECT_FALSE(machine.getTask().isRunning());
    EXPECT_TRUE(machine.waitForStop(0));
    machine.cleanup(BSS::TSK::StopModeT{});
}
