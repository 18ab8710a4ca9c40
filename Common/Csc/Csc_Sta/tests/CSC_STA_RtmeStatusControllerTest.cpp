// The real-time link status with real correction inputs and outputs: the
// link events on attach and detach, message traffic debounced to one
// event per 90 ms, output queries by slot index, SBAS messages, the RTCM 2
// version check of a recorded stream and what a CMR reference reports
// about itself, read through the status.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Rel/CDV_REL_CMRInController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2OutController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3OutController.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiEncoder.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/Csc_Sta/CSC_STA_RtmeStatusController.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "os/Clock.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <future>
#include <initializer_list>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using CSC::STA::RtmeStatusControllerC;
using EventsT = std::vector<std::pair<unsigned short, unsigned long>>;

struct RtmeStatusControllerRecorderT : BSS::TSK::ObserverC {
    void update(unsigned short event, unsigned long param) override { events.emplace_back(event, param); }
    EventsT events;
};

// An output that has sent an epoch of `sats` satellites, so that its
// statistics answer and show which output answered.
class SentOutputC : public CDV::REL::RTCM3OutControllerC {
public:
    void sent(uint8_t sats) { noteSentObservation(sats, 0); }
};

struct TaskManagerT {
    TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

class RtmeStatusControllerTest : public ::testing::Test {
protected:
    RtmeStatusControllerTest()
    {
        m_start = BSS::TIM::GpsC(2000, 100000);
        setClock(0);
        m_link.attach(m_status.getRtmeSubject());
    }
    ~RtmeStatusControllerTest() override { BSS::TIM::GpsC::c_llSysTimeOffset = 0; }

    // The firmware clock `ms` after the start of the test.
    void setClock(unsigned long ms)
    {
        BSS::TIM::GpsC now = m_start;
        now += ms;
        now.makeToCurrentTime();
    }

    // The host clock held, so that the firmware clock stands where the
    // test set it while the status controller takes the traffic: the steps
    // are 10 to 100 ms apart against a debounce of 90 ms.
    const OS::UtcClockHoldC m_hold;
    TaskManagerT m_manager;
    BSS::TSK::MutexC m_mainLock;
    RtmeStatusControllerC m_status{m_mainLock};
    RtmeStatusControllerRecorderT m_link;
    BSS::TIM::GpsC m_start;
};

TEST_F(RtmeStatusControllerTest, AttachAndDetachAnnounceTheLinkThatRemains)
{
    CDV::REL::RTCM3InControllerC input, other;
    CDV::REL::RTCM3OutControllerC first, second;
    EXPECT_EQ(m_status.attachRtmeInController(nullptr), CPI::RC_NOTOK);
    EXPECT_EQ(m_status.attachRtmeOutController(nullptr), CPI::RC_NOTOK);
    ASSERT_EQ(m_status.attachRtmeOutController(&first), CPI::RC_OK); // first output, no input: (2, 0)
    setClock(1000);
    ASSERT_EQ(m_status.attachRtmeOutController(&second), CPI::RC_OK); // not the first: silent
    ASSERT_EQ(m_status.attachRtmeInController(&input), CPI::RC_OK);
    EXPECT_EQ(m_status.attachRtmeInController(&other), CPI::RC_OVERFLOW);
    EXPECT_EQ(m_status.detachRtmeInController(&other), CPI::RC_NA);
    setClock(2000);
    ASSERT_EQ(m_status.detachRtmeInController(&input), CPI::RC_OK); // outputs remain: (2, 0)
    EXPECT_EQ(m_status.detachRtmeInController(&input), CPI::RC_NA);
    ASSERT_EQ(m_status.detachRtmeOutController(&first), CPI::RC_OK);
    setClock(3000);
    ASSERT_EQ(m_status.detachRtmeOutController(&second), CPI::RC_OK); // the last: (0, 0)
    EXPECT_EQ(m_status.detachRtmeOutController(&second), CPI::RC_NA);
    EXPECT_EQ(m_link.events, (EventsT{{2, 0}, {1, 0}, {2, 0}, {0, 0}}));
}

TEST_F(RtmeStatusControllerTest, MessageTrafficIsDebouncedToOneEventPer90Ms)
{
    CDV::REL::RTCM3InControllerC input;
    CDV::REL::RTCM3OutControllerC output;
    ASSERT_EQ(m_status.attachRtmeInController(&input), CPI::RC_OK);
    ASSERT_EQ(m_status.attachRtmeOutController(&output), CPI::RC_OK);
    m_link.events.clear();
    struct StepT {
        unsigned long ms;
        bool input;
    };
    // Input at 1000 and 1050 (one event), 1150 (another); the output's
    // traffic at 1160 differs from the last event and passes; input again
    // at 1170 differs from the output's and passes too.
    const StepT steps[] = {{1000, true}, {1050, true}, {1150, true}, {1160, false}, {1170, true}};
    for (const StepT& s : steps) {
        setClock(s.ms);
        (s.input ? input.getObsMsgSubject() : output.getObsMsgSubject())->notify(0, 0);
    }
    EXPECT_EQ(m_link.events, (EventsT{{1, 1}, {1, 1}, {2, 1}, {1, 1}}));
    m_status.detachAllRtmeOutControllers();
    m_status.detachAllRtmeInControllers();
    m_link.events.clear();
    setClock(5000);
    input.getObsMsgSubject()->notify(0, 0); // detached: no longer heard
    EXPECT_TRUE(m_link.events.empty());
}

TEST_F(RtmeStatusControllerTest, OutputQueriesSelectTheSlotBelowTheNumberAttached)
{
    std::array<SentOutputC, 5> outputs;
    for (uint8_t i = 0; i < outputs.size(); ++i) {
        outputs[i].sent(static_cast<uint8_t>(10 + i));
    }
    for (unsigned i = 0; i < 4; ++i) {
        ASSERT_EQ(m_status.attachRtmeOutController(&outputs[i]), CPI::RC_OK);
    }
    ASSERT_EQ(m_status.detachRtmeOutController(&outputs[1]), CPI::RC_OK);
    ASSERT_EQ(m_status.detachRtmeOutController(&outputs[2]), CPI::RC_OK);
    // Slots 0 and 3 held, two outputs attached: index 3 is not below two.
    struct CaseT {
        unsigned short index;
        long rc;
        uint8_t sats;
    };
    const auto check = [this](std::initializer_list<CaseT> cases) {
        for (const CaseT& c : cases) {
            CDV::REL::RtmeOutObservationStatT stat{};
            EXPECT_EQ(m_status.getRtmeOutObservationStatistics(c.index, &stat), c.rc) << c.index;
            EXPECT_EQ(stat.ucNumSats, c.sats) << c.index;
        }
    };
    check({{0, CPI::RC_OK, 10}, {1, CPI::RC_NA, 0}, {2, CPI::RC_NA, 0}, {3, CPI::RC_NA, 0}});
    // The lowest free slot takes the next output; three attached now.
    ASSERT_EQ(m_status.attachRtmeOutController(&outputs[4]), CPI::RC_OK);
    check({{0, CPI::RC_OK, 10}, {1, CPI::RC_OK, 14}, {2, CPI::RC_NA, 0}, {3, CPI::RC_NA, 0}});

    std::array<CDV::REL::RTCM3OutControllerC, 8> more;
    for (unsigned i = 0; i < more.size(); ++i) {
        ASSERT_EQ(m_status.attachRtmeOutController(&more[i]), i < 7 ? CPI::RC_OK : CPI::RC_OVERFLOW) << i;
    }
    m_status.detachAllRtmeOutControllers();
    check({{0, CPI::RC_NA, 0}});
}

// A query held inside its controller until the status announces a change
// of the links, noting when it has left the controller.
struct RtmeStatusHeldQueryT {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> left{false};

    long hold()
    {
        entered.set_value();
        released.wait();
        left = true;
        return CPI::RC_OK;
    }
};

class RtmeStatusHeldInputC : public CDV::REL::RTCM3InControllerC {
public:
    explicit RtmeStatusHeldInputC(RtmeStatusHeldQueryT& query) : m_query(query) {}
    long getRtmeInReferenceLoggingRate(unsigned long*) override { return m_query.hold(); }

private:
    RtmeStatusHeldQueryT& m_query;
};

class RtmeStatusHeldOutputC : public CDV::REL::RTCM3OutControllerC {
public:
    explicit RtmeStatusHeldOutputC(RtmeStatusHeldQueryT& query) : m_query(query) {}
    long getCurrentRtmeOutObservationRtcmMsg1_2(CDV::REL::RtmeInRtcm1_2ObservationDataT*) override
    {
        return m_query.hold();
    }

private:
    RtmeStatusHeldQueryT& m_query;
};

struct RtmeStatusReleaseOnChangeT : BSS::TSK::ObserverC {
    explicit RtmeStatusReleaseOnChangeT(RtmeStatusHeldQueryT& query) : query(query) {}
    void update(unsigned short, unsigned long param) override
    {
        if (param == RtmeStatusControllerC::LINK_CHANGED) {
            query.release.set_value();
        }
    }
    RtmeStatusHeldQueryT& query;
};

// A controller is detached while a query runs on it (on another thread):
// the detach announces the change, which lets the query go on, and returns
// only once the query has left the controller, so that its owner may then
// delete it.
TEST_F(RtmeStatusControllerTest, ADetachReturnsOnlyOnceTheQueriesRunningOnTheControllerHaveEnded)
{
    struct CaseT {
        const char* name;
        bool input;
    };
    for (const CaseT c : {CaseT{"input", true}, CaseT{"output", false}}) {
        SCOPED_TRACE(c.name);
        RtmeStatusHeldQueryT query;
        auto input = std::make_unique<RtmeStatusHeldInputC>(query);
        auto output = std::make_unique<RtmeStatusHeldOutputC>(query);
        ASSERT_EQ(c.input ? m_status.attachRtmeInController(input.get()) : m_status.attachRtmeOutController(output.get()),
                  CPI::RC_OK);
        RtmeStatusReleaseOnChangeT releaser(query);
        releaser.attach(m_status.getRtmeSubject());
        std::thread asking([&] {
            unsigned long rate = 0;
            CDV::REL::RtmeInRtcm1_2ObservationDataT observation{};
            EXPECT_EQ(c.input ? m_status.getRtmeInReferenceLoggingRate(&rate)
                              : m_status.getCurrentRtmeOutObservationRtcmMsg1_2(0, &observation),
                      CPI::RC_OK);
        });
        query.entered.get_future().wait();
        ASSERT_EQ(c.input ? m_status.detachRtmeInController(input.get()) : m_status.detachRtmeOutController(output.get()),
                  CPI::RC_OK);
        EXPECT_TRUE(query.left) << "the detach returned while a query was still in the controller";
        input.reset();
        output.reset();
        asking.join();
        releaser.detach();
    }
}

TEST_F(RtmeStatusControllerTest, WithoutAnInputItsQueriesAreNotAvailable)
{
    CDV::REL::RtmeInObservationStatT stat{};
    unsigned short id = 0;
    BSS::TIM::GpsC last;
    std::vector<CDV::REL::SourceTableT> table;
    EXPECT_EQ(m_status.getRtmeInObservationStatistics(&stat), CPI::RC_NA);
    EXPECT_EQ(m_status.getRtmeInReferenceId(&id), CPI::RC_NA);
    EXPECT_EQ(m_status.getRtmeInTimeLastReferenceObservation(&last), CPI::RC_NA);
    EXPECT_EQ(m_status.getSourceTable(&table), CPI::RC_NA);
    EXPECT_FALSE(m_status.isNtripClientOnline());
    CDV::REL::RTCM3InControllerC input;
    ASSERT_EQ(m_status.attachRtmeInController(&input), CPI::RC_OK);
    EXPECT_EQ(m_status.getRtmeInObservationStatistics(&stat), input.getRtmeInObservationStatistics(&stat));
}

TEST_F(RtmeStatusControllerTest, SbasMessagesCountAsInputOrAsNoLink)
{
    BSS::TSK::SubjectC messages;
    CSC::STA::WAASMsgObserverC sbas(&m_status);
    sbas.attach(&messages);
    struct CaseT {
        unsigned long ms;
        unsigned short event;
        unsigned short link;
    };
    for (const CaseT& c : {CaseT{1000, 0, 1}, CaseT{2000, 2, 1}, CaseT{3000, 1, 0}, CaseT{4000, 5, 0}}) {
        setClock(c.ms);
        m_link.events.clear();
        messages.notify(c.event, 0);
        EXPECT_EQ(m_link.events, (EventsT{{c.link, 1}})) << c.event;
    }
}

// The recorded stream is RTCM 2.3: read as 2.1 its RTK messages show the
// other layout, and the input's version check reaches the status subject
// only while the input is attached.
TEST_F(RtmeStatusControllerTest, VersionCheckOfARecordedRtcm2StreamIsHeardWhileTheInputIsAttached)
{
    TS_REQUIRE_DATA("gnss/testglo.rtcm2");
    const RelTest::BytesT recording = TestSupport::readBytes(TestSupport::dataPath("gnss/testglo.rtcm2"));
    BSS::TIM::GpsC(1709, 516600000).makeToCurrentTime(); // after the recording
    RtmeStatusControllerRecorderT checks;
    checks.attach(m_status.getRtcm2VersionCheckSubject());
    struct CaseT {
        CDV::REL::eRtcm2Version version;
        bool attachedWhileFed;
        bool heard;
    };
    for (const CaseT& c : {CaseT{CDV::REL::eRtcm2V23, true, false}, CaseT{CDV::REL::eRtcm2V21, true, true},
                           CaseT{CDV::REL::eRtcm2V21, false, false}}) {
        POS::REF::init();
        CDV::REL::RTCM2InControllerC input;
        input.SetRtcmInConfiguration(c.version, CDV::REL::eRtcm2Msg18_19Set, false, false, false);
        ASSERT_EQ(m_status.attachRtmeInController(&input), CPI::RC_OK);
        if (!c.attachedWhileFed) {
            ASSERT_EQ(m_status.detachRtmeInController(&input), CPI::RC_OK);
        }
        RelTest::FeedReaderC port;
        input.setReader(&port);
        checks.events.clear();
        port.feed(recording);
        input.setReader(nullptr);
        m_status.detachAllRtmeInControllers();
        EXPECT_EQ(!checks.events.empty(), c.heard) << c.version << " " << c.attachedWhileFed;
    }
}

// Message 1 corrections of the recording read back through the status; a
// format without them answers RC_NA there as without an input.
TEST_F(RtmeStatusControllerTest, RtcmCodeCorrectionEpochsAreReadThroughTheStatus)
{
    TS_REQUIRE_DATA("gnss/testglo.rtcm2");
    BSS::TIM::GpsC(1709, 516600000).makeToCurrentTime();
    POS::REF::init();
    CDV::REL::RtmeInRtcm1_2ObservationDataT epoch{};
    EXPECT_EQ(m_status.getCurrentRtmeInObservationRtcmMsg1_2(&epoch), CPI::RC_NA);
    CDV::REL::RTCM3InControllerC rtcm3;
    ASSERT_EQ(m_status.attachRtmeInController(&rtcm3), CPI::RC_OK);
    EXPECT_EQ(m_status.getCurrentRtmeInObservationRtcmMsg1_2(&epoch), CPI::RC_NA);
    m_status.detachAllRtmeInControllers();

    CDV::REL::RTCM2InControllerC rtcm2;
    rtcm2.SetRtcmInConfiguration(CDV::REL::eRtcm2V23, CDV::REL::eRtcm2Msg1, false, false, false);
    ASSERT_EQ(m_status.attachRtmeInController(&rtcm2), CPI::RC_OK);
    EXPECT_EQ(m_status.getCurrentRtmeInObservationRtcmMsg1_2(&epoch), CPI::RC_NA) << "nothing received yet";
    RelTest::FeedReaderC port;
    rtcm2.setReader(&port);
    port.feed(TestSupport::readBytes(TestSupport::dataPath("gnss/testglo.rtcm2")));
    rtcm2.setReader(nullptr);
    ASSERT_EQ(m_status.getCurrentRtmeInObservationRtcmMsg1_2(&epoch), CPI::RC_OK);
    CDV::REL::RtmeInRtcm1_2ObservationDataT direct{};
    ASSERT_EQ(rtcm2.getCurrentRtmeInObservationRtcmMsg1_2(&direct), CPI::RC_OK);
    EXPECT_EQ(epoch.time, direct.time);
    EXPECT_EQ(epoch.uiNumSat, direct.uiNumSat);
    // Within the recording's quarter of an hour (23:12:25 to 23:15:30).
    EXPECT_GE(epoch.time, BSS::TIM::GpsC(1709, 515540000));
    EXPECT_LE(epoch.time, BSS::TIM::GpsC(1709, 515735000));
    m_status.detachAllRtmeInControllers();

    // Outputs: only RTCM 2 sends them, and not before its first message 1/9.
    CDV::REL::RTCM2OutControllerC rtcm2Out;
    CDV::REL::RTCM3OutControllerC rtcm3Out;
    ASSERT_EQ(m_status.attachRtmeOutController(&rtcm2Out), CPI::RC_OK);
    ASSERT_EQ(m_status.attachRtmeOutController(&rtcm3Out), CPI::RC_OK);
    EXPECT_EQ(m_status.getCurrentRtmeOutObservationRtcmMsg1_2(0, &epoch), CPI::RC_NA);
    EXPECT_EQ(m_status.getCurrentRtmeOutObservationRtcmMsg1_2(1, &epoch), CPI::RC_NA);
    m_status.detachAllRtmeOutControllers();
}

// The reference's own status message (type 7.1) and a CMR header's flags,
// sent through a CMR input's port and read through the status.
TEST_F(RtmeStatusControllerTest, WhatACmrReferenceReportsAboutItselfIsReadThroughTheStatus)
{
    constexpr uint32_t epochMs = 518400000;
    BSS::TIM::GpsC(1316, epochMs + 200).makeToCurrentTime();
    POS::REF::init();
    CDV::REL::CMRInControllerC input;
    RelTest::FeedReaderC port;
    RelTest::BufferWriterC wire;
    CIO::CMR::CMRHiEncoderC encoder;
    encoder.setWritePort(&wire);
    input.setReader(&port);
    ASSERT_EQ(m_status.attachRtmeInController(&input), CPI::RC_OK);

    CDV::REL::BatteryStatusArvenaReferenceT battery{};
    CDV::REL::MemoryStatusArvenaReferenceT memory{};
    CDV::REL::BatteryStatusCMRReferenceT lowBattery{};
    CDV::REL::MemoryStatusCMRReferenceT lowMemory{};
    unsigned long rate = 0;
    EXPECT_EQ(m_status.getRtmeInReferenceBatteryStatus(&battery), CPI::RC_NA);
    EXPECT_EQ(m_status.getRtmeInReferenceMemoryStatus(&lowMemory), CPI::RC_NA);
    EXPECT_EQ(m_status.getRtmeInReferenceLoggingRate(&rate), CPI::RC_NA);

    CIO::CMR::Arvena7_1MsgT own{};
    own.uiStationId = 7;
    own.ulEpochTime = epochMs % 240000;
    own.bFlag = true;
    own.uiRcvType = 3;
    own.uiPowerSource = 2;
    own.uiBattery1 = 6;
    own.uiBattery2 = 12;
    own.uiBattery3 = 10;
    own.bMemDevice = true;
    own.uiMemTime1 = 3;
    own.uiMemTime2 = 7;
    own.uiLogRate = 4;
    encoder.procArvena7_1(&own);
    CIO::CMR::CMR1MsgT coordinates{};
    coordinates.hdr = CIO::CMR::CMR1_2HdrT{3, 7, true, false, true, epochMs % 240000, 1, 0};
    coordinates.dX = 4075580123.0;
    coordinates.dY = 931854456.0;
    coordinates.dZ = 4801568789.0;
    encoder.procCMR1(&coordinates);
    port.feed(wire.take());

    ASSERT_EQ(m_status.getRtmeInReferenceBatteryStatus(&battery), CPI::RC_OK);
    EXPECT_EQ(battery.uiPowerSource, 2);
    EXPECT_EQ(battery.uiCharge[0], 60);
    EXPECT_EQ(battery.uiCharge[1], 255);
    EXPECT_EQ(battery.uiCharge[2], 100);
    ASSERT_EQ(m_status.getRtmeInReferenceMemoryStatus(&memory), CPI::RC_OK);
    EXPECT_EQ(memory.bMemDevice, 1);
    EXPECT_EQ(memory.unLoggingMinutes, 30);
    EXPECT_EQ(memory.unSecondMinutes, 300);
    ASSERT_EQ(m_status.getRtmeInReferenceLoggingRate(&rate), CPI::RC_OK);
    EXPECT_EQ(rate, 1000u);
    ASSERT_EQ(m_status.getRtmeInReferenceBatteryStatus(&lowBattery), CPI::RC_OK);
    EXPECT_EQ(lowBattery.bLowBattery, 1);
    ASSERT_EQ(m_status.getRtmeInReferenceMemoryStatus(&lowMemory), CPI::RC_OK);
    EXPECT_EQ(lowMemory.bLowMemory, 0);

    // Another format's input carries none of it.
    m_status.detachAllRtmeInControllers();
    input.setReader(nullptr);
    CDV::REL::RTCM3InControllerC rtcm3;
    ASSERT_EQ(m_status.attachRtmeInController(&rtcm3), CPI::RC_OK);
    EXPECT_EQ(m_status.getRtmeInReferenceBatteryStatus(&battery), CPI::RC_NA);
    EXPECT_EQ(m_status.getRtmeInReferenceBatteryStatus(&lowBattery), CPI::RC_NA);
    EXPECT_EQ(m_status.getRtmeInReferenceMemoryStatus(&memory), CPI::RC_NA);
    EXPECT_EQ(m_status.getRtmeInReferenceMemoryStatus(&lowMemory), CPI::RC_NA);
    EXPECT_EQ(m_status.getRtmeInReferenceLoggingRate(&rate), CPI::RC_NA);
    m_status.detachAllRtmeInControllers();
}

} // namespace
