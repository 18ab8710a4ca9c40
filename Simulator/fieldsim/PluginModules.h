#pragma once
// The survey application plug-ins of the program. Each is a library in the
// library folder beside the program's own folder (bin/fieldsim beside
// lib/lib<name>.so, as the build and an installed system lay them out),
// found by its fixed name only: no setting, argument or file names another
// place to load code from. Loading a plug-in registers its applications,
// commands and screens with the framework (its start command, say 10005 of
// the stake-out), so the menus start them by number; the modules stay
// loaded until this object goes, after the window has emptied the
// framework's containers.
//
// A plug-in that cannot be loaded leaves its applications out; the program
// runs on and says which one and why on standard error.
#include "appframe/ABL_PluginModule.h"

#include <memory>
#include <string>
#include <vector>

class CPluginModules {
public:
    // The plug-ins the program loads, in load order.
    static const std::vector<std::string>& names();
    // The file of plug-in `name` for a program in `programDir`.
    static std::string modulePath(const std::string& programDir, const std::string& name);

    // Loads every plug-in for a program in `programDir`.
    explicit CPluginModules(const std::string& programDir);
    CPluginModules(const CPluginModules&) = delete;
    CPluginModules& operator=(const CPluginModules&) = delete;

    // The reasons of the plug-ins that could not be loaded, one line each
    // ("<name>: <reason>"); empty when all were.
    const std::vector<std::string>& failures() const { return m_failures; }

private:
    std::vector<std::unique_ptr<ABL::PluginModuleC>> m_modules;
    std::vector<std::string> m_failures;
};
