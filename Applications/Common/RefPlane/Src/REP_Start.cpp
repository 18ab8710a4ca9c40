// The reference plane plug-in's entry: its start export and its command.
// The factory is a file-scope object of the library: loading it registers
// the command once, unloading withdraws it.
#include "REP_RefPlaneAppl.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_DefaultExecuteTester.h"
#include "appframe/ABL_StartApplication.h"

#include <new>

namespace REP {

namespace {

const ABL::ApplicationCommandFactoryC<GPS::RefPlaneApplC, RefPlaneApplC::APPLICATION_NUMBER, 2, 0, 1,
                                      RefPlaneApplC::APPLICATION_NUMBER>
    g_refPlaneCommand;

} // namespace

} // namespace REP

extern "C" __attribute__((visibility("default"))) unsigned long Start10035(unsigned long a, unsigned long b)
{
    return ABL::StartApplication(new (std::nothrow) REP::GPS::RefPlaneApplC,
                                 new (std::nothrow) ABL::DefaultExecuteTesterC,
                                 REP::RefPlaneApplC::APPLICATION_NUMBER, a, b);
}
