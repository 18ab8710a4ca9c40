/*
 * The default check comes first: when it refuses, the measurement state is not asked at all.
 */
#include "appframe/ABL_CnfSetMgmtExecTester.h"

#include "appframe/ABL_SystemState.h"

namespace ABL {

bool CnfSetMgmtExecTesterC::CanExecute()
{
    if (!DefaultExecuteTesterC::CanExecute()) {
        return false;
    }
    return !SystemStateC::Instance()->IsMeasurementRunning() || RefuseWithMessage();
}

} // namespace ABL
