// Loads a library as the host loads a plug-in and unloads it again, and
// tells after each step which of the framework's factory ids are
// registered: the way the host meets the survey application base, for
// tests that must see its registrations come with the load and go with the
// unload, also while another holder keeps the library mapped.
//
// Usage: SurveybaseLoadProbe <library> <key>...
// A key is the container's letter and the id: "c9" (controller 9), "m218"
// (command 218), "l200" (combo line 200 of the shared texts). Each stage
// prints one line: the stage's name, the three containers' counts and the
// keys registered, e.g. "loaded 2 3 0 c9 m218". The stages: before,
// loaded, unloaded; loaded again and held by a second, plain holder;
// unloaded while that holder keeps the image ("kept"); loaded again and
// unloaded again while it is kept; released by the holder. Exit status 0
// when every load and unload succeeded, 1 otherwise (with the reason on
// stderr).
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_PluginModule.h"
#include "os/Module.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool registered(const std::string& key)
{
    const long id = std::strtol(key.c_str() + 1, nullptr, 10);
    switch (key[0]) {
    case 'c': return ABL::ControllerFactoryContainerC::Instance()->GetFactory(id) != nullptr;
    case 'm': return ABL::CommandFactoryContainerC::Instance()->GetFactory(id) != nullptr;
    case 'l': return ABL::ComboLineFactoryContainerC::Instance()->GetFactory(id) != nullptr;
    default: return false;
    }
}

void report(const char* stage, int keyCount, char** keys)
{
    std::printf("%s %zu %zu %zu", stage, ABL::ControllerFactoryContainerC::Instance()->GetCount(),
                ABL::CommandFactoryContainerC::Instance()->GetCount(),
                ABL::ComboLineFactoryContainerC::Instance()->GetCount());
    for (int i = 0; i < keyCount; ++i) {
        if (registered(keys[i])) {
            std::printf(" %s", keys[i]);
        }
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <library> <key>...\n", argv[0]);
        return 1;
    }
    const int keyCount = argc - 2;
    char** keys = argv + 2;
    ABL::PluginModuleC library;
    auto step = [&](bool load, const char* stage) {
        const bool done = load ? library.open(argv[1]) : library.close();
        if (!done) {
            std::fprintf(stderr, "%s: %s\n", stage, library.lastError().c_str());
            return false;
        }
        report(stage, keyCount, keys);
        return true;
    };
    report("before", keyCount, keys);
    if (!step(true, "loaded") || !step(false, "unloaded") || !step(true, "loaded")) {
        return 1;
    }
    OS::ModuleC holder;
    if (!holder.open(argv[1])) {
        std::fprintf(stderr, "held: %s\n", holder.lastError().c_str());
        return 1;
    }
    if (!step(false, "kept") || !step(true, "loaded") || !step(false, "kept")) {
        return 1;
    }
    if (!holder.close()) {
        std::fprintf(stderr, "released: %s\n", holder.lastError().c_str());
        return 1;
    }
    report("released", keyCount, keys);
    return 0;
}
