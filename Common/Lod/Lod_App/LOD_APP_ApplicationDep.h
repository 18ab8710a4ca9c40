/*
 * Holds what one dependency asks for and whether it has been met, as a plain record for its users
 * to fill and evaluate. Nothing here compares versions or looks up an application. The setters are
 * independent, may run in any order and check no ranges.
 */
#pragma once
// One dependency of an application on another application or, with id 0,
// on the firmware.
#include "Lod/Lod_App/LOD_APP_Version.h"

#include <cstdint>

namespace LOD::APP {

class ApplicationDepC {
public:
    static constexpr unsigned NAME_SIZE = 101; // 100 characters and the terminator
    enum DepTypeT : int32_t { DEP_MANDATORY = 0, DEP_OPTIONAL = 1 };
    enum CompareModeT : int32_t { COMPARE_EQUAL = 0, COMPARE_COMPLY = 1 };
    enum VersionTypeT : int32_t { VERSION_OWN = 0, VERSION_API = 1 };
    enum DepStateT : int32_t { DEP_LOADED = 0, DEP_NOT_LOADED = 1 };

    unsigned long getAppId() const { return m_appId; }
    // Kept in 32 bits, so higher bits of a wider unsigned long are dropped.
    void setAppId(unsigned long id) { m_appId = static_cast<uint32_t>(id); }
    const VersionC& getVersion() const { return m_version; }
    void setVersion(const VersionC& version) { m_version = version; }
    const char* getShortName() const { return m_shortName; }
    // At most 100 characters kept.
    void setShortName(const char* name);
    DepTypeT getType() const { return m_type; }
    void setType(DepTypeT type) { m_type = type; }
    CompareModeT getCompareMode() const { return m_compareMode; }
    void setCompareMode(CompareModeT mode) { m_compareMode = mode; }
    VersionTypeT getVersionType() const { return m_versionType; }
    void setVersionType(VersionTypeT type) { m_versionType = type; }
    DepStateT getState() const { return m_state; }
    void setState(DepStateT state) { m_state = state; }

private:
    uint32_t m_appId = 0;
    VersionC m_version;
    char m_shortName[NAME_SIZE] = {};
    // With the three defaults below, an entry given just an id and a version is mandatory,
    // compared by compliance against the own version, and not loaded.
    DepTypeT m_type = DEP_MANDATORY;
    CompareModeT m_compareMode = COMPARE_COMPLY;
    VersionTypeT m_versionType = VERSION_OWN;
    DepStateT m_state = DEP_NOT_LOADED;
};

} // namespace LOD::APP
