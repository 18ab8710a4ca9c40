#pragma once
// A dynamic module (shared object) loaded by path, its exported functions
// looked up by name, released when closed or destroyed. Failures never
// crash: they leave the module closed or the symbol null and keep the
// loader's own reason text for the caller's error.
#include <string>

namespace OS {

class ModuleC {
public:
    ModuleC() = default;
    ~ModuleC();
    ModuleC(const ModuleC&) = delete;
    ModuleC& operator=(const ModuleC&) = delete;

    // Loads the module at `path` (symbols resolved now, kept local). False,
    // with the reason in lastError(), when it cannot be loaded. A module
    // already open is closed first.
    bool open(const char* path);
    bool isOpen() const { return m_handle != nullptr; }
    // Address of the exported symbol `name`; null, with the reason in
    // lastError(), when the module is closed or does not export it.
    void* symbol(const char* name);
    // False, with the reason, when the loader refuses to release the module.
    bool close();

    const std::string& lastError() const { return m_lastError; }

    // Whether the module at `path` is mapped in this process now (opened by
    // anyone and not yet released by the loader).
    static bool isLoaded(const char* path);

private:
    void* m_handle = nullptr;
    std::string m_lastError;
};

} // namespace OS
