#pragma once
// A library that registers screens, commands and info lines with the
// framework, loaded by path: its static factory objects register as it
// loads, and what it registered goes when it is closed.
//
// Decisions of this stand-in:
// - The library's registrations are those the three containers gained while
//   it was opened (its own and those of libraries it brought along). Close
//   withdraws them before the loader is asked to release the library, so
//   they are gone also when the loader keeps the image mapped (another
//   holder still uses it, or the loader cannot unload it): the factories'
//   destructors, which withdraw them too, then do not run.
// - A library that stayed mapped keeps its factories: opened again, it
//   makes none anew, and the ones withdrawn at its close are registered
//   again. A library that was released made new ones as it loaded again;
//   the old ones are forgotten.
// - Registrations the library makes after its load (none of this system's
//   do) are withdrawn by their own factories only.
#include "os/Module.h"

#include <string>

namespace ABL {

class PluginModuleC {
public:
    PluginModuleC() = default;
    // Closes the library when open.
    ~PluginModuleC();
    PluginModuleC(const PluginModuleC&) = delete;
    PluginModuleC& operator=(const PluginModuleC&) = delete;

    // Loads the library at `path` (a library already open is closed first);
    // false, with the loader's reason in lastError(), when it cannot be.
    [[nodiscard]] bool open(const std::string& path);
    bool isOpen() const { return m_module.isOpen(); }
    void* symbol(const char* name) { return m_module.symbol(name); }
    // Withdraws the library's registrations and releases it; false, with
    // the reason, when the loader refuses (the registrations are gone all
    // the same).
    bool close();

    const std::string& lastError() const { return m_module.lastError(); }

private:
    OS::ModuleC m_module;
    std::string m_path;
};

} // namespace ABL
