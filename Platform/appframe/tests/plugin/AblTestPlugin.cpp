// A plug-in as the survey applications are built: its file-scope factories
// register a screen and two commands when it is loaded and withdraw them
// when it is unloaded; its start export hands its application to the
// framework.
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_DefaultExecuteTester.h"
#include "appframe/ABL_StartApplication.h"

namespace {

class PluginPageC : public GUI::ControllerC {};
class PluginAppC : public GUI::ApplicationC {};

int g_runs = 0;

struct PluginCountCmdC : UTL::CommandI {
    long Execute() override { return ++g_runs; }
};

const ABL::ControllerFactoryC<PluginPageC, 9701> g_page;
const ABL::CommandFactoryC<PluginCountCmdC, 9702, 0, UTL::TextTableC::NO_TEXT, UTL::TextTableC::NO_TEXT, 9700> g_count;
const ABL::ControllerCommandFactoryC<PluginPageC, 9703, 1, 0, 1, 9700> g_open;

} // namespace

extern "C" {

__attribute__((visibility("default"))) int AblTestPluginRuns()
{
    return g_runs;
}

__attribute__((visibility("default"))) unsigned long Start9700(unsigned long a, unsigned long b)
{
    return ABL::StartApplication(new PluginAppC, new ABL::DefaultExecuteTesterC, 9700, a, b);
}
}
