// The receiver's NV-RAM image on a real RAM-disk file, and the hardware
// controller's LEDs, power warnings and temperature supervision.
#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_NvRamBlockBase.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using QSS::HAL::CorvoNvRamControllerC;
using QSS::HAL::HardwareControllerC;

std::string imagePath()
{
    // The name is appended without a separator, so the RAM-disk path has to end in one.
    return std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "CorvoNvRam.bin";
}

// The header of the block at `offset`: version, checksum, used length.
struct HeaderT {
    unsigned short version;
    unsigned char checksum;
    unsigned short used;
};
HeaderT headerAt(const std::vector<std::uint8_t>& image, size_t offset)
{
    const unsigned char* at = image.data() + offset;
    HeaderT h{};
    // The read functions advance the pointer, so the order of these three lines is the layout:
    // version in bytes 0 and 1, checksum in byte 2, used length in bytes 3 and 4.
    h.version = BSS::BIO::inUint16_t(at);
    h.checksum = *at++;
    h.used = BSS::BIO::inUint16_t(at);
    return h;
}

// The image of two empty blocks: headers of version 3 with the fixed parts'
// lengths as used lengths, everything else zero.
std::vector<std::uint8_t> emptyImage()
{
    std::vector<std::uint8_t> image(CorvoNvRamControllerC::IMAGE_SIZE, 0);
    for (const auto& [offset, used] : {std::pair<size_t, std::uint8_t>{0, 4}, {CorvoNvRamControllerC::BLOCK_SIZE, 40}}) {
        // Both fields are 16 bits wide with the low byte first, so one byte is enough for 3, 4 and
        // 40. The checksum at offset + 2 can stay 0, because the XOR of zero bytes is 0.
        image[offset] = 3;
        image[offset + 3] = used;
    }
    return image;
}

class CorvoNvRamTest : public ::testing::Test {
protected:
    // Members are built from top to bottom and destroyed in reverse, so the test root is there
    // before the backup and outlives it.
    BSS::HAL::TEST::TestRootT m_root;
    BSS::HAL::FlashBackupC m_backup{nullptr};
};

TEST_F(CorvoNvRamTest, FreshImageHasBothBlocksEmptyAtVersionThree)
{
    {
        CorvoNvRamControllerC nvram;
        nvram.initNvRam(&m_backup, nullptr);
        EXPECT_FALSE(nvram.isCycleTestRunning());
        unsigned char buffer[8];
        unsigned short size = sizeof buffer;
        // A record that was never written is reported as RC_NA by both stores, not as an empty
        // record.
        EXPECT_EQ(nvram.readUserDefData(7, buffer, &size), CPI::RC_NA);
        EXPECT_EQ(nvram.readUserDefDataFlashBckup(7, buffer, &size), CPI::RC_NA);
        nvram.cleanup(BSS::TSK::StopModeT{});
    }
    // The file is read only after cleanup has run and the controller is gone, so the comparison
    // sees the final image.
    EXPECT_EQ(TestSupport::readBytes(imagePath()), emptyImage());
}

TEST_F(CorvoNvRamTest, RecordsAndTheCycleTestFlagSurviveTheNextStart)
{
    {
        CorvoNvRamControllerC nvram;
        nvram.initNvRam(&m_backup, nullptr);
        const std::string text = "wake-up";
        ASSERT_EQ(nvram.writeUserDefData(5, text.data(), static_cast<unsigned short>(text.size())), CPI::RC_OK);
        ASSERT_EQ(nvram.writeUserDefDataFlashBckup(9, "xy", 2), CPI::RC_OK);
        nvram.setCycleTestRunningFlag(true);
        // A record as long as the whole block can't fit beside the block's own header. It is
        // refused with RC_NOTOK, and the reads further down show that the records already stored
        // survive the refusal.
        std::vector<unsigned char> huge(CorvoNvRamControllerC::BLOCK_SIZE);
        EXPECT_EQ(nvram.writeUserDefData(6, huge.data(), static_cast<unsigned short>(huge.size())), CPI::RC_NOTOK);
        nvram.cleanup(BSS::TSK::StopModeT{});
    }
    // A second controller on the same file plays the next start: whatever it returns must have
    // come from the image, not from the memory of the first one.
    CorvoNvRamControllerC nvram;
    nvram.initNvRam(&m_backup, nullptr);
    EXPECT_TRUE(nvram.isCycleTestRunning());
    char buffer[16] = {};
    unsigned short size = sizeof buffer;
    ASSERT_EQ(nvram.readUserDefData(5, buffer, &size), CPI::RC_OK);
    EXPECT_EQ(std::string(buffer, size), "wake-up");
    // The size goes in as the capacity of the buffer and comes back as the length of the record.
    // After the first read it is 7, so it has to be set again before the next one.
    size = sizeof buffer;
    ASSERT_EQ(nvram.readUserDefDataFlashBckup(9, buffer, &size), CPI::RC_OK);
    EXPECT_EQ(std::string(buffer, size), "xy");
    nvram.setCycleTestRunningFlag(false);
    EXPECT_FALSE(nvram.isCycleTestRunning());
    nvram.cleanup(BSS::TSK::StopModeT{});
    // With the flag cleared again the block is back to its empty form, checksum included.
    const auto image = TestSupport::readBytes(imagePath());
    EXPECT_EQ(headerAt(image, CorvoNvRamControllerC::BLOCK_SIZE).version, 3);
}

TEST_F(CorvoNvRamTest, VersionTwoBlockHandsItsCoordinatesOnOnce)
{
    // A version-2 image: block 2 with the coordinate flag set and three coordinates.
    std::vector<std::uint8_t> image = emptyImage();
    const size_t block = CorvoNvRamControllerC::BLOCK_SIZE;
    // Only the low byte of the version changes, from 3 to 2; the used length of 40 from the empty
    // image stays valid.
    image[block] = 2;
    // The data of a block starts 8 bytes after its beginning. The flag is the first 32-bit value
    // there, and the coordinates follow at their own offset from the same start.
    unsigned char* at = image.data() + block + 8;
    BSS::BIO::outUint32_t(at, 1);
    at = image.data() + block + 8 + CorvoNvRamControllerC::COORDINATES;
    for (double c : {4331297.0, 567555.5, 4633133.25}) {
        BSS::BIO::outDouble(at, c);
    }
    // The checksum is the XOR of the 40 used data bytes, so it can be worked out only once the
    // flag and the coordinates are in place. It belongs in byte 2 of the header.
    unsigned char checksum = 0;
    for (size_t i = 0; i < 40; ++i) {
        checksum ^= image[block + 8 + i];
    }
    image[block + 2] = checksum;
    TestSupport::writeBytes(imagePath(), image);

    // The common NV-RAM is set up first because the receiver's controller hands the coordinates to
    // it during its own initNvRam.
    BSS::HAL::CommonNvRamControllerC common;
    common.initNvRam(&m_backup);
    {
        CorvoNvRamControllerC nvram;
        nvram.initNvRam(&m_backup, &common);
        nvram.cleanup(BSS::TSK::StopModeT{});
    }
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(common.getInitCoords(x, y, z), CPI::RC_OK);
    EXPECT_DOUBLE_EQ(x, 4331297.0);
    EXPECT_DOUBLE_EQ(y, 567555.5);
    EXPECT_DOUBLE_EQ(z, 4633133.25);
    const auto migrated = TestSupport::readBytes(imagePath());
    EXPECT_EQ(headerAt(migrated, block).version, 3);
    // The fixed part is kept as it was.
    EXPECT_TRUE(std::equal(image.begin() + block + 3, image.end(), migrated.begin() + block + 3));
}

// A hardware controller whose temperature a test sets and whose commands it runs.
class ProbeHardwareC : public HardwareControllerC {
public:
    long getTemperature(short& celsius) override
    {
        // The value is set even when the result is RC_NA, so a test can offer an out-of-range
        // reading that must be ignored.
        celsius = temperature;
        return available ? CPI::RC_OK : CPI::RC_NA;
    }
    using HardwareControllerC::onBlink;
    using HardwareControllerC::onPowerWarning;
    using HardwareControllerC::onTemperatureCheck;

    // The default lies well inside the limits of -45 and 80, so a probe raises no temperature
    // event unless a test asks for one.
    short temperature = 20;
    bool available = true;
};

class RecorderC : public BSS::TSK::ObserverC {
public:
    // Events are kept in order of arrival and with repetitions, so a test can compare the exact
    // sequence.
    void update(unsigned short event, unsigned long) override { events.push_back(event); }
    std::vector<unsigned short> events;
};

TEST(HardwareControllerTest, EachLedTakesOnlyItsColours)
{
    ProbeHardwareC hardware;
    struct CaseT {
        unsigned led, colour;
        long result;
    };
    // LED 0 has only colour 0 and LED 3 only colour 1, while LEDs 1 and 2 take both. LED 4 is the
    // first index past the table and must be refused like a missing colour.
    const CaseT cases[] = {{0, 0, CPI::RC_OK}, {0, 1, CPI::RC_NA}, {1, 0, CPI::RC_OK}, {1, 1, CPI::RC_OK},
                           {2, 1, CPI::RC_OK}, {3, 0, CPI::RC_NA}, {3, 1, CPI::RC_OK}, {4, 0, CPI::RC_NA}};
    for (const CaseT& c : cases) {
        EXPECT_EQ(hardware.setLED(c.led, c.colour, HardwareControllerC::LED_ON), c.result) << c.led << "/" << c.colour;
    }
}

TEST(HardwareControllerTest, FlashingFollowsTheBeatAndKeepsItsPhase)
{
    ProbeHardwareC hardware;
    ASSERT_EQ(hardware.setLED(1, 0, HardwareControllerC::LED_FLASHING), CPI::RC_OK);
    EXPECT_FALSE(hardware.isLit(1, 0)); // a flashing LED starts dark
    // The beat is called directly instead of waiting for the 500 ms timer, so each call is exactly
    // one change of phase.
    hardware.onBlink(0, 0);
    EXPECT_TRUE(hardware.isLit(1, 0));
    ASSERT_EQ(hardware.setLED(1, 0, HardwareControllerC::LED_FLASHING), CPI::RC_OK); // unchanged: not restarted
    EXPECT_TRUE(hardware.isLit(1, 0));
    hardware.onBlink(0, 0);
    EXPECT_FALSE(hardware.isLit(1, 0));
    ASSERT_EQ(hardware.setLED(1, 0, HardwareControllerC::LED_ON), CPI::RC_OK);
    hardware.onBlink(0, 0);
    EXPECT_TRUE(hardware.isLit(1, 0));
}

TEST(HardwareControllerTest, PowerWarningsShowOnTheFirstLed)
{
    ProbeHardwareC hardware;
    // The order matters. Event 2 switches the LED off between the two flashing cases, so the
    // second one has to set it anew, and event 3 comes after 6 so that the LED_ON it leaves behind
    // proves it changed nothing.
    const std::pair<unsigned short, unsigned> cases[] = {
        {0, HardwareControllerC::LED_FLASHING}, {2, HardwareControllerC::LED_OFF},
        {1, HardwareControllerC::LED_FLASHING}, {6, HardwareControllerC::LED_ON},
        {3, HardwareControllerC::LED_ON}, // ignored
    };
    for (const auto& [event, state] : cases) {
        hardware.onPowerWarning(event, 0);
        EXPECT_EQ(hardware.getLEDState(0, 0), state) << event;
    }
}

TEST(HardwareControllerTest, LedTestDropsOtherUpdatesAndRestoresTheTable)
{
    ProbeHardwareC hardware;
    ASSERT_EQ(hardware.setLED(2, 0, HardwareControllerC::LED_ON), CPI::RC_OK);
    // From here on the calling thread owns the LEDs; its own changes go through, those of other
    // threads don't.
    hardware.saveLEDs();
    ASSERT_EQ(hardware.setLED(2, 0, HardwareControllerC::LED_OFF), CPI::RC_OK); // the test itself drives them
    EXPECT_EQ(hardware.getLEDState(2, 0), HardwareControllerC::LED_OFF);
    // Ownership goes by thread, so a real second thread is needed. It gets RC_OK although its
    // change is dropped, and joining it at once makes the check that follows reliable.
    std::thread status([&] { EXPECT_EQ(hardware.setLED(1, 0, HardwareControllerC::LED_ON), CPI::RC_OK); });
    status.join();
    EXPECT_EQ(hardware.getLEDState(1, 0), HardwareControllerC::LED_OFF); // dropped, not replayed
    hardware.restoreLEDs();
    EXPECT_EQ(hardware.getLEDState(2, 0), HardwareControllerC::LED_ON);
    // The same call from another thread now takes effect, which shows that restoreLEDs gave up
    // ownership as well as putting the table back.
    std::thread after([&] { EXPECT_EQ(hardware.setLED(1, 0, HardwareControllerC::LED_ON), CPI::RC_OK); });
    after.join();
    EXPECT_EQ(hardware.getLEDState(1, 0), HardwareControllerC::LED_ON);
}

TEST(HardwareControllerTest, TemperatureAtTheLimitsIsAnnounced)
{
    ProbeHardwareC hardware;
    // With the shutdown enabled, the first reading outside the range would stop the system instead
    // of only being announced.
    hardware.setTemperatureShutdownEnabled(false);
    RecorderC recorder;
    hardware.getTemperatureSubject()->attach(&recorder);
    // The limits themselves already count as out of range: -46 and -45 give TOO_COLD, 80 and 81
    // give TOO_HOT, and -44, 20 and 79 give nothing. Each check announces again, so two cold
    // readings in a row make two events.
    for (short celsius : {-46, -45, -44, 20, 79, 80, 81}) {
        hardware.temperature = celsius;
        hardware.onTemperatureCheck(0, 0);
    }
    // A reading that comes with RC_NA is ignored, even at -60; the list of events must not grow.
    hardware.available = false;
    hardware.temperature = -60;
    hardware.onTemperatureCheck(0, 0);
    EXPECT_EQ(recorder.events, (std::vector<unsigned short>{0, 0, 1, 1}));
    // The recorder is destroyed before the hardware, so it has to leave the subject while both
    // still exist.
    hardware.getTemperatureSubject()->detach(&recorder);
    short none = 0;
    // The base class is asked directly, because the probe overrides the answer for a system
    // without a sensor.
    EXPECT_EQ(HardwareControllerC().getTemperature(none), CPI::RC_NA);
    EXPECT_EQ(none, HardwareControllerC::NO_TEMPERATURE);
}

TEST(HardwareControllerTest, StatusLedsReachTheHardwareOnlyWhileConnected)
{
    BSS::TSK::CommandTaskC task(48, 8);
    QSC::STA::CorvoStatusControllerC status(task);
    ProbeHardwareC hardware;
    // Nothing is connected yet, so this update must not reach the hardware.
    status.getLed().setPositionLED(2, 5, 5);
    EXPECT_EQ(hardware.getLEDState(1, 0), HardwareControllerC::LED_OFF);
    status.connect(hardware);
    status.getLed().setPositionLED(0, 4, 0);
    EXPECT_EQ(hardware.getLEDState(1, 0), HardwareControllerC::LED_FLASHING);
    // The memory LED is LED 2: this call lights its colour 1 and leaves colour 0 dark.
    status.getLed().setMemoryLED(true, 0, 1000);
    EXPECT_EQ(hardware.getLEDState(2, 0), HardwareControllerC::LED_OFF);
    EXPECT_EQ(hardware.getLEDState(2, 1), HardwareControllerC::LED_ON);
    // The hardware was declared after the status controller and is destroyed first, so the link is
    // cut before that happens.
    status.disconnect(hardware);
}

} // namespace
