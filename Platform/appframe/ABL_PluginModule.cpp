/*
 * Loads plugin libraries and tracks which framework factories each one registered. open compares
 * the three factory containers before and after loading and records the difference under the path;
 * further modules on the same path only raise a holder count. The last close withdraws those
 * factories before it releases the library. If the library stays loaded even so, its registrations
 * are kept for the next open. All modules share this record, guarded by one mutex.
 */
#include "appframe/ABL_PluginModule.h"

#include "appframe/ABL_FactoryContainer.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace ABL {

namespace {

// What one library registered, container by container.
struct RegisteredT {
    std::vector<std::pair<long, ControllerFactoryI*>> controllers;
    std::vector<std::pair<long, CommandFactoryI*>> commands;
    // Combo lines are keyed by two numbers, which withdraw and registerAgain have to split up
    // again.
    std::vector<std::pair<std::pair<long, long>, ComboLineFactoryI*>> comboLines;

    bool empty() const { return controllers.empty() && commands.empty() && comboLines.empty(); }
};

RegisteredT registeredNow()
{
    return {ControllerFactoryContainerC::Instance()->GetEntries(), CommandFactoryContainerC::Instance()->GetEntries(),
            ComboLineFactoryContainerC::Instance()->GetEntries()};
}

template <class EntryT>
std::vector<EntryT> added(const std::vector<EntryT>& before, const std::vector<EntryT>& after)
{
    std::vector<EntryT> gained;
    for (const EntryT& entry : after) {
        // The whole pair is compared, so a known id with a different factory counts as gained too.
        // With (1, A) before and (1, A), (2, B) after, the result is (2, B).
        if (std::find(before.begin(), before.end(), entry) == before.end()) {
            gained.push_back(entry);
        }
    }
    return gained;
}

void withdraw(const RegisteredT& registered)
{
    for (const auto& [id, factory] : registered.controllers) {
        ControllerFactoryContainerC::Withdraw(id, factory);
    }
    for (const auto& [id, factory] : registered.commands) {
        CommandFactoryContainerC::Withdraw(id, factory);
    }
    for (const auto& [key, factory] : registered.comboLines) {
        ComboLineFactoryContainerC::Withdraw(key.first, key.second, factory);
    }
}

void registerAgain(const RegisteredT& registered)
{
    for (const auto& [id, factory] : registered.controllers) {
        (void)ControllerFactoryContainerC::Instance()->RegisterFactory(id, factory);
    }
    for (const auto& [id, factory] : registered.commands) {
        (void)CommandFactoryContainerC::Instance()->RegisterFactory(id, factory);
    }
    for (const auto& [key, factory] : registered.comboLines) {
        (void)ComboLineFactoryContainerC::Instance()->RegisterFactory(key.first, factory, key.second);
    }
}

// The libraries open now, with their registrations and how many modules
// hold each, and the registrations of those that stayed mapped after their
// close, by path.
struct OpenLibraryT {
    RegisteredT registered;
    int holders = 0;
};

struct LibrariesT {
    std::mutex mutex;
    std::map<std::string, OpenLibraryT> open;
    std::map<std::string, RegisteredT> mapped;
};

LibrariesT& libraries()
{
    // Built on first use, so it is ready even for a module opened during static initialization.
    static LibrariesT all;
    return all;
}

} // namespace

PluginModuleC::~PluginModuleC()
{
    close();
}

bool PluginModuleC::open(const std::string& path)
{
    // Must come before the lock: close takes the same mutex, which is not recursive.
    close();
    LibrariesT& all = libraries();
    std::lock_guard<std::mutex> lock(all.mutex);
    // Taken before loading, because a library may register its factories while it is being loaded.
    // The lock keeps another module's load out of the comparison.
    const RegisteredT before = registeredNow();
    if (!m_module.open(path.c_str())) {
        return false;
    }
    m_path = path;
    OpenLibraryT& library = all.open[path];
    // The old count decides: 0 means this is the first holder and goes on, 1 or more returns here
    // with the count raised.
    if (library.holders++ > 0) {
        return true; // another module holds it: its registrations are known
    }
    const RegisteredT after = registeredNow();
    library.registered = {added(before.controllers, after.controllers), added(before.commands, after.commands),
                          added(before.comboLines, after.comboLines)};
    const auto kept = all.mapped.find(path);
    if (kept != all.mapped.end()) {
        // Nothing gained means that loading did not run the registrations again, so the kept ones
        // are put back. If there are new ones, they replace the kept ones.
        if (library.registered.empty()) {
            registerAgain(kept->second); // the image stayed: its factories are the old ones
            library.registered = kept->second;
        }
        all.mapped.erase(kept);
    }
    return true;
}

bool PluginModuleC::close()
{
    if (!m_module.isOpen()) {
        return true;
    }
    LibrariesT& all = libraries();
    std::lock_guard<std::mutex> lock(all.mutex);
    const auto library = all.open.find(m_path);
    // With two holders the count drops to 1 and only this module's handle is closed; from 1 it
    // drops to 0 and the factories are withdrawn below.
    if (library == all.open.end() || --library->second.holders > 0) {
        m_path.clear();
        return m_module.close();
    }
    // Moved out first, because erase destroys the entry.
    RegisteredT registered = std::move(library->second.registered);
    all.open.erase(library);
    // Withdrawn while the library is still loaded, so the containers never offer factories whose
    // code is gone.
    withdraw(registered);
    const bool released = m_module.close();
    if (OS::ModuleC::isLoaded(m_path.c_str())) {
        all.mapped[m_path] = std::move(registered);
    }
    m_path.clear();
    return released;
}

} // namespace ABL
