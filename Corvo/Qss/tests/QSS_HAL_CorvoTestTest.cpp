// The receiver's hardware checks on the simulated board.
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoTest.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"

#include <gtest/gtest.h>

using QSS::HAL::CorvoTestC;
using QSS::HAL::HardwareControllerC;

// Only return codes and captured output are checked here, so no test hardware is needed; the
// checks still run in order, since the connect in the middle is part of what is tested.
TEST(CorvoTestTest, ChecksThatNeedTestHardwareFailOnTheSimulatedBoard)
{
    BSS::TSK::TEST::ensureTaskManager();
    CorvoTestC tests;
    EXPECT_EQ(CorvoTestC::getInstance(), &tests);
    EXPECT_EQ(tests.checkOneWire(1), CPI::RC_NA); // not connected
    BSS::HAL::HardwareControllerC common;
    tests.connect(&common);
    // The board cannot name any device: neither a battery nor a test box.
    for (unsigned char channel : {1, 3, 4, 7}) {
        EXPECT_EQ(tests.checkOneWire(channel), CPI::RC_NA) << int(channel);
    }
    // Both flag values must fail alike: a port that was obtained does not help on a board that has
    // nothing attached to answer.
    for (bool obtained : {false, true}) {
        EXPECT_EQ(tests.serialLoopTest(obtained), CPI::RC_NOTOK);
        EXPECT_EQ(tests.ioLineTest(obtained, true), CPI::RC_NOTOK);
    }

    // A second instance is reported on stdout, which is captured to find the message. The first
    // instance has to stay registered, so getInstance still returns tests afterwards.
    testing::internal::CaptureStdout();
    CorvoTestC second;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("c_poInstance == NULL"), std::string::npos) << out;
    EXPECT_EQ(CorvoTestC::getInstance(), &tests);
}

TEST(CorvoTestTest, TheLedTestGivesTheLedsBackAsTheyWere)
{
    CorvoTestC tests;
    EXPECT_EQ(tests.ledTest(), CPI::RC_NA); // no receiver hardware controller
    HardwareControllerC hardware;
    tests.connect(&hardware);
    // One steady and one flashing entry, on different LEDs and in different colours, so that a
    // restore which loses a state or mixes up its indices shows in the loop below.
    ASSERT_EQ(hardware.setLED(2, 0, HardwareControllerC::LED_ON), CPI::RC_OK);
    ASSERT_EQ(hardware.setLED(1, 1, HardwareControllerC::LED_FLASHING), CPI::RC_OK);
    EXPECT_EQ(tests.ledTest(), CPI::RC_OK);
    for (unsigned led = 0; led < HardwareControllerC::LEDS; ++led) {
        for (unsigned colour = 0; colour < HardwareControllerC::COLOURS; ++colour) {
            // The whole table is compared, so an LED the test left on by mistake fails as well.
            const unsigned expected = led == 2 && colour == 0   ? HardwareControllerC::LED_ON
                                      : led == 1 && colour == 1 ? HardwareControllerC::LED_FLASHING
                                                                : HardwareControllerC::LED_OFF;
            EXPECT_EQ(hardware.getLEDState(led, colour), expected) << led << "/" << colour;
        }
    }
}
