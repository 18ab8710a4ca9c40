/*
 * Passes the caller's model straight to a new station manager controller and makes that the
 * application's controller.
 */
#include "GBL_StnToDialManagementApp.h"

#include "GBL_Assert.h"

namespace GBL {

StnToDialManagementAppC::StnToDialManagementAppC(StnToDialModelC* model)
{
    Expect(SetController(new ConfigStnToDialMgntControllerC(model)), __FILE__, __LINE__,
           "SetController( new ConfigStnToDialMgntControllerC( poModel ) )");
}

} // namespace GBL
