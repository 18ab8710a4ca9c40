/*
 * Runs uploads of load files and keeps the overloading flag. startUpload holds the upload lock
 * from start to end while it clears the history, refreshes the flag from NV-RAM, opens the file
 * and lets a reader drive the loader manager over its descriptor. Meanwhile m_file shows the open
 * file to loaders that need it, which find this object through the static instance set by the
 * constructor. The free functions at the end print the history and start an upload through that
 * same instance.
 */
#include "Lod/LOD_CommonLoader.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/CDV_RxComAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_CommonUpload.h"
#include "Lod/LOD_LoadFile.h"
#include "Lod/LOD_LSY_FirmwaresLoader.h"
#include "Lod/Lod_Lge/LOD_LGE_CompactFlashLoad.h"
#include "Lod/Lod_Lge/LOD_LGE_LoaderCodes.h"
#include "Lod/Lod_Lge/LOD_LGE_LoaderManager.h"

#include <cstdio>

namespace LOD {

CommonLoaderC* CommonLoaderC::m_poCommonLoaderInstance = nullptr;

CommonLoaderC::CommonLoaderC()
    : m_appLoadManager(m_langManager), m_loaderManager(std::make_unique<LGE::LoaderManagerC>()),
      m_upload(std::make_unique<CommonUploadC>())
{
    m_poCommonLoaderInstance = this;
    addComponent(&m_appLoadManager);
    addComponent(&m_langManager);
}

CommonLoaderC::~CommonLoaderC()
{
    // Both objects go while the instance still points here and the components are still
    // registered.
    m_loaderManager.reset();
    m_upload.reset();
    // The container base is destroyed after the members, so their addresses are taken out of it
    // first, in reverse order of adding.
    removeComponent(&m_langManager);
    removeComponent(&m_appLoadManager);
    // Loaders reach the common loader through the instance: never through
    // one that is gone.
    if (m_poCommonLoaderInstance == this) {
        m_poCommonLoaderInstance = nullptr;
    }
}

void CommonLoaderC::connect(BSS::HAL::HardwareControllerC& hardware)
{
    LSY::SensorFwLoaderC::setFlashController(hardware.getFlashController());
}

void CommonLoaderC::connect(BSS::HAL::CommonNvRamControllerC&) {}

void CommonLoaderC::setFactory(LGE::BaseLoaderFactoryC* factory)
{
    m_loaderManager->setFactory(factory);
}

long CommonLoaderC::startUpload(const char* path)
{
    std::lock_guard upload(m_uploadLock);
    // Cleared under the lock, so a waiting upload does not wipe the history of the running one.
    LGE::clearUploadHistory();
    if (BSS::HAL::HardwareControllerC* hardware = BSS::HAL::HardwareControllerC::getInstance()) {
        unsigned char flag = 0;
        // One byte is asked for; after a failed read or another length the flag keeps its value in
        // memory.
        unsigned short length = 1;
        if (hardware->getNvRamController()->readUserDefData(OVERLOADING_ITEM, &flag, &length) == CPI::RC_OK &&
            length == 1) {
            m_overloading = flag != 0;
        }
    }
    LoadFileC file;
    if (!file.openToRead(path)) {
        return LGE::RC_LOAD_OPEN;
    }
    m_file = &file;
    LGE::CompactFlashLoadC reader;
    const long rc = reader.startUpload(file.descriptor(), m_loaderManager.get());
    // The file is a local that closes on return, so the pointer must not outlast this call.
    m_file = nullptr;
    return rc;
}

void CommonLoaderC::storeOverloading()
{
    // Without a hardware controller the change lives in memory alone.
    if (BSS::HAL::HardwareControllerC* hardware = BSS::HAL::HardwareControllerC::getInstance()) {
        const unsigned char flag = m_overloading ? 1 : 0;
        // The flag holds in memory either way; a refused write loses it only
        // at the next start, which the report names.
        if (hardware->getNvRamController()->writeUserDefData(OVERLOADING_ITEM, &flag, 1) != CPI::RC_OK) {
            SYS_PANIC("overloading flag %d not stored", flag, 0);
        }
    }
}

void CommonLoaderC::enableOverloading()
{
    m_overloading = true;
    storeOverloading();
}

void CommonLoaderC::disableOverloading()
{
    m_overloading = false;
    storeOverloading();
}

CDV::RxCommunicationControllerC* CommonLoaderC::getRxComController()
{
    CDV::RxCommunicationControllerC* controller = nullptr;
    if (!m_rxComAccessor || m_rxComAccessor->getRxComController(controller) != CPI::RC_OK) {
        return nullptr;
    }
    return controller;
}

void printLoaderHist()
{
    const LGE::UploadHistoryT history = LGE::uploadHistory();
    // An object type of 0 ends a partly filled history; the size bound ends a full one.
    for (unsigned i = 0; i < LGE::UPLOAD_HISTORY_SIZE && history[i].objectType != 0; ++i) {
        std::printf("object type=%ld processed steps=%ld state=%s\n", static_cast<long>(history[i].objectType),
                    static_cast<long>(history[i].processedSteps), history[i].done ? "done" : "fail");
    }
}

long testLoader(const char* path)
{
    CommonLoaderC* loader = CommonLoaderC::getCommonLoaderInstance();
    return loader ? loader->startUpload(path) : CPI::RC_NOTOK;
}

} // namespace LOD
