#pragma once
// What the configuration tests of the survey base share: a receiver
// configurator on a fresh drive root whose current set has a file of its
// own, further sets reached through proxies, and a system root whose
// hardware layer holds the NV-RAM (sensor type).
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_Archive.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qcf/tests/QcfTestRoot.h"
#include "appframe/tests/AblTestSystem.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GBL::TEST {

class ConfigSetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        POS::CTL::initControl();
        POS::SAT::init();
        m_configurator = MakeConfigurator();
        // As the system's start connects the configurator to its services:
        // the sensor type is read from the hardware's NV-RAM.
        BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
        ASSERT_NE(hardware, nullptr);
        m_configurator->getSensorTypeProperties()->connect(hardware->getNvRamController());
        QCF::USR::CorvoUserConfigSetC* current = nullptr;
        m_configurator->getCorvoConfigSet(current);
        ASSERT_NE(current, nullptr);
        ASSERT_EQ(CPI::RC_OK, current->save());
        CCF::InfoConfigC info;
        current->getInfoConfig(info);
        ASSERT_EQ(CPI::RC_OK, current->load(info.getFileName()));
        m_activeName = info.getFileName();
    }

    // The receiver configurator of the test; a test may stand in one of its own.
    virtual std::unique_ptr<QCF::CorvoConfiguratorC> MakeConfigurator() const
    {
        return std::make_unique<QCF::CorvoConfiguratorC>();
    }

    // A set of its own named `name`, reached through a proxy.
    CCF::ConfigSetProxyPtrT OtherSet(const char* name)
    {
        CCF::ConfigSetProxyPtrT proxy;
        EXPECT_EQ(CPI::RC_OK, m_configurator->createConfigSetProxy(proxy));
        CCF::InfoConfigC info;
        info.setFileName(name);
        EXPECT_EQ(CPI::RC_OK, info.activate(proxy, false));
        return proxy;
    }

    // The bytes of a file of the RAM disk's configuration folder.
    std::vector<unsigned char> ConfigFile(const std::string& name) const
    {
        return TestSupport::readBytes(m_root.ramDisk("Config/" + name));
    }

    // The data of the current set's (`application`, `key`) record as it is
    // stored, its header and checksum left out.
    static std::vector<unsigned char> StoredRecordData(unsigned long application, unsigned long key)
    {
        CPI::ConfigSetArchiveC archive(application, key);
        EXPECT_TRUE(archive.Load()) << archive.GetLoadFailureReason();
        std::vector<unsigned char> image;
        archive.appendRecordTo(image);
        return {image.begin() + 18, image.end() - 2};
    }

    void SetSensorType(unsigned short sensorType)
    {
        BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
        ASSERT_NE(hardware, nullptr);
        hardware->getNvRamController()->initNvRam(hardware->getFlashBackup()); // as the firmware's start does
        ASSERT_EQ(CPI::RC_OK, hardware->getNvRamController()->setSensorType(sensorType));
    }

    // Before the system, whose tasks register with the task manager.
    struct TaskManagerT {
        TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
    } m_taskManager;
    QCF::TEST::DriveRootT m_root;
    ABL::TEST::AblLogSystemC m_system;
    std::unique_ptr<QCF::CorvoConfiguratorC> m_configurator;
    std::string m_activeName;
};

} // namespace GBL::TEST
