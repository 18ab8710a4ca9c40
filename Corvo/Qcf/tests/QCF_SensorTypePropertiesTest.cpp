// What each sensor type code tells about the receiver model.
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "QcfTestRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace QCF;


// Writes each code into the NV RAM and asks the same properties object again, so a getter that
// held on to an earlier model's answer would fail in a later row.
TEST(SensorTypePropertiesTest, EachCodeAnswersItsModel)
{
    TEST::DriveRootT root;
    BSS::HAL::CommonNvRamControllerC nvram;
    BSS::HAL::FlashBackupC backup(nullptr);
    nvram.initNvRam(&backup);
    SensorTypePropertiesC properties;
    // Connected once, before the loop: a new code has to take effect without connecting again.
    properties.connect(&nvram);

    // The code is the input and the other fields are expected answers. The rows are filled by
    // position, so two swapped bool columns would still compile; keep the table in this order.
    struct CaseT {
        unsigned short code;
        const char* name;
        eSensorType type;
        bool production, l1Only, reference, ethernet, serialNet, rtkIn, rtkOut, dgpsIn, dgpsOut, oscillator;
        unsigned char eventPorts;
        unsigned long defConfigId;
        unsigned char mecPort;
    };
    // clang-format off
    const CaseT cases[] = {
        {0,  "Alder",    SENSOR_TYPE_ALDER,     true,  false, false, false, true,  false, true,  true,  true,  false, 2, 0, 3},
        {1,  "Birch",    SENSOR_TYPE_BIRCH,     false, true,  false, false, true,  false, false, true,  true,  false, 2, 2, 3},
        {2,  "Cedar",    SENSOR_TYPE_CEDAR,     false, false, false, false, true,  false, false, true,  true,  false, 2, 4, 3},
        {3,  "Larch",    SENSOR_TYPE_LARCH,     false, false, false, false, true,  true,  true,  true,  true,  false, 2, 5, 3},
        {10, "Rowan",    SENSOR_TYPE_ROWAN,     false, false, true,  false, true,  false, true,  false, true,  false, 2, 6, 3},
        {11, "RowanPro", SENSOR_TYPE_ROWAN_PRO, false, false, true,  true,  false, true,  true,  true,  true,  true,  1, 7, 3},
        {20, "Maple",    SENSOR_TYPE_MAPLE,     false, false, false, false, true,  true,  true,  true,  true,  false, 2, 8, 0},
        {50, "Unknown",  SENSOR_TYPE_UNKNOWN,   false, false, false, false, true,  false, true,  false, false, false, 2, 0, 0},
    };
    // clang-format on
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.code);
        // An ASSERT, because after a failed write the getters would still answer for the previous
        // code.
        ASSERT_EQ(nvram.setSensorType(c.code), 0);
        // Cleared for each row, so a name left over from the row before cannot pass.
        char name[SensorTypePropertiesC::NAME_SIZE] = {};
        EXPECT_EQ(properties.getSensorType(name), c.type);
        EXPECT_STREQ(name, c.name);
        // The form without a buffer has to name the same type as the one that also fills in the
        // name.
        EXPECT_EQ(properties.getSensorType(), c.type);
        EXPECT_EQ(properties.isProductionSensor(), c.production);
        EXPECT_EQ(properties.isL1OnlyReceiver(), c.l1Only);
        EXPECT_EQ(properties.isReferenceSensor(), c.reference);
        EXPECT_EQ(properties.isEthernetAvail(), c.ethernet);
        EXPECT_EQ(properties.hasSerialNet(), c.serialNet);
        EXPECT_EQ(properties.isRTKInEnabled(), c.rtkIn);
        EXPECT_EQ(properties.isRTKOutEnabled(), c.rtkOut);
        EXPECT_EQ(properties.isDGPSInEnabled(), c.dgpsIn);
        EXPECT_EQ(properties.isDGPSOutEnabled(), c.dgpsOut);
        EXPECT_EQ(properties.isExternalOscillatorEnabled(), c.oscillator);
        // Shares the oscillator column: in this table the panel is hidden for code 11 alone, the
        // one model with an external oscillator input.
        EXPECT_EQ(properties.isRtmeInPanelHidden(), c.oscillator);
        EXPECT_EQ(properties.getNumberEventPorts(), c.eventPorts);
        EXPECT_EQ(properties.getDefConfigId(), c.defConfigId);
        EXPECT_EQ(properties.getDevicePortForMEC(), c.mecPort);
        EXPECT_EQ(properties.isValidGpsReceiver(), c.type != SENSOR_TYPE_UNKNOWN);
        // The pulse output and the event inputs belong to every model of the table alone.
        EXPECT_EQ(properties.isPPSEnabled(), c.type != SENSOR_TYPE_UNKNOWN);
        EXPECT_EQ(properties.isEventEnabled(), c.type != SENSOR_TYPE_UNKNOWN);
    }
    // Undone while the NV RAM controller, a local of this test, still exists.
    properties.disconnect(&nvram);
}

// Without an NV RAM the answers equal those of the row for code 0: a production sensor with
// default configuration 0.
TEST(SensorTypePropertiesTest, BeforeTheNvRamIsConnectedTheProductionSensorAnswers)
{
    SensorTypePropertiesC properties;
    EXPECT_TRUE(properties.isProductionSensor());
    EXPECT_EQ(properties.getDefConfigId(), 0u);
}

} // namespace
