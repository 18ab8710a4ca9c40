/*
 * Opens the plug-in libraries one after another while the object is constructed; an opened one is
 * kept, and a failed one leaves a line in the failure list without stopping the rest.
 */
#include "PluginModules.h"

#include <cstdio>

const std::vector<std::string>& CPluginModules::names()
{
    static const std::vector<std::string> plugins{"stakeapp", "reflineapp", "calcapp", "roadsapp", "refplaneapp",
                                                  "csysapp"};
    return plugins;
}

std::string CPluginModules::modulePath(const std::string& programDir, const std::string& name)
{
    // For the program folder /opt/sim/bin and the name calcapp this gives
    // /opt/sim/bin/../lib/libcalcapp.so.
    return programDir + "/../lib/lib" + name + ".so";
}

CPluginModules::CPluginModules(const std::string& programDir)
{
    for (const std::string& name : names()) {
        auto module = std::make_unique<ABL::PluginModuleC>();
        if (!module->open(modulePath(programDir, name))) {
            m_failures.push_back(name + ": " + module->lastError());
            std::fprintf(stderr, "fieldsim: plug-in %s not loaded, its applications are missing: %s\n", name.c_str(),
                         module->lastError().c_str());
            continue;
        }
        m_modules.push_back(std::move(module));
    }
}
