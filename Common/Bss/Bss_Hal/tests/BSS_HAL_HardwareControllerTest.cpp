/*
 * Exercises the hardware controller and the memory device, power board and self-test classes
 * around it against a directory tree made for the test, with no device present. The controller
 * tests either take it through a whole run, from loading NV-RAM to cleanup, or build it without
 * starting it, so that nothing works off its queue. What it announces is recorded by an observer
 * that locks its event list, so a test can wait for events raised on another thread. State passes
 * from one run to the next only through files under the root. The remaining tests call the classes
 * directly and check results on return.
 */
#include "Bss/Bss_Hal/BSS_HAL_CommonTest.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cpi/CPI_ResultCodes.h"
#include "HalTestRoot.h"
#include "../../Bss_Tsk/tests/TestTaskManager.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

using namespace BSS::HAL;
namespace fs = std::filesystem;

namespace {

// Keeps the events in order of arrival. One mutex guards the list, because update() may run on a
// thread of the observed object while the test reads.
class RecordingObserverC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long param) override
    {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(event, param);
        m_cv.notify_all();
    }
    // Waits for at least `count` events since construction, not for new ones: events that came
    // before the call count too, so there is no gap between a request and the wait. Returns false
    // once HANG_BOUND has passed.
    bool waitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_events.size() >= count; });
    }
    // Returns a copy, so the caller can look at it without the lock while update() goes on
    // appending.
    std::vector<std::pair<unsigned short, unsigned long>> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::pair<unsigned short, unsigned long>> m_events;
};

class HardwareTest : public ::testing::Test {
protected:
    void SetUp() override { BSS::TSK::TEST::ensureTaskManager(); }
    std::string imagePath() const { return root.dir() + "nvram0/CmnNvRam.bin"; }

    // One firmware run: NV-RAM loaded, components up; `whileRunning` sees the
    // controller before it is taken down (cleanly, unless `crash` copies the
    // image as a process that died at that moment would leave it).
    template <class Body>
    void run(Body whileRunning, bool crash = false)
    {
        // NV-RAM has to be loaded before init() and start(), and cleanup() follows only once the
        // stop has been waited for. A fatal assertion inside `whileRunning` returns from that body
        // alone, so the controller is still taken down in order.
        HardwareControllerC hw;
        hw.getNvRamController()->initNvRam(hw.getFlashBackup());
        hw.init(BSS::TSK::StartModeT{});
        hw.start(BSS::TSK::StartModeT{});
        whileRunning(hw);
        // The copy must be taken before stop(), since a clean stop changes the image: it clears
        // the running flag that the next start looks at.
        if (crash) {
            fs::copy_file(imagePath(), imagePath() + ".crash", fs::copy_options::overwrite_existing);
        }
        hw.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(hw.waitForStop(TestSupport::HANG_BOUND_MS));
        hw.cleanup(BSS::TSK::StopModeT{});
        // Put back only after cleanup(), so that the shutdown's own writes go to the image that is
        // replaced here. The next run() then loads the state from before the stop.
        if (crash) {
            fs::rename(imagePath() + ".crash", imagePath());
        }
    }

    // googletest builds a new fixture for each test, so a test begins with its own root, while the
    // run() calls inside one test share it and find the image left by the run before.
    TEST::TestRootT root;
};

TEST_F(HardwareTest, RunWithoutCleanShutdownIsReportedAtNextStart)
{
    run([](HardwareControllerC& hw) { EXPECT_FALSE(hw.wasIrregularShutdown()); }, /*crash=*/true);

    run([](HardwareControllerC& hw) {
        EXPECT_TRUE(hw.wasIrregularShutdown());
        RecordingObserverC warnings;
        warnings.attach(hw.getPowerWarningSubject());
        // The first check may run before the observer is attached; the warning
        // repeats on every periodic check until it is reset.
        ASSERT_TRUE(warnings.waitFor(1));
        EXPECT_EQ(HardwareControllerC::PW_IRREGULAR_SHUTDOWN, warnings.events().front().first);
        hw.resetIrregularShutdown();
        warnings.detach();
    });

    // The clean stop of the second run cleared the running flag.
    run([](HardwareControllerC& hw) { EXPECT_FALSE(hw.wasIrregularShutdown()); });
}

TEST_F(HardwareTest, ShutdownRequestNotifiesItsSubject)
{
    run([](HardwareControllerC& hw) {
        RecordingObserverC shutdown;
        shutdown.attach(hw.getShutdownRequestSubject());
        hw.requestShutdown(static_cast<unsigned short>(0));
        ASSERT_TRUE(shutdown.waitFor(1));
        EXPECT_EQ((std::pair<unsigned short, unsigned long>(0, 0)), shutdown.events().front());
        shutdown.detach();
    });
}

// Reports its execution and its destruction through counters owned by the test, which stay
// readable after the command itself is gone.
class CountingCommandC : public ShutdownCommandC {
public:
    explicit CountingCommandC(int* deleted, int* executed) : m_deleted(deleted), m_executed(executed) {}
    ~CountingCommandC() override { ++*m_deleted; }
    // Packs both arguments into one number: event 7 with param 3 gives 7003, so swapped or foreign
    // arguments would show.
    void execute(BSS::TSK::Param0T, unsigned short event, unsigned long param) override
    {
        *m_executed = event * 1000 + static_cast<int>(param);
    }

private:
    int* m_deleted;
    int* m_executed;
};

TEST_F(HardwareTest, OneSwitchOffCommandRunsOnceAtSwitchOff)
{
    int deleted = 0, executed = 0;
    {
        HardwareControllerC hw;
        // On the heap because an accepted command is deleted by the switch-off. `second` can live
        // on the stack only because its request is refused: there is one slot, shared by shutdown
        // and reboot.
        auto* first = new CountingCommandC(&deleted, &executed);
        CountingCommandC second(&deleted, &executed);
        EXPECT_EQ(CPI::RC_OK, hw.requestShutdownExecution(first, {}, 7, 3));
        EXPECT_EQ(CPI::RC_OVERFLOW, hw.requestRebootExecution(&second, {}, 1, 1));
        testing::internal::CaptureStdout();
        EXPECT_EQ(CPI::RC_OK, HardwareControllerC::switchSystemOff());
        EXPECT_EQ("executing shutdown-command ...deleting ...done\nSystem shutdown successfull.\n",
                  testing::internal::GetCapturedStdout());
        EXPECT_EQ(7003, executed);
        EXPECT_EQ(1, deleted);
        // The first switch-off used up the command, so a second one prints only the closing line
        // and executes nothing.
        testing::internal::CaptureStdout();
        EXPECT_EQ(CPI::RC_OK, HardwareControllerC::switchSystemOff());
        EXPECT_EQ("System shutdown successfull.\n", testing::internal::GetCapturedStdout());
    }
    EXPECT_EQ(2, deleted); // the refused one stayed the caller's
}

// A switch-off whose command the task's queue refuses is not announced as
// accepted: its command is not kept for the switch-off and stays the caller's.
TEST_F(HardwareTest, ASwitchOffTheFullQueueRefusesIsReportedAndNotKept)
{
    int deleted = 0, executed = 0;
    CountingCommandC command(&deleted, &executed);
    {
        HardwareControllerC hw; // not started: nothing works the queue off
        testing::internal::CaptureStdout();
        // Runs QUEUE_LENGTH + 1 times, one request more than the length, so the queue is full
        // before the two commands are offered.
        for (unsigned i = 0; i <= HardwareControllerC::QUEUE_LENGTH; ++i) {
            hw.requestShutdown(static_cast<unsigned short>(0));
        }
        EXPECT_NE(CPI::RC_OK, hw.requestShutdownExecution(&command, {}, 7, 3));
        EXPECT_NE(CPI::RC_OK, hw.requestRebootExecution(&command, {}, 7, 3));
        EXPECT_EQ(CPI::RC_OK, HardwareControllerC::switchSystemOff());
        EXPECT_EQ(std::string::npos, testing::internal::GetCapturedStdout().find("executing shutdown-command"));
    }
    // `command` is declared outside the block and outlives the controller, so a count of 0 here
    // shows that neither the switch-off nor the controller's destructor deleted it.
    EXPECT_EQ(0, executed);
    EXPECT_EQ(0, deleted);
}

TEST(PowerBoard, AnswersOfABoardThatIsNotThere)
{
    EFIControllerC efi;
    unsigned char status = 0;
    EFI_POWER_UP_MODE mode = 0;
    EFI_BAT_POS_TYPE active = 0;
    EFI_BATTERY_CONDITION conditions[3];
    // Without a board the queries fail with differing codes, RC_NOTOK here and RC_NA for
    // GetBatteryConditions(), so callers should compare against RC_OK. The switch-off command
    // still reports success.
    EXPECT_EQ(CPI::RC_NOTOK, efi.GetSystemStatus(&status));
    EXPECT_EQ(CPI::RC_NOTOK, efi.GetPowerUpMode(&mode));
    EXPECT_EQ(CPI::RC_NOTOK, efi.UpdateBatteryConditions(&active, conditions));
    EXPECT_EQ(CPI::RC_NA, efi.GetBatteryConditions(&active, conditions));
    EXPECT_FALSE(efi.isTestboxConnected());
    EXPECT_EQ(CPI::RC_OK, EFIControllerC::SystemOffCommand());
    // The curves are not straight lines: between 6400 (0) and 8000 (100) a linear scale would give
    // about 37 at 7000, but 6 is expected.
    EXPECT_EQ(100, efi.calcIntBatCapWithVoltageCorvo(8000));
    EXPECT_EQ(6, efi.calcIntBatCapWithVoltageCorvo(7000));
    EXPECT_EQ(0, efi.calcIntBatCapWithVoltageCorvo(6400));
    EXPECT_EQ(11, efi.calcExtBatCapWithVoltageCorvo(11000));
    EXPECT_EQ(87, efi.calcExtBatCapWithVoltageCorvo(12000));
    EXPECT_EQ(100, efi.calcExtBatCapWithVoltageCorvo(12400));
    // Starts at 9 so that the 1 checked below must have been written by the call.
    EFI_BAT_POS_TYPE position = 9;
    EXPECT_EQ(CPI::RC_OK, efi.kindToPosition(4, &position));
    EXPECT_EQ(1, position);
    EXPECT_EQ(CPI::RC_NA, efi.kindToPosition(5, &position));
    short low = 0, high = 0;
    EXPECT_EQ(CPI::RC_NA, efi.GetBatteryTemperatureLimits(&low, &high));
}

TEST(MemDevices, SpaceFiguresWithMarginsAndHysteresis)
{
    MemDeviceControllerC devices;
    unsigned long bytes = 0;
    // A known device has no figures until the first setFreeMemorySpace(), which gives RC_NOTOK; an
    // unknown device type gives RC_NA.
    EXPECT_EQ(CPI::RC_NOTOK, devices.getSpace(MEM_INTERNAL, &bytes));
    EXPECT_EQ(CPI::RC_NA, devices.getSpace(static_cast<MemDeviceType>(7), &bytes));
    const auto update = [&](unsigned long cfFree) {
        devices.setFreeMemorySpace(1000000, cfFree, 1000000, 900000, 1000000, 900000, 1000000, 900000, 0x0F, false);
    };
    const struct {
        unsigned long cfFree;
        unsigned long available;
    } steps[] = {{200000, 46400}, {150000, 0}, {200000, 0}, {256001, 256001 - 153600}};
    // The order of the steps matters. 200000 leaves 200000 - 153600 = 46400; 150000 is below the
    // margin and gives 0. The same 200000 then still gives 0, because a card once reported full
    // needs more free space to recover; 256001 is enough and gives 102401.
    for (const auto& s : steps) {
        update(s.cfFree);
        ASSERT_EQ(CPI::RC_OK, devices.getAvailableSpace(MEM_CFCARD, &bytes));
        EXPECT_EQ(s.available, bytes) << s.cfFree;
    }
    EXPECT_EQ(CPI::RC_IVPARAM, devices.getAvailableSpaceSecondLimit(MEM_RAMDISK, &bytes));
    EXPECT_EQ(CPI::RC_OK, devices.getAvailableSpaceSecondLimit(MEM_INTERNAL, &bytes));
    EXPECT_EQ(900000ul - 51200, bytes);
}

TEST(MemDevices, ReservationNotificationAndClaims)
{
    // Reserves 1000 bytes on the internal memory and none elsewhere. Declared before `devices`,
    // which is handed its address, so it is destroyed later.
    struct ReservationT : SpaceReservationAdapterI {
        long getReservedSpace(MemDeviceType device, unsigned long* bytes) override
        {
            *bytes = device == MEM_INTERNAL ? 1000 : 0;
            return CPI::RC_OK;
        }
    } reservation;
    MemDeviceControllerC devices;
    devices.setSpaceReservatonAdapter(&reservation);
    RecordingObserverC memInfo, access;
    memInfo.attach(devices.getNewMemInfoAvailSubject());
    access.attach(devices.getPCCardAccessStatusSubject());
    unsigned long bytes = 0;
    // The first two calls report the raw 900000; from the third on, reservation and margin come
    // off: 900000 - 1000 - 51200 = 847800. The first notification comes with the fifth call. The
    // events are counted without waiting, so they must be delivered before setFreeMemorySpace()
    // returns.
    for (int call = 1; call <= 5; ++call) {
        devices.setFreeMemorySpace(1, 1, 1, 900000, 1, 1, 1, 1, 0x0F, false);
        ASSERT_EQ(CPI::RC_OK, devices.getFreeSpace(MEM_INTERNAL, &bytes));
        EXPECT_EQ(call < 3 ? 900000ul : 900000ul - 1000 - 51200, bytes) << call;
        EXPECT_EQ(call < 5 ? 0u : 1u, memInfo.events().size()) << call;
    }
    // With the last argument true the next notification comes on this very call.
    devices.setFreeMemorySpace(1, 1, 1, 1, 1, 1, 1, 1, 0x0F, true);
    EXPECT_EQ(2u, memInfo.events().size());

    // Claims are counted. Only the first claim and the last release are announced, which makes two
    // events in total, and formatting is allowed while exactly one claim is held: refused at two,
    // allowed after one release.
    devices.claimDeviceAccess(MEM_CFCARD);
    devices.claimDeviceAccess(MEM_CFCARD);
    EXPECT_EQ(1u, access.events().size());
    EXPECT_FALSE(devices.isFormatDeviceAllowed(MEM_CFCARD));
    EXPECT_FALSE(devices.isDeviceReleased(MEM_CFCARD));
    devices.releaseDeviceAccess(MEM_CFCARD);
    EXPECT_TRUE(devices.isFormatDeviceAllowed(MEM_CFCARD));
    devices.releaseDeviceAccess(MEM_CFCARD);
    devices.releaseDeviceAccess(MEM_CFCARD); // without a claim: ignored
    EXPECT_EQ(2u, access.events().size());
    memInfo.detach();
    access.detach();
}

TEST(MemDevices, FormatEmptiesOnlyAClaimedCard)
{
    TEST::TestRootT root;
    MemDeviceControllerC devices;
    const std::string card = PathMapC::getCFCardPath();
    fs::create_directories(card + "Data/sub");
    std::ofstream(card + "Data/sub/f.txt") << "x";
    // A non-null marker that is not dereferenced here: it shows that formatDevice() sets the
    // pointer to null even when it refuses.
    BSS::TSK::CommandC* followUp = reinterpret_cast<BSS::TSK::CommandC*>(1);
    EXPECT_EQ(CPI::RC_SYSBUSY, devices.formatDevice(MEM_CFCARD, false, followUp));
    EXPECT_EQ(nullptr, followUp);
    EXPECT_TRUE(fs::exists(card + "Data/sub/f.txt"));
    devices.claimDeviceAccess(MEM_CFCARD);
    EXPECT_EQ(CPI::RC_OK, devices.formatDevice(MEM_CFCARD, false, followUp));
    // Formatting removes the nested content but keeps the card's own directory.
    EXPECT_TRUE(fs::is_directory(card));
    EXPECT_TRUE(fs::is_empty(card));
    EXPECT_EQ(CPI::RC_NOTOK, devices.formatDevice(static_cast<MemDeviceType>(4), false, followUp));
}

TEST_F(HardwareTest, SelfTestOfAMemoryDevice)
{
    HardwareControllerC hw;
    CommonTestC selfTest;
    selfTest.connect(hw);
    MemDeviceControllerC* devices = hw.getMemDeviceController();
    // An expected size of 0 passes even before figures are set. With a total of 100 MiB, 64 is
    // then refused and 128 accepted.
    EXPECT_EQ(CPI::RC_OK, selfTest.checkMemoryDevice(MEM_INTERNAL, 0));
    devices->setFreeMemorySpace(0, 0, 100ul << 20, 50ul << 20, 0, 0, 0, 0, 0x0F, false);
    EXPECT_EQ(CPI::RC_NOTOK, selfTest.checkMemoryDevice(MEM_INTERNAL, 64));
    EXPECT_EQ(CPI::RC_OK, selfTest.checkMemoryDevice(MEM_INTERNAL, 128));
    EXPECT_EQ(CPI::RC_OK, selfTest.testMemoryDevice(MEM_INTERNAL));
    // The self-test must leave no test file behind on the device.
    EXPECT_FALSE(fs::exists(root.dir() + "IntMem/Data/FileTst.bin"));
    // With only 1000 bytes free the test reports RC_NOMEMORY, not a device failure.
    devices->setFreeMemorySpace(0, 0, 100ul << 20, 1000, 0, 0, 0, 0, 0x0F, false);
    EXPECT_EQ(CPI::RC_NOMEMORY, selfTest.testMemoryDevice(MEM_INTERNAL));
    unsigned short error = 0;
    EXPECT_EQ(CPI::RC_NOTOK, selfTest.testSycard(MEM_CFCARD, error));
    EXPECT_EQ(2, error);
}

} // namespace
