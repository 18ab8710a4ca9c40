/*
 * Deletes and copies files that a request names by memory device, file kind and name pattern.
 * Device and kind are first turned into a directory, and where the requested name is used as a
 * file pattern it is confined to that directory before any search, deletion or copy. Configuration
 * sets on the RAM disk are deleted through the configurator; other deletions go to the inherited
 * execute. A copy to the RAM disk branches by kind: sets are imported, antenna, station and
 * transformation files go to the intake functions, and the remaining kinds are copied as plain
 * files. Neither class adds state beyond the port pointer.
 */
#include "Owi/OWI_MsgFileCommands.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cdt/CDT_Transfer.h"
#include "Cdt/CDT_TransferList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ConfinedDir.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_MsgFileIntake.h"
#include "Owi/OWI_MsgFilePath.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_CorvoConfigurator.h"

#include <strings.h>
#include <sys/stat.h>

namespace OWI {

namespace {

using HalPathMap = BSS::HAL::PathMapC;

constexpr unsigned char MSG_FILE_COMMANDS_RAM_DISK = 2;
using CDT::FIL::KIND_ANTENNA_LIST;
using CDT::FIL::KIND_CONFIGURATION_SET;
using CDT::FIL::KIND_JOB_DATABASE;
using CDT::FIL::KIND_RAW_DATA;
using CDT::FIL::KIND_STATION_LIST;
using CDT::FIL::KIND_TEMP_COORDINATE_SYSTEM;
using CDT::FIL::KIND_TRANSFORMATION_SET;

constexpr char TRANSFORMATION_SET[] = "trfset.dat";

// True for regular files only: a directory of that name, or a path that stat cannot reach, counts
// as missing. The take-over branches use it to answer RESULT_OUT_OF_RANGE before they start any
// work.
bool exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where the extension of the last part of `path` begins (after its dot),
// or npos without one.
size_t extensionAt(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory, not to the file: "/a.b/name" has its dot
    // at 2 and its slash at 4 and gives npos, while "/a/x.m00" gives 5. A name that ends in a dot
    // gives the length of the path, so callers may index there and read the terminating null.
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string::npos : dot + 1;
}

// Raw-data and job-database names: "*" stands for every file of the kind
// ("m??" or "X??"), an extension "?.." gets the kind's first letter.
std::string withKindExtension(std::string path, char first)
{
    const size_t at = extensionAt(path);
    if (at == std::string::npos) {
        return path;
    }
    if (path.compare(at, std::string::npos, "*") == 0) {
        path.replace(at, std::string::npos, std::string(1, first) + "??");
    } else if (path[at] == '?') {
        path[at] = first;
    }
    return path;
}

// The files that `pattern` matches, directories left out; the directory is
// searched through the descriptor a walk over its drive found.
template <class Visit>
void forEachFile(const std::string& pattern, Visit visit)
{
    CDT::FIL::ConfinedDirC dir;
    // KEEP leaves the last part of the path to this function: it is the search pattern, read back
    // through dir.name(), and may hold wildcards.
    if (!dir.open(pattern.c_str(), CDT::FIL::ConfinedDirC::LastT::KEEP)) {
        return;
    }
    // Set before the search so that findClose below receives a defined handle even when
    // findFirstFileIn finds nothing.
    void* search = HalPathMap::INVALID_HANDLE;
    BSS::HAL::FILEINFO info{};
    for (long r = HalPathMap::findFirstFileIn(dir.directory(), dir.name().c_str(), search, &info); r == CPI::RC_OK;
         r = HalPathMap::findNextFile(search, &info)) {
        if (!(info.attributes & BSS::HAL::FILEINFO::ATTR_DIRECTORY) && !visit(info.name)) {
            break;
        }
    }
    HalPathMap::findClose(search);
}

} // namespace

// --- delete ------------------------------------------------------------------

MsgDeleteFileC::MsgDeleteFileC(SubControllerC* subController) : m_subController(subController)
{
    if (subController == nullptr) {
        SYS_PANIC("pSubController != 0:%lx, %lx", 0, 0);
    }
}

// Deletes at most one set, the first whose narrowed name equals the request and whose time stamp
// passes the date limit. The result is RESULT_OUT_OF_RANGE when no set fits, when the configurator
// is missing and when it refuses the deletion.
unsigned char MsgDeleteFileC::deleteConfigurationSet(const DateT& date, const char* name)
{
    QCF::CorvoConfiguratorC* configurator = m_subController->getContainer().getConfigurator();
    if (configurator == nullptr) {
        return RESULT_OUT_OF_RANGE;
    }
    std::string wanted(name);
    if (const size_t at = extensionAt(wanted); at != std::string::npos) {
        // The request may carry a file name while sets are listed by plain name. For "SITE.xfg"
        // the extension begins at 5, so erasing from 4 takes the dot along and leaves "SITE".
        wanted.erase(at - 1);
    }
    BSS::TIM::YmdhmsC limit;
    // The request sends the year less 2000, so 24 stands for 2024.
    limit.year = static_cast<uint16_t>(2000 + date.year);
    limit.month = date.month;
    limit.day = date.day;
    const double limitDate = BSS::TIM::ModJulC(limit).getDate();
    CCF::ConfigSetListC sets;
    configurator->getConfigSetList(MSG_FILE_COMMANDS_RAM_DISK, sets);
    for (size_t i = 0; i < sets.size(); ++i) {
        // A month of 0 switches the date test off, so the limit computed from such a date is never
        // compared. A set of the right name that is too new is passed over and the search goes on.
        if (narrow(sets[i].getName()) != wanted || (date.month != 0 && sets[i].getTimeStamp() > limitDate)) {
            continue;
        }
        return configurator->deleteUserConfig(sets[i], false) == CPI::RC_OK ? RESULT_DONE : RESULT_OUT_OF_RANGE;
    }
    return RESULT_OUT_OF_RANGE;
}

unsigned char MsgDeleteFileC::deleteFiles(unsigned char device, unsigned char fileKind, const DateT& date,
                                          const char* name)
{
    // Sets on the RAM disk are deleted through the configurator by set name; on other devices they
    // are handled as plain files by the code below.
    if (device == MSG_FILE_COMMANDS_RAM_DISK && fileKind == KIND_CONFIGURATION_SET) {
        return deleteConfigurationSet(date, name);
    }
    std::string directory;
    std::string pattern;
    if (!getKindDirectory(device, fileKind, directory) || !CDT::FIL::PathMapC::confineName(directory, name, pattern)) {
        return RESULT_OUT_OF_RANGE;
    }
    BSS::TIM::YmdhmsC limit;
    limit.year = static_cast<uint16_t>(2000 + date.year);
    limit.month = date.month;
    limit.day = date.day;
    // The null pointer tells execute that there is no date limit. It points into this frame, so
    // limit has to outlive the execute calls below.
    const BSS::TIM::YmdhmsC* until = date.month != 0 ? &limit : nullptr;
    if (fileKind == KIND_RAW_DATA) {
        execute(withKindExtension(pattern, 'm').c_str(), until);
        std::string index = withKindExtension(pattern, 'm');
        if (const size_t at = extensionAt(index); at != std::string::npos) {
            index[at] = 'i';
        }
        execute(index.c_str(), until);
    } else if (fileKind == KIND_JOB_DATABASE) {
        execute(withKindExtension(pattern, 'X').c_str(), until);
    } else {
        execute(pattern.c_str(), until);
    }
    // The returns of execute are not looked at, so this code says that the request was valid and
    // carried out, not that a file matched.
    return RESULT_DONE;
}

// --- copy --------------------------------------------------------------------

MsgTransferFileC::MsgTransferFileC(SubControllerC* subController) : m_subController(subController)
{
    if (subController == nullptr) {
        SYS_PANIC("pSubController != 0:%lx, %lx", 0, 0);
    }
}

// Matches two views of the source device: the files that fit the pattern and the sets in the
// transfer listing. Only a file that also appears in the listing is transferred, since the
// transfer needs the listing's element and not just a name.
unsigned char MsgTransferFileC::importSets(unsigned char sourceDevice, const std::string& pattern)
{
    CDT::ConfigurationTransferListC sets;
    // A listing that failed part way would import some of the sets asked for.
    const long listing = sets.CreateList(static_cast<CDT::DeviceType>(sourceDevice));
    if (const unsigned char listed = configurationListResult(listing); listed != RESULT_DONE) {
        return listed;
    }
    unsigned char result = RESULT_DONE;
    forEachFile(pattern, [&](const char* file) {
        for (const CDT::TransferConfigurationElementC& element : sets.getElements()) {
            // Case is ignored, so a file "SITE.XFG" still finds its listed element "site.xfg".
            if (::strcasecmp(element.getFileName(), file) != 0) {
                continue;
            }
            // Lack of space is the one outcome that changes the result and ends the walk, as
            // further sets would meet the same full device. Sets transferred before that point
            // stay.
            if (connectedTransfer(*m_subController).transferConfigurationElement(element, CDT::DEVICE_RAM_DISK, true) ==
                CDT::TransferC::RC_TRANSFER_NO_SPACE) {
                result = RESULT_DEVICE_FAILED;
                return false;
            }
        }
        return true;
    });
    return result;
}

// Sets are looked up here by the files in their RAM disk directory, whose extensions start with
// 'f', while requests and the listing may use another first letter. Both sides are therefore
// brought to the 'f' form before they are compared.
unsigned char MsgTransferFileC::exportSets(const std::string& directory, const char* name, unsigned char targetDevice)
{
    std::string pattern;
    if (!CDT::FIL::PathMapC::confineName(directory, name, pattern)) {
        return RESULT_OUT_OF_RANGE;
    }
    if (const size_t at = extensionAt(pattern); at != std::string::npos) {
        if (pattern.compare(at, std::string::npos, "*") == 0) {
            // A request for "SITE.*" searches for "SITE.ffg", and "SITE.X02" searches for
            // "SITE.f02". Other extensions are searched for as given.
            pattern.replace(at, std::string::npos, "ffg");
        } else if (pattern[at] == 'X' || pattern[at] == 'x') {
            pattern[at] = 'f';
        }
    }
    CDT::ConfigurationTransferListC sets;
    // As for the import: a listing that failed part way is no export.
    if (const unsigned char listed = configurationListResult(sets.CreateList(CDT::DEVICE_RAM_DISK));
        listed != RESULT_DONE) {
        return listed;
    }
    unsigned char result = RESULT_DONE;
    forEachFile(pattern, [&](const char* file) {
        for (const CDT::TransferConfigurationElementC& element : sets.getElements()) {
            std::string listed = element.getFileName();
            if (const size_t at = extensionAt(listed); at != std::string::npos) {
                // Changes only a copy of the name: a listed "SITE.xfg" is compared as "SITE.ffg",
                // while the element passed to the transfer keeps its own name.
                listed[at] = 'f';
            }
            if (::strcasecmp(listed.c_str(), file) != 0) {
                continue;
            }
            if (connectedTransfer(*m_subController).transferConfigurationElement(element, static_cast<CDT::DeviceType>(targetDevice),
                                                              true) == CDT::TransferC::RC_TRANSFER_NO_SPACE) {
                result = RESULT_DEVICE_FAILED;
                return false;
            }
        }
        return true;
    });
    return result;
}

// Brings the set into the temporary coordinate-system directory, because loadTransformationSet
// passes on only the fixed file name and no path. The directory must exist before the copy, and
// the copy must be complete before the load is requested.
unsigned char MsgTransferFileC::takeTransformationSet(const std::string& sourceDirectory)
{
    const std::string source = sourceDirectory + TRANSFORMATION_SET;
    if (!exists(source)) {
        return RESULT_OUT_OF_RANGE;
    }
    std::string directory;
    if (!CDT::FIL::PathMapC::createTempCoordinateSystemDir(MSG_FILE_COMMANDS_RAM_DISK) ||
        !getKindDirectory(MSG_FILE_COMMANDS_RAM_DISK, KIND_TEMP_COORDINATE_SYSTEM, directory)) {
        return RESULT_NOT_AVAILABLE;
    }
    const std::string copy = directory + TRANSFORMATION_SET;
    if (HalPathMap::copyFile(source.c_str(), copy.c_str(), true) != CPI::RC_OK) {
        return RESULT_FILE_FAILED;
    }
    if (loadTransformationSet(*m_subController) != RESULT_DONE) {
        return RESULT_NOT_AVAILABLE;
    }
    // The set is taken; a copy or directory left behind is replaced or used
    // again by the next one.
    (void)HalPathMap::removeFile(copy.c_str());
    (void)CDT::FIL::PathMapC::removeTempCoordinateSystemDir(MSG_FILE_COMMANDS_RAM_DISK);
    return RESULT_DONE;
}

// Both directories are resolved first, so a kind or device unknown on either side fails before
// anything is copied. The target name matters only for the plain copy at the end; imports, exports
// and the fixed-name lists do not read it.
unsigned char MsgTransferFileC::transfer(unsigned char fileKind, unsigned char sourceDevice, const char* sourceName,
                                         unsigned char targetDevice, const char* targetName)
{
    std::string sourceDirectory;
    std::string targetDirectory;
    if (!getKindDirectory(sourceDevice, fileKind, sourceDirectory) ||
        !getKindDirectory(targetDevice, fileKind, targetDirectory)) {
        return RESULT_OUT_OF_RANGE;
    }
    if (targetDevice == MSG_FILE_COMMANDS_RAM_DISK) {
        switch (fileKind) {
        case KIND_CONFIGURATION_SET: {
            std::string pattern;
            if (!CDT::FIL::PathMapC::confineName(sourceDirectory, sourceName, pattern)) {
                return RESULT_OUT_OF_RANGE;
            }
            return importSets(sourceDevice, pattern);
        }
        case KIND_ANTENNA_LIST: {
            // Antenna, transformation and station data are found by fixed names in the source
            // directory, so the requested source name is not used for these kinds.
            const std::string list = sourceDirectory + "list.ant";
            return exists(list) ? takeAntennaList(*m_subController, list, RESULT_FILE_FAILED)
                                : static_cast<unsigned char>(RESULT_OUT_OF_RANGE);
        }
        case KIND_TRANSFORMATION_SET: return takeTransformationSet(sourceDirectory);
        case KIND_STATION_LIST: {
            const std::string list = sourceDirectory + "stationZento.fil";
            return exists(list) ? takeStationList(list, RESULT_FILE_FAILED) : static_cast<unsigned char>(RESULT_OUT_OF_RANGE);
        }
        // The other kinds have no take-over step and continue to the plain copy below, even with
        // the RAM disk as target.
        default: break;
        }
    } else if (sourceDevice == MSG_FILE_COMMANDS_RAM_DISK && fileKind == KIND_CONFIGURATION_SET) {
        return exportSets(sourceDirectory, sourceName, targetDevice);
    }
    std::string source;
    std::string target;
    if (!CDT::FIL::PathMapC::confineName(sourceDirectory, sourceName, source) || !CDT::FIL::PathMapC::confineName(targetDirectory, targetName, target)) {
        return RESULT_OUT_OF_RANGE;
    }
    // Only -1 counts as a failure here; other return values of execute are answered with
    // RESULT_DONE.
    return execute(source.c_str(), target.c_str(), true) == -1 ? RESULT_NOT_AVAILABLE : RESULT_DONE;
}

} // namespace OWI
