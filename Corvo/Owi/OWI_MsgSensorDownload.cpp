#include "Owi/OWI_MsgSensorDownload.h"

#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/Lod_App/LOD_APP_AppCodes.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"
#include "Owi/OWI_Types.h"

#include <cstring>

namespace OWI {

namespace {

// File kinds of the load directories.
constexpr unsigned char FIRMWARE_FILES = 118;
constexpr unsigned char APPLICATION_FILES = 119;
constexpr unsigned char LANGUAGE_FILES = 121;

constexpr unsigned char LOAD_LANGUAGE = 0;

bool isPlainFileName(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strpbrk(name, "/\\:") == nullptr &&
           std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

} // namespace

bool MsgStartDownloadC::loadPath(unsigned char device, unsigned char kind, const char* fileName, char* path)
{
    if (!CDT::FIL::PathMapC::getPath(device, kind, path)) {
        return false;
    }
    const std::size_t length = std::strlen(path);
    if (length + std::strlen(fileName) >= CDT::FIL::PathMapC::PATH_CAPACITY) {
        return false;
    }
    std::strcpy(path + length, fileName);
    return CDT::FIL::PathMapC::isConfinedToDrive(path);
}

unsigned char MsgStartFirmwareDownloadC::start(unsigned char device, const char* fileName)
{
    if (!isPlainFileName(fileName)) {
        return RESULT_OUT_OF_RANGE;
    }
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    LOD::CommonLoaderC* loader = LOD::CommonLoaderC::getCommonLoaderInstance();
    if (!loadPath(device, FIRMWARE_FILES, fileName, path) || loader == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    return loader->startUpload(path) != CPI::RC_OK ? RESULT_REFUSED : RESULT_DONE;
}

unsigned char MsgStartApplicationDownloadC::start(unsigned char device, const char* fileName)
{
    if (!isPlainFileName(fileName)) {
        return RESULT_OUT_OF_RANGE;
    }
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    LOD::CommonLoaderC* loader = LOD::CommonLoaderC::getCommonLoaderInstance();
    if (!loadPath(device, APPLICATION_FILES, fileName, path) || loader == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    switch (loader->getAppLoadManager()->loadApp(path)) {
    case CPI::RC_OK: return RESULT_DONE;
    case LOD::APP::RC_APP_NO_SPACE: return RESULT_DEVICE_FAILED;
    case LOD::APP::RC_APP_UPLOAD: return RESULT_FILE_FAILED;
    default: return RESULT_REFUSED;
    }
}

unsigned char MsgStartLanguageDownloadC::start(unsigned char device, const char* fileName)
{
    if (!isPlainFileName(fileName)) {
        return RESULT_OUT_OF_RANGE;
    }
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    if (!loadPath(device, LANGUAGE_FILES, fileName, path) || m_exchange == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    CSC::AXC::ExchangeLoadInformationC load;
    load.setRequest(LOAD_LANGUAGE, path);
    if (m_exchange->requestLoad(load) != CPI::RC_OK) {
        return RESULT_REFUSED;
    }
    return load.getResult() != 0 ? RESULT_OUT_OF_RANGE : RESULT_DONE;
}

} // namespace OWI
