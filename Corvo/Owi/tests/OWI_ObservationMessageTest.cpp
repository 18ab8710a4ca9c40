// The observation message of a port, asked for over a serial line (a
// pseudo-terminal): the newest epoch of the rover store once, the answer
// when the store holds none, and no once-only answer on a later epoch.
#include "Owi/OWI_MsgObservation.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OwiConfiguredLine.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"

#include <gtest/gtest.h>

#include <future>

namespace OWI {
namespace {

using namespace OWI::TEST;

using OwiObservationTest = ConfiguredLineTest;

constexpr unsigned char OBSERVATIONS = 13;

POS_OBSERVATION epochAt(uint32_t ms)
{
    POS_OBSERVATION epoch{};
    epoch.time = BSS::TIM::GpsC(2300, ms);
    epoch.chan[0].uiPrn = 5;
    epoch.chan[0].flags = 0x80;
    epoch.chan[0].range = 21000000.0;
    return epoch;
}

TEST_F(OwiObservationTest, TheNewestEpochOnce)
{
    POS::ROV::init();
    const BytesT failed = acknowledgement(OBSERVATIONS, 0, RESULT_ANSWER_FAILED);
    EXPECT_EQ(failed, answer(OnceC(OBSERVATIONS).frame(), failed)) << "no epoch stored";

    ASSERT_EQ(CPI::RC_OK, POS_ROV_NewObservation(epochAt(345600000)));
    m_pty.write(OnceC(OBSERVATIONS).frame());
    const BytesT frame = nextFrame();
    ASSERT_GT(frame.size(), 14u);
    EXPECT_EQ(OBSERVATIONS, frame[4]);
    // Week and milliseconds of the epoch, after the id, size and flags bytes.
    const uint32_t ms = frame[8] | frame[9] << 8 | frame[10] << 16 | static_cast<uint32_t>(frame[11]) << 24;
    EXPECT_EQ(345600000u, ms);
    EXPECT_EQ(2300, frame[12] | frame[13] << 8);
}

// A once-only answer takes no part in the epochs that come while it
// exists: nothing of it reaches the port task after it was made.
TEST_F(OwiObservationTest, AOnceOnlyAnswerIgnoresLaterEpochs)
{
    POS::ROV::init();
    SubControllerC& port = *m_owi->getContainer().getSubController(LINE_PORT);
    {
        MsgObservationC once(true, 0, RATE_ONCE, &port, true);
        ASSERT_EQ(CPI::RC_OK, POS_ROV_NewObservation(epochAt(345600000)));
        // Everything the port task was given so far has run when this has.
        std::promise<void> drained;
        ASSERT_EQ(CPI::RC_OK, port.runLater(0, [&drained] { drained.set_value(); }));
        drained.get_future().wait();
    }
    // With the store emptied, the first frame on the line is the failure
    // answer to this request, not an observation sent on the notification.
    POS::ROV::init();
    const BytesT failed = acknowledgement(OBSERVATIONS, 0, RESULT_ANSWER_FAILED);
    EXPECT_EQ(failed, answer(OnceC(OBSERVATIONS).frame(), failed));
}

} // namespace
} // namespace OWI
