// The reference line plug-in's entry: its start export and the command it
// offers the framework by number. The factory is a file-scope object of the
// library: loading it registers the command once, however the library came
// in, and unloading withdraws it.
#include "REF_GPS_RefLineAppl.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_StartApplication.h"

#include <new>

namespace REF::GPS {

namespace {

const ABL::ApplicationCommandFactoryC<RefLineApplC, 10010, 2, 0, 1, 10010, RefLineExecTesterC> g_refLineCommand;

} // namespace

} // namespace REF::GPS

extern "C" __attribute__((visibility("default"))) unsigned long Start10010(unsigned long a, unsigned long b)
{
    return ABL::StartApplication(new (std::nothrow) REF::GPS::RefLineApplC,
                                 new (std::nothrow) REF::GPS::RefLineExecTesterC,
                                 REF::GPS::RefLineApplC::APPLICATION_NUMBER, a, b);
}
