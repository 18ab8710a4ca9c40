// Sensor type answers follow the NV-RAM image at every call.
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"
#include "Ccf/CCF_SensorTypeProperties.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfTestConfigurator.h"

#include <gtest/gtest.h>

namespace {

// Both network answers are worked out from the current sensor type at each call and stay
// opposites, as one negates the other.
class PropertiesT : public CCF::SensorTypePropertiesC {
public:
    bool isProductionSensor() override { return false; }
    bool isEthernetAvail() override { return __getSensorType() == SENSOR_ROWAN_PRO; }
    bool hasSerialNet() override { return !isEthernetAvail(); }
    unsigned long getDefConfigId() override { return 0; }
};

// The properties are connected once, and later changes of the type must show without connecting
// again.
TEST(SensorTypeProperties, MeasurementEnginePortFollowsTheImage)
{
    CCF::TEST::TestRootT root;
    BSS::HAL::FlashBackupC backup{nullptr};
    BSS::HAL::CommonNvRamControllerC nvram;
    // The controller is given its backup before the properties connect to it; the end of the test
    // undoes this in reverse, disconnecting before the cleanup.
    nvram.initNvRam(&backup);
    PropertiesT properties;
    properties.connect(&nvram);

    const struct {
        unsigned short type;
        // Of the types tried, only 20 gives port 0.
        unsigned char port;
    } cases[] = {{0, 3}, {3, 3}, {10, 3}, {11, 3}, {20, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(nvram.setSensorType(c.type), CPI::RC_OK);
        EXPECT_EQ(properties.getDevicePortForMEC(), c.port) << c.type;
        EXPECT_EQ(properties.__getSensorType(), c.type);
    }
    // Type 11 is the one that equals SENSOR_ROWAN_PRO, so stepping back to 10 must switch the
    // Ethernet answer off.
    ASSERT_EQ(nvram.setSensorType(11), CPI::RC_OK);
    EXPECT_TRUE(properties.isEthernetAvail());
    EXPECT_FALSE(properties.hasSerialNet());
    ASSERT_EQ(nvram.setSensorType(10), CPI::RC_OK);
    EXPECT_FALSE(properties.isEthernetAvail());
    EXPECT_TRUE(properties.isSensorCalibrationCompleted());
    properties.disconnect(&nvram);
    nvram.cleanup(BSS::TSK::StopModeT{});
}

} // namespace
