/*
 * Builds the lists of transferable objects: CreateList looks at one device and adds elements
 * carrying display name, device and size. Kinds kept as plain directory files go through
 * listFiles, which ends by sorting on the display name; antennas go through addAntennas, which
 * reads records out of an antenna list. The station, configuration, antenna and almanac lists
 * first pass checkListDevice and empty themselves only after it succeeds, so a refused device
 * leaves the earlier content in place. Antenna and almanac lists get the device controller from
 * their transfer object, station and configuration lists from the hardware singleton.
 */
#include "Cdt/CDT_TransferList.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Cdt/CDT_AlmanacFile.h"
#include "Cdt/CDT_Transfer.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"

#include <string>
#include <unistd.h>

namespace CDT {

using BSS::HAL::MemDeviceControllerC;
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
using FIL::KIND_STATION_LIST;

constexpr const char* STATION_LIST_FILE = "stationZento.fil";
constexpr const char* TRANSFER_LIST_ANTENNA_LIST_FILE = "list.ant";

void setDisplayName(TransferBaseElementC& element, const std::string& text)
{
    char16_t name[TransferBaseElementC::NAME_LENGTH] = {};
    // The count is 60, one less than the zeroed buffer, so the last unit is left as the
    // terminator.
    BSS_UTI_AsciiToWChar(name, text.c_str(), TransferBaseElementC::NAME_LENGTH - 1);
    element.setName(name);
}

// One element for each file matching `wildcard` (the kind's own when null)
// in the kind's directory of the device: display name up to the last dot.
template <class T>
long listFiles(DeviceType device, unsigned char kind, const char* wildcard, ListBaseC<T>& list)
{
    char path[FIL::PathMapC::PATH_CAPACITY];
    if (!FIL::PathMapC::getPath(device, kind, path)) {
        return RC_NA;
    }
    std::string pattern = path;
    if (wildcard != nullptr) {
        pattern += wildcard;
    } else {
        // The wildcard is added to `path` itself, so the pattern has to be taken from it again
        // afterwards.
        FIL::PathMapC::addFileExtensionWildcard(kind, path);
        pattern = path;
    }
    BSS::HAL::FILEINFO info{};
    void* search = nullptr;
    // Any code but RC_OK ends the walk, so a directory without matches adds nothing and the result
    // is still the RC_OK of sort().
    for (long rc = HalPathMap::findFirstFile(pattern.c_str(), search, &info); rc == RC_OK;
         rc = HalPathMap::findNextFile(search, &info)) {
        if (info.attributes & BSS::HAL::FILEINFO::ATTR_DIRECTORY) {
            continue;
        }
        T element;
        element.setDevice(device);
        element.setFileName(info.name);
        const std::string name = info.name;
        // "a.b.gem" is shown as "a.b"; a name without a dot gives npos and is kept whole. The file
        // name set above keeps its extension.
        setDisplayName(element, name.substr(0, name.find_last_of('.')));
        element.setSize(info.size);
        list.AddElement(element);
    }
    HalPathMap::findClose(search);
    return list.sort();
}

// Devices 255 and 3 hold none of these objects.
long checkListDevice(DeviceType device, const MemDeviceControllerC* memDevices)
{
    // The device value is judged before the controller, so a wrong device gives RC_IVPARAM even
    // when there is no controller.
    if (device == DEVICE_NONE || device == DEVICE_FLASH) {
        return RC_IVPARAM;
    }
    if (memDevices == nullptr) {
        return RC_FATAL;
    }
    // The cast relies on both enumerations numbering the devices alike.
    return memDevices->isAvailable(static_cast<MemDeviceType>(device)) ? RC_OK : RC_NA;
}

// Null when there is no hardware controller; checkListDevice turns that into RC_FATAL.
const MemDeviceControllerC* systemMemDevices()
{
    BSS::HAL::HardwareControllerC* hardware = BSS::HAL::HardwareControllerC::getInstance();
    return hardware != nullptr ? hardware->getMemDeviceController() : nullptr;
}

long addAntennas(FIL::AntennaListC& source, DeviceType device, ListBaseC<TransferAntennaElementC>& list)
{
    // readNext takes no position, so the place in the walk belongs to the source list. The mutex
    // is held over the whole loop to keep other users of the list from moving it or changing
    // records midway.
    BSS::TSK::GuardC guard(source.getListMutex());
    FIL::AntennaT antenna;
    // A negative result ends the walk; otherwise it is the record's byte count, which becomes the
    // element's size. An empty list is still RC_OK.
    for (short bytes = source.readFirst(antenna); bytes >= 0; bytes = source.readNext(antenna)) {
        TransferAntennaElementC element;
        element.setDevice(device);
        char16_t name[TransferBaseElementC::NAME_LENGTH] = {};
        BSS_UTI_wcsncpy(name, antenna.header.name, FIL::ANTENNA_NAME_LENGTH);
        element.setName(name);
        element.setSize(static_cast<uint32_t>(bytes));
        element.setAntenna(antenna);
        list.AddElement(element);
    }
    return RC_OK;
}

} // namespace

// There is no checkListDevice here: a device is refused, with RC_NA, when the path map gives no
// directory for it.
long GeoidTransferListC::CreateList(DeviceType device)
{
    return listFiles(device, KIND_GEOID_MODEL, "*.gem", *this);
}

long TesselTransferListC::CreateList(DeviceType device)
{
    return listFiles(device, KIND_COUNTRY_GRID, "*.tesl", *this);
}

// The null wildcard leaves the choice of extension to the path map.
long FormatTransferListC::CreateList(DeviceType device)
{
    return listFiles(device, KIND_FORMAT, nullptr, *this);
}

long CodelistTransferListC::CreateList(DeviceType device)
{
    return listFiles(device, KIND_CODE_LIST, "*.*", *this);
}

long StationTransferListC::CreateList(DeviceType device)
{
    if (const long rc = checkListDevice(device, systemMemDevices()); rc != RC_OK) {
        return rc;
    }
    m_elements.clear();
    char path[FIL::PathMapC::PATH_CAPACITY];
    if (!FIL::PathMapC::getPath(device, KIND_STATION_LIST, path)) {
        return RC_NOTOK;
    }
    unsigned long size = 0;
    // Reading the size doubles as the test that the file exists. The list is already empty here,
    // so a failure leaves no stale element behind.
    if (HalPathMap::sys_GetFileSize((std::string(path) + STATION_LIST_FILE).c_str(), &size) != RC_OK) {
        return RC_NOTOK;
    }
    TransferStationElementC element;
    element.setDevice(device);
    element.setFileName(STATION_LIST_FILE);
    const std::string name = STATION_LIST_FILE;
    setDisplayName(element, name.substr(0, name.find_last_of('.')));
    element.setSize(static_cast<uint32_t>(size));
    return AddElement(element);
}

long ConfigurationTransferListC::CreateList(DeviceType device)
{
    if (const long rc = checkListDevice(device, systemMemDevices()); rc != RC_OK) {
        return rc;
    }
    m_elements.clear();
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    char directory[FIL::PathMapC::PATH_CAPACITY];
    if (configurator == nullptr || !FIL::PathMapC::getPath(device, KIND_CONFIGURATION_SET, directory)) {
        return RC_FATAL;
    }
    CCF::ConfigSetListC sets;
    configurator->getConfigSetList(device, sets);
    for (size_t i = 0; i < sets.size(); ++i) {
        const std::string base = std::string(directory) + sets[i].getFileName();
        unsigned long size = 0;
        // On the RAM disk a set lies in separate files, elsewhere in one ".xfg". The ".ffg" must
        // be there, the ".afg" is optional: 1000 and 500 bytes give 1000 + 500 + 200 = 1700,
        // without the archive 1200.
        if (device == DEVICE_RAM_DISK) {
            unsigned long archive = 0;
            if (HalPathMap::sys_GetFileSize((base + ".ffg").c_str(), &size) != RC_OK) {
                return RC_FATAL;
            }
            if (HalPathMap::sys_GetFileSize((base + ".afg").c_str(), &archive) == RC_OK) {
                size += archive;
            }
            size += PACKING_MARGIN;
        } else if (HalPathMap::sys_GetFileSize((base + ".xfg").c_str(), &size) != RC_OK) {
            // One set whose file has no readable size ends the whole call; sets added before it
            // stay in the list.
            return RC_FATAL;
        }
        TransferConfigurationElementC element;
        element.setDevice(device);
        element.setName(sets[i].getName());
        element.setSecondName(sets[i].getDescription());
        // The element is named ".xfg" for the RAM disk too, although its size was worked out from
        // the other two files.
        element.setFileName((std::string(sets[i].getFileName()) + ".xfg").c_str());
        element.setSize(static_cast<uint32_t>(size));
        AddElement(element);
    }
    return m_elements.empty() ? RC_NOTOK : RC_OK;
}

// The names are fixed and the device is not consulted, so the elements keep size 0 and an empty
// file name.
long UserTransferListC::CreateList(DeviceType device)
{
    for (const char16_t* name : {u"User file 1", u"User file 2"}) {
        TransferUserElementC element;
        element.setDevice(device);
        element.setName(name);
        AddElement(element);
    }
    return sort();
}

// The transfer object is borrowed, not owned, and must outlive the list. CreateList tests the
// pointer again before using it.
AntennaTransferListC::AntennaTransferListC(TransferC* poTransferObject) : m_transfer(poTransferObject)
{
    if (poTransferObject == nullptr) {
        SYS_PANIC("poTransferObject != 0", 0, 0);
    }
}

// The elements hold copies of the antenna records, so the list opened from a file can be dropped
// on return.
long AntennaTransferListC::CreateList(DeviceType device)
{
    if (m_transfer == nullptr) {
        return RC_FATAL;
    }
    if (const long rc = checkListDevice(device, m_transfer->getMemDeviceController()); rc != RC_OK) {
        return rc;
    }
    m_elements.clear();
    switch (device) {
    case DEVICE_RAM_DISK:
        // The live list belongs to the transfer object and is read in place under its own mutex.
        if (m_transfer->getAntennaList() == nullptr) {
            return RC_FATAL;
        }
        return addAntennas(*m_transfer->getAntennaList(), device, *this);
    case DEVICE_INTERNAL_MEMORY:
    case DEVICE_CF_CARD: {
        char path[FIL::PathMapC::PATH_CAPACITY];
        if (!FIL::PathMapC::getPath(device, KIND_ANTENNA_LIST, path)) {
            return RC_NOTOK;
        }
        const std::string file = std::string(path) + TRANSFER_LIST_ANTENNA_LIST_FILE;
        // Testing for the file first keeps two results apart: RC_NOTOK for a device without an
        // antenna list, RC_FATAL for a list that is there but cannot be set up.
        if (::access(file.c_str(), F_OK) != 0) {
            return RC_NOTOK;
        }
        FIL::AntennaListC list;
        if (!list.setup(file.c_str())) {
            return RC_FATAL;
        }
        return addAntennas(list, device, *this);
    }
    default:
        // Reached by a device that is available but has no antenna source above; a new device type
        // needs its own case.
        SYS_PANIC("false", device, 0);
        return RC_FATAL;
    }
}

AlmanacTransferListC::AlmanacTransferListC(TransferC* poTransferObject) : m_transfer(poTransferObject)
{
    if (poTransferObject == nullptr) {
        SYS_PANIC("poTransferObject != 0", 0, 0);
    }
}

// The RAM disk gets a single fixed element with a nominal size of 2000 and no look at the file
// system; other devices are searched for "*.sys" files.
long AlmanacTransferListC::CreateList(DeviceType device)
{
    if (m_transfer == nullptr) {
        return RC_FATAL;
    }
    if (const long rc = checkListDevice(device, m_transfer->getMemDeviceController()); rc != RC_OK) {
        return rc;
    }
    m_elements.clear();
    if (device == DEVICE_RAM_DISK) {
        // The measurement engine's almanac, which the transfer serves for a
        // source on the RAM disk.
        TransferAlmanacElementC element;
        element.setDevice(device);
        element.setName(u"almanac");
        element.setFileName("almanac.sys");
        element.setSize(LIVE_ALMANAC_SIZE);
        return AddElement(element);
    }
    return listFiles(device, AlmanacFileC::KIND, "*.sys", *this);
}

} // namespace CDT
