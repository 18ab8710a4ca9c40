// The running engine on the real 3.3 km baseline with cycle slips put into
// the rover's phases: the static rover must keep every fixed position on
// the independent processor's solution of the same changed recording, and
// fix again within a few epochs of the slip.
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Ctl/tests/IndependentRtk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using PosTest::SlipT;

constexpr size_t SLIP_EPOCH = 60;
constexpr uint8_t ENGINE_SLIP_KIND_FIXED = 8;
// Epochs after the slip within which the engine must fix again: a silent
// slip, found in the geometry-free phase, takes up to 3 (the independent
// processor: none).
constexpr int REFIX_EPOCHS = 4;
// A fixed position off the independent one by more: a wrong fix. On the
// same satellites the two solutions agree within 0.7 cm; the worst, 1.8 cm,
// comes in the two epochs after G11's lock restarts, where the engine
// positions without G11 until its next search fixes it again (the
// independent processor fixes it at once; without G11 it too lies where
// the engine does, within 0.2 cm).
constexpr double INDEPENDENT_LIMIT = 0.02;
// The static rover: nothing fixed may be further from it.
constexpr double STATIC_LIMIT = 0.07;

std::string slipName(const ::testing::TestParamInfo<SlipT>& info)
{
    return "G" + std::to_string(info.param.prn) + info.param.name;
}

// The four kinds of slip, on one satellite.
std::vector<SlipT> slipsOf(uint8_t prn)
{
    return {
        {"L1plus7Silent", prn, {7.0, 0.0}, false},
        {"L2plus5Silent", prn, {0.0, 5.0}, false},
        {"BothPlus3LockRestarted", prn, {3.0, 3.0}, true},
        {"L1minus1Silent", prn, {-1.0, 0.0}, false},
    };
}

std::vector<SlipT> slipsOf(std::initializer_list<uint8_t> prns)
{
    std::vector<SlipT> all;
    for (uint8_t prn : prns) {
        for (const SlipT& s : slipsOf(prn)) {
            all.push_back(s);
        }
    }
    return all;
}

double distance(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

class EngineSlipTest : public ::testing::TestWithParam<SlipT> {
protected:
    void SetUp() override
    {
        REAL_BASELINE_REQUIRE_DATA();
        m_run = std::make_unique<PosTest::BaselineFeedC>();
        ASSERT_TRUE(m_run->load());
        ASSERT_EQ(m_run->rover.size(), 120u);
    }

    // The independent solution of the changed recording, or nothing when
    // the processor is not installed.
    std::optional<std::vector<PosTest::IndependentEpochT>> independent(const SlipT& slip)
    {
        if (!PosTest::independentAvailable()) {
            return std::nullopt;
        }
        const std::vector<uint8_t> bytes = TestSupport::readBytes(TestSupport::dataPath(RealBaseline::kRoverFile));
        const std::string changed = PosTest::changedRinex(std::string(bytes.begin(), bytes.end()), slip, SLIP_EPOCH);
        TestSupport::TempDir dir("pos_slip");
        TestSupport::writeBytes(dir / "rover.05o",
                                std::span(reinterpret_cast<const uint8_t*>(changed.data()), changed.size()));
        const double firstTow = m_run->rover.front().time.getMilliseconds() * 0.001;
        return PosTest::runIndependent(dir / "rover.05o", dir / "kin.pos", firstTow);
    }

    std::unique_ptr<PosTest::BaselineFeedC> m_run;
};

TEST_P(EngineSlipTest, FixedPositionsStayOnTheIndependentSolutionAndFixAgain)
{
    const SlipT& slip = GetParam();
    PosTest::applySlip(slip, SLIP_EPOCH, &m_run->rover);
    ASSERT_TRUE(m_run->configure(true));
    for (size_t k = 0; k < m_run->rover.size(); ++k) {
        ASSERT_TRUE(m_run->feed(k)) << "epoch " << k;
    }
    const auto reference = independent(slip);
    if (reference) {
        ASSERT_EQ(reference->size(), m_run->rover.size()) << "the independent processor left epochs out";
    }

    const int64_t startMs = m_run->rover.front().time.getTotalMs();
    int refix = -1, fixedAfter = 0, worstEpoch = -1;
    double worstStatic = 0.0, worstIndependent = 0.0;
    for (const PosTest::BaselineFeedC::PositionT& p : m_run->request.positions) {
        const int epoch = static_cast<int>((p.ms - startMs) / 30000);
        if (p.kind != ENGINE_SLIP_KIND_FIXED || epoch < static_cast<int>(SLIP_EPOCH)) {
            continue;
        }
        ++fixedAfter;
        refix = refix < 0 ? epoch - static_cast<int>(SLIP_EPOCH) : refix;
        const double offStatic = distance(p.xyz, RealBaseline::kStaticRover);
        worstStatic = std::max(worstStatic, offStatic);
        EXPECT_LT(offStatic, STATIC_LIMIT) << "epoch " << epoch;
        if (reference) {
            const PosTest::IndependentEpochT& r = (*reference)[static_cast<size_t>(epoch)];
            ASSERT_EQ(r.epoch, epoch);
            const double off = distance(p.xyz, r.q == 1 ? r.xyz : RealBaseline::kStaticRover);
            worstEpoch = off > worstIndependent ? epoch : worstEpoch;
            worstIndependent = std::max(worstIndependent, off);
            EXPECT_LT(off, INDEPENDENT_LIMIT) << "epoch " << epoch << " (independent quality " << r.q << ")";
        }
    }
    int independentRefix = -1, independentFixed = 0;
    if (reference) {
        for (const PosTest::IndependentEpochT& r : *reference) {
            if (r.epoch >= static_cast<int>(SLIP_EPOCH) && r.q == 1) {
                ++independentFixed;
                independentRefix = independentRefix < 0 ? r.epoch - static_cast<int>(SLIP_EPOCH) : independentRefix;
            }
        }
        std::printf("G%02d %s: fixed again after %d epochs, %d of %zu epochs fixed, worst %.3f m from the "
                    "independent solution (epoch %d), %.3f m from the static rover; independent: fixed again "
                    "after %d epochs, %d fixed\n",
                    slip.prn, slip.name, refix, fixedAfter, m_run->rover.size() - SLIP_EPOCH, worstIndependent,
                    worstEpoch, worstStatic, independentRefix, independentFixed);
    } else {
        std::printf("G%02d %s: fixed again after %d epochs, %d of %zu epochs fixed, worst %.3f m from the static "
                    "rover (rnx2rtkp not installed: no independent solution)\n",
                    slip.prn, slip.name, refix, fixedAfter, m_run->rover.size() - SLIP_EPOCH, worstStatic);
    }
    ASSERT_GE(refix, 0) << "no fixed position after the slip";
    EXPECT_LE(refix, REFIX_EPOCHS);
}

// Three satellites, among them the one the filter takes as its datum
// (G20), each with every kind of slip.
INSTANTIATE_TEST_SUITE_P(ThreeSatellites, EngineSlipTest, ::testing::ValuesIn(slipsOf({11, 19, 20})), slipName);

// Every satellite tracked from the slip to the end of the recording, each
// with every kind of slip (28 runs; --gtest_also_run_disabled_tests).
INSTANTIATE_TEST_SUITE_P(DISABLED_EverySatellite, EngineSlipTest,
                         ::testing::ValuesIn(slipsOf({1, 7, 11, 19, 20, 24, 28})), slipName);

} // namespace
