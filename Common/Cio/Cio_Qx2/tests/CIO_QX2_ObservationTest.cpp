// Measurement messages built from the first epochs of a real RINEX
// observation file, cut into frames by the frame decoder in random chunks,
// must give back the file's observations to the message's resolution.
#include "Cio/Cio_Com/tests/CIO_TestStream.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiDecoder.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_MessageRecorder.h"
#include "Pos/Pos_Ctl/tests/RinexObs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

using namespace CIO::QX2;
using namespace CIO::QX2::TEST;

namespace {

// Carrier wavelengths in metres, used to turn a range into cycles.
constexpr double LAMBDA_L1 = 0.1902936727983649;
constexpr double LAMBDA_L2 = 0.2442102134245683;
constexpr uint32_t STATUS_PHASE_VALID = 1u << 25;
constexpr size_t EPOCHS = 20;

// Any kind other than POS_SIG_L2 gets the L1 wavelength.
double wavelength(unsigned kind)
{
    return kind == POS_SIG_L2 ? LAMBDA_L2 : LAMBDA_L1;
}

// The message carries the phase as an offset from the range, so the file's
// arbitrary whole-cycle phase ambiguity is taken out per satellite and
// signal at its first epoch (any whole count is an equally valid phase).
using AmbiguityKeyT = std::pair<unsigned, unsigned>;

// Builds one frame from one epoch. The caller must pass the same map for successive epochs: an
// entry is set when a satellite and signal first show a valid phase, and the test needs it again
// to rebuild the full phase.
BytesT measurementFrame(const POS_OBSERVATION& o, std::map<AmbiguityKeyT, double>& ambiguities)
{
    BodyC b;
    b.u8(13).u8(23).u8(0).u32(static_cast<uint32_t>(o.time.getMilliseconds())).u16(o.time.getWeek()).u8(0);
    // The first PRN of 0 ends the list, so used channels must stand together at the front.
    for (unsigned i = 0; i < POS_OBS_CHANNELS && o.chan[i].uiPrn != 0; ++i) {
        const POS_OBS_CHANNEL& c = o.chan[i];
        const unsigned kind = POS_ChannelSignal(c);
        uint32_t status = (i & 0x1F) | MSG0D_STATUS_MEASURED | (kind << 5);
        const double whole = std::floor(c.range);
        long fraction = std::lround((c.range - whole) * 65536.0);
        // Rounding can reach a full metre: a fraction of 0.999995 gives 65535.67, rounded to
        // 65536. The whole part then takes the carry and the fraction becomes 0; without the carry
        // the range would come out one metre short.
        const auto rangeWhole = static_cast<uint32_t>(whole) + (fraction == 65536 ? 1 : 0);
        fraction %= 65536;
        long offset = 0;
        if (c.unAvFlags & 0x01) {
            status |= STATUS_PHASE_VALID;
            // Uses the range as rounded for the message, since that is what the receiving side
            // has. Using c.range would add up to about 0.00004 L1 cycles of error, more than the
            // 1e-6 margin of the phase check.
            const double rangeCycles = (rangeWhole + fraction / 65536.0) / wavelength(kind);
            auto [it, fresh] = ambiguities.try_emplace({c.uiPrn, kind}, 0.0);
            if (fresh) {
                // Leaves at most half a cycle at the first epoch, about 16 counts of 1/32 cycle.
                // Later epochs keep this value, so their offsets show how phase and range drift
                // apart.
                it->second = std::round(c.phase - rangeCycles);
            }
            offset = std::lround((c.phase - it->second - rangeCycles) * 32.0);
            // Checked before the cast to 16 bits, which would wrap silently; the limit is about
            // 1024 cycles.
            EXPECT_LE(std::labs(offset), 32767) << "phase offset too large for PRN " << int(c.uiPrn);
        }
        b.u32(status).u8(c.uiPrn).f32(0.0f).u8(0).u8(0).u32(rangeWhole).u16(static_cast<unsigned>(fraction));
        b.u16(static_cast<uint16_t>(static_cast<int16_t>(offset)));
    }
    return b.frame(0x0D);
}

} // namespace

TEST(QX2Observations, RinexEpochsDecodeToTheirObservations)
{
    TS_REQUIRE_DATA("gnss/30400920.05o");
    const std::string path = TestSupport::dataPath("gnss/30400920.05o").string();
    const PosTest::RinexObsFile file = PosTest::readRinexObs(path, 0, EPOCHS);
    ASSERT_EQ(file.epochs.size(), EPOCHS);

    std::map<AmbiguityKeyT, double> ambiguities;
    CIO::TEST::BytesT stream;
    for (const POS_OBSERVATION& o : file.epochs) {
        const BytesT frame = measurementFrame(o, ambiguities);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }

    QX2DecoderC frames;
    QX2HiDecoderC messages;
    RecorderC recorder;
    // The chain must be complete before any bytes are fed: frames pass to messages, and messages
    // to the recorder.
    frames.attach(&messages);
    messages.attach(&recorder);
    CIO::TEST::feedInChunks(frames, stream, 17, 300);
    messages.detach(&recorder);
    frames.detach(&messages);

    EXPECT_EQ(messages.getRejectedMessages(), 0u);
    // Fatal, because the loop below indexes recorder.m0D by epoch.
    ASSERT_EQ(recorder.m0D.size(), EPOCHS);
    for (size_t e = 0; e < EPOCHS; ++e) {
        const POS_OBSERVATION& o = file.epochs[e];
        const RecorderC::Msg0D& m = recorder.m0D[e];
        EXPECT_EQ(m.header.ulMsOfWeek, o.time.getMilliseconds()) << "epoch " << e;
        EXPECT_EQ(m.header.unWeek, o.time.getWeek());
        unsigned used = 0;
        while (used < POS_OBS_CHANNELS && o.chan[used].uiPrn != 0) {
            ++used;
        }
        ASSERT_EQ(m.channels.size(), used) << "epoch " << e;
        for (unsigned i = 0; i < used; ++i) {
            const POS_OBS_CHANNEL& c = o.chan[i];
            const Msg0DChanT& d = m.channels[i];
            const unsigned kind = (d.ulStatus >> 5) & 3;
            SCOPED_TRACE("epoch " + std::to_string(e) + " PRN " + std::to_string(c.uiPrn));
            EXPECT_EQ(d.uiPrn, c.uiPrn);
            EXPECT_EQ(d.ulStatus & 0x1F, i);
            EXPECT_EQ(kind, POS_ChannelSignal(c));
            const double range = d.ulRangeWhole + d.unRangeFraction / 65536.0;
            // Half a step of 1/65536 m is the largest rounding error; 1e-9 allows for double
            // arithmetic.
            EXPECT_NEAR(range, c.range, 0.5 / 65536.0 + 1e-9);
            const bool phaseValid = (d.ulStatus & STATUS_PHASE_VALID) != 0;
            EXPECT_EQ(phaseValid, (c.unAvFlags & 0x01) != 0);
            // ambiguities has entries only for valid phases, and at() throws on a missing key.
            if (phaseValid) {
                const double phase =
                    range / wavelength(kind) + d.nPhaseOffset / 32.0 + ambiguities.at({c.uiPrn, kind});
                EXPECT_NEAR(phase, c.phase, 0.5 / 32.0 + 1e-6);
            }
            // measurementFrame supplies no Doppler, so the decoder has to report its marker value.
            EXPECT_EQ(d.lDoppler, MSG0D_NO_DOPPLER);
        }
    }
}
