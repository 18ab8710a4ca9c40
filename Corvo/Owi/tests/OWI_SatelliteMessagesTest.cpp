// Satellite messages of a port, asked for over a serial line (a
// pseudo-terminal): the tracking settings in binary and text form, the
// broadcast ephemerides as one answer and on new data, and the answer
// without satellite status.
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OwiConfiguredLine.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_SatSettingsConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace OWI {
namespace {

using namespace OWI::TEST;

using OwiSatelliteTest = ConfiguredLineTest;

constexpr unsigned char TRACKING = 134;
constexpr unsigned char SATELLITE_DATA = 136;
constexpr unsigned char VISIBILITY = 4;

POS_SAT_EPHEMERIS ephemeris(uint8_t prn, int16_t iode)
{
    POS_SAT_EPHEMERIS e{};
    e.prn = prn;
    e.valid = 1;
    e.iode = iode;
    e.iodc = static_cast<uint16_t>(iode);
    e.week = 2300;
    e.toe = 7200;
    e.sqrt_a = 5153.7;
    return e;
}

TEST_F(OwiSatelliteTest, TrackingSettingsInBothForms)
{
    QCF::SatSettingsConfigC settings;
    ASSERT_EQ(CPI::RC_OK, settings.get());
    settings.setElevationMask(13);
    settings.setTrackingMode(2);
    settings.setSatelliteHealth(5, 2);
    settings.activate(false);

    // Satellite list, elevation mask in half degrees and the mode.
    BodyC expected;
    expected.u8(0x01 | 0x04 | 0x20);
    for (unsigned prn = 1; prn <= 64; ++prn) {
        expected.u8(prn == 5 ? 2 : 0);
    }
    expected.u8(26).u8(2);
    const BytesT binary = expected.frame(TRACKING);
    EXPECT_EQ(binary, answer(OnceC(TRACKING).u8(0x01 | 0x04 | 0x20).frame(), binary));

    // The text form carries the elevation mask in whole degrees only.
    MsgRequestT text;
    std::memcpy(text.code, "CUT", 4);
    text.msgClass = TRACKING;
    text.rate = RATE_ONCE;
    text.paramCount = 1;
    text.params[0].value.u8 = 0x7F;
    SubControllerC* line = m_owi->getContainer().getSubController(LINE_PORT);
    ASSERT_NE(nullptr, line);
    ASSERT_EQ(RESULT_DONE, line->procOneShotRequest(text));
    const std::string sentence = makerSentence("CUT", "13");
    const BytesT got = m_pty.read(sentence.size(), READ_TIMEOUT_MS);
    EXPECT_EQ(sentence, std::string(got.begin(), got.end()));
}

TEST_F(OwiSatelliteTest, EphemeridesOnceAndOnNewData)
{
    const auto once = [](unsigned parts) { return OnceC(SATELLITE_DATA).u8(parts).frame(); };
    // Nothing to send: no ephemeris stored and no almanac part asked for.
    const BytesT failed = acknowledgement(SATELLITE_DATA, 0, RESULT_ANSWER_FAILED);
    EXPECT_EQ(failed, answer(once(0x02), failed));

    ASSERT_EQ(CPI::RC_OK, POS_SAT_NewEphemeris(ephemeris(7, 11)));
    ASSERT_EQ(CPI::RC_OK, POS_SAT_NewEphemeris(ephemeris(23, 12)));
    // One answer: one frame per satellite that has an ephemeris, in order.
    m_pty.write(once(0x02));
    for (unsigned prn : {7u, 23u}) {
        const BytesT frame = nextFrame();
        ASSERT_GT(frame.size(), 8u);
        EXPECT_EQ(SATELLITE_DATA, frame[4]);
        EXPECT_EQ(0x02, frame[5]) << "ephemeris part";
        EXPECT_EQ(prn, frame[6]);
        EXPECT_EQ(1, frame[7]) << "valid";
    }

    // On new data: each new ephemeris goes out by itself.
    BytesT request = BodyC().u8(SATELLITE_DATA).u8(0).u8(0).u8(RATE_ON_NEW_DATA).u8(1).u8(PARAM_U8).u8(0x02).frame(251);
    const BytesT accepted = acknowledgement(SATELLITE_DATA, 0, RESULT_DONE);
    ASSERT_EQ(accepted, answer(request, accepted));
    ASSERT_EQ(CPI::RC_OK, POS_SAT_NewEphemeris(ephemeris(9, 4)));
    const BytesT pushed = nextFrame();
    ASSERT_GT(pushed.size(), 8u);
    EXPECT_EQ(SATELLITE_DATA, pushed[4]);
    EXPECT_EQ(0x02, pushed[5]);
    EXPECT_EQ(9, pushed[6]);
}

TEST_F(OwiSatelliteTest, VisibilityWithoutSatelliteStatusFails)
{
    const BytesT failed = acknowledgement(VISIBILITY, 0, RESULT_ANSWER_FAILED);
    EXPECT_EQ(failed, answer(OnceC(VISIBILITY).frame(), failed));
}

} // namespace
} // namespace OWI
