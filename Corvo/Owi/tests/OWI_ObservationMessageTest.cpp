// The observation message of a port, asked for over a serial line (a
// pseudo-terminal): the newest epoch of the rover store once, and the
// answer when the store holds none.
#include "Owi/tests/OwiConfiguredLine.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"

#include <gtest/gtest.h>

namespace OWI {
namespace {

using namespace OWI::TEST;

using OwiObservationTest = ConfiguredLineTest;

constexpr unsigned char OBSERVATIONS = 13;

TEST_F(OwiObservationTest, TheNewestEpochOnce)
{
    POS::ROV::init();
    const BytesT failed = acknowledgement(OBSERVATIONS, 0, RESULT_ANSWER_FAILED);
    EXPECT_EQ(failed, answer(OnceC(OBSERVATIONS).frame(), failed)) << "no epoch stored";

    POS_OBSERVATION epoch{};
    epoch.time = BSS::TIM::GpsC(2300, 345600000);
    epoch.chan[0].uiPrn = 5;
    epoch.chan[0].flags = 0x80;
    epoch.chan[0].range = 21000000.0;
    ASSERT_EQ(CPI::RC_OK, POS_ROV_NewObservation(epoch));
    m_pty.write(OnceC(OBSERVATIONS).frame());
    const BytesT frame = nextFrame();
    ASSERT_GT(frame.size(), 14u);
    EXPECT_EQ(OBSERVATIONS, frame[4]);
    // Week and milliseconds of the epoch, after the id, size and flags bytes.
    const uint32_t ms = frame[8] | frame[9] << 8 | frame[10] << 16 | static_cast<uint32_t>(frame[11]) << 24;
    EXPECT_EQ(345600000u, ms);
    EXPECT_EQ(2300, frame[12] | frame[13] << 8);
}

} // namespace
} // namespace OWI
