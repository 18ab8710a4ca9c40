/*
 * Turns a device and a file name into a host path and starts the load through the common loader,
 * its application manager or the exchange controller. Each start calls loadPath first, so a bad
 * name or an absent directory is answered before any loader is asked, and then maps the loader's
 * outcome to a result code.
 */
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

constexpr unsigned char MSG_SENSOR_DOWNLOAD_LOAD_LANGUAGE = 0;

} // namespace

// The name is checked before the directory is looked up, so a bad name gives out of range even on
// a device without that directory. Null must be tested first because the string functions cannot
// take it. The path may be used only after RESULT_DONE.
unsigned char MsgStartDownloadC::loadPath(unsigned char device, unsigned char kind, const char* fileName,
                                          std::string& path)
{
    // A load names a file of the directory itself, never one below it.
    if (fileName == nullptr || std::strpbrk(fileName, "/\\") != nullptr || std::strcmp(fileName, ".") == 0) {
        return RESULT_OUT_OF_RANGE;
    }
    char directory[CDT::FIL::PathMapC::PATH_CAPACITY];
    if (!CDT::FIL::PathMapC::getPath(device, kind, directory)) {
        return RESULT_NOT_AVAILABLE;
    }
    return CDT::FIL::PathMapC::confineName(directory, fileName, path) ? RESULT_DONE : RESULT_OUT_OF_RANGE;
}

unsigned char MsgStartFirmwareDownloadC::start(unsigned char device, const char* fileName)
{
    std::string path;
    if (const unsigned char result = loadPath(device, FIRMWARE_FILES, fileName, path); result != RESULT_DONE) {
        return result;
    }
    LOD::CommonLoaderC* loader = LOD::CommonLoaderC::getCommonLoaderInstance();
    if (loader == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    // The loader's failure codes are not told apart here; each becomes a refusal.
    return loader->startUpload(path.c_str()) != CPI::RC_OK ? RESULT_REFUSED : RESULT_DONE;
}

unsigned char MsgStartApplicationDownloadC::start(unsigned char device, const char* fileName)
{
    std::string path;
    if (const unsigned char result = loadPath(device, APPLICATION_FILES, fileName, path); result != RESULT_DONE) {
        return result;
    }
    LOD::CommonLoaderC* loader = LOD::CommonLoaderC::getCommonLoaderInstance();
    if (loader == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    // Two failures have results of their own, and any other code, including one added later, falls
    // to the refusal.
    switch (loader->getAppLoadManager()->loadApp(path.c_str())) {
    case CPI::RC_OK: return RESULT_DONE;
    case LOD::APP::RC_APP_NO_SPACE: return RESULT_DEVICE_FAILED;
    case LOD::APP::RC_APP_UPLOAD: return RESULT_FILE_FAILED;
    default: return RESULT_REFUSED;
    }
}

unsigned char MsgStartLanguageDownloadC::start(unsigned char device, const char* fileName)
{
    std::string path;
    if (const unsigned char result = loadPath(device, LANGUAGE_FILES, fileName, path); result != RESULT_DONE) {
        return result;
    }
    if (m_exchange == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    CSC::AXC::ExchangeLoadInformationC load;
    load.setRequest(MSG_SENSOR_DOWNLOAD_LOAD_LANGUAGE, path.c_str());
    // Delivery and outcome are separate answers. The outcome in the load object is read only after
    // the request was delivered: RC_OK with a nonzero result gives out of range.
    if (m_exchange->requestLoad(load) != CPI::RC_OK) {
        return RESULT_REFUSED;
    }
    return load.getResult() != 0 ? RESULT_OUT_OF_RANGE : RESULT_DONE;
}

} // namespace OWI
