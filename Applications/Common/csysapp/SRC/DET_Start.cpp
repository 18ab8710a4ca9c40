// The determination plug-in's entry: its start export and its application
// command, registered while the library is loaded.
#include "DET_DetCrdSysApplication.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_StartApplication.h"

#include <new>

namespace DET {

namespace {

const ABL::ApplicationCommandFactoryC<DetCrdSysApplicationC, DetCrdSysApplicationC::APPLICATION_NUMBER, 2, 0, 1,
                                      DetCrdSysApplicationC::APPLICATION_NUMBER, DetCrdSysExecTesterC>
    g_command10030;

} // namespace

} // namespace DET

extern "C" __attribute__((visibility("default"))) unsigned long Start10030(unsigned long a, unsigned long b)
{
    return ABL::StartApplication(new (std::nothrow) DET::DetCrdSysApplicationC,
                                 new (std::nothrow) DET::DetCrdSysExecTesterC,
                                 DET::DetCrdSysApplicationC::APPLICATION_NUMBER, a, b);
}
