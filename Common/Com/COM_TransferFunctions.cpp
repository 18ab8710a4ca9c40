/*
 * Serves a remote peer that lists, deletes, uploads and downloads files, moves whole jobs file by
 * file, and lists or deletes objects such as configuration sets, firmware and applications. A
 * transfer runs as set-up, numbered blocks, then block 0 or an abort; the state between calls
 * lives in function-local static objects, one for each sort of transfer or list. Set-up turns a
 * device and a kind into an existing directory and confines the peer's name to it. Some files
 * uploaded to the RAM disk are handed on to the configurator, the application side or the station
 * collection once their last block is written.
 */
#include "Com/COM_TransferFunctions.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_ConfigSetWrapper.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_Transfer.h"
#include "Cdt/CDT_TransferElement.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileDelete.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileDownload.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileSessionCodes.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileUpload.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ModelFileHeader.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Com/COM_OrdexController.h"
#include "Com/COM_ServiceFunctions.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "SDI_GPSTime.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/LOD_CommonUpload.h"
#include "Lod/LOD_FileInfo.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"
#include "Lod/Lod_App/LOD_APP_Application.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace COM {

namespace FTR {

// The file transfers of the remote peer, 450 bytes a block at most.
class UploadC : public CDT::FIL::FileUploadC {
public:
    UploadC() : FileUploadC(TRANSFER_MAX_BLOCKSIZE) {}
    ~UploadC() override = default;
    // Device, kind and block count are kept from FTR_SetupUpload so that FTR_Upload can recognise
    // the last block of a RAM disk file that must be taken in. Job uploads leave them at 0.
    unsigned char device = 0;
    unsigned char kind = 0;
    unsigned short blocks = 0;
    // True from a successful set-up until block 0, a short write or an abort; writeBlock refuses
    // blocks while it is false.
    bool open = false;
};

// Adds to the base transfer the open flag that readBlock checks. The plain file download and the
// job download each own one, so the two can run side by side.
class DownloadC : public CDT::FIL::FileDownloadC {
public:
    DownloadC() : FileDownloadC(TRANSFER_MAX_BLOCKSIZE) {}
    ~DownloadC() override = default;
    bool open = false;
};

class ListC : public CDT::FIL::FileListC {
public:
    ~ListC() override = default;
    // Stays true after the last entry has been handed out; FTR_AbortList is what clears it, and
    // FTR_SetupList refuses a new list until then.
    bool open = false;
};

} // namespace FTR

namespace {

constexpr unsigned short TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER = 2;
constexpr unsigned short TRANSFER_FUNCTIONS_CODE_INVALID_RESULT = 3;
// Answered by CSV_SetupDownloadJob when the exchange controller is absent or its request does not
// end with RC_OK.
constexpr unsigned short CODE_TIME_OUT = 6;
// Answered by takeInConfigSet when the transfer object reports that there is no space for the set.
constexpr unsigned short CODE_NO_MEMORY = 9;
constexpr unsigned short TRANSFER_FUNCTIONS_CODE_FAILED = 26;
constexpr unsigned char TRANSFER_FUNCTIONS_CF_CARD = 1;
constexpr unsigned char RAM_DISK = 2;
using CDT::FIL::KIND_ANTENNA_LIST;
using CDT::FIL::KIND_APPLICATION;
using CDT::FIL::KIND_CODE_LIST;
using CDT::FIL::KIND_CONFIGURATION_SET;
using CDT::FIL::KIND_JOB;
using CDT::FIL::KIND_STATION_LIST;
using CDT::FIL::KIND_TEMP_COORDINATE_SYSTEM;
using CDT::FIL::KIND_TRANSFORMATION_SET;

// The directory of this kind serves as the root of a device: jobFilePath confines job files to it,
// and FTR_SetupList lets the peer give its own pattern below it.
constexpr unsigned char KIND_FREE_PATH = 200;

// The one plain upload of the process, built at the first call. Set-up, block and abort calls find
// their common state here.
FTR::UploadC& fileUpload()
{
    static FTR::UploadC upload;
    return upload;
}

FTR::DownloadC& fileDownload()
{
    static FTR::DownloadC download;
    return download;
}

FTR::ListC& fileList()
{
    static FTR::ListC list;
    return list;
}

// A job download in progress. A non-empty file list marks the session as taken, whether or not a
// single file is being transferred at the moment.
struct JobDownloadT {
    FTR::DownloadC transfer;
    unsigned char device = 0;
    // The list as the application side answered it; the peer picks from it by a number that starts
    // at 1.
    std::vector<CSC::AXC::JobFileEntryT> files;
};

JobDownloadT& jobDownload()
{
    static JobDownloadT job;
    return job;
}

// A job upload in progress. A file count other than 0 marks the session as taken; set-up stores
// the count and CSV_AbortUploadJob puts it back to 0.
struct JobUploadT {
    FTR::UploadC transfer;
    unsigned char device = 1;
    unsigned short files = 0;
};

JobUploadT& jobUpload()
{
    static JobUploadT job;
    return job;
}

// The range is checked before the cast to the device enumeration, and the controller for null
// before it is used, so the order of the conditions matters. Without a hardware controller no
// device counts as present.
bool devicePresent(int32_t device)
{
    BSS::HAL::HardwareControllerC* hardware = OrdexControllerC::getCommonHwController();
    return device >= BSS::HAL::MEM_INTERNAL && device <= BSS::HAL::MEM_FLASH && hardware != nullptr &&
           hardware->getMemDeviceController()->isAvailable(static_cast<BSS::HAL::MemDeviceType>(device));
}

// The existing directory of a file kind on a present device.
bool kindDirectory(int32_t device, int32_t kind, std::string& directory)
{
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    // The kind must fit a byte before it is narrowed: 256 would otherwise become 0 and select the
    // directory of another kind.
    if (!devicePresent(device) || kind < 0 || kind > 255 ||
        !CDT::FIL::PathMapC::getPath(static_cast<unsigned char>(device), static_cast<unsigned char>(kind), path)) {
        return false;
    }
    // With an error code the check does not throw; a path that cannot be examined counts as no
    // directory, and the caller's string stays untouched.
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        return false;
    }
    directory = path;
    return true;
}

// Cuts each 16-bit unit to its low byte, so 0x0041 gives 'A' and 0x0141 gives the same. A null
// pointer gives an empty text. Set names are compared and listed in this form.
std::string narrow(const char16_t* wide)
{
    std::string text;
    for (; wide != nullptr && *wide != 0; ++wide) {
        text.push_back(static_cast<char>(*wide));
    }
    return text;
}

// Failure is ignored on purpose of the callers' flow: the file may not exist, as with the ".old"
// file of takeInStations, and the error code keeps the call from throwing.
void removeFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
}

// Checks the header of the uploaded set, has the transfer object store it, and reactivates it if
// it replaced the active one. The uploaded file is removed on each path, since it is only a
// carrier for the set.
unsigned short takeInConfigSet(const std::string& path)
{
    CCF::InfoConfigC info;
    // The header comes first because the element below takes its name from it; a file without a
    // readable header is dropped and answered with 3.
    if (CCF::ConfigSetWrapperC().readExportableHeader(path.c_str(), info) != CPI::RC_OK) {
        removeFile(path);
        return TRANSFER_FUNCTIONS_CODE_INVALID_RESULT;
    }
    CDT::DatControllerC* data = OrdexControllerC::getDatController();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    CDT::TransferConfigurationElementC element;
    element.setDevice(CDT::DEVICE_RAM_DISK);
    element.setFileName(std::filesystem::path(path).filename().c_str());
    element.setName(info.getName());
    // A size that cannot be read is passed as 0 and does not stop the transfer.
    element.setSize(error ? 0 : static_cast<uint32_t>(size));
    bool activeReplaced = false;
    // Without a data controller the result is RC_FATAL, which ends as code 26 below, after the
    // file has been removed.
    const long result = data == nullptr ? CPI::RC_FATAL
                                        : data->getTransferObject()->transferConfigurationElement(
                                              element, CDT::DEVICE_RAM_DISK, true, path.c_str(), &activeReplaced);
    removeFile(path);
    // RC_SET_INCOMPL counts as success here: the set goes on to the activation check like a
    // complete one.
    if (result != CPI::RC_OK && result != CPI::RC_SET_INCOMPL) {
        return result == CDT::TransferC::RC_TRANSFER_NO_SPACE ? CODE_NO_MEMORY : TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    if (activeReplaced) {
        // The stored set replaced the active one: the peer hears whether it
        // will also be the one in use.
        OrdexControllerC* server = OrdexControllerC::getCommonOrdexController();
        // A failed activation answers 26 although the set has already been stored, so the code
        // does not mean that nothing changed.
        if (server == nullptr || server->activateUserConfigSet(narrow(info.getName()).c_str()) != CPI::RC_OK) {
            return TRANSFER_FUNCTIONS_CODE_FAILED;
        }
    }
    return 0;
}

// Asks the application side to load the uploaded file and waits for the answer up to the exchange
// timeout. The file is removed only after that wait, because the load request names it.
unsigned short takeInCoordinateSystems(const std::string& path)
{
    CSC::AXC::AblExchangeControllerC* exchange = CMN::CommonSystemAccessorC::getAblExchangeController();
    CSC::AXC::ExchangeLoadInformationC info;
    // The name must stay the same as the fixed name FTR_SetupUpload gives a transformation set.
    info.setRequest(1, "trfset.dat");
    const bool loaded = exchange != nullptr && exchange->requestLoad(info, COM_GetExchangeTimeout()) == CPI::RC_OK;
    removeFile(path);
    (void)CDT::FIL::PathMapC::removeTempCoordinateSystemDir(RAM_DISK); // the next upload uses one left behind
    return loaded ? 0 : TRANSFER_FUNCTIONS_CODE_FAILED;
}

// The uploaded station list joins the interface controller's stations
// (same names replaced); the file goes in any case.
unsigned short takeInStations(const std::string& path)
{
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    CCF::ITF::CommonInterfControllerC* interfaces =
        configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr;
    // Starts as a failure, so a missing interface controller or an unreadable list ends in 26
    // without a branch of its own.
    long merged = CPI::RC_NOTOK;
    {
        // The inner scope destroys the station list before its file is removed below.
        CDT::FIL::StationListC stations;
        if (interfaces != nullptr && stations.setup(path.c_str())) {
            merged = interfaces->getStationProxyCollection()->merge(stations, true);
        }
    }
    // A file that is no station list was set aside by the list.
    removeFile(path);
    removeFile(path + ".old");
    return merged == CPI::RC_OK ? 0 : TRANSFER_FUNCTIONS_CODE_FAILED;
}

// Translates the file kind of the application side's list into the type number the peer sees: 1
// gives 103, 2 gives 104, 3 gives 106, and the rest 105. Type 106 selects the code list directory,
// and type 105 has its own naming rules in CSV_SetupUploadJobFile.
unsigned short fileTypeOf(uint8_t listType)
{
    switch (listType) {
    case 1:
        return 103;
    case 2:
        return 104;
    case 3:
        return 106;
    default:
        return 105;
    }
}

// The application side names a job's files from the drive root or with
// the root in front; either way they must lie on the job's device.
bool jobFilePath(unsigned char device, const char* named, std::string& path)
{
    std::string root;
    if (!kindDirectory(device, KIND_FREE_PATH, root)) {
        return false;
    }
    // Strips the root if it is there: with a root of "/d/", both "/d/job/a.dat" and "job/a.dat"
    // become "job/a.dat", and confineName then builds and checks the full path.
    const char* relative = std::strncmp(named, root.c_str(), root.size()) == 0 ? named + root.size() : named;
    return CDT::FIL::PathMapC::confineName(root, relative, path);
}

// Shared by the plain and the job download. Block 0 is the peer's closing message: it is passed to
// the transfer, returns no data and closes the session whatever its result.
unsigned short readBlock(FTR::DownloadC& transfer, unsigned short block, TRANSFER_BLOCK& data)
{
    // Cleared first, so a refused or failed block goes back with length 0 and no remains of an
    // earlier one.
    data = TRANSFER_BLOCK{};
    if (!transfer.open) {
        return COM_ConvertRc(CDT::FIL::RC_FILE_NOT_SET_UP);
    }
    const long result = transfer.execute(block);
    if (block == 0) {
        transfer.open = false;
        return COM_ConvertRc(result);
    }
    // An error in a numbered block leaves the transfer open; the peer can go on, send block 0 or
    // abort.
    if (result != CPI::RC_OK) {
        return COM_ConvertRc(result);
    }
    const CDT::FIL::FileDownloadC::TransferInformationT& info = transfer.getTransferInformation();
    // The length bounds the copy into the fixed block buffer, so a length above the maximum is
    // turned into 0 and nothing is copied.
    data.length = info.length <= TRANSFER_MAX_BLOCKSIZE ? info.length : 0;
    std::memcpy(data.data, info.buffer, data.length);
    return 0;
}

// Shared by the plain and the job upload. Block 0 closes the transfer, and so does a short write;
// after other errors it stays open until the peer closes or aborts it.
unsigned short writeBlock(FTR::UploadC& transfer, unsigned short block, const TRANSFER_BLOCK& data)
{
    if (!transfer.open) {
        return COM_ConvertRc(CDT::FIL::RC_FILE_NOT_SET_UP);
    }
    const long result = transfer.execute(block, data.length, data.data);
    if (block == 0 || result == CDT::FIL::RC_FILE_SHORT_WRITE) {
        transfer.open = false;
    }
    return COM_ConvertRc(result);
}

// Ends the base transfer and the open flag together; the flag alone would let a new set-up run
// over a transfer still in progress.
void closeUpload(FTR::UploadC& transfer)
{
    transfer.abort();
    transfer.open = false;
}

} // namespace

// Opens the one file list with a search pattern that depends on the kind: the peer's own pattern
// below the device root, a fixed extension for configuration sets, or the extension that belongs
// to the kind. FTR_List then hands out the matches.
unsigned short FTR_SetupList(int32_t device, int32_t kind, const char* path)
{
    FTR::ListC& list = fileList();
    if (list.open) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    std::string directory;
    if (!kindDirectory(device, kind, directory)) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    std::string pattern;
    if (kind == KIND_FREE_PATH) {
        if (!CDT::FIL::PathMapC::confineName(directory, path, pattern)) {
            return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
        }
    } else if (kind == KIND_CONFIGURATION_SET) {
        // Sets carry another extension on the RAM disk than on the other devices. The pattern is
        // appended directly, so the directory text must end with a separator.
        pattern = directory + (device == RAM_DISK ? "*.ffg" : "*.xfg");
    } else {
        // addFileExtensionWildcard extends the text in place, so it needs a buffer of full path
        // capacity instead of the string.
        char wildcard[CDT::FIL::PathMapC::PATH_CAPACITY];
        std::snprintf(wildcard, sizeof wildcard, "%s", directory.c_str());
        CDT::FIL::PathMapC::addFileExtensionWildcard(static_cast<unsigned char>(kind), wildcard);
        pattern = wildcard;
    }
    const long result = list.setup(pattern.c_str());
    list.open = result == CPI::RC_OK;
    return COM_ConvertRc(result);
}

// Hands out one directory entry a call. The first call after set-up must pass 0 and later ones a
// number other than 0; otherwise the answer is the out-of-sequence code. `last` becomes 1 with the
// final entry, or at once when nothing matches.
unsigned short FTR_List(unsigned short next, unsigned short& last, FTR_DIRINFO& info)
{
    info = FTR_DIRINFO{};
    last = 0;
    FTR::ListC& list = fileList();
    if (!list.open) {
        return COM_ConvertRc(CDT::FIL::RC_FILE_NOT_SET_UP);
    }
    if (!list.isFirstMessage() && next == 0) {
        return COM_ConvertRc(CDT::FIL::RC_FILE_OUT_OF_SEQUENCE);
    }
    if (list.isFirstMessage() && next != 0) {
        return COM_ConvertRc(CDT::FIL::RC_FILE_OUT_OF_SEQUENCE);
    }
    unsigned long matches = 0;
    if (const long counted = list.getNumFileMatches(matches); counted != CPI::RC_OK) {
        return COM_ConvertRc(counted);
    }
    // No match is not an error: the reply is code 0 with an empty entry and `last` set.
    if (matches == 0) {
        last = 1;
        return 0;
    }
    // Just the difference between first and next counts: a `next` of 7 is passed on as 1, so the
    // peer cannot jump to an entry.
    const long result = list.execute(next == 0 ? 0 : 1);
    if (result != CPI::RC_OK) {
        return COM_ConvertRc(result);
    }
    const CDT::FIL::FileListC::FileInformationT& file = list.getFileInformation();
    // At most 80 characters of the name are taken, and the size of the destination limits it
    // further.
    std::snprintf(info.name, sizeof info.name, "%.80s", file.name);
    info.size = file.size;
    info.hour = file.lastWriteTime.hour;
    info.minute = file.lastWriteTime.minute;
    info.second = file.lastWriteTime.second;
    info.hundredths = file.lastWriteTime.hundredths;
    info.date.day = file.lastWriteTime.day;
    info.date.month = file.lastWriteTime.month;
    // Two digits are kept, so 2024 is sent as 24. FTR_Delete adds 2000 to go the other way.
    info.date.year = static_cast<uint8_t>(file.lastWriteTime.year % 100);
    last = file.lastFile != 0 ? 1 : 0;
    return 0;
}

// Needed after a complete list too, since reaching the last entry does not free the list for the
// next set-up.
unsigned short FTR_AbortList()
{
    fileList().abort();
    fileList().open = false;
    return 0;
}

// Deletes files by pattern, or a configuration set on the RAM disk through the configurator.
// `count` tells how many went; code 0 with a count of 0 means that nothing matched.
unsigned short FTR_Delete(int32_t device, int32_t kind, const FTR_MODDATE& date, const char* name,
                          unsigned short& count)
{
    count = 0;
    // Month 0 stands for no date, and the file deletion then gets a null limit. The configuration
    // set branch does not use the date.
    const bool dated = date.month != 0;
    BSS::TIM::YmdhmsC limit;
    limit.year = static_cast<uint16_t>(2000 + date.year);
    limit.month = date.month;
    limit.day = date.day;
    // The limit lies at the last second of the given day: year 24, month 3, day 5 becomes
    // 2024-03-05 23:59:59.
    limit.hour = 23;
    limit.minute = 59;
    limit.second = 59;
    if (device == RAM_DISK && kind == KIND_CONFIGURATION_SET) {
        CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
        if (configurator == nullptr || name == nullptr) {
            return TRANSFER_FUNCTIONS_CODE_FAILED;
        }
        std::string wanted(name);
        // The peer sends a file name while sets are known by name, so the text from the last dot
        // on is dropped: "Road.xfg" looks for "Road". Without a dot the whole name is kept.
        wanted = wanted.substr(0, wanted.rfind('.'));
        CCF::ConfigSetListC sets;
        configurator->getConfigSetList(RAM_DISK, sets);
        long result = CPI::RC_OK;
        for (size_t i = 0; i < sets.size(); ++i) {
            if (narrow(sets[i].getName()) != wanted) {
                continue;
            }
            result = configurator->deleteUserConfig(sets[i], false);
            if (result == CPI::RC_OK) {
                // Set to 1 and not counted up, so this branch reports at most one deletion.
                count = 1;
            }
        }
        return COM_ConvertRc(result);
    }
    std::string directory;
    std::string pattern;
    if (!kindDirectory(device, kind, directory) || !CDT::FIL::PathMapC::confineName(directory, name, pattern)) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    count = CDT::FIL::FileDeleteC().execute(pattern.c_str(), dated ? &limit : nullptr);
    return 0;
}

// Opens the one plain upload. On the RAM disk some kinds are written under a fixed name and the
// peer's name is ignored, because FTR_Upload or the reader of the file expects it there; other
// files keep the peer's name, confined to the directory of their kind.
unsigned short FTR_SetupUpload(int32_t device, int32_t kind, const char* name, unsigned short blocks)
{
    FTR::UploadC& upload = fileUpload();
    if (upload.open) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    std::string directory;
    if (!kindDirectory(device, kind, directory)) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    std::string path;
    const char* fixedName = nullptr;
    if (device == RAM_DISK) {
        switch (kind) {
        case KIND_CONFIGURATION_SET:
            fixedName = "temp.xfg";
            break;
        case KIND_ANTENNA_LIST:
            // FTR_Upload has no step of its own for this kind, so the file stays under this name
            // after its last block.
            fixedName = "list2.ant";
            break;
        // Transformation sets go to a temporary directory that is made first;
        // takeInCoordinateSystems removes it again after the load.
        case KIND_TRANSFORMATION_SET: {
            char temporary[CDT::FIL::PathMapC::PATH_CAPACITY];
            if (!CDT::FIL::PathMapC::createTempCoordinateSystemDir(RAM_DISK) ||
                !CDT::FIL::PathMapC::getPath(RAM_DISK, KIND_TEMP_COORDINATE_SYSTEM, temporary)) {
                return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
            }
            directory = temporary;
            fixedName = "trfset.dat";
            break;
        }
        case KIND_STATION_LIST:
            fixedName = "stationZento2.fil";
            break;
        default:
            break;
        }
    }
    if (fixedName != nullptr) {
        path = directory + fixedName;
    } else if (!CDT::FIL::PathMapC::confineName(directory, name, path)) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    const long result = upload.setup(path.c_str(), blocks);
    if (result != CPI::RC_OK) {
        return COM_ConvertRc(result);
    }
    // Set only after the base set-up succeeded, so a failed one leaves the upload free for another
    // attempt.
    upload.open = true;
    upload.device = static_cast<unsigned char>(device);
    upload.kind = static_cast<unsigned char>(kind);
    upload.blocks = blocks;
    return 0;
}

// Writes a block and, after the last one of certain RAM disk files, takes the file in before
// answering. With 3 blocks announced, blocks 1 and 2 answer for the write alone, while the answer
// to block 3 is the result of the take-in.
unsigned short FTR_Upload(unsigned short block, const TRANSFER_BLOCK& data)
{
    FTR::UploadC& upload = fileUpload();
    const unsigned short code = writeBlock(upload, block, data);
    if (code != 0 || block == 0 || block != upload.blocks || upload.device != RAM_DISK) {
        return code;
    }
    // Copied into a string before the transfer is closed, so the path no longer depends on the
    // upload object.
    const std::string path = upload.getFileNameDevice();
    switch (upload.kind) {
    case KIND_CONFIGURATION_SET:
        // The transfer is closed before the file is read and removed. A block 0 sent afterwards
        // therefore gets the not-set-up code.
        closeUpload(upload);
        return takeInConfigSet(path);
    case KIND_TRANSFORMATION_SET:
        closeUpload(upload);
        return takeInCoordinateSystems(path);
    case KIND_STATION_LIST:
        closeUpload(upload);
        return takeInStations(path);
    default:
        return code;
    }
}

unsigned short FTR_AbortUpload()
{
    closeUpload(fileUpload());
    return 0;
}

// Opens the one plain download and reports its number of blocks. A configuration set on the RAM
// disk is not a ready file: it is found by name, packed into one, and that file is then
// downloaded.
unsigned short FTR_SetupDownload(int32_t device, int32_t kind, const char* name, unsigned short blockSize,
                                 unsigned short& blocks)
{
    blocks = 0;
    FTR::DownloadC& download = fileDownload();
    if (download.open) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    std::string directory;
    if (!kindDirectory(device, kind, directory)) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    std::string path;
    if (device == RAM_DISK && kind == KIND_CONFIGURATION_SET) {
        CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
        if (configurator == nullptr || name == nullptr) {
            return TRANSFER_FUNCTIONS_CODE_INVALID_RESULT;
        }
        std::string wanted(name);
        // As in FTR_Delete, the peer's extension is cut off before set names are compared.
        wanted = wanted.substr(0, wanted.rfind('.'));
        CCF::ConfigSetListC sets;
        configurator->getConfigSetList(RAM_DISK, sets);
        const CCF::InfoConfigC* found = nullptr;
        for (size_t i = 0; i < sets.size(); ++i) {
            if (narrow(sets[i].getName()) == wanted) {
                // The search runs to the end, so among equal names the last one is taken.
                found = &sets[i];
            }
        }
        if (found == nullptr) {
            return TRANSFER_FUNCTIONS_CODE_INVALID_RESULT;
        }
        // Packing works on a copy of the list entry, and the file name below is read from that
        // same copy.
        CCF::InfoConfigC info = *found;
        if (CCF::ConfigSetWrapperC().packConfigSet(info, RAM_DISK, directory.c_str()) != CPI::RC_OK) {
            return 1;
        }
        path = directory + info.getFileName() + ".xfg";
    } else if (!CDT::FIL::PathMapC::confineName(directory, name, path)) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    const long result = download.setup(path.c_str(), blockSize);
    if (result != CPI::RC_OK) {
        return COM_ConvertRc(result);
    }
    // From here on a second set-up is refused until block 0 or FTR_AbortDownload.
    download.open = true;
    blocks = download.getTransferInformation().blocks;
    return 0;
}

unsigned short FTR_Download(unsigned short block, TRANSFER_BLOCK& data)
{
    return readBlock(fileDownload(), block, data);
}

unsigned short FTR_AbortDownload()
{
    fileDownload().abort();
    fileDownload().open = false;
    return 0;
}

// Starts a job download: the application side is asked which files belong to the job, and the list
// is kept for CSV_SetupDownloadJobFile. The session lasts until CSV_AbortDownloadJob, even after
// the last file has been sent.
unsigned short CSV_SetupDownloadJob(int32_t device, int32_t include, const char* job, unsigned short& files)
{
    files = 0;
    JobDownloadT& download = jobDownload();
    if (!download.files.empty()) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    if (!devicePresent(device) || job == nullptr) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    CSC::AXC::AblExchangeControllerC* exchange = CMN::CommonSystemAccessorC::getAblExchangeController();
    CSC::AXC::ExchangeJobFileListC list;
    list.setRequest(static_cast<unsigned char>(device), static_cast<unsigned char>(include), job);
    // The request can block for the exchange timeout; a missing controller is answered the same
    // way as no answer, with 6.
    if (exchange == nullptr || exchange->requestJobFileList(list, COM_GetExchangeTimeout()) != CPI::RC_OK) {
        return CODE_TIME_OUT;
    }
    // An answer that arrived but reports an error or has no files gives 3, and the session stays
    // free.
    if (list.getResult() != 0 || list.getFileList().empty()) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_RESULT;
    }
    download.files = list.getFileList();
    download.device = static_cast<unsigned char>(device);
    files = static_cast<unsigned short>(download.files.size());
    return 0;
}

// Opens one file of the job and tells the peer its type, its name and its blocks. `name` must hold
// SERVICE_TEXT_SIZE bytes; the outputs are cleared first, so a refused call leaves them empty.
unsigned short CSV_SetupDownloadJobFile(unsigned short file, unsigned short blockSize, int32_t& type, char* name,
                                        unsigned short& blocks)
{
    type = 0;
    name[0] = '\0';
    blocks = 0;
    JobDownloadT& download = jobDownload();
    // Files count from 1. Without a session the list is empty, so this check refuses any number.
    if (file == 0 || file > download.files.size()) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    // Moving on to another file drops the one in progress, even if the steps below then fail. The
    // peer need not send block 0 in between.
    download.transfer.abort();
    download.transfer.open = false;
    const CSC::AXC::JobFileEntryT& entry = download.files[file - 1];
    std::string path;
    if (!jobFilePath(download.device, entry.path, path)) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    const long result = download.transfer.setup(path.c_str(), blockSize);
    if (result == CDT::FIL::RC_FILE_NOT_READABLE) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    if (result != CPI::RC_OK) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_RESULT;
    }
    download.transfer.open = true;
    const unsigned short fileType = fileTypeOf(entry.kind);
    char directory[CDT::FIL::PathMapC::PATH_CAPACITY];
    // The peer gets the name relative to the directory of the file's type, which keeps
    // subdirectories; if that cannot be formed, the bare file name is sent.
    if (!CDT::FIL::PathMapC::getPath(download.device, fileType == 106 ? KIND_CODE_LIST : KIND_JOB,
                                     directory) ||
        BSS::HAL::PathMapC::generateRelativFileName(path.c_str(), directory, {name, SERVICE_TEXT_SIZE}) != CPI::RC_OK) {
        std::snprintf(name, SERVICE_TEXT_SIZE, "%s", std::filesystem::path(path).filename().c_str());
    }
    type = fileType;
    blocks = download.transfer.getTransferInformation().blocks;
    return 0;
}

unsigned short CSV_DownloadJob(unsigned short block, TRANSFER_BLOCK& data)
{
    return readBlock(jobDownload().transfer, block, data);
}

// The one place that empties the file list and with it lets a new job download start.
unsigned short CSV_AbortDownloadJob()
{
    JobDownloadT& download = jobDownload();
    download.transfer.abort();
    download.transfer.open = false;
    download.files.clear();
    return 0;
}

// Starts a job upload by noting its device and file count. The job name is not used, as each file
// brings its own name. A count of 0 leaves the session free, and no file can then be set up.
unsigned short CSV_SetupUploadJob(int32_t device, const char*, unsigned short files)
{
    JobUploadT& upload = jobUpload();
    if (upload.files != 0) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    if (!devicePresent(device)) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    upload.device = static_cast<unsigned char>(device);
    upload.files = files;
    return 0;
}

// Opens one file of the announced job for writing. Type 106 goes to the code list directory and
// the rest to the job directory; type 105 may also name subdirectories or, with "..\" in front,
// the directory above.
unsigned short CSV_SetupUploadJobFile(unsigned short file, int32_t type, const char* name, unsigned short blocks)
{
    JobUploadT& upload = jobUpload();
    if (file == 0 || file > upload.files) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    std::string directory;
    if (!kindDirectory(upload.device, type == 106 ? KIND_CODE_LIST : KIND_JOB, directory)) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    std::string path;
    // With a job directory of "/d/job/", the name "..\a.txt" becomes "a.txt" below "/d/". The
    // prefix is cut off here because confineName works from the directory it is given, so the
    // higher directory must be passed as the new limit.
    if (type == 105 && name != nullptr && std::strncmp(name, "..\\", 3) == 0) {
        // "..\" names the directory above the job directory.
        const std::string above = std::filesystem::path(directory).parent_path().parent_path().string() + "/";
        if (!CDT::FIL::PathMapC::confineName(above, name + 3, path)) {
            return TRANSFER_FUNCTIONS_CODE_FAILED;
        }
    } else if ((type == 105 && name != nullptr && name[0] == '.') || !CDT::FIL::PathMapC::confineName(directory, name, path)) {
        return type == 105 ? TRANSFER_FUNCTIONS_CODE_FAILED : TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    // Closed only after the name was accepted, so a refused name leaves the file in progress as it
    // was.
    closeUpload(upload.transfer);
    // A job's files may lie in directories of their own, made as they come.
    const long result = upload.transfer.setup(path.c_str(), blocks, type == 105);
    if (result != CPI::RC_OK) {
        return COM_ConvertRc(result);
    }
    upload.transfer.open = true;
    return 0;
}

unsigned short CSV_UploadJob(unsigned short block, const TRANSFER_BLOCK& data)
{
    return writeBlock(jobUpload().transfer, block, data);
}

// Ends the file in progress and the whole session; the count of 0 is what allows the next
// CSV_SetupUploadJob.
unsigned short CSV_AbortUploadJob()
{
    JobUploadT& upload = jobUpload();
    closeUpload(upload.transfer);
    upload.device = 1;
    upload.files = 0;
    return 0;
}

} // namespace COM

namespace COM {

namespace CSV {

// The objects of one list, built whole at its set-up and handed out in turn.
class ObjectListC {
public:
    virtual ~ObjectListC() = default;
    std::vector<CSV_LIST_ENTRY> entries;
    // Index of the entry to hand out next; equal to the size once all are gone.
    size_t next = 0;
    bool open = false;
};

} // namespace CSV

namespace {

constexpr unsigned short TRANSFER_FUNCTIONS_CODE_NOT_IMPLEMENTED = 5;
constexpr unsigned short CODE_FATAL = 4;
// Not a place to search but a choice: with this device CSV_SetupList kind 7 lists what is loaded.
// The number must still pass the device check there.
constexpr unsigned char LOADED_APPS_DEVICE = 3;
// Model files are listed by the first 30 characters of their model name.
constexpr size_t MODEL_NAME_LENGTH = 30;

CSV::ObjectListC& objectList()
{
    static CSV::ObjectListC list;
    return list;
}

// Fills the fixed text fields of an entry; longer texts are cut to the field size and stay
// terminated.
CSV_LIST_ENTRY entryOf(const std::string& name, const std::string& information, unsigned short number1 = 0,
                       unsigned short number2 = 0, const std::string& extra = std::string())
{
    CSV_LIST_ENTRY entry;
    std::snprintf(entry.name, sizeof entry.name, "%s", name.c_str());
    std::snprintf(entry.information, sizeof entry.information, "%s", information.c_str());
    entry.number1 = number1;
    entry.number2 = number2;
    std::snprintf(entry.extra, sizeof entry.extra, "%s", extra.c_str());
    return entry;
}

// Entries the application side knows (jobs, languages, system information).
unsigned short listFromApplication(int32_t device, int32_t kind, std::vector<CSV_LIST_ENTRY>& entries)
{
    CSC::AXC::AblExchangeControllerC* exchange = CMN::CommonSystemAccessorC::getAblExchangeController();
    CSC::AXC::ExchangeSystemInformationC info;
    // Kinds 0, 256 and 512 all ask for jobs; the high byte goes along as the third request value,
    // so 512 is sent as kind 0 with 2.
    const bool jobs = kind % 256 == 0;
    info.setRequest(static_cast<unsigned char>(device), static_cast<unsigned char>(jobs ? 0 : kind),
                    static_cast<unsigned char>(jobs ? kind / 256 : 0));
    if (exchange == nullptr || exchange->requestSystemInformationData(info, COM_GetExchangeTimeout()) != CPI::RC_OK) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_RESULT;
    }
    for (const CSC::AXC::SystemInformationEntryT& e : info.getEntries()) {
        if (jobs) {
            char time[40];
            // Day, month, year, time and hundredths run together: 5 March of year 24 at 14:07:09
            // and 50 hundredths gives "050324140709.50".
            std::snprintf(time, sizeof time, "%02u%02u%02u%02u%02u%02u.%02u", e.day, e.month, e.year, e.hour, e.minute,
                          e.second, e.hundredths);
            entries.push_back(entryOf(e.name, e.text, 0, 0, time));
        } else if (kind == 6) {
            // Here the application's name goes into the information field, under the fixed name
            // "System".
            entries.push_back(entryOf("System", e.name, e.number1, e.number2));
        } else if (kind == 8) {
            entries.push_back(entryOf(e.name, e.text, e.number1, e.number2));
        } else {
            entries.push_back(entryOf(e.name, e.text));
        }
    }
    return 0;
}

unsigned short listConfigSets(int32_t device, std::vector<CSV_LIST_ENTRY>& entries)
{
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    if (configurator == nullptr) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_RESULT;
    }
    CCF::ConfigSetListC sets;
    configurator->getConfigSetList(static_cast<unsigned char>(device), sets);
    for (size_t i = 0; i < sets.size(); ++i) {
        std::string file = sets[i].getFileName();
        // Keeps the file name without its extension and at most 8 characters of it: "SET1.xfg"
        // gives "SET1", "LONGNAME12.xfg" gives "LONGNAME". Without a dot the limit of 8 still
        // applies.
        file = file.substr(0, std::min(file.rfind('.'), size_t{8}));
        entries.push_back(entryOf(narrow(sets[i].getName()), file));
    }
    return 0;
}

// The applications loaded (device 3) or loadable from the device's
// application directory.
unsigned short listApplications(int32_t device, std::vector<CSV_LIST_ENTRY>& entries)
{
    LOD::CommonLoaderC* loader = CMN::CommonSystemAccessorC::getCommonLoader();
    std::vector<LOD::APP::ApplicationPtr> apps;
    std::string directory;
    if (loader == nullptr) {
        return CODE_FATAL;
    }
    // Three cases in one: loaded applications, loadable ones from the device's directory, or
    // RC_NOTOK if that directory does not exist. The last ends as code 4 like a loader error.
    const long rc = device == LOADED_APPS_DEVICE
                        ? loader->getAppLoadManager()->getLoadedApps(&apps)
                        : kindDirectory(device, KIND_APPLICATION, directory)
                              ? loader->getAppLoadManager()->getLoadableApps(directory.c_str(), &apps)
                              : CPI::RC_NOTOK;
    if (rc != CPI::RC_OK) {
        return CODE_FATAL;
    }
    for (const LOD::APP::ApplicationPtr& app : apps) {
        // The minor code goes into the first number and the major into the second, the reverse of
        // the order listFirmware uses for files on the card.
        entries.push_back(entryOf(app->getShortName(), "", static_cast<unsigned short>(app->getVersion().getMinorCode()),
                                  static_cast<unsigned short>(app->getVersion().getMajorCode())));
    }
    return 0;
}

// Firmware: the upload files on the CF card, or the parts the configurator
// has loaded.
unsigned short listFirmware(int32_t device, std::vector<CSV_LIST_ENTRY>& entries)
{
    if (device == TRANSFER_FUNCTIONS_CF_CARD) {
        LOD::CommonUploadC* upload = CMN::CommonSystemAccessorC::getCommonUploadInstance();
        if (upload == nullptr) {
            return TRANSFER_FUNCTIONS_CODE_INVALID_RESULT;
        }
        LOD::FileInfo file;
        // The loop ends at the first result other than RC_OK, whether the files are used up or one
        // could not be read; the session is closed after it in both cases.
        for (long r = upload->getFirstUploadFileFromCF(file, CDT::DEVICE_CF_CARD); r == CPI::RC_OK;
             r = upload->getNextUploadFileFromCF(file, CDT::DEVICE_CF_CARD)) {
            const std::string name = file.szFileName;
            // Cut at the first dot, so "A.1.fw" is listed as "A".
            entries.push_back(entryOf(file.szObjectName, name.substr(0, name.find('.')), file.uiMajorVersion,
                                      file.uiMinorVersion));
        }
        upload->endOfFileListSession();
        return 0;
    }
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    if (configurator == nullptr) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_RESULT;
    }
    CCF::CommonConfiguratorC::LoadedFirmwareT kind{};
    SDI::VersionInfoC version;
    // `first` is true for the opening call only, which starts the configurator's walk; the loaded
    // part's number serves as the entry's name and the build number goes into the extra text.
    for (bool first = true; configurator->getLoadedFirmware(first, kind, version) == CPI::RC_OK; first = false) {
        entries.push_back(entryOf(std::to_string(kind), "", version.getRelease(), version.getVersion(),
                                  std::to_string(version.getBuildNumber())));
    }
    return 0;
}

// Geoid models (kind 102) or country grids (kind 113) by their headers.
unsigned short listModels(int32_t device, unsigned char kind, std::vector<CSV_LIST_ENTRY>& entries)
{
    std::string directory;
    if (!kindDirectory(device, kind, directory)) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_RESULT;
    }
    for (const CDT::FIL::ModelFileT& file : CDT::FIL::findModelFiles(directory, kind)) {
        // Without the extension (".gem", ".tesl").
        entries.push_back(entryOf(file.fileName.substr(0, file.fileName.rfind('.')),
                                  file.modelName.substr(0, MODEL_NAME_LENGTH)));
    }
    return 0;
}

} // namespace

// Collects all entries of a kind at once and opens the list only if that succeeded. A failure
// leaves it closed, so the peer can set up again without an abort. An empty result still opens it.
unsigned short CSV_SetupList(int32_t device, int32_t kind)
{
    CSV::ObjectListC& list = objectList();
    if (list.open) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    if (!devicePresent(device)) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    // Collected in a local list, so a kind that fails halfway leaves nothing behind in the shared
    // one.
    std::vector<CSV_LIST_ENTRY> entries;
    unsigned short code = 0;
    switch (kind) {
    case 0:
    case 256:
    case 512:
    case 2:
    case 4:
    case 6:
    case 8:
        code = listFromApplication(device, kind, entries);
        break;
    case 1:
        code = listConfigSets(device, entries);
        break;
    case 5:
        code = listFirmware(device, entries);
        break;
    case 7:
        code = listApplications(device, entries);
        break;
    case 10:
        code = listModels(device, CDT::FIL::KIND_GEOID_MODEL, entries);
        break;
    case 11:
        code = listModels(device, CDT::FIL::KIND_COUNTRY_GRID, entries);
        break;
    // Known kinds without a list answer 5, while unknown numbers answer 2.
    case 3:
    case 9:
        code = TRANSFER_FUNCTIONS_CODE_NOT_IMPLEMENTED;
        break;
    default:
        code = TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
        break;
    }
    if (code == 0) {
        list.entries = std::move(entries);
        list.next = 0;
        list.open = true;
    }
    return code;
}

// Hands out the next entry. Once all are gone, each further call answers 0 with an empty entry,
// and that is how the peer sees the end.
unsigned short CSV_List(CSV_LIST_ENTRY& entry)
{
    entry = CSV_LIST_ENTRY{};
    CSV::ObjectListC& list = objectList();
    if (!list.open) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    if (list.next < list.entries.size()) {
        entry = list.entries[list.next++];
    }
    return 0;
}

// Also needed after the end was reached, because CSV_SetupList refuses while the list is open.
unsigned short CSV_AbortList()
{
    CSV::ObjectListC& list = objectList();
    list.entries.clear();
    list.next = 0;
    list.open = false;
    return 0;
}

// Deletes a job (kind 0) or unloads an object (kind 6) through the application side, and unloads
// an application (kind 7) through the loader. The first two share the evaluation at the end; the
// third answers directly.
unsigned short CSV_Delete(int32_t device, int32_t kind, const char* name)
{
    if (!devicePresent(device) || name == nullptr) {
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    CSC::AXC::AblExchangeControllerC* exchange = CMN::CommonSystemAccessorC::getAblExchangeController();
    // Starts as a failure, so a missing exchange controller ends in 26, and the answer value read
    // in that case is not looked at.
    long requested = CPI::RC_NOTOK;
    int32_t answered = 0;
    switch (kind) {
    case 0: {
        CSC::AXC::ExchangeDatabaseActionC action;
        action.setAction(2);
        action.setDevice(static_cast<unsigned char>(device));
        action.setName(0, name);
        if (exchange != nullptr) {
            requested = exchange->requestDatabaseAction(action, COM_GetExchangeTimeout());
        }
        answered = action.getResult();
        break;
    }
    case 6: {
        CSC::AXC::ExchangeUnloadInformationC unload;
        unload.setRequest(0, name);
        if (exchange != nullptr) {
            requested = exchange->requestUnload(unload, COM_GetExchangeTimeout());
        }
        answered = unload.getResult();
        break;
    }
    case 7: {
        LOD::CommonLoaderC* loader = CMN::CommonSystemAccessorC::getCommonLoader();
        std::vector<LOD::APP::ApplicationPtr> apps;
        if (loader == nullptr || loader->getAppLoadManager()->getLoadedApps(&apps) != CPI::RC_OK) {
            return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
        }
        for (LOD::APP::ApplicationPtr& app : apps) {
            // The short name must match exactly, including case, as CSV_List gave it; the first
            // match is unloaded, and no match answers 2.
            if (std::strcmp(app->getShortName(), name) == 0) {
                return loader->getAppLoadManager()->unloadApp(app) == CPI::RC_OK ? 0 : TRANSFER_FUNCTIONS_CODE_INVALID_RESULT;
            }
        }
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    default:
        return TRANSFER_FUNCTIONS_CODE_INVALID_PARAMETER;
    }
    // Two stages of failure are told apart: 26 if the request itself did not succeed, 3 if the
    // application side answered but refused or failed.
    if (requested != CPI::RC_OK) {
        return TRANSFER_FUNCTIONS_CODE_FAILED;
    }
    return answered != 0 ? TRANSFER_FUNCTIONS_CODE_INVALID_RESULT : 0;
}

} // namespace COM
