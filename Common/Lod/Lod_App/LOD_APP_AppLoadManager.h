#pragma once
// Finds application files, checks whether one may be installed, installs
// and uninstalls applications in the flash file system's system directory,
// keeps the list of installed applications and starts and stops them.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Lod/Lod_App/LOD_APP_Version.h"

#include <cstdint>
#include <vector>

namespace LOD::LNG {
class LangManagerC;
}
namespace LOD::LGE {
class CompactFlashLoadC;
}
namespace LOD {
class LoadFileC;
}

namespace LOD::APP {

class ApplicationC;
using ApplicationPtr = BSS::UTI::SmartPtrC<ApplicationC>;

enum eSensorFamily : int32_t { SENSOR_FAMILY_1 = 1, SENSOR_FAMILY_2 = 2 };

class AppEventListenerI {
public:
    virtual void beforeStarting(ApplicationPtr&) {}
    virtual void afterStopping(ApplicationPtr&) {}
    virtual void afterLoading(ApplicationPtr&) {}
    virtual void beforeUnloading(ApplicationPtr&) {}

protected:
    ~AppEventListenerI() = default;
};

class AppLoadManagerC : public BSS::TSK::SysComponentC {
public:
    enum PlatformTypeT : int32_t { PLATFORM_0 = 0, PLATFORM_1 = 1, PLATFORM_2 = 2, PLATFORM_3 = 3 };
    enum ChangeDegreeT : int32_t { DEGREE_FULL = 0, DEGREE_LANGUAGE = 1 };

    explicit AppLoadManagerC(LNG::LangManagerC& langManager);
    ~AppLoadManagerC() override;

    [[nodiscard]] long getLoadableApps(const char* dir, std::vector<ApplicationPtr>* out);
    // The CF card's system directory, then the internal memory's root.
    [[nodiscard]] long getLoadableApps(std::vector<ApplicationPtr>* out);
    [[nodiscard]] long getLoadedApps(std::vector<ApplicationPtr>* out);
    [[nodiscard]] long getApp(unsigned long appId, ApplicationPtr* out);
    [[nodiscard]] long getApp(const char* shortName, ApplicationPtr* out);

    // Installs the application file at `path` (a host path on a drive),
    // opened through its drive; every step reads that open file.
    [[nodiscard]] long loadApp(const char* path);
    [[nodiscard]] long loadApp(LoadFileC file);
    [[nodiscard]] long loadApp(ApplicationPtr& app);
    [[nodiscard]] long unloadApp(ApplicationPtr& app);
    [[nodiscard]] long startApp(unsigned long appId, const char* entry, unsigned long param1, unsigned long param2,
                  unsigned long* result);
    [[nodiscard]] long stopApp(unsigned long appId);

    void disableStart() { m_startDisabled = true; }
    void enableStart() { m_startDisabled = false; }
    void setSensorFamily(eSensorFamily family);
    PlatformTypeT getPlatformType() const { return m_platformType; }
    void setAPIVersion(const VersionC& version);
    void getAPIVersion(VersionC* out) const;

    void addAppEventListener(AppEventListenerI* listener) { m_listener = listener; }
    void removeAppEventListener() { m_listener = nullptr; }
    void fireBeforeStartingEvent(ApplicationPtr& app);
    void fireAfterStoppingEvent(ApplicationPtr& app);
    void fireAfterLoadingEvent(ApplicationPtr& app);
    void fireBeforeUnloadingEvent(ApplicationPtr& app);

    LNG::LangManagerC& getLangManager() { return m_langManager; }
    // Held by installing, uninstalling and lookups; an application's start and
    // stop take it before their own state lock, never after it.
    BSS::TSK::MutexC& getLock() { return m_lock; }

private:
    [[nodiscard]] long checkLoading(ApplicationPtr& loadable, ApplicationPtr& installed, ChangeDegreeT& degree);
    [[nodiscard]] long getChangeDegree(ApplicationPtr& loadable, ApplicationPtr& installed, ChangeDegreeT& degree);
    [[nodiscard]] long preupload1AppFiles(ApplicationPtr& loadable);
    [[nodiscard]] long preupload2AppFiles(ApplicationPtr& loadable, ChangeDegreeT degree);
    [[nodiscard]] long checkPlatform(LGE::CompactFlashLoadC& reader) const;
    [[nodiscard]] long checkFreeMem(ApplicationPtr& loadable, ApplicationPtr& installed, ChangeDegreeT degree);
    unsigned long calcUsedMem(const char* shortName);
    [[nodiscard]] long uploadAppFiles(ApplicationPtr& loadable, ChangeDegreeT degree);
    // One upload of an application file through AppLoaderC in `mode`.
    [[nodiscard]] long runAppUpload(ApplicationPtr& loadable, int32_t mode, ChangeDegreeT degree, LGE::CompactFlashLoadC& reader,
                      const char* logName);
    [[nodiscard]] long loadSingleApp(ApplicationPtr& loadable);
    [[nodiscard]] long loadAllApp(ApplicationPtr& app);
    void insertLoadedApp(ApplicationPtr& app);
    void scanningLoadedApps();
    [[nodiscard]] long removeAllAppFiles(const char* shortName);
    // Removes the system directory's file of `shortName` + "." + extension.
    void removeAppFile(const char* shortName, const char* extension);

    std::vector<ApplicationPtr> m_apps;
    ApplicationPtr m_firmwareApp;
    BSS::TSK::MutexC m_lock;
    bool m_scanned = false;
    bool m_startDisabled = false;
    PlatformTypeT m_platformType = PLATFORM_3;
    AppEventListenerI* m_listener = nullptr;
    LNG::LangManagerC& m_langManager;
};

} // namespace LOD::APP
