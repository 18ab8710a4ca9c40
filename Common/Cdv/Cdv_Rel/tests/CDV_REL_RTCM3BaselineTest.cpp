// The real 3.3 km baseline carried over an RTCM 3 link: the correction
// output writes base 0759's epochs as RTCM 3, handed to it by the reference
// store or by an engine that runs as the reference station; the engine of rover 3040 takes
// that stream through its correction input. Its fixed positions must agree
// with those of the same engine fed the base's recording directly.
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3OutController.h"
#include "Cdv/Cdv_Rel/tests/BaseRtcm3Stream.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>
#include <map>

namespace {

using namespace CDV::REL;
using PosTest::BaselineFeedC;
using RelTest::BytesT;

constexpr uint8_t RTCM3_BASELINE_KIND_FIXED = 8;
constexpr uint16_t RTCM3_STATION = RelTest::BASE_RTCM3_STATION;

// The same stream made by an engine that runs as the reference station:
// base 0759's recording is its own receiver's, its known position the
// output position, and the engine hands each epoch it computed to the
// output.
std::map<int64_t, BytesT> referenceEngineStream()
{
    std::map<int64_t, BytesT> frames;
    BaselineFeedC station;
    if (!station.load()) {
        return frames;
    }
    station.rover = station.base;
    EXPECT_TRUE(station.configure(false));
    EXPECT_EQ(POS_REF_SetRealtimeCfg(POS_REF_RTIME_CFG{0, 0}), CPI::RC_OK);
    POS_REF_POINT point{};
    point.coord_flags = POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN;
    point.point.valid1 = POS_V1_COORDS | POS_V1_ANT_HEIGHT;
    point.point.coords = POS_COORDS{{RealBaseline::kBase[0], RealBaseline::kBase[1], RealBaseline::kBase[2]}};
    EXPECT_EQ(POS_REF_SetOutPosition(point), CPI::RC_OK);

    RelTest::BufferWriterC wire;
    RTCM3OutControllerC out;
    out.setWriter(&wire);
    out.setObsRate(30000);
    CommonConfigurationT common{};
    common.m_eFormat = CommonConfigurationT::RTCM3;
    out.setConfiguration(common, RTCM3ConfigurationT{1, 3000, 5000, RTCM3_STATION});
    out.attach(&station.engine.engine);
    out.start(BSS::TSK::StartModeT{});
    // The output asks the engine for the reference epochs, then listens for
    // them from its own task: the recording starts once the engine has
    // taken the request and the output listens. An epoch handed out before
    // it listens is not sent, and this engine hands out each epoch once.
    const POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
    const bool asked = TestSupport::eventually(
        [&] { return station.engine.drain(PosTest::TASK_POSITION) && cfg != nullptr && cfg->isOutputActive(); });
    EXPECT_TRUE(asked) << "the engine did not take the output's request";
    BSS::TSK::TEST::BarrierC activated;
    BSS::TSK::CommandTaskC* outputTask = BSS::TSK::TEST::commandTaskOf(out);
    EXPECT_TRUE(outputTask != nullptr && activated.pass(outputTask)) << "the output did not start listening";
    for (size_t k = 0; k < station.base.size(); ++k) {
        EXPECT_TRUE(station.feed(k, false)) << "epoch " << k;
        const BSS::TIM::GpsC& time = station.base[k].time;
        // The engine has handed the epoch out; the output writes it on its
        // own task. An epoch that does not come ends the run.
        RtmeInObservationDataT sent{};
        const bool written = TestSupport::eventually([&] {
            return out.getCurrentRtmeOutObservation(&sent) == CPI::RC_OK && sent.ulMs == time.getMilliseconds();
        });
        if (!written) {
            break;
        }
        frames[time.getTotalMs()] = wire.take();
    }
    out.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(out.waitForStop(TestSupport::HANG_BOUND_MS));
    out.detachFromPos();
    return frames;
}

struct RunT {
    std::map<int64_t, BaselineFeedC::PositionT> fixed;
    unsigned long interrupted = 0;
    unsigned long refused = 0;
};

// The rover against its base: through the RTCM 3 input when `frames` is
// given, else from the recording.
RunT roverRun(const std::map<int64_t, BytesT>* frames)
{
    RunT run;
    BaselineFeedC rover;
    if (!rover.load()) {
        return run;
    }
    EXPECT_TRUE(rover.configure(true));
    RTCM3InControllerC in;
    RelTest::FeedReaderC port;
    in.setReader(&port);
    if (frames != nullptr) {
        // The rover knows its base's receiver and position.
        const uint32_t station = RTCM3_STATION | RTCM3ProcessorC::STATION_ID_TAG;
        POS_REF_PARAMETER_CFG cfg{};
        cfg.rcv_type = BaselineFeedC::RECEIVER_PHASE;
        EXPECT_EQ(POS_REF_SetParameterCfg(cfg), CPI::RC_OK);
        POS_REF_POINT point{};
        point.station_id = static_cast<int32_t>(station);
        point.coord_flags = POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN;
        point.point.valid1 = POS_V1_COORDS;
        point.point.coords = POS_COORDS{{RealBaseline::kBase[0], RealBaseline::kBase[1], RealBaseline::kBase[2]}};
        EXPECT_EQ(POS_REF_NewPosition(point, nullptr, nullptr), CPI::RC_OK);
        rover.deliverBase = [&](const POS_OBSERVATION& epoch) {
            const auto it = frames->find(epoch.time.getTotalMs());
            if (it != frames->end()) {
                port.feed(it->second);
            }
            return true;
        };
    }
    for (size_t k = 0; k < rover.rover.size(); ++k) {
        EXPECT_TRUE(rover.feed(k)) << "epoch " << k;
    }
    for (const BaselineFeedC::PositionT& p : rover.request.positions) {
        if (p.kind == RTCM3_BASELINE_KIND_FIXED) {
            run.fixed[p.ms] = p;
        }
    }
    run.interrupted = in.getInterruptedEpochs();
    run.refused = in.getEngineRefusals();
    in.setReader(nullptr);
    return run;
}

// The rover's fixed positions through the link of `frames` against those
// of the direct feed.
void expectLinkAgreesWithTheDirectFeed(const std::map<int64_t, BytesT>& frames)
{
    const RunT direct = roverRun(nullptr);
    const RunT linked = roverRun(&frames);
    EXPECT_EQ(linked.interrupted, 0u);
    EXPECT_EQ(linked.refused, 0u);
    ASSERT_FALSE(direct.fixed.empty());
    std::printf("fixed: %zu through RTCM 3, %zu from the recording\n", linked.fixed.size(), direct.fixed.size());
    EXPECT_GE(linked.fixed.size() + 5, direct.fixed.size());
    int compared = 0;
    for (const auto& [ms, p] : linked.fixed) {
        const auto it = direct.fixed.find(ms);
        if (it == direct.fixed.end()) {
            continue;
        }
        const double d[3] = {p.xyz[0] - it->second.xyz[0], p.xyz[1] - it->second.xyz[1], p.xyz[2] - it->second.xyz[2]};
        EXPECT_LT(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.02) << "epoch at " << ms;
        ++compared;
    }
    EXPECT_GE(compared, 100);
}

TEST(RTCM3RealBaseline, FixedPositionsThroughTheLinkAgreeWithTheDirectFeed)
{
    REAL_BASELINE_REQUIRE_DATA();
    const std::map<int64_t, BytesT> frames = RelTest::baseRtcm3Stream();
    ASSERT_EQ(frames.size(), 120u) << "the output did not send every epoch";
    expectLinkAgreesWithTheDirectFeed(frames);
}

TEST(RTCM3RealBaseline, AnEngineInReferenceModeFeedsTheLinkAsWell)
{
    REAL_BASELINE_REQUIRE_DATA();
    const std::map<int64_t, BytesT> frames = referenceEngineStream();
    ASSERT_EQ(frames.size(), 120u) << "the reference engine did not hand every epoch to the output";
    expectLinkAgreesWithTheDirectFeed(frames);
}

} // namespace
