// Our RTCM 3 observation messages of base 0759, decoded by RTKLIB's convbin
// into RINEX, against the recording they were built from.
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3Generator.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using namespace CDV::REL;

// Recorded base epochs are encoded as RTCM 3 frames in memory, converted to RINEX by the external
// convbin program and compared channel by channel with the recording. Channels are paired by epoch
// time in milliseconds, satellite number and signal. The comparison runs over the decoded side, so
// the epoch count and the minimum number of comparisons are what show that enough came back.
const POS_OBS_CHANNEL* channel(const POS_OBSERVATION& o, uint8_t prn, uint8_t signal)
{
    for (const POS_OBS_CHANNEL& c : o.chan) {
        if (c.uiPrn == prn && POS_ChannelSignal(c) == signal && (c.unAvFlags & 0x02)) {
            return &c;
        }
    }
    return nullptr;
}

TEST(RTCM3Convbin, ObservationMessagesDecodeToTheSourceObservations)
{
    TS_REQUIRE_DATA("gnss/07590920.05o");
    TS_REQUIRE_DATA("gnss/30400920.05o");
    TS_REQUIRE_DATA("gnss/30400920.05n");
    if (!std::filesystem::exists("/usr/bin/convbin")) {
        GTEST_SKIP() << "convbin (Debian package rtklib) is not installed";
    }
    PosTest::RinexObsFile rover, base;
    std::vector<POS_SAT_EPHEMERIS> nav;
    ASSERT_TRUE(RealBaseline::load(&rover, &base, &nav));

    RelTest::BufferWriterC bytes;
    CIO::RTCM3::RTCM3HiEncoderC encoder(&bytes);
    // The generator writes through the encoder into the byte buffer, so the encoder has to be
    // attached before the first generate call.
    RTCM3GeneratorC generator;
    generator.attach(&encoder);
    generator.setStationId(759);
    POS_REF_POINT station{};
    station.point.coords = POS_COORDS{{RealBaseline::kBase[0], RealBaseline::kBase[1], RealBaseline::kBase[2]}};
    generator.generate1006(station, 0.0f);
    for (const POS_OBSERVATION& epoch : base.epochs) {
        generator.generateObservations(epoch);
    }
    generator.detach(&encoder);

    TestSupport::TempDir dir("convbin");
    const RelTest::BytesT stream = bytes.take();
    TestSupport::writeBytes(dir / "base.rtcm3", stream);
    // RTCM 3 observation messages carry no week number, so -tr gives convbin an approximate time
    // from which to settle it. The quotes keep a temporary path with spaces in one piece.
    const std::string command = "convbin -r rtcm3 -tr 2005/04/02 00:00:00 -v 2.11 -o '" + (dir / "base.obs").string() +
                                "' '" + (dir / "base.rtcm3").string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const PosTest::RinexObsFile decoded = PosTest::readRinexObs((dir / "base.obs").string(), 0, 10000);
    ASSERT_EQ(decoded.epochs.size(), base.epochs.size());

    // Holds pointers into base.epochs, which must not be changed while the map is in use.
    std::map<int64_t, const POS_OBSERVATION*> byTime;
    for (const POS_OBSERVATION& e : base.epochs) {
        byTime[e.time.getTotalMs()] = &e;
    }
    // Indexed by signal number: 0 gives 0.1903 m, 2 gives 0.2442 m, and entry 1 only fills the
    // gap.
    constexpr double LAMBDA[3] = {299792458.0 / 1575.42e6, 0.0, 299792458.0 / 1227.6e6};
    int compared = 0;
    for (const POS_OBSERVATION& got : decoded.epochs) {
        const auto it = byTime.find(got.time.getTotalMs());
        ASSERT_NE(it, byTime.end()) << "an epoch at a time the source does not have";
        for (const POS_OBS_CHANNEL& g : got.chan) {
            if (g.uiPrn == 0) {
                continue;
            }
            const uint8_t signal = POS_ChannelSignal(g);
            const POS_OBS_CHANNEL* s = channel(*it->second, g.uiPrn, signal);
            ASSERT_NE(s, nullptr) << "satellite " << int(g.uiPrn);
            // Code in 0.02 m steps; L2 code as a difference to the stepped L1.
            EXPECT_NEAR(g.range, s->range, signal == 0 ? 0.0105 : 0.021) << int(g.uiPrn);
            if ((g.unAvFlags & 0x01) && (s->unAvFlags & 0x01)) {
                // Phase less whole cycles, in 0.5 mm steps and written to 0.001 cycle.
                const double cycles = s->phase - g.phase;
                // For signal 0 the tolerance is 0.0003 / 0.1903 + 0.001, about 0.0026 cycle.
                EXPECT_NEAR(cycles, std::round(cycles), 0.0003 / LAMBDA[signal] + 0.001) << int(g.uiPrn);
            }
            ++compared;
        }
    }
    // Without this bound, decoded epochs with no usable channels would pass.
    EXPECT_GT(compared, 1000);
}

} // namespace
