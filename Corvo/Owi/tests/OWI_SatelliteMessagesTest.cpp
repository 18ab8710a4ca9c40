// Satellite messages of a port, asked for over a serial line (a
// pseudo-terminal): the tracking settings in binary and text form, the
// broadcast ephemerides as one answer and on new data, answers of several
// frames on a line that refuses one, and the answer without satellite
// status.
#include "Owi/OWI_MsgSatellite.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OwiConfiguredLine.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_SatSettingsConfig.h"

#include <gtest/gtest.h>

#include <cstddef>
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
    EXPECT_EQ(settings.activate(false), CPI::RC_OK);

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
    const MsgRequestT text = MsgRequestBuilderC(TRACKING).code("CUT").rate(RATE_ONCE).u8(0x7F);
    SubControllerC* line = m_owi->getContainer().getSubController(LINE_PORT);
    ASSERT_NE(nullptr, line);
    ASSERT_EQ(RESULT_DONE, line->procOneShotRequest(text));
    const std::string sentence = makerSentence("CUT", "13");
    const BytesT got = m_pty.read(sentence.size(), TestSupport::HANG_BOUND_MS);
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

// An answer of several frames on another port whose line refuses one of
// them part way: the answer is not reported done, whichever frame it was.
TEST_F(OwiSatelliteTest, SatelliteDataIsDoneOnlyWhenEveryFrameWentOut)
{
    ASSERT_EQ(CPI::RC_OK, POS_SAT_NewEphemeris(ephemeris(7, 11)));
    ASSERT_EQ(CPI::RC_OK, POS_SAT_NewEphemeris(ephemeris(23, 12)));
    // Two satellites' almanac entries (not valid, so their reference time
    // is not checked) and the valid health page 1.
    POS_SAT_ALMANAC almanac{};
    almanac.health1.status = 2;
    almanac.sat[2].id = 3;
    almanac.sat[8].id = 9;
    ASSERT_EQ(CPI::RC_OK, POS_SAT_SetAlmanac(almanac));

    // Frames: one per ephemeris, one per almanac entry, one per page.
    constexpr std::size_t NONE = KeepingWriterC::NO_WRITE;
    struct CaseT {
        const char* what;
        unsigned char parts;
        std::size_t frames;
        std::size_t refusedWrite;
        unsigned char result;
    };
    const CaseT cases[] = {
        {"ephemerides, all taken", 0x02, 2, NONE, RESULT_DONE},
        {"ephemerides, the first refused", 0x02, 2, 0, RESULT_ANSWER_FAILED},
        {"ephemerides, the last refused", 0x02, 2, 1, RESULT_ANSWER_FAILED},
        {"almanac and health page, all taken", 0x01 | 0x08, 3, NONE, RESULT_DONE},
        {"almanac and health page, the first almanac entry refused", 0x01 | 0x08, 3, 0, RESULT_ANSWER_FAILED},
        {"almanac and health page, the health page refused", 0x01 | 0x08, 3, 2, RESULT_ANSWER_FAILED},
        {"almanac and ephemerides, an almanac entry refused", 0x01 | 0x02, 4, 1, RESULT_ANSWER_FAILED},
    };
    NullReaderC reader;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        KeepingWriterC line;
        line.refusedWrite = c.refusedWrite;
        SubControllerC port{m_owi->getContainer(), &reader, line, 5};
        EXPECT_EQ(c.result,
                  port.procOneShotRequest(MsgRequestBuilderC(SATELLITE_DATA).binary().rate(RATE_ONCE).u8(c.parts)));
        EXPECT_EQ(c.frames, line.writes) << "every frame is still offered to the line";
    }
}

// An almanac of no satellites has nothing to send: the answer says so
// (RC_NA) instead of reporting a line that refused a frame; the other
// parts asked for still decide the result.
TEST_F(OwiSatelliteTest, EmptyAlmanacIsNothingToSendNotARefusal)
{
    POS_SAT_ALMANAC almanac{};
    almanac.health1.status = 2;
    ASSERT_EQ(CPI::RC_OK, POS_SAT_SetAlmanac(almanac));

    constexpr std::size_t NONE = KeepingWriterC::NO_WRITE;
    struct CaseT {
        const char* what;
        unsigned char parts;
        std::size_t refusedWrite;
        long result;
        std::size_t frames;
    };
    const CaseT cases[] = {
        {"almanac only", 0x01, NONE, CPI::RC_NA, 0},
        {"almanac and health page", 0x01 | 0x08, NONE, CPI::RC_OK, 1},
        {"almanac and a refused health page", 0x01 | 0x08, 0, RC_NOT_SENT, 1},
    };
    NullReaderC reader;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        KeepingWriterC line;
        line.refusedWrite = c.refusedWrite;
        SubControllerC port{m_owi->getContainer(), &reader, line, 5};
        MsgSatelliteDataC message(true, 0, RATE_ONCE, &port, true, c.parts);
        EXPECT_EQ(c.result, message.request(0, 0));
        EXPECT_EQ(c.frames, line.writes);
    }
}

TEST_F(OwiSatelliteTest, VisibilityWithoutSatelliteStatusFails)
{
    const BytesT failed = acknowledgement(VISIBILITY, 0, RESULT_ANSWER_FAILED);
    EXPECT_EQ(failed, answer(OnceC(VISIBILITY).frame(), failed));
}

} // namespace
} // namespace OWI
