/*
 * Wraps the dynamic loader's handle so that at most one module is open per object. Opening closes
 * the former handle first, lookups need a live one, and destruction releases it. Failures store a
 * text that stays readable after the call.
 */
#include "os/Module.h"

#include <dlfcn.h>

namespace OS {

namespace {
std::string loaderError(const char* fallback)
{
    // dlerror() hands out its text once and then forgets it, so it is read a single time here.
    const char* text = dlerror();
    return text ? text : fallback;
}
} // namespace

ModuleC::~ModuleC()
{
    close();
}

bool ModuleC::open(const char* path)
{
    close();
    if (!path || !*path) {
        m_lastError = "no module path";
        return false;
    }
    // Drops any older loader error, so that a text read below belongs to this dlopen.
    dlerror();
    m_handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_lastError = loaderError("module cannot be loaded");
        return false;
    }
    m_lastError.clear();
    return true;
}

void* ModuleC::symbol(const char* name)
{
    if (!m_handle) {
        m_lastError = "module not loaded";
        return nullptr;
    }
    if (!name) {
        m_lastError = "no symbol name";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address) {
        // A symbol may legally be null; dlerror() tells a missing one apart.
        const char* text = dlerror();
        m_lastError = text ? text : std::string("symbol is null: ") + name;
    }
    return address;
}

bool ModuleC::close()
{
    if (!m_handle) {
        return true;
    }
    dlerror();
    const int rc = dlclose(m_handle);
    // Forgotten even when dlclose fails, so the destructor never releases it twice.
    m_handle = nullptr;
    if (rc != 0) {
        m_lastError = loaderError("module cannot be released");
        return false;
    }
    return true;
}

bool ModuleC::isLoaded(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle); // the look took a reference of its own
    return true;
}

} // namespace OS
