#pragma once
// Parser of the engine's debug configuration file: each recognised line
// overrides one processing setting; every other field keeps its value.
#include <cstdint>
#include <cstdio>

class CCalGeneral;
struct EngineSettingsT;

class CFileIn {
public:
    virtual CCalGeneral* GetOwner() { return nullptr; }
    virtual ~CFileIn() = default;

    // Reads to the end of the file; the caller holds the settings lock.
    // Always 0.
    int32_t ReadSettingsFile(std::FILE* file, EngineSettingsT* settings);
};
