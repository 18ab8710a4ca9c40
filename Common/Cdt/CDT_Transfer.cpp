#include "Cdt/CDT_Transfer.h"

#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/CDT_AlmanacFile.h"
#include "Cdt/CDT_TransferElement.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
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

constexpr unsigned char KIND_ANTENNA = 101;
constexpr unsigned char KIND_GEOID = 102;
constexpr unsigned char KIND_JOB = 105;
constexpr unsigned char KIND_CODELIST = 107;
constexpr unsigned char KIND_TESSEL = 113;
constexpr unsigned char KIND_STATION = 115;
constexpr unsigned char KIND_SYSTEM = 118;
constexpr unsigned char KIND_FORMAT = 123;
constexpr unsigned long STATION_SPACE_MARGIN = 3000;
constexpr unsigned long ANTENNA_SPACE_MARGIN = 20000;
constexpr const char* SYSTEM_RAM_FILE = "System.ram";
constexpr const char* ANTENNA_LIST_FILE = "list.ant";

// The directory of `kind` on `device`; false when the device has none.
bool kindDirectory(DeviceType device, unsigned char kind, std::string& directory)
{
    char path[FIL::PathMapC::PATH_CAPACITY];
    if (!FIL::PathMapC::getPath(device, kind, path)) {
        return false;
    }
    directory = path;
    return true;
}

bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// A target that is already there counts as the transfer's own refusal.
long copyResult(long rc)
{
    return rc == RC_IVPARAM ? TransferC::RC_TRANSFER_EXISTS : rc;
}

} // namespace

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
    const bool enough = orEqual ? space >= needed : space > needed;
    return enough ? RC_OK : RC_TRANSFER_NO_SPACE;
}

long TransferC::copyFileElement(unsigned char kind, const TransferFileElementC& source,
                                const TransferFileElementC& target, bool overwrite) const
{
    if (source.getDevice() == target.getDevice()) {
        return RC_NOTOK;
    }
    if (const long rc = checkSpace(target.getDevice(), false, source.getSize(), false, RC_NA); rc != RC_OK) {
        return rc;
    }
    std::string from;
    std::string to;
    if (!kindDirectory(source.getDevice(), kind, from) || !kindDirectory(target.getDevice(), kind, to)) {
        return RC_NOTOK;
    }
    from += source.getFileName();
    to += target.getFileName();
    if (!FIL::PathMapC::isConfinedToDrive(from.c_str()) || !FIL::PathMapC::isConfinedToDrive(to.c_str())) {
        return RC_IVPARAM;
    }
    return copyResult(HalPathMap::copyFile(from.c_str(), to.c_str(), overwrite));
}

long TransferC::transferCodelistElement(const TransferCodelistElementC& source, TransferCodelistElementC& target,
                                        bool overwrite)
{
    return copyFileElement(KIND_CODELIST, source, target, overwrite);
}

long TransferC::transferGeoidElement(const TransferGeoidElementC& source, TransferGeoidElementC& target,
                                     bool overwrite)
{
    return copyFileElement(KIND_GEOID, source, target, overwrite);
}

long TransferC::transferTesselElement(const TransferTesselElementC& source, TransferTesselElementC& target,
                                      bool overwrite)
{
    return copyFileElement(KIND_TESSEL, source, target, overwrite);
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
    const unsigned long long needed = 0ull + source.getSize() + STATION_SPACE_MARGIN;
    if (const long rc = checkSpace(target.getDevice(), false, needed, false, RC_FATAL); rc != RC_OK) {
        return rc;
    }
    if (target.getDevice() == DEVICE_RAM_DISK) {
        // The live stations are the interface controller's station proxies,
        // and there is no interface controller to merge them into.
        return RC_FATAL;
    }
    return copyFileElement(KIND_STATION, source, target, overwrite);
}

long TransferC::transferUserElement(const TransferUserElementC&, TransferUserElementC&, bool)
{
    return RC_OK;
}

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
    if (!name.empty() && name[0] == '.') {
        if (name.size() < 3 || name[1] != '.' || name[2] != '\\') {
            return RC_FATAL;
        }
        for (std::string* dir : {&from, &to}) {
            const size_t cut = dir->find_last_of('/', dir->size() - 2);
            if (cut == std::string::npos) {
                return RC_FATAL;
            }
            dir->resize(cut + 1);
        }
        name.erase(0, 3);
    }
    std::replace(name.begin(), name.end(), '\\', '/');
    from += name;
    to += name;
    if (!FIL::PathMapC::isConfinedToDrive(from.c_str()) || !FIL::PathMapC::isConfinedToDrive(to.c_str())) {
        return RC_IVPARAM;
    }
    HalPathMap::makeDirStructure(to.c_str());
    return copyResult(HalPathMap::copyFile(from.c_str(), to.c_str(), overwrite));
}

long TransferC::transferAntennaElement(const TransferAntennaElementC& source, DeviceType target, bool overwrite)
{
    if (source.getDevice() == target) {
        return RC_NOTOK;
    }
    const unsigned long long needed = 0ull + source.getSize() + ANTENNA_SPACE_MARGIN;
    if (const long rc = checkSpace(target, true, needed, true, RC_NA); rc != RC_OK) {
        return rc;
    }
    if (target == DEVICE_RAM_DISK) {
        if (m_antennaList == nullptr) {
            return RC_FATAL;
        }
        return m_antennaList->insertAntenna(source.getAntenna(), overwrite) == RC_OK ? RC_OK : RC_TRANSFER_EXISTS;
    }
    std::string directory;
    FIL::AntennaListC list;
    if (!kindDirectory(target, KIND_ANTENNA, directory) || !list.setup((directory + ANTENNA_LIST_FILE).c_str())) {
        return RC_FATAL;
    }
    return list.insertAntenna(source.getAntenna(), overwrite) == RC_OK ? RC_OK : RC_TRANSFER_EXISTS;
}

long TransferC::transferSystemRamElement(const TransferSystemRamElementC& source, DeviceType target, bool overwrite)
{
    if (source.getDevice() == target) {
        return RC_NOTOK;
    }
    if (!source.bIsAvailable) {
        return RC_NA;
    }
    // The running system is its own RAM image: nothing to copy to or from it.
    if (target == DEVICE_RAM_DISK || source.getDevice() == DEVICE_RAM_DISK) {
        return RC_OK;
    }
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
    return writeAlmanac(source, to.c_str());
}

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
        return HalPathMap::copyFile(from.c_str(), targetPath, true);
    }
    const CDV::MEC::MeasEngControllerC* engine = CDV::MEC::MeasEngControllerC::getInstance();
    if (engine == nullptr) {
        SYS_PANIC("false", 0, 0);
        return RC_NOTOK;
    }
    CDV::MEC::MeAlmanacT almanac;
    bool flags[CDV::MEC::MeasEngControllerC::ALMANAC_FLAGS] = {};
    if (engine->getAlmanacData(almanac, flags) != RC_OK) {
        return RC_NOTOK;
    }
    return AlmanacFileC::write(targetPath, almanac, flags);
}

} // namespace CDT
