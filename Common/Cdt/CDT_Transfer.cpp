/*
 * Carries out transfers between memory devices, one public method per kind of object. The
 * file-based kinds share a path: refuse equal devices, have checkSpace compare the room at the
 * target, turn device and kind into a directory, refuse a joined path that leaves the drive, then
 * let the HAL copy. Where the RAM disk is the target, stations, antennas, almanacs and
 * configuration sets go into live objects instead of a file. The space check needs the connected
 * memory device controller, and an antenna transfer to the RAM disk needs the connected antenna
 * list; without them the transfer fails with a code.
 */
#include "Cdt/CDT_Transfer.h"

#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_ConfigSetWrapper.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "Cdt/CDT_AlmanacFile.h"
#include "Cdt/CDT_TransferElement.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>

namespace CDT {

using BSS::HAL::MemDeviceType;
using CPI::RC_FATAL;
using CPI::RC_IVPARAM;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;
using HalPathMap = BSS::HAL::PathMapC;

namespace {

using FIL::KIND_ANTENNA_LIST;
using FIL::KIND_CODE_LIST;
using FIL::KIND_CONFIGURATION_SET;
using FIL::KIND_COUNTRY_GRID;
using FIL::KIND_FORMAT;
using FIL::KIND_GEOID_MODEL;
using FIL::KIND_JOB;
using FIL::KIND_STATION_LIST;
using FIL::KIND_SYSTEM;

// Both margins are added to the element's size before the space check. A station source of 1000
// needs more than 4000 free, while an antenna record of 500 is accepted at exactly 20500, because
// its check lets the limit itself pass.
constexpr unsigned long STATION_SPACE_MARGIN = 3000;
constexpr unsigned long ANTENNA_SPACE_MARGIN = 20000;
constexpr const char* SYSTEM_RAM_FILE = "System.ram";
constexpr const char* ANTENNA_LIST_FILE = "list.ant";

// The directory of `kind` on `device`; false when the device has none.
bool kindDirectory(DeviceType device, unsigned char kind, std::string& directory)
{
    // On false the caller's string keeps its former content, so the result has to be tested before
    // the directory is used.
    char path[FIL::PathMapC::PATH_CAPACITY];
    if (!FIL::PathMapC::getPath(device, kind, path)) {
        return false;
    }
    directory = path;
    return true;
}

// F_OK asks for existence only, not for the right to read or write, and a directory of that name
// counts as well.
bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// An exportable set file is named by eight digits; anything that could
// lead out of the Config directory is refused.
bool isPlainFileName(const char* name)
{
    // The name must not be null, since std::string is built from it directly. Both slash styles
    // are refused, so "12345678" passes while "../12345678" and "a\b" do not.
    const std::string text(name);
    return !text.empty() && text != "." && text != ".." && text.find_first_of("/\\") == std::string::npos;
}

// The set of that display name in `list`, or null.
const CCF::InfoConfigC* findConfigSet(const CCF::ConfigSetListC& list, const char16_t* name)
{
    // The first match wins. The returned pointer points into the list, so the list must outlive it
    // and stay unchanged while it is used.
    for (size_t i = 0; i < list.size(); ++i) {
        if (BSS_UTI_wcscmp(list[i].getName(), name) == 0) {
            return &list[i];
        }
    }
    return nullptr;
}

// A target that is already there counts as the transfer's own refusal.
long copyResult(long rc)
{
    // Only results of the HAL copy may pass through here. The RC_IVPARAM that the methods return
    // for a path outside the drive bypasses this mapping, which keeps a bad path distinct from an
    // existing target.
    return rc == RC_IVPARAM ? TransferC::RC_TRANSFER_EXISTS : rc;
}

} // namespace

// The caller picks the failure code because the transfers report missing space figures
// differently, some as RC_NA and others as RC_FATAL. Too little space is RC_TRANSFER_NO_SPACE for
// all of them.
long TransferC::checkSpace(DeviceType device, bool total, unsigned long long needed, bool orEqual,
                           long failure) const
{
    unsigned long space = 0;
    if (m_memDevices == nullptr) {
        return failure;
    }
    const auto mem = static_cast<MemDeviceType>(device);
    const long rc = total ? m_memDevices->getSpace(mem, &space) : m_memDevices->getAvailableSpace(mem, &space);
    if (rc != RC_OK) {
        return failure;
    }
    // With 500 needed and 500 there, orEqual gives RC_OK and the strict form gives
    // RC_TRANSFER_NO_SPACE.
    const bool enough = orEqual ? space >= needed : space > needed;
    return enough ? RC_OK : RC_TRANSFER_NO_SPACE;
}

long TransferC::copyFileElement(unsigned char kind, const TransferFileElementC& source,
                                const TransferFileElementC& target, bool overwrite) const
{
    if (source.getDevice() == target.getDevice()) {
        return RC_NOTOK;
    }
    // The size of a file about to be overwritten is not credited, so the source must fit beside
    // it. Space is also judged before existence: a full device answers RC_TRANSFER_NO_SPACE even
    // if the file is already there.
    if (const long rc = checkSpace(target.getDevice(), false, source.getSize(), false, RC_NA); rc != RC_OK) {
        return rc;
    }
    return copyKindFile(kind, source.getDevice(), source.getFileName(), target.getDevice(), target.getFileName(),
                        overwrite);
}

long TransferC::copyKindFile(unsigned char kind, DeviceType sourceDevice, const char* sourceName,
                             DeviceType targetDevice, const char* targetName, bool overwrite)
{
    std::string from;
    std::string to;
    if (!kindDirectory(sourceDevice, kind, from) || !kindDirectory(targetDevice, kind, to)) {
        return RC_NOTOK;
    }
    // The names are appended without a separator, so the directories have to end in one.
    from += sourceName;
    to += targetName;
    // The check needs the joined paths, because a name with parent steps in it shows where it
    // leads only once it stands behind its directory.
    if (!FIL::PathMapC::isConfinedToDrive(from.c_str()) || !FIL::PathMapC::isConfinedToDrive(to.c_str())) {
        return RC_IVPARAM;
    }
    return copyResult(HalPathMap::copyFile(from.c_str(), to.c_str(), overwrite));
}

long TransferC::transferCodelistElement(const TransferCodelistElementC& source, TransferCodelistElementC& target,
                                        bool overwrite)
{
    return copyFileElement(KIND_CODE_LIST, source, target, overwrite);
}

long TransferC::transferGeoidElement(const TransferGeoidElementC& source, TransferGeoidElementC& target,
                                     bool overwrite)
{
    return copyFileElement(KIND_GEOID_MODEL, source, target, overwrite);
}

long TransferC::transferTesselElement(const TransferTesselElementC& source, TransferTesselElementC& target,
                                      bool overwrite)
{
    return copyFileElement(KIND_COUNTRY_GRID, source, target, overwrite);
}

long TransferC::transferFormatElement(const TransferFormatElementC& source, TransferFormatElementC& target,
                                      bool overwrite)
{
    return copyFileElement(KIND_FORMAT, source, target, overwrite);
}

long TransferC::transferStationElement(const TransferStationElementC& source, TransferStationElementC& target,
                                       bool overwrite)
{
    if (source.getDevice() == target.getDevice()) {
        return RC_NOTOK;
    }
    // The leading 0ull makes the sum unsigned long long. In 32 bits a size of 4294967000 plus 3000
    // would wrap to 2704 and pass on a nearly full device.
    const unsigned long long needed = 0ull + source.getSize() + STATION_SPACE_MARGIN;
    if (const long rc = checkSpace(target.getDevice(), false, needed, false, RC_FATAL); rc != RC_OK) {
        return rc;
    }
    // The margin has been checked for both branches by now. The file branch repeats the device and
    // space checks inside copyFileElement, this time without the margin, so they add no stricter
    // condition.
    if (target.getDevice() == DEVICE_RAM_DISK) {
        return mergeStations(source, overwrite);
    }
    return copyFileElement(KIND_STATION_LIST, source, target, overwrite);
}

// Opens the source's list file as a station list and hands it to the live proxy collection, whose
// merge applies the overwrite flag and supplies the result. A missing configurator, interface
// controller, directory or list file is RC_FATAL.
long TransferC::mergeStations(const TransferStationElementC& source, bool overwrite)
{
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    CCF::ITF::CommonInterfControllerC* interfaces =
        configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr;
    std::string path;
    if (interfaces == nullptr || !kindDirectory(source.getDevice(), KIND_STATION_LIST, path)) {
        return RC_FATAL;
    }
    path += source.getFileName();
    if (!FIL::PathMapC::isConfinedToDrive(path.c_str())) {
        return RC_IVPARAM;
    }
    // Setting a list up on a missing file would make an empty one there.
    FIL::StationListC stations;
    if (!exists(path) || !stations.setup(path.c_str())) {
        return RC_FATAL;
    }
    return interfaces->getStationProxyCollection()->merge(stations, overwrite);
}

long TransferC::transferUserElement(const TransferUserElementC&, TransferUserElementC&, bool)
{
    return RC_OK;
}

// Works like copyKindFile, but the job's name may carry subdirectories and one leading step up, so
// the paths are built here.
long TransferC::transferJobElement(const TransferJobElementC& source, DeviceType target, bool overwrite)
{
    if (source.getDevice() == target) {
        return RC_NOTOK;
    }
    if (const long rc = checkSpace(target, false, source.getSize(), false, RC_NA); rc != RC_OK) {
        return rc;
    }
    std::string from;
    std::string to;
    if (!kindDirectory(source.getDevice(), KIND_JOB, from) || !kindDirectory(target, KIND_JOB, to)) {
        return RC_NOTOK;
    }
    // "..\" in front of the name means the directory above the job directory.
    std::string name = source.getFileName();
    // This test has to run before the backslashes are replaced, since it looks for one. Any other
    // name that starts with a dot, such as ".abc" or "../abc", ends in RC_FATAL.
    if (!name.empty() && name[0] == '.') {
        if (name.size() < 3 || name[1] != '.' || name[2] != '\\') {
            return RC_FATAL;
        }
        for (std::string* dir : {&from, &to}) {
            // The search starts at size - 2 to skip the trailing slash. For "/data/jobs/" of 11
            // characters it starts at index 9, finds the slash at 5, and the resize to 6 leaves
            // "/data/". Source and target are both cut, so the file keeps its relative place.
            const size_t cut = dir->find_last_of('/', dir->size() - 2);
            if (cut == std::string::npos) {
                return RC_FATAL;
            }
            dir->resize(cut + 1);
        }
        // Only the first "..\" is taken off. Further ones stay in the name and are left to the
        // drive check below.
        name.erase(0, 3);
    }
    std::replace(name.begin(), name.end(), '\\', '/');
    from += name;
    to += name;
    if (!FIL::PathMapC::isConfinedToDrive(from.c_str()) || !FIL::PathMapC::isConfinedToDrive(to.c_str())) {
        return RC_IVPARAM;
    }
    // The name can contain directories that the target device does not have yet, so they are made
    // before the copy. The copy's result alone decides the answer.
    HalPathMap::makeDirStructure(to.c_str());
    return copyResult(HalPathMap::copyFile(from.c_str(), to.c_str(), overwrite));
}

long TransferC::transferAntennaElement(const TransferAntennaElementC& source, DeviceType target, bool overwrite)
{
    if (source.getDevice() == target) {
        return RC_NOTOK;
    }
    // The record and its margin must fit into what is still free there.
    const unsigned long long needed = 0ull + source.getSize() + ANTENNA_SPACE_MARGIN;
    if (const long rc = checkSpace(target, false, needed, true, RC_NA); rc != RC_OK) {
        return rc;
    }
    // The RAM disk's antennas are in the connected live list, so no file is opened for it. For
    // another device a local list is set up on that device's list file and lives only for this
    // insertion.
    if (target == DEVICE_RAM_DISK) {
        if (m_antennaList == nullptr) {
            return RC_FATAL;
        }
        return insertAntenna(*m_antennaList, source.getAntenna(), overwrite);
    }
    std::string directory;
    FIL::AntennaListC list;
    if (!kindDirectory(target, KIND_ANTENNA_LIST, directory) || !list.setup((directory + ANTENNA_LIST_FILE).c_str())) {
        return RC_FATAL;
    }
    return insertAntenna(list, source.getAntenna(), overwrite);
}

// Looks for the antenna, inserts it, and looks again if the list answers RC_NOTOK, because that
// code alone does not tell the reason.
long TransferC::insertAntenna(FIL::AntennaListC& list, const FIL::AntennaT& antenna, bool overwrite)
{
    // With overwrite set this is false without asking the list, so a name already held never
    // blocks the insertion, and a later RC_NOTOK from the list becomes RC_FATAL.
    const auto held = [&] {
        FIL::AntennaT found;
        return !overwrite && list.getAntenna(antenna.header, found) == RC_OK;
    };
    if (held()) {
        return RC_TRANSFER_EXISTS;
    }
    const long rc = list.insertAntenna(antenna, overwrite);
    if (rc != RC_NOTOK) {
        return rc;
    }
    // The list refuses with RC_NOTOK an antenna of a name it holds (one
    // another task inserted since the look above) and a write it could not
    // finish; the latter means "the source itself" to the callers, so it is
    // said as the list that cannot be written.
    return held() ? RC_TRANSFER_EXISTS : RC_FATAL;
}

long TransferC::transferSystemRamElement(const TransferSystemRamElementC& source, DeviceType target, bool overwrite)
{
    if (source.getDevice() == target) {
        return RC_NOTOK;
    }
    // Availability was found out when the element was constructed. This test stands before the RAM
    // disk shortcut, so an unavailable source is RC_NA even when nothing would have to be copied.
    if (!source.bIsAvailable) {
        return RC_NA;
    }
    // The running system is its own RAM image: nothing to copy to or from it.
    if (target == DEVICE_RAM_DISK || source.getDevice() == DEVICE_RAM_DISK) {
        return RC_OK;
    }
    // Asked while an old image still takes up its room, so the free space must exceed the new
    // image without counting what the removal would release. Being ahead of the removal, a refusal
    // for space leaves the old image in place.
    if (const long rc = checkSpace(target, false, source.getSize(), false, RC_FATAL); rc != RC_OK) {
        return rc;
    }
    std::string from;
    std::string to;
    if (!kindDirectory(source.getDevice(), KIND_SYSTEM, from) || !kindDirectory(target, KIND_SYSTEM, to)) {
        return RC_FATAL;
    }
    from += SYSTEM_RAM_FILE;
    to += SYSTEM_RAM_FILE;
    if (exists(to)) {
        if (!overwrite) {
            return RC_TRANSFER_EXISTS;
        }
        if (HalPathMap::removeFile(to.c_str()) != RC_OK) {
            return RC_NOTOK;
        }
    }
    return copyResult(HalPathMap::copyFile(from.c_str(), to.c_str(), overwrite));
}

long TransferC::transferAlmanacElement(const TransferAlmanacElementC& source, const TransferAlmanacElementC& target,
                                       bool overwrite)
{
    if (source.getDevice() == target.getDevice()) {
        return RC_NOTOK;
    }
    // The RAM disk has no almanac file to write, so the measurement engine receives the data, and
    // the overwrite flag plays no part.
    if (target.getDevice() == DEVICE_RAM_DISK) {
        return sendAlmanac(source);
    }
    std::string to;
    if (!kindDirectory(target.getDevice(), AlmanacFileC::KIND, to)) {
        return RC_NA;
    }
    to += target.getFileName();
    if (!FIL::PathMapC::isConfinedToDrive(to.c_str())) {
        return RC_IVPARAM;
    }
    if (exists(to) && !overwrite) {
        return RC_NOTOK;
    }
    // Space first, so that a transfer that cannot go ahead keeps the old file.
    if (const long rc = checkSpace(target.getDevice(), true, source.getSize(), true, RC_FATAL); rc != RC_OK) {
        return rc;
    }
    if (exists(to) && HalPathMap::removeFile(to.c_str()) != RC_OK) {
        return RC_NOTOK;
    }
    // From here on the target name is free: either no file was there or it has been removed with
    // the caller's permission.
    return writeAlmanac(source, to.c_str());
}

// Reads the almanac file completely before asking for the engine, so an unreadable file returns
// the reader's code and nothing is sent.
long TransferC::sendAlmanac(const TransferAlmanacElementC& source) const
{
    std::string from;
    if (!kindDirectory(source.getDevice(), AlmanacFileC::KIND, from)) {
        return RC_NA;
    }
    from += source.getFileName();
    if (!FIL::PathMapC::isConfinedToDrive(from.c_str())) {
        return RC_IVPARAM;
    }
    CDV::MEC::MeAlmanacT almanac;
    bool flags[CDV::MEC::MeasEngControllerC::ALMANAC_FLAGS] = {};
    if (const long rc = AlmanacFileC::read(from.c_str(), almanac, flags); rc != RC_OK) {
        return rc;
    }
    CDV::MEC::MeasEngControllerC* engine = CDV::MEC::MeasEngControllerC::getInstance();
    if (engine == nullptr) {
        SYS_PANIC("false", 0, 0);
        return RC_NOTOK;
    }
    return engine->sendAlmanacData(almanac, flags);
}

// Expects the caller to have checked the target path and settled overwriting. A source on a device
// is copied as a file; a RAM disk source is fetched from the engine and written in the file format
// that sendAlmanac reads back.
long TransferC::writeAlmanac(const TransferAlmanacElementC& source, const char* targetPath) const
{
    if (source.getDevice() != DEVICE_RAM_DISK) {
        std::string from;
        if (!kindDirectory(source.getDevice(), AlmanacFileC::KIND, from)) {
            return RC_NA;
        }
        from += source.getFileName();
        if (!FIL::PathMapC::isConfinedToDrive(from.c_str())) {
            return RC_IVPARAM;
        }
        // Overwriting is passed as true because the decision was made by the caller, and so the
        // result needs no mapping to RC_TRANSFER_EXISTS.
        return HalPathMap::copyFile(from.c_str(), targetPath, true);
    }
    const CDV::MEC::MeasEngControllerC* engine = CDV::MEC::MeasEngControllerC::getInstance();
    if (engine == nullptr) {
        SYS_PANIC("false", 0, 0);
        return RC_NOTOK;
    }
    CDV::MEC::MeAlmanacT almanac;
    bool flags[CDV::MEC::MeasEngControllerC::ALMANAC_FLAGS] = {};
    // The target is written only after the engine has delivered, so a failed query creates no
    // file.
    if (engine->getAlmanacData(almanac, flags) != RC_OK) {
        return RC_NOTOK;
    }
    return AlmanacFileC::write(targetPath, almanac, flags);
}

long TransferC::transferConfigurationElement(const TransferConfigurationElementC& source, DeviceType target,
                                             bool overwrite, const char* sourcePath, bool* activeReplaced)
{
    // Cleared ahead of the first return, so the caller's flag is defined on the refusals too.
    if (activeReplaced != nullptr) {
        *activeReplaced = false;
    }
    // A given path names the source itself, so the element's device no longer says where the file
    // lies and equal devices are allowed.
    if (source.getDevice() == target && sourcePath == nullptr) {
        return RC_NOTOK;
    }
    // Unpacking needs room for the exportable file and the files it becomes.
    const unsigned long long needed = 2ull * source.getSize();
    if (const long rc = checkSpace(target, false, needed, false, RC_FATAL); rc != RC_OK) {
        return rc;
    }
    // The target is tested before the source, so an import by path goes ahead even when the
    // element's device is the RAM disk too. Only the import reads sourcePath.
    if (target == DEVICE_RAM_DISK) {
        return importConfiguration(source, overwrite, sourcePath, activeReplaced);
    }
    if (source.getDevice() == DEVICE_RAM_DISK) {
        return exportConfiguration(source, target, overwrite);
    }
    if (!isPlainFileName(source.getFileName())) {
        return RC_IVPARAM;
    }
    return copyKindFile(KIND_CONFIGURATION_SET, source.getDevice(), source.getFileName(), target, source.getFileName(),
                        overwrite);
}

// Finds the live set by its display name, not by file number, and packs it into the target's
// Config directory. A stored set of the same display name is the one to be replaced.
long TransferC::exportConfiguration(const TransferConfigurationElementC& source, DeviceType target,
                                    bool overwrite) const
{
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    std::string directory;
    if (configurator == nullptr || !kindDirectory(target, KIND_CONFIGURATION_SET, directory)) {
        return RC_FATAL;
    }
    CCF::ConfigSetListC live;
    configurator->getConfigSetList(DEVICE_RAM_DISK, live);
    const CCF::InfoConfigC* set = findConfigSet(live, source.getName());
    if (set == nullptr) {
        return RC_NOTOK;
    }
    CCF::ConfigSetListC stored;
    configurator->getConfigSetList(target, stored);
    // The packing works on a copy of the entry, not on the one in the live list.
    CCF::InfoConfigC info = *set;
    const CCF::InfoConfigC* existing = findConfigSet(stored, source.getName());
    if (existing == nullptr) {
        return CCF::ConfigSetWrapperC().packConfigSet(info, target, directory.c_str());
    }
    if (!overwrite) {
        return RC_TRANSFER_EXISTS;
    }
    // The earlier export steps aside, out of the listing, while the new one
    // is packed under the freed number; it comes back when packing fails.
    const std::string old = directory + existing->getFileName() + ".xfg";
    // An export "00000012.xfg" becomes "00000012.xfg~". The rename below may overwrite, so a file
    // left under the aside name by an earlier export does not block it.
    const std::string aside = old + "~";
    if (HalPathMap::renameFile(old.c_str(), aside.c_str(), true) != RC_OK) {
        return RC_NOTOK;
    }
    const long rc = CCF::ConfigSetWrapperC().packConfigSet(info, target, directory.c_str());
    if (rc != RC_OK) {
        // The packing's failure is the answer; should the way back fail too,
        // the earlier export stays whole under its aside name.
        (void)HalPathMap::renameFile(aside.c_str(), old.c_str(), false);
        return rc;
    }
    (void)HalPathMap::removeFile(aside.c_str()); // out of the listing; the next export of it steps aside over it
    return RC_OK;
}

// Goes from header to unpacking, reading back, activation and removal of the old set. The old set
// goes last, so the failures before that step leave it in place.
long TransferC::importConfiguration(const TransferConfigurationElementC& source, bool overwrite,
                                    const char* sourcePath, bool* activeReplaced) const
{
    using ProxyC = CCF::CommonConfigSetProxyC;
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    if (configurator == nullptr) {
        return RC_FATAL;
    }
    std::string from;
    // A given path is taken as it is, without the plain name test; the drive check below covers
    // both origins.
    if (sourcePath != nullptr) {
        from = sourcePath;
    } else if (!isPlainFileName(source.getFileName())) {
        return RC_IVPARAM;
    } else if (!kindDirectory(source.getDevice(), KIND_CONFIGURATION_SET, from)) {
        return RC_NOTOK;
    } else {
        from += source.getFileName();
    }
    if (!FIL::PathMapC::isConfinedToDrive(from.c_str())) {
        return RC_IVPARAM;
    }
    CCF::ConfigSetWrapperC wrapper;
    CCF::InfoConfigC header;
    // The display name is inside the file, so the header is read first. A set that may not be
    // overwritten is thus refused before anything is unpacked.
    if (const long rc = wrapper.readExportableHeader(from.c_str(), header); rc != RC_OK) {
        return rc;
    }
    // The list is taken before unpacking, so it does not hold the new set. The old and new sets
    // share a display name afterwards, and this entry is what still identifies the old one. It
    // points into the list, which therefore has to live until the deletion.
    CCF::ConfigSetListC live;
    configurator->getConfigSetList(DEVICE_RAM_DISK, live);
    const CCF::InfoConfigC* existing = findConfigSet(live, header.getName());
    if (existing != nullptr && !overwrite) {
        return RC_TRANSFER_EXISTS;
    }
    CCF::InfoConfigC unpacked;
    const long result = wrapper.unpackConfigSet(from.c_str(), unpacked);
    // An incomplete set is still imported. Its code is kept in result and returned at the end, so
    // the caller learns of it although the import went through.
    if (result != RC_OK && result != CPI::RC_SET_INCOMPL) {
        return result;
    }
    CCF::ConfigSetProxyPtrT proxy;
    if (configurator->createConfigSetProxy(proxy) != RC_OK || !proxy ||
        proxy->load(ProxyC::CCF_CONFIG_SET_USER, &unpacked) != RC_OK) {
        // A set that cannot be read back is not kept; the failure to read it
        // is the answer even when it cannot be removed.
        (void)configurator->deleteUserConfig(unpacked, false);
        return RC_NOTOK;
    }
    // The null argument passes no object; its type alone says which kind of set is wanted.
    CCF::USR::CommonUserConfigSetC* set = proxy->getConfigSet(static_cast<CCF::USR::CommonUserConfigSetC*>(nullptr));
    CCF::InfoConfigC loaded;
    set->getInfoConfig(loaded);
    if (loaded.getSetKind() == CCF::InfoConfigC::SET_USER_DEFAULT) {
        // The set stays where it was unpacked; the caller hears it is not a
        // user default.
        if (const long converted = configurator->convertConfig2UserDefault(loaded, true); converted != RC_OK) {
            return converted;
        }
    }
    // Without an older set of that name there is nothing to replace, and the active set is left as
    // it is.
    if (existing == nullptr) {
        return result;
    }
    CCF::USR::CommonUserConfigSetC* current = nullptr;
    configurator->getCommonConfigSet(current);
    CCF::InfoConfigC active;
    if (current != nullptr) {
        current->getInfoConfig(active);
    }
    // Compared by file name, since the display name fits the old and the new set alike.
    if (std::strcmp(active.getFileName(), existing->getFileName()) == 0) {
        // With the flag given, the switch to the new set is left to the caller, and the old file
        // is still deleted below. Without it the switch happens here and has to succeed before the
        // deletion.
        if (activeReplaced != nullptr) {
            *activeReplaced = true;
        } else if (const long rc = proxy->setActive(ProxyC::CCF_CONFIG_SET_USER); rc != RC_OK) {
            // The running set keeps its file rather than losing it under a new one.
            return rc;
        }
    }
    // Should the deletion fail, the new set is not rolled back; the caller gets the deletion's
    // code instead of result.
    if (const long rc = configurator->deleteUserConfig(*existing, false); rc != RC_OK) {
        return rc;
    }
    return result;
}

} // namespace CDT
