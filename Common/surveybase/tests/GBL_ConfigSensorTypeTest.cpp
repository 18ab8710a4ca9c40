// The receiver model the configuration screens and the records read: the
// configurator takes the sensor type from the hardware's NV-RAM, connected
// as the system's start connects it, without a panic for a missing
// controller.
#include "GblConfigSetFixture.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Qcf/QCF_SensorTypeProperties.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GblConfigSensorTypeTest : public GBL::TEST::ConfigSetFixture {};

TEST_F(GblConfigSensorTypeTest, TheModelIsReadFromTheNvRamWithoutAPanic)
{
    BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
    ASSERT_NE(hardware, nullptr);
    QCF::SensorTypePropertiesC& properties = *m_configurator->getSensorTypeProperties();
    char name[QCF::SensorTypePropertiesC::NAME_SIZE] = {};

    testing::internal::CaptureStdout();
    (void)properties.getSensorType(name); // an NV-RAM without a stored type: the model known before
    hardware->getNvRamController()->initNvRam(hardware->getFlashBackup());
    ASSERT_EQ(CPI::RC_OK, hardware->getNvRamController()->setSensorType(10));
    const QCF::eSensorType type = properties.getSensorType(name);
    const std::string printed = testing::internal::GetCapturedStdout();

    // Only the sensor-type properties' own panic counts: the firmware's
    // tasks print beside the test, and a loaded machine may make one of
    // them say something of its own.
    EXPECT_EQ(printed.find("PANIC CCF_SensorTypeProperties"), std::string::npos) << printed;
    EXPECT_EQ(type, QCF::SENSOR_TYPE_ROWAN);
    EXPECT_STREQ(name, "Rowan") << "the type stored after the start is read";
}

} // namespace
