// The stake-out plug-in's entry: its start export, and the command and the
// controller it offers the framework by number. The two factories are
// file-scope objects of the library: loading it registers them once, however
// the library came in (linked by another application, opened by the plug-in
// manager, or both), and unloading withdraws them.
#include "STO_GPS_StakeoutAppl.h"
#include "STO_GPS_StakeoutController.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_StartApplication.h"

#include <new>

namespace STO::GPS {

namespace {

const ABL::ApplicationCommandFactoryC<StakeoutApplC, 10005, 2, 0, 1, 10005, StakeoutExecTesterC> g_stakeoutCommand;
const ABL::ControllerFactoryC<StakeoutControllerC, StakeoutControllerC::CONTROLLER_ID> g_stakeoutController;

} // namespace

} // namespace STO::GPS

extern "C" __attribute__((visibility("default"))) unsigned long Start10005(unsigned long a, unsigned long b)
{
    return ABL::StartApplication(new (std::nothrow) STO::GPS::StakeoutApplC,
                                 new (std::nothrow) STO::GPS::StakeoutExecTesterC,
                                 STO::GPS::StakeoutApplC::APPLICATION_NUMBER, a, b);
}
