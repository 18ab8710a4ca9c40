/*
 * Runs the base check first; only after it passes does an activated sensor lead to
 * RefuseWithMessage, whose result is returned.
 */
#include "appframe/ABL_SurveyExecuteTester.h"

#include "appframe/ABL_SystemState.h"

namespace ABL {

bool SurveyExecuteTesterC::CanExecute()
{
    if (!DefaultExecuteTesterC::CanExecute()) {
        return false;
    }
    return !SystemStateC::Instance()->IsSensorActivated() || RefuseWithMessage();
}

} // namespace ABL
