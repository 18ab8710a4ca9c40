#pragma once
// The root of the loader subsystem: owns the application plug-in manager,
// the language manager, the loader manager of its own uploads and the
// upload object, and keeps the overloading flag in NV-RAM.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Lod/LOD_LNG_LangManager.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"

#include <memory>
#include <mutex>

namespace BSS::HAL {
class HardwareControllerC;
class CommonNvRamControllerC;
}
namespace CDV {
class RxComAccessorI;
class RxCommunicationControllerC;
}
namespace LOD::LGE {
class LoaderManagerC;
class BaseLoaderFactoryC;
}

namespace LOD {

class CommonUploadC;
class LoadFileC;

class CommonLoaderC : public BSS::TSK::SysComponentContainerC {
public:
    // User-defined NV-RAM item of the overloading flag.
    static constexpr unsigned char OVERLOADING_ITEM = 0;

    CommonLoaderC();
    ~CommonLoaderC() override;
    CommonLoaderC(const CommonLoaderC&) = delete;
    CommonLoaderC& operator=(const CommonLoaderC&) = delete;

    // The common loader built last; null once it is destroyed.
    static CommonLoaderC* getCommonLoaderInstance() { return m_poCommonLoaderInstance; }

    void connect(BSS::HAL::HardwareControllerC& hardware);
    void connect(BSS::HAL::CommonNvRamControllerC& nvram);
    // Installs the factory of the loader manager of this object's uploads;
    // without one an upload is refused (RC_NOTINIT) before any object.
    void setFactory(LGE::BaseLoaderFactoryC* factory);
    // Uploads the load file at `path` (a host path on a drive): opened once
    // through its drive, and every loader that reads it reads that open file.
    // One upload at a time: one asked for on another port's thread meanwhile
    // waits for its end.
    [[nodiscard]] long startUpload(const char* path);
    // The load file being uploaded, open; null outside an upload.
    const LoadFileC* getLoadFile() const { return m_file; }
    void enableOverloading();
    void disableOverloading();
    bool isOverloadingEnabled() const { return m_overloading; }

    void setRxComAccessor(CDV::RxComAccessorI* accessor) { m_rxComAccessor = accessor; }
    // Null without an accessor or when it has no controller.
    CDV::RxCommunicationControllerC* getRxComController();

    APP::AppLoadManagerC* getAppLoadManager() { return &m_appLoadManager; }
    LNG::LangManagerC* getLangManager() { return &m_langManager; }
    CommonUploadC* getCommonUploadInstance() { return m_upload.get(); }
    LGE::LoaderManagerC* getLoaderManager() { return m_loaderManager.get(); }

private:
    void storeOverloading();

    LNG::LangManagerC m_langManager; // before the plug-in manager, which refers to it
    APP::AppLoadManagerC m_appLoadManager;
    std::unique_ptr<LGE::LoaderManagerC> m_loaderManager;
    std::unique_ptr<CommonUploadC> m_upload;
    bool m_overloading = false;
    std::mutex m_uploadLock;
    const LoadFileC* m_file = nullptr;
    CDV::RxComAccessorI* m_rxComAccessor = nullptr;

    static CommonLoaderC* m_poCommonLoaderInstance;
};

// Prints the history of the last upload, one line per object.
void printLoaderHist();
[[nodiscard]] long testLoader(const char* path);

} // namespace LOD
