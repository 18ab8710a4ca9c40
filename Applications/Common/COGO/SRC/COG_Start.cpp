// The calculations plug-in's entry: its start export and what it offers the
// framework by number. The factories are file-scope objects of the library:
// loading it registers them once, however the library came in, and
// unloading withdraws them (in the reverse order).
#include "COG_CogoApplication.h"
#include "COG_ModifyValue.h"
#include "COG_Texts.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_StartApplication.h"

#include <new>

namespace COG {

namespace {



const ABL::ApplicationCommandFactoryC<CogoApplicationC, CogoApplicationC::APPLICATION_NUMBER, 2, 0, 1, TXT::APP>
    g_cogoCommand;
const ABL::ControllerFactoryC<ModifyValueControllerC, ModifyValueControllerC::CONTROLLER_ID> g_modifyValue;

} // namespace

} // namespace COG

extern "C" __attribute__((visibility("default"))) unsigned long Start10020(unsigned long a, unsigned long b)
{
    return ABL::StartApplication(new (std::nothrow) COG::CogoApplicationC,
                                 new (std::nothrow) ABL::DefaultExecuteTesterC,
                                 COG::CogoApplicationC::APPLICATION_NUMBER, a, b);
}
