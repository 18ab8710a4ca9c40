/*
 * Builds the information lists about the receiver or a memory device, and deletes single
 * languages, applications and antennas. A list starts in collect, which stores the request, finds
 * the directory if the type needs one and lets one list method or the application side supply the
 * entries. The entry list is the state these steps share: the list methods append to it, and send
 * writes it out behind a head, in binary or text. Nothing is sent when a step fails. Deletion is
 * independent of this and looks its object up by name.
 */
#include "Owi/OWI_MsgSystem.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/CDT_TransferList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ModelFileHeader.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/LOD_CommonUpload.h"
#include "Lod/LOD_FileInfo.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"
#include "Lod/Lod_App/LOD_APP_Application.h"
#include "Owi/OWI_MessageRecords.h"
#include "Owi/OWI_MsgFilePath.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxy.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyIterator.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace OWI {

namespace {

using HalPathMap = BSS::HAL::PathMapC;

// For this device the antenna and version lists come from the receiver's configurator instead of
// from files.
constexpr unsigned char MSG_SYSTEM_RAM_DISK = 2;
constexpr unsigned char FLASH_DISK = 3;
using CDT::FIL::KIND_ANTENNA_LIST;
using CDT::FIL::KIND_APPLICATION;
using CDT::FIL::KIND_COUNTRY_GRID;
using CDT::FIL::KIND_GEOID_MODEL;
using CDT::FIL::KIND_SYSTEM;

constexpr uint16_t FIRMWARE_OBJECT = 320;

std::string withoutExtension(const std::string& name)
{
    // Only the last extension is cut: "a.b.txt" becomes "a.b", and a name whose only dot comes
    // first becomes empty.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The sensor code of the information list by the receiver's sensor type.
unsigned char sensorCode()
{
    // Types without a case of their own, 4 among them, report 10.
    switch (QCF::SensorTypePropertiesC().getSensorType()) {
    case 2: return 8;
    case 3: return 9;
    case 5: return 11;
    case 6: return 12;
    default: return 10;
    }
}

// The names of the files that `pattern` matches, directories left out.
std::vector<std::string> filesMatching(const std::string& pattern)
{
    std::vector<std::string> names;
    // The handle starts as invalid so that findClose gets a defined value even when the first
    // search finds nothing.
    void* search = HalPathMap::INVALID_HANDLE;
    BSS::HAL::FILEINFO info{};
    // Any result other than RC_OK ends the loop, so a failed search looks like the end of the
    // files and the names found so far are returned.
    for (long r = HalPathMap::findFirstFile(pattern.c_str(), search, &info); r == CPI::RC_OK;
         r = HalPathMap::findNextFile(search, &info)) {
        if (!(info.attributes & BSS::HAL::FILEINFO::ATTR_DIRECTORY)) {
            names.emplace_back(info.name);
        }
    }
    HalPathMap::findClose(search);
    return names;
}

// Folds an absent loader into a null manager, so the callers need to test one pointer only.
LOD::APP::AppLoadManagerC* appLoader()
{
    LOD::CommonLoaderC* loader = CMN::CommonSystemAccessorC::getCommonLoader();
    return loader != nullptr ? loader->getAppLoadManager() : nullptr;
}

} // namespace

// --- system information ---------------------------------------------------------

MsgSystemInformationC::MsgSystemInformationC(SubControllerC* subController, bool binary)
    : m_subController(subController), m_binary(binary)
{
    // The other methods use the pointer without testing it, so it has to be valid from here on.
    if (subController == nullptr) {
        SYS_PANIC("pSubController != 0:%lx, %lx", 0, 0);
    }
}

void MsgSystemInformationC::add(const std::string& name, const std::string& text, uint16_t number1, uint16_t number2)
{
    CSC::AXC::SystemInformationEntryT entry;
    entry.name = name;
    entry.text = text;
    entry.number1 = number1;
    entry.number2 = number2;
    getEntries().push_back(entry);
}

unsigned char MsgSystemInformationC::listConfigurationSets(unsigned char device)
{
    CDT::ConfigurationTransferListC sets;
    const long listing = sets.CreateList(static_cast<CDT::DeviceType>(device));
    // The listing's result is checked before the elements are used; a failure is passed on and no
    // list is sent.
    if (const unsigned char listed = configurationListResult(listing); listed != RESULT_DONE) {
        return listed;
    }
    for (const CDT::TransferConfigurationElementC& set : sets.getElements()) {
        // The extension goes first and then the length is limited to 8 characters, so
        // "SURVEYAREA.cfg" is listed as "SURVEYAR" and "AB.cfg" as "AB".
        add(withoutExtension(set.getFileName()).substr(0, 8), narrow(set.getName()));
    }
    return RESULT_DONE;
}

unsigned char MsgSystemInformationC::listAntennas(unsigned char device, const std::string& directory)
{
    if (device == MSG_SYSTEM_RAM_DISK) {
        QCF::CorvoConfiguratorC* configurator = m_subController->getContainer().getConfigurator();
        QCF::ANT::AntennaProxyCollectionC* antennas =
            configurator != nullptr ? configurator->getAntennaProxyCollection() : nullptr;
        if (antennas == nullptr) {
            return RESULT_NOT_AVAILABLE;
        }
        QCF::ANT::AntennaProxyIteratorC it(antennas);
        for (QCF::ANT::AntennaProxyPtrT antenna = it.first(); antenna; antenna = it.next()) {
            // These antennas belong to no file, so the fixed text "list" takes the place where the
            // other devices give the name of the antenna file.
            add(narrow(antenna->getAntennaInformation().name), "list");
        }
        return RESULT_DONE;
    }
    char pattern[CDT::FIL::PathMapC::PATH_CAPACITY];
    // The wildcard is added in place, so the directory is first copied into a buffer of the full
    // path capacity; snprintf keeps the copy within it.
    std::snprintf(pattern, sizeof pattern, "%s", directory.c_str());
    CDT::FIL::PathMapC::addFileExtensionWildcard(KIND_ANTENNA_LIST, pattern);
    for (const std::string& file : filesMatching(pattern)) {
        CDT::FIL::AntennaListC list;
        // The directory and the file name are joined without a separator, so the directory must
        // already end in one. A list that cannot be set up is skipped, and the remaining files are
        // still listed with RESULT_DONE.
        if (!list.setup((directory + file).c_str())) {
            continue;
        }
        std::vector<CDT::FIL::AntennaHeaderT> headers;
        list.getAntennaHeader(headers);
        for (const CDT::FIL::AntennaHeaderT& header : headers) {
            add(narrow(header.name), withoutExtension(file));
        }
    }
    return RESULT_DONE;
}

unsigned char MsgSystemInformationC::listVersions(unsigned char device)
{
    if (device == MSG_SYSTEM_RAM_DISK) {
        QCF::CorvoConfiguratorC* configurator = m_subController->getContainer().getConfigurator();
        if (configurator == nullptr) {
            return RESULT_NOT_AVAILABLE;
        }
        QCF::CorvoVersionC version;
        configurator->getVersion(version);
        // Takes three consecutive version words, beginning with the firmware's. The entries have
        // no name, so their order is the only thing that tells them apart.
        for (unsigned i = QCF::CorvoVersionC::FIRMWARE; i < QCF::CorvoVersionC::FIRMWARE + 3; ++i) {
            add("", "", version.words[i].getRelease(), version.words[i].getVersion());
        }
        return RESULT_DONE;
    }
    LOD::CommonUploadC* upload = CMN::CommonSystemAccessorC::getCommonUploadInstance();
    if (upload == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    LOD::FileInfo info;
    const auto drive = static_cast<CDT::DeviceType>(device);
    // The end of the files and a failed read both end the loop, and the result is RESULT_DONE
    // either way, possibly with no entries.
    for (long r = upload->getFirstUploadFileFromCF(info, drive); r == CPI::RC_OK;
         r = upload->getNextUploadFileFromCF(info, drive)) {
        if (info.uiObjectType == FIRMWARE_OBJECT) {
            add("", "", info.uiMajorVersion, info.uiMinorVersion);
        }
    }
    return RESULT_DONE;
}

unsigned char MsgSystemInformationC::listApplications(unsigned char device, const std::string& directory)
{
    LOD::APP::AppLoadManagerC* loader = appLoader();
    if (loader == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    std::vector<LOD::APP::ApplicationPtr> apps;
    // On the flash disk this lists the applications that are loaded; on another device, those in
    // its directory that could be loaded.
    const long rc = device == FLASH_DISK ? loader->getLoadedApps(&apps) : loader->getLoadableApps(directory.c_str(), &apps);
    if (rc != CPI::RC_OK) {
        return RESULT_OUT_OF_RANGE;
    }
    for (const LOD::APP::ApplicationPtr& app : apps) {
        // Names are limited to 20 characters, and the casts keep the low 16 bits of each version
        // code: 65537 would be listed as 1.
        add(std::string(app->getShortName()).substr(0, 20), "",
            static_cast<uint16_t>(app->getVersion().getMajorCode()),
            static_cast<uint16_t>(app->getVersion().getMinorCode()));
    }
    return RESULT_DONE;
}

// There is no failure to report: a directory without models adds nothing, and collect then sends
// an empty list.
void MsgSystemInformationC::listModels(unsigned char kind, const std::string& directory)
{
    for (const CDT::FIL::ModelFileT& file : CDT::FIL::findModelFiles(directory, kind)) {
        add(file.modelName, withoutExtension(file.fileName));
    }
}

unsigned char MsgSystemInformationC::askApplicationSide(unsigned char device, unsigned char type,
                                                         unsigned char parameter)
{
    CSC::AXC::AblExchangeControllerC* exchange = m_subController->getContainer().getExchangeController();
    // The object itself carries the request to the application side and the result back, so the
    // request must be set before the call and the result read after it. The order of the tests
    // below ensures this, since getResult is reached only after a delivery.
    setRequest(device, type, parameter);
    if (exchange == nullptr || exchange->requestSystemInformationData(*this) != CPI::RC_OK || getResult() != 0) {
        return RESULT_NOT_AVAILABLE;
    }
    return RESULT_DONE;
}

unsigned char MsgSystemInformationC::send(unsigned char type)
{
    InformationListHeadT head;
    head.sensorCode = sensorCode();
    unsigned long serial = 0;
    BSS::HAL::HardwareControllerC* hardware = m_subController->getContainer().getHardwareController();
    // An unreadable serial number does not stop the list. It is set back to 0 here, whatever the
    // failed call may have left in it.
    if (hardware == nullptr || hardware->getNvRamController()->getSerialNo(&serial) != CPI::RC_OK) {
        serial = 0;
    }
    head.serialNumber = static_cast<uint32_t>(serial);
    head.type = type;
    const long sent = m_binary ? m_subController->getQX2Encoder().writeInformationList(head, getEntries())
                               : m_subController->getTextEncoder().encodeINF(head, getEntries());
    return answerResult(m_binary, sent);
}

unsigned char MsgSystemInformationC::collect(unsigned char device, unsigned char type, unsigned char parameter)
{
    setRequest(device, type, parameter);
    struct DirectoryKindT {
        unsigned char type;
        unsigned char kind;
    };
    // Types that work on files need a row here and a case in the switch below; without the row the
    // list method would get an empty directory.
    static constexpr DirectoryKindT DIRECTORIES[] = {
        {3, KIND_ANTENNA_LIST}, {5, KIND_SYSTEM}, {7, KIND_APPLICATION}, {10, KIND_GEOID_MODEL}, {11, KIND_COUNTRY_GRID}};
    std::string directory;
    for (const DirectoryKindT& d : DIRECTORIES) {
        // A directory that cannot be found ends the request before any entry is added. Types
        // without a row pass through and leave the directory empty.
        if (d.type == type && !getKindDirectory(device, d.kind, directory)) {
            return RESULT_NOT_AVAILABLE;
        }
    }
    unsigned char result;
    switch (type) {
    case 0:
    case 2:
    case 4:
    case 8: result = askApplicationSide(device, type, parameter); break;
    case 1: result = listConfigurationSets(device); break;
    case 3: result = listAntennas(device, directory); break;
    case 5: result = listVersions(device); break;
    case 7: result = listApplications(device, directory); break;
    case 10: listModels(KIND_GEOID_MODEL, directory); result = RESULT_DONE; break;
    case 11: listModels(KIND_COUNTRY_GRID, directory); result = RESULT_DONE; break;
    // Returns at once, since no result has been set for an unknown type.
    default: return RESULT_REFUSED;
    }
    // An empty list counts as success and is sent with its head; only a failed step suppresses the
    // answer.
    return result == RESULT_DONE ? send(type) : result;
}

// --- system objects ------------------------------------------------------------

MsgDeleteSystemObjectC::MsgDeleteSystemObjectC(SubControllerC* subController) : m_subController(subController)
{
    if (subController == nullptr) {
        SYS_PANIC("pSubController != 0:%lx, %lx", 0, 0);
    }
}

// The name must not be null, because the application and antenna cases compare it directly. A name
// that matches nothing gives out of range.
unsigned char MsgDeleteSystemObjectC::deleteObject(unsigned char type, const char* name)
{
    switch (type) {
    case 1: { // language
        CSC::AXC::AblExchangeControllerC* exchange = m_subController->getContainer().getExchangeController();
        if (exchange == nullptr) {
            return RESULT_NOT_AVAILABLE;
        }
        CSC::AXC::ExchangeUnloadInformationC unload;
        unload.setRequest(0, name);
        const long rc = exchange->requestUnload(unload);
        // The application side's own result is tested before the delivery code, so it decides when
        // both report a failure: the answer is then out of range and not a refusal.
        if (unload.getResult() != 0) {
            return RESULT_OUT_OF_RANGE;
        }
        return rc == CPI::RC_OK ? RESULT_DONE : RESULT_REFUSED;
    }
    case 3: { // application
        LOD::APP::AppLoadManagerC* loader = appLoader();
        std::vector<LOD::APP::ApplicationPtr> apps;
        // The null test comes first and guards the call. A failed query of the loaded applications
        // is reported as not available, which keeps it distinct from an unknown name.
        if (loader == nullptr || loader->getLoadedApps(&apps) != CPI::RC_OK) {
            return RESULT_NOT_AVAILABLE;
        }
        for (LOD::APP::ApplicationPtr& app : apps) {
            // The first exact match decides the answer, and the loop ends with it whether or not
            // the unload succeeds.
            if (std::strcmp(app->getShortName(), name) == 0) {
                return loader->unloadApp(app) == CPI::RC_OK ? RESULT_DONE : RESULT_REFUSED;
            }
        }
        return RESULT_OUT_OF_RANGE;
    }
    case 5: { // antenna
        QCF::CorvoConfiguratorC* configurator = m_subController->getContainer().getConfigurator();
        QCF::ANT::AntennaProxyCollectionC* antennas =
            configurator != nullptr ? configurator->getAntennaProxyCollection() : nullptr;
        if (antennas == nullptr) {
            return RESULT_NOT_AVAILABLE;
        }
        QCF::ANT::AntennaProxyIteratorC it(antennas);
        for (QCF::ANT::AntennaProxyPtrT antenna = it.first(); antenna; antenna = it.next()) {
            if (narrow(antenna->getAntennaInformation().name) == name) {
                // Returning straight after the removal keeps the iterator from moving on through a
                // collection that has just changed. Of several antennas with the same name, only
                // the first is removed.
                return antennas->remove(antenna) == CPI::RC_OK ? RESULT_DONE : RESULT_OUT_OF_RANGE;
            }
        }
        return RESULT_OUT_OF_RANGE;
    }
    default: return RESULT_OUT_OF_RANGE;
    }
}

} // namespace OWI
