#pragma once
// A logging control on its task with simulated drives and a hardware
// controller that reports free space, fed with rover epochs through the
// position engine's rover store as the measurement engine would.
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Dat/Dat_Mdb/tests/MdbTestSupport.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "os/Clock.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace DatTest {

// The task manager must be there before the logging task is made.
struct TaskManagerT {
    TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

class LoggingFixture : public ::testing::Test {
protected:
    LoggingFixture()
    {
        constexpr unsigned long GB = 1ul << 30;
        m_hardware.getMemDeviceController()->setFreeMemorySpace(GB, GB, GB, GB, GB, GB, GB, GB, 0x0F, true);
        m_control.setHardwareController(&m_hardware);
        m_control.init(BSS::TSK::StartModeT{});
        m_control.start(BSS::TSK::StartModeT{});
    }
    ~LoggingFixture() override
    {
        m_control.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_control.waitForStop(TestSupport::HANG_BOUND_MS));
        m_control.cleanup(BSS::TSK::StopModeT{});
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
    }

    // Survey-log settings: all epochs at `interval` on the flash drive.
    static DAT::MDB::MdbConfigRecorderC surveyLog(uint8_t mode, uint32_t interval)
    {
        DAT::MDB::MdbConfigRecorderC s;
        s.setDefaultParams();
        s.setMdbLogMode(mode);
        s.setLoggingRateStatic(interval);
        s.setObsSmoothing(false);
        return s;
    }

public:
    // An epoch of five L1 satellites at `ms` of week 2300, handed over
    // time-synchronised with a measurement type as the measurement engine
    // gives it.
    static POS_OBSERVATION epochAt(uint32_t ms)
    {
        POS_OBSERVATION o{};
        o.time = BSS::TIM::GpsC(2300, ms);
        o.kind = 100;
        o.status = 0x02;
        for (int i = 0; i < 5; ++i) {
            POS_OBS_CHANNEL& c = o.chan[i];
            c.uiPrn = static_cast<uint8_t>(3 + 4 * i);
            c.flags = 0x81;
            c.cont = 6000;
            c.sn = 48;
            c.range = 20000000.0 + 1000.0 * i + ms * 0.001;
            c.phase = c.range / (299792458.0 / 1575.42e6);
        }
        return o;
    }

protected:
    // The epoch handed to the rover store, then the logging task drained.
    bool feed(const POS_OBSERVATION& epoch)
    {
        BSS::TIM::GpsC now = epoch.time;
        now += 100;
        now.makeToCurrentTime();
        return POS_ROV_NewObservation(epoch) == CPI::RC_OK && drain();
    }
    bool drain() { return m_barrier.pass(m_control.getTask()); }

    // The host clock held: the firmware clock stands at the epoch a feed
    // set while the logging task takes the epoch, however long that takes.
    const OS::UtcClockHoldC m_hold;
    TaskManagerT m_taskManager;
    DrivesT m_drives;
    BSS::HAL::HardwareControllerC m_hardware;
    DAT::MDB::MultiMDBControlC m_control;
    PosTest::BarrierC m_barrier;
};

} // namespace DatTest
