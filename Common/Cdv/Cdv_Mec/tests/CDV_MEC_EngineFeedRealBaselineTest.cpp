// The rover of the real 3.3 km baseline as the measurement engine sends it:
// each epoch of the recording made into the engine's measurement message,
// decoded and turned into an observation epoch by the engine control, then
// fed to the running position engine against the base. The epochs the
// control builds must carry the engine to the fixed solutions the recording
// itself gives (lock times, C/N0, qualities and flags as the engine reads
// them).
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngTypes.h"
#include "Cdv/Cdv_Mec/CDV_MEC_QX2Processor.h"
#include "Cdv/Cdv_Mec/tests/EngineMessages.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiDecoder.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

using PosTest::BaselineFeedC;

// Solution kind of a fixed position (bits 1 to 3 of the solution byte).
constexpr uint8_t KIND_FIXED = 8;

// Keeps every observation epoch the control builds from the decoded
// measurement messages.
class EpochCollectorC : public CDV::MEC::MeQX2ProcessorC {
public:
    EpochCollectorC() : MeQX2ProcessorC(nullptr) {}
    void proc0D(const CIO::QX2::Msg0DHdrT& header, const CIO::QX2::Msg0DChanT* channels, unsigned count) override
    {
        POS_OBSERVATION epoch;
        CDV::MEC::WAASQualityT waas[2];
        unsigned char waasCount = 0;
        EXPECT_TRUE(buildObservation(header, channels, channels != nullptr ? count : 0, epoch, waas, waasCount));
        epochs.push_back(epoch);
    }
    std::vector<POS_OBSERVATION> epochs;
};

// The recording's rover epochs through the measurement message and the
// engine control.
std::vector<POS_OBSERVATION> throughTheEngineControl(const std::vector<POS_OBSERVATION>& recording)
{
    CIO::QX2::QX2HiDecoderC decoder;
    EpochCollectorC control;
    decoder.attach(&control);
    std::map<CDV::MEC::TEST::AmbiguityKeyT, double> ambiguities;
    for (const POS_OBSERVATION& epoch : recording) {
        const std::vector<unsigned char> frame = CDV::MEC::TEST::measurementFrame(epoch, ambiguities);
        decoder.procQX2(frame.data());
    }
    decoder.detach(&control);
    EXPECT_EQ(decoder.getRejectedMessages(), 0u);
    return control.epochs;
}

// The fixed rover positions of one run, by epoch time.
std::map<int64_t, BaselineFeedC::PositionT> fixedPositions(bool throughControl)
{
    std::map<int64_t, BaselineFeedC::PositionT> fixed;
    BaselineFeedC run;
    if (!run.load()) {
        ADD_FAILURE() << "the recordings did not load";
        return fixed;
    }
    if (throughControl) {
        run.rover = throughTheEngineControl(run.rover);
        if (run.rover.size() != run.base.size()) {
            ADD_FAILURE() << run.rover.size() << " epochs came out of the control for " << run.base.size();
            return fixed;
        }
    }
    EXPECT_TRUE(run.configure(true));
    for (size_t k = 0; k < run.rover.size(); ++k) {
        EXPECT_TRUE(run.feed(k)) << "epoch " << k;
    }
    for (const BaselineFeedC::PositionT& p : run.request.positions) {
        if (p.kind == KIND_FIXED) {
            fixed[p.ms] = p;
        }
    }
    return fixed;
}

} // namespace

TEST(EngineFeedRealBaseline, EpochsOfTheEngineControlFixAsTheRecordingDoes)
{
    REAL_BASELINE_REQUIRE_DATA();
    const auto recording = fixedPositions(false);
    const auto control = fixedPositions(true);
    ASSERT_GE(recording.size(), 110u);
    // The same epochs fixed, to within the messages' resolution of the
    // phase (1/65536 cycle) and code (1/32 cycle).
    EXPECT_EQ(control.size(), recording.size());
    for (const auto& [ms, p] : recording) {
        const auto it = control.find(ms);
        if (it == control.end()) {
            ADD_FAILURE() << "not fixed through the control: epoch at " << ms;
            continue;
        }
        const double d[3] = {it->second.xyz[0] - p.xyz[0], it->second.xyz[1] - p.xyz[1], it->second.xyz[2] - p.xyz[2]};
        EXPECT_LT(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.005) << "epoch at " << ms;
    }
}
