#pragma once
// One onboard application: its identity and properties as its files
// declare them, its dependencies, its state, and the binding of its module
// (unpacked first when stored compressed) with its named entry functions.
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Uti/BSS_UTI_RefCounter.h"
#include "Lod/Lod_App/LOD_APP_ApplicationDep.h"
#include "Lod/LOD_LoadFile.h"
#include "Lod/Lod_App/LOD_APP_Version.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace OS {
class ModuleC;
}

namespace LOD::APP {

class AppLoadManagerC;

struct LangNameT {
    char szName[101] = {};
};

// True for a name that names a file inside its directory: not empty, no
// path separator or wildcard, not "." or "..". Names from load-file headers decide
// installed file names and must pass it.
bool isPlainFileName(const char* name);

class ApplicationC : public BSS::UTI::ProtectedRefCounterC {
public:
    static constexpr unsigned NAME_SIZE = 101;
    static constexpr unsigned PATH_SIZE = 261;
    static constexpr unsigned short COLLECTION_TYPE = 360;
    static constexpr unsigned long UNPACK_WINDOW = 8192;
    enum AppStateT : int32_t { STATE_LOADABLE = 0, STATE_LOADED = 1, STATE_RUNNING = 2, STATE_UNLOADED = 3 };
    enum AppTypeT : int32_t { TYPE_NOT_SET = 0, TYPE_EXECUTABLE = 1, TYPE_LIBRARY = 2, TYPE_MIXED = 3 };

    // `manager` is the plug-in manager that installs the application and
    // is told of its starts and stops; null for one that stands alone.
    explicit ApplicationC(AppLoadManagerC* manager = nullptr);
    ~ApplicationC() override;

    unsigned long getAppId() const { return m_appId; }
    unsigned long getArticleNb() const { return m_articleNb; }
    const char* getShortName() const { return m_shortName; }
    const char* getPath() const { return m_path.c_str(); }
    // The application file, open while the application is loadable (-1
    // otherwise): every reading of a load reads it, not its name.
    int getSource() const { return m_source.descriptor(); }
    AppTypeT getType() const { return m_type; }
    AppStateT getState() const { return m_state; }
    unsigned long getUseCnt() const { return m_useCnt; }
    const VersionC& getVersion() const { return m_version; }
    const VersionC& getAPIVersion() const { return m_apiVersion; }
    const BSS::TIM::ModJulC& getReleaseDate() const { return m_releaseDate; }
    const BSS::TIM::ModJulC& getCreationTime() const { return m_creationTime; }
    unsigned long getLoadSize() const { return m_loadSize; }
    unsigned long getDynamicMemory() const { return m_dynMemory; }
    bool isCompressed() const { return m_compressed; }
    bool isCollection() const { return m_objectType == COLLECTION_TYPE; }
    bool isCompliantWith(const VersionC& required) const { return m_version.isCompliantWith(required); }
    const char* getLanguageCode() const { return m_langCode; }
    const char* getSupportedLangName() const { return m_supportedLangName; }
    const std::vector<ApplicationDepC>* getDependencies() const { return m_deps.get(); }
    AppLoadManagerC* getManager() const { return m_manager; }

    // Empty while loadable, else text token 0 of the application's texts.
    const char16_t* getLongName() const;
    const char* getDisplayName();
    [[nodiscard]] long getSupportedLangs(std::vector<LangNameT>* out) const;
    [[nodiscard]] long getUnresolvedDep(std::vector<ApplicationDepC>* out) const;

    // The application file at `path` (a host path on a drive), opened
    // through its drive and kept open while the application is loadable.
    [[nodiscard]] long setupLoadableState(const char* path);
    [[nodiscard]] long setupLoadableState(LoadFileC source);
    [[nodiscard]] long setupLoadedState(const char* appHeaderPath);
    [[nodiscard]] long convertToLoadedState(const char* appHeaderPath);

    [[nodiscard]] long start(const char* entry, unsigned long param1, unsigned long param2, unsigned long* result);
    [[nodiscard]] long stop();
    [[nodiscard]] long unload();

    void setAppId(unsigned long id) { m_appId = static_cast<uint32_t>(id); }
    void setVersion(const VersionC& version) { m_version = version; }
    void setAPIVersion(const VersionC& version) { m_apiVersion = version; }
    void setReleaseDate(const BSS::TIM::ModJulC& date) { m_releaseDate = date; }
    void setShortName(const char* name);
    void setLoadSize(unsigned long size) { m_loadSize = static_cast<uint32_t>(size); }
    void setSupportedLangName(const char* name);

    // Reads the properties of the application (property file body).
    [[nodiscard]] long analyzeConfig(const char* path);
    [[nodiscard]] long analyzeConfig(std::istream& in);
    bool checkAgainstDependency(const ApplicationDepC& dep) const;

    // Unpacks an LZF module (after its 4-byte prefix) into `unpacked`.
    // RC_NOTOK for a file that cannot be opened, read or written, a literal
    // run cut short, or a back reference before the first unpacked byte.
    [[nodiscard]] static long decompress(const char* packed, const char* unpacked);

private:
    [[nodiscard]] long readLogHeader(const LoadFileC& source);
    [[nodiscard]] long readPhyHeader(const char* path);
    [[nodiscard]] bool setPath(const char* path);
    [[nodiscard]] long checkValidity() const;
    [[nodiscard]] long loadIntoRam();
    [[nodiscard]] long loadDepsIntoRam();
    [[nodiscard]] long loadIntoRamOsSpec();
    [[nodiscard]] long callEntry(const char* entry, unsigned long param1, unsigned long param2, unsigned long* result);
    [[nodiscard]] long unloadFromRam();
    [[nodiscard]] long unloadDepsFromRam();
    [[nodiscard]] long unloadFromRamOsSpec();
    [[nodiscard]] long registerTextFiles();
    [[nodiscard]] long iterateAllKeys(class PropertiesC& properties);
    [[nodiscard]] long readAppId(PropertiesC& properties);
    [[nodiscard]] long readType(PropertiesC& properties);
    [[nodiscard]] long readDynMemory(PropertiesC& properties);
    [[nodiscard]] long readDependency(PropertiesC& properties);
    [[nodiscard]] long readArticleNb(PropertiesC& properties);
    [[nodiscard]] long readAPIVersion(PropertiesC& properties);
    // System directory + short name + "." + extension; empty (after the
    // panic) when it does not fit the path buffer.
    std::string systemFile(const char* extension) const;
    std::string entryName(const char* suffix) const;
    // The manager's lock, null for an application that stands alone.
    BSS::TSK::LockC* managerLock() const;

    AppLoadManagerC* m_manager;
    BSS::TIM::ModJulC m_creationTime;
    BSS::TIM::ModJulC m_releaseDate;
    VersionC m_version;
    uint16_t m_objectType = 0;
    VersionC m_apiVersion;
    AppStateT m_state = STATE_LOADABLE;
    AppTypeT m_type = TYPE_NOT_SET;
    bool m_compressed = false;
    uint32_t m_appId = 0;
    uint32_t m_loadSize = 0;
    uint32_t m_dynMemory = 0;
    uint32_t m_articleNb = 0;
    char m_shortName[NAME_SIZE] = {};
    char m_supportedLangName[NAME_SIZE] = {};
    char m_langCode[3] = {};
    std::string m_displayName;
    std::string m_path;
    LoadFileC m_source;
    BSS::TSK::MutexC m_stateLock;
    uint32_t m_useCnt = 0;
    std::unique_ptr<OS::ModuleC> m_module;
    std::unique_ptr<std::vector<ApplicationDepC>> m_deps;
};

} // namespace LOD::APP
