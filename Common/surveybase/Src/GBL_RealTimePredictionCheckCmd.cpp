/*
 * Answers whether RTK prediction is in use. The sensor type is tested first and can settle the
 * answer alone; otherwise the configuration set is loaded and asked. IsPredicting runs the same
 * check on a fresh command from the container, to which it hands no configuration set.
 */
#include "GBL_RealTimePredictionCheckCmd.h"

#include "GBL_Assert.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_CommandFactory.h"

#include <memory>

namespace GBL {

namespace {

// Sensor types of receivers without RTK prediction.
constexpr unsigned short SENSOR_NO_PREDICTION_1 = 1;
constexpr unsigned short SENSOR_NO_PREDICTION_2 = 2;

// The NV-RAM's sensor type; false (logged) when there is no hardware layer
// or it cannot be read.
bool ReadSensorType(unsigned short& sensorType)
{
    BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
    // The null test has to stay first: && stops there, so the NV-RAM is not reached without
    // hardware.
    return Expect(hardware != nullptr && hardware->getNvRamController()->getSensorType(&sensorType) == CPI::RC_OK,
                  __FILE__, __LINE__, "RC_OK == poNvRam->getSensorType( &usSensorType )");
}

} // namespace

long RealTimePredictionCheckCmdC::Execute()
{
    unsigned short sensorType = 0;
    // A sensor type that cannot be read does not rule prediction out; the configuration then
    // decides.
    if (ReadSensorType(sensorType) &&
        (sensorType == SENSOR_NO_PREDICTION_1 || sensorType == SENSOR_NO_PREDICTION_2)) {
        return 0;
    }
    ConfigRealTimeModeModelC oModel;
    oModel.SetConfigSetProxy(GetConfigSetProxy());
    (void)Expect(oModel.LoadConfigData(), __FILE__, __LINE__, "oModel.LoadConfigData()");
    return oModel.IsPredictionUsed() ? 1 : 0;
}

bool RealTimePredictionCheckCmdC::IsPredicting()
{
    std::unique_ptr<UTL::CommandI> check(ABL::CommandFactoryContainerC::Instance()->CreateCommandObject(ID));
    return check != nullptr && check->Execute() != 0;
}

} // namespace GBL
