/*
 * Points the real-time mode model at the command's configuration set before loading it, then
 * returns the mode as the command's result.
 */
#include "GBL_RealTimeModeCheckCmd.h"

#include "GBL_Assert.h"
#include "GBL_ConfigRealTimeModeModel.h"

namespace GBL {

long RealTimeModeCheckCmdC::Execute()
{
    ConfigRealTimeModeModelC oModel;
    oModel.SetConfigSetProxy(GetConfigSetProxy());
    (void)Expect(oModel.LoadConfigData(), __FILE__, __LINE__, "oModel.LoadConfigData()");
    return oModel.GetRealTimeMode();
}

} // namespace GBL
