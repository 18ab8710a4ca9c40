// Loads a library with dlopen and unloads it again, and tells after each
// step which of the framework's factory ids are registered: the way the
// host meets the survey application base, for tests that must see its
// registrations come with the load and go with the unload.
//
// Usage: SurveybaseLoadProbe <library> <key>...
// A key is the container's letter and the id: "c9" (controller 9), "m218"
// (command 218), "l200" (combo line 200 of the shared texts). Each stage
// prints one line: the stage's name, the three containers' counts and the
// keys registered, e.g. "loaded 2 3 0 c9 m218". Exit status 0 when the
// library loaded and unloaded, 1 otherwise (with the reason on stderr).
#include "appframe/ABL_FactoryContainer.h"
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
    report("before", argc - 2, argv + 2);
    OS::ModuleC library;
    if (!library.open(argv[1])) {
        std::fprintf(stderr, "%s\n", library.lastError().c_str());
        return 1;
    }
    report("loaded", argc - 2, argv + 2);
    if (!library.close()) {
        std::fprintf(stderr, "%s\n", library.lastError().c_str());
        return 1;
    }
    report("unloaded", argc - 2, argv + 2);
    return 0;
}
