/*
 * Runs the configuration from start to stop: configure() activates the stored system set, then the
 * user set it names, and falls back to constructed defaults; unconfigure() saves the current sets.
 * In between it manages stored user sets, forwards calls to the interface controller and the
 * receiver, passes screen messages on and keeps temporary archive copies. The sets are reached
 * through getCommonConfigSet() and the proxy functions, which here only answer with failure and
 * are left to a derived configurator. The hardware controller, loader and system controller have
 * to be connected before configure().
 */
#include "Ccf/CCF_CommonConfigurator.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_GUIAdaptor.h"
#include "Ccf/CCF_GUIQX2Writer.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_RxComAccessor.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdCollectionController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_LOG_MessageLogger.h"
#include "Cdv/CDV_RxCommunicationController.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_CommonSystemController.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace CCF {

using ProxyC = CommonConfigSetProxyC;

namespace {

constexpr const char* ARCHIVE_EXTENSION = ".afg";
constexpr const char* SYSTEM_ARCHIVE_NAME = "system";
constexpr const char* TEMP_ARCHIVE_NAME = "temp";

// `name` + ".afg" in the RAM disk's directory of `kind`.
bool archivePath(unsigned char kind, const char* name, char* path)
{
    char directory[CONFIG_PATH_SIZE];
    if (!getConfigDirectory(DEVICE_RAM_DISK, kind, directory)) {
        return false;
    }
    const int n = std::snprintf(path, CONFIG_PATH_SIZE, "%s%s%s", directory, name, ARCHIVE_EXTENSION);
    // snprintf returns the length the full path would need, so a value of CONFIG_PATH_SIZE or more
    // means that the path was cut; a cut path is refused, as it would name another file.
    return n > 0 && static_cast<unsigned>(n) < CONFIG_PATH_SIZE;
}

// The archives of a proxy's sets and their temporary copies; the user
// set's names stay empty when its file name is.
struct ArchivePathsT {
    char system[CONFIG_PATH_SIZE] = {};
    char systemCopy[CONFIG_PATH_SIZE] = {};
    char user[CONFIG_PATH_SIZE] = {};
    char userCopy[CONFIG_PATH_SIZE] = {};

    bool build(ConfigSetProxyPtrT& proxy)
    {
        // Each call fills one of the member buffers; without both system paths the whole structure
        // is unusable.
        if (!archivePath(DIR_SYSTEM, SYSTEM_ARCHIVE_NAME, system) ||
            !archivePath(DIR_SYSTEM_TEMP, SYSTEM_ARCHIVE_NAME, systemCopy)) {
            return false;
        }
        // A proxy without a user set, or a set without a file name, has
        // no user archive.
        InfoConfigC info;
        if (info.get(proxy) != CPI::RC_OK || info.getFileName()[0] == '\0') {
            return true;
        }
        // False means that a user archive exists by name but its path cannot be formed, unlike the
        // case above, where there is no user archive and the names stay empty.
        return archivePath(DIR_CONFIG, info.getFileName(), user) &&
               archivePath(DIR_CONFIG_TEMP, info.getFileName(), userCopy);
    }
};

// Copies `from` onto `to`; with `orEmpty`, a missing `from` (no archive
// yet) leaves an empty `to`.
bool copyArchive(const char* from, const char* to, bool orEmpty)
{
    if (BSS::HAL::PathMapC::copyFile(from, to, true) == CPI::RC_OK) {
        return true;
    }
    if (!orEmpty) {
        return false;
    }
    // This mode creates the file or cuts an existing one to length zero. The result of fclose
    // counts too, because an error may show only then.
    std::FILE* file = std::fopen(to, "wb+");
    return file != nullptr && std::fclose(file) == 0;
}

bool fileExists(const char* path)
{
    // Tests for existence alone, so a file that is there but cannot be read still counts.
    // configureSystemSet() relies on this to tell a first start from a lost configuration.
    return ::access(path, F_OK) == 0;
}

BSS::DBG::DbgLogFileC& terminalLog()
{
    // Built on first use and then kept, so no log object exists until a message gap has to be
    // noted.
    static BSS::DBG::DbgLogFileC log("TermComm");
    return log;
}

} // namespace

// Set by the constructor and cleared by the destructor of the same object.
CommonConfiguratorC* CommonConfiguratorC::c_poInstance = nullptr;

CommonConfiguratorC::CommonConfiguratorC()
    : m_oTask(TASK_ID, TASK_QUEUE_LENGTH),
      m_pIdCollectionController(std::make_unique<IDG::IdCollectionControllerC>()),
      m_pGUIWriter(std::make_unique<GUIQX2WriterC>(this))
{
    if (c_poInstance != nullptr) {
        // A second configurator is reported, yet it still takes over the instance pointer below.
        SYS_panicDbg("c_poInstance == NULL", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
    }
    c_poInstance = this;
    // The measurement engine stays passive (download mode) until the
    // receiver's configuration gives it its port.
    m_pMeasEngController = std::make_unique<CDV::MEC::MeasEngControllerC>(nullptr, true);
    // The container gets plain pointers; the objects stay owned by the members of this class.
    addComponent(&m_oTask);
    addComponent(m_pIdCollectionController.get());
    addComponent(m_pMeasEngController.get());
}

CommonConfiguratorC::~CommonConfiguratorC()
{
    // The components are taken out in the reverse order of their adding, and before the members
    // that own them are destroyed, so that the container is not left with dangling pointers.
    removeComponent(m_pMeasEngController.get());
    removeComponent(m_pIdCollectionController.get());
    removeComponent(&m_oTask);
    // Another configurator may have taken over the pointer since, and then it must stay.
    if (c_poInstance == this) {
        c_poInstance = nullptr;
    }
}

void CommonConfiguratorC::cleanup(BSS::TSK::StopModeT mode)
{
    SysComponentContainerC::cleanup(mode);
}

IDG::IdGeneratorCollectionC* CommonConfiguratorC::getIdGeneratorCollection()
{
    return m_pIdCollectionController->getIdGeneratorCollection();
}

// ---- connections -----------------------------------------------------------

void CommonConfiguratorC::connect(CDT::DatControllerC* datController)
{
    m_poDatController = datController;
    m_pIdCollectionController->connect(datController);
    ITF::CommonInterfControllerC* interfaces = getCommonInterfaceController();
    // The station list needs both sides, so a null data controller is passed to the id collection
    // but leaves the station proxies as they were.
    if (interfaces != nullptr && datController != nullptr) {
        interfaces->getStationProxyCollection()->connect(datController->getStationList());
    }
}

void CommonConfiguratorC::connect(CDV::DeviceDataControllerC* deviceData)
{
    if (ITF::CommonInterfControllerC* interfaces = getCommonInterfaceController()) {
        interfaces->connect(deviceData);
    }
}

void CommonConfiguratorC::disconnect(CDV::DeviceDataControllerC* deviceData)
{
    if (ITF::CommonInterfControllerC* interfaces = getCommonInterfaceController()) {
        interfaces->disconnect(deviceData);
    }
}

void CommonConfiguratorC::connect(BSS::BasicSysServiceControllerC* services)
{
    // configure() needs this pointer for the memory option and for the question about the last
    // shutdown. Connecting null clears it.
    m_poHWController = services != nullptr ? services->getCommonHardwareController() : nullptr;
    // The type of the pointer selects which of the two getCommonConfigSet() overloads is called;
    // the user set below works the same way.
    SYS::CommonSystemConfigSetC* system = nullptr;
    getCommonConfigSet(system);
    if (system != nullptr) {
        system->setBasicSysServiceController(services);
    }
    USR::CommonUserConfigSetC* user = nullptr;
    getCommonConfigSet(user);
    if (user != nullptr) {
        user->setBasicSysServiceController(services);
    }
}

void CommonConfiguratorC::disconnect(BSS::BasicSysServiceControllerC*)
{
    SYS::CommonSystemConfigSetC* system = nullptr;
    getCommonConfigSet(system);
    if (system != nullptr) {
        // Both sets drop their pointer to the services, so that neither uses them once they are
        // gone.
        system->setBasicSysServiceController(nullptr);
    }
    USR::CommonUserConfigSetC* user = nullptr;
    getCommonConfigSet(user);
    if (user != nullptr) {
        user->setBasicSysServiceController(nullptr);
    }
}

void CommonConfiguratorC::connect(LOD::CommonLoaderC* loader)
{
    m_poCommonLoader = loader;
    // The loader gets the new accessor before the assignment below destroys the former one, so a
    // loader that is connected again does not hold a deleted accessor in between.
    auto accessor = std::make_unique<RxComAccessorC>(getCommonInterfaceController());
    if (loader != nullptr) {
        loader->setRxComAccessor(accessor.get());
    }
    m_pRxComAccessor = std::move(accessor);
}

void CommonConfiguratorC::connect(CSC::CommonSystemControllerC* systemController)
{
    m_poCommonSystemController = systemController;
    USR::CommonUserConfigSetC* user = nullptr;
    getCommonConfigSet(user);
    if (user != nullptr) {
        user->setCommonSystemController(systemController);
    }
}

// ---- start and stop --------------------------------------------------------

void CommonConfiguratorC::configure()
{
    // The missing connections are reported one by one; the null checks further down let the start
    // continue with what is there.
    if (m_poHWController == nullptr) {
        SYS_panicDbg("m_poHWController", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
    }
    if (m_poCommonLoader == nullptr) {
        SYS_panicDbg("m_poCommonLoader", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
    }
    if (m_poCommonSystemController == nullptr) {
        SYS_panicDbg("m_poCommonSystemController", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
    }
    if (m_poHWController != nullptr) {
        m_poHWController->getMemDeviceController()->setIntMemOption(true);
    }
    if (m_poCommonSystemController != nullptr) {
        CSC::CommonStatusControllerC* status = m_poCommonSystemController->getCommonStatusController();
        // With an incomplete setup the configuration still runs, but the loader is told not to
        // start the application.
        if (status != nullptr && status->isSetupIncomplete(false)) {
            std::printf("Sensor is of type production sensor!!!\n");
            if (m_poCommonLoader != nullptr) {
                m_poCommonLoader->getAppLoadManager()->disableStart();
            }
        }
    }

    // Stays false in safe mode, when no proxy can be created and when no stored user set could be
    // activated; each of these leads to the defaults below.
    bool userSetActive = false;
    if (!m_bSafeMode) {
        ConfigSetProxyPtrT proxy;
        if (createConfigSetProxy(proxy) == CPI::RC_OK) {
            // The system set has to be in force first, because configureUserSet() reads the name
            // of the last active user set from it.
            configureSystemSet(proxy);
            userSetActive = configureUserSet(proxy);
        }
    }
    if (!userSetActive) {
        // The constructed contents of both sets become the running
        // configuration. Safe mode writes no set file at start, so its items
        // are not stored either.
        const bool directStore = m_bDirectStore;
        // Switched off for the duration of this activation only; the saved value is put back below
        // whether or not the activation succeeds.
        m_bDirectStore = directStore && !m_bSafeMode;
        ConfigSetProxyPtrT defaults;
        long rc = createConfigSetProxy(defaults);
        // A success that delivers no proxy is turned into a failure, so the call below can rely on
        // the pointer.
        if (rc == CPI::RC_OK && !defaults) {
            rc = CPI::RC_NOTOK;
        }
        if (rc == CPI::RC_OK) {
            // Nothing was loaded into this proxy, so its sets still hold what their constructors
            // gave them.
            rc = defaults->setActive(ProxyC::CCF_CONFIG_SET_ALL);
        }
        m_bDirectStore = directStore;
        if (rc != CPI::RC_OK) {
            reportFailure("activate", "the default sets", rc);
        }
    }
    // After an irregular shutdown the temporary archive may hold what the
    // user was editing; otherwise it is stale.
    char temporary[CONFIG_PATH_SIZE];
    // Without a hardware controller the kind of the last shutdown is unknown, and the file is
    // kept.
    if (m_poHWController != nullptr && !m_poHWController->wasIrregularShutdown() &&
        archivePath(DIR_SYSTEM, TEMP_ARCHIVE_NAME, temporary)) {
        (void)BSS::HAL::PathMapC::removeFile(temporary); // the next regular start tries again
    }
}

void CommonConfiguratorC::configureSystemSet(ConfigSetProxyPtrT& proxy)
{
    SYS::CommonSystemConfigSetC* current = nullptr;
    getCommonConfigSet(current);
    if (!proxy) {
        return;
    }
    // The info item may be null here, because the system set is loaded under its fixed name.
    long rc = proxy->load(ProxyC::CCF_CONFIG_SET_SYSTEM, nullptr);
    if (rc != CPI::RC_OK) {
        // A missing file is a first start; one that is there but cannot be
        // read is lost configuration, which the user must hear of.
        char path[CONFIG_PATH_SIZE] = {};
        char name[CONFIG_PATH_SIZE] = {};
        SYS::CommonSystemConfigSetC* loaded = proxy->getConfigSet(static_cast<SYS::CommonSystemConfigSetC*>(nullptr));
        if (loaded != nullptr && loaded->getPath(path) == CPI::RC_OK) {
            loaded->getFileName(name);
            // Strictly less than the buffer size, which leaves one byte for the terminator.
            if (std::strlen(path) + std::strlen(name) < sizeof path) {
                std::strcat(path, name);
                if (fileExists(path)) {
                    reportFailure("read", name, rc);
                }
            }
        }
        // The defaults are made through the current set and the proxy then loads once more. If
        // that fails too, nothing is activated here and the start goes on with the user set.
        if (current != nullptr) {
            current->createDefaultConfig();
        }
        rc = proxy->load(ProxyC::CCF_CONFIG_SET_SYSTEM, nullptr);
    }
    if (rc == CPI::RC_OK) {
        // A failed activation is reported but not returned, so the user set is tried in any case.
        if (const long activated = proxy->setActive(ProxyC::CCF_CONFIG_SET_SYSTEM); activated != CPI::RC_OK) {
            reportFailure("activate", SYS::CommonSystemConfigSetC::FILE_NAME, activated);
        }
    }
}

bool CommonConfiguratorC::configureUserSet(ConfigSetProxyPtrT& proxy)
{
    // The sets with the recorded name are tried in list order, and after them the first set of the
    // list, if it has not been tried yet. The result is true as soon as one of them is loaded and
    // in force.
    ConfigSetListC list;
    getConfigSetList(DEVICE_RAM_DISK, list);
    if (list.size() == 0) {
        // The set it activates is tried again below, which reports a failure.
        (void)createDefaultConfig();
    }
    char16_t active[InfoConfigC::TEXT_LENGTH] = {};
    SYS::CommonSystemConfigSetC* system = nullptr;
    getCommonConfigSet(system);
    if (system != nullptr) {
        system->getActiveConfigSetName(active);
        // Ends the text even if the name fills the whole array. Without a system set the array
        // keeps its zeros and compares as an empty name.
        active[InfoConfigC::TEXT_LENGTH - 1] = u'\0';
    }
    // The creation of the default set may have changed what is stored, so the list is read anew.
    // It is cleared first because getConfigSetList() leaves it untouched when there is no user
    // set.
    list.clear();
    getConfigSetList(DEVICE_RAM_DISK, list);
    if (!proxy) {
        return false;
    }
    // Loads and activates one stored set. Either failure is reported under the set's file name,
    // and the caller goes on to the next candidate.
    auto tryEntry = [&](const InfoConfigC& entry) {
        long rc = proxy->load(ProxyC::CCF_CONFIG_SET_USER, &entry);
        if (rc == CPI::RC_OK) {
            rc = proxy->setActive(ProxyC::CCF_CONFIG_SET_USER);
        }
        if (rc != CPI::RC_OK) {
            reportFailure("read", entry.getFileName(), rc);
        }
        return rc == CPI::RC_OK;
    };
    // Prevents a second attempt at the first entry. With sets A and B and the name B recorded, a
    // failing B is followed by A; with A recorded, a failing A ends the search and the caller
    // falls back to the defaults.
    bool firstTried = false;
    for (size_t i = 0; i < list.size(); ++i) {
        if (BSS_UTI_wcscmp(list[i].getName(), active) != 0) {
            continue;
        }
        firstTried = firstTried || i == 0;
        if (tryEntry(list[i])) {
            return true;
        }
    }
    return list.size() != 0 && !firstTried && tryEntry(list[0]);
}

void CommonConfiguratorC::unconfigure()
{
    // In safe mode the running values are the constructed defaults, and saving them would
    // overwrite the stored configuration.
    if (m_bSafeMode) {
        return;
    }
    ConfigSetProxyPtrT proxy;
    long rc = getActiveConfigSetProxy(proxy);
    if (rc == CPI::RC_OK && !proxy) {
        rc = CPI::RC_NOTOK;
    }
    if (rc == CPI::RC_OK) {
        // The proxy on the current sets refuses loading and activating, but it can save.
        rc = proxy->save(ProxyC::CCF_CONFIG_SET_ALL);
    }
    if (rc != CPI::RC_OK) {
        reportFailure("save", "the current sets", rc);
    }
}

// Remembers the result as the configuration status, where a later failure replaces an earlier one,
// and writes one line of text, for example "Configuration: could not save the current sets (0x1)"
// for a result of 1.
void CommonConfiguratorC::reportFailure(const char* what, const char* name, long result)
{
    m_lConfigurationStatus = result;
    char text[CDT::LOG::MessageLoggerC::MAX_TEXT_LENGTH + 1];
    // Text that is too long is cut at the buffer size and still terminated.
    std::snprintf(text, sizeof text, "Configuration: could not %s %s (0x%lx)", what, name,
                  static_cast<unsigned long>(result));
    // Until a data controller is connected there is no message logger, and the text goes to the
    // standard output.
    if (m_poDatController != nullptr) {
        m_poDatController->getMessageLogger()->logMessage(text);
    } else {
        std::printf("%s\n", text);
    }
}

// ---- user sets ---------------------------------------------------------------

void CommonConfiguratorC::getConfigSetList(unsigned char device, ConfigSetListC& list)
{
    USR::CommonUserConfigSetC* set = nullptr;
    getCommonConfigSet(set);
    // Without a user set the list is left as the caller passed it, so a list that is used again
    // should be cleared beforehand.
    if (set != nullptr) {
        set->getConfigSetList(device, false, list);
    }
}

long CommonConfiguratorC::convertConfig2UserDefault(InfoConfigC& info, bool force)
{
    USR::CommonUserConfigSetC* set = nullptr;
    getCommonConfigSet(set);
    // The file work is done by the current user set; when there is none, the answer is RC_NOTOK,
    // as in the two functions that follow.
    return set != nullptr ? set->convertConfig2UserDefault(info, force) : CPI::RC_NOTOK;
}

long CommonConfiguratorC::convertUserDefault2NormalConfig(InfoConfigC& info)
{
    USR::CommonUserConfigSetC* set = nullptr;
    getCommonConfigSet(set);
    return set != nullptr ? set->convertUserDefault2NormalConfig(info) : CPI::RC_NOTOK;
}

long CommonConfiguratorC::copyUserConfig(const InfoConfigC& from, InfoConfigC& to, bool overwrite)
{
    USR::CommonUserConfigSetC* set = nullptr;
    getCommonConfigSet(set);
    return set != nullptr ? set->copy(from, to, overwrite) : CPI::RC_NOTOK;
}

long CommonConfiguratorC::deleteUserConfig(const InfoConfigC& info, bool keepSetFile)
{
    // Asked before anything is deleted. The version in this class reports no dependency, so a
    // refusal can come only from a derived configurator.
    if (checkConfigDependency(info)) {
        return CPI::RC_IVPARAM;
    }
    USR::CommonUserConfigSetC* set = nullptr;
    getCommonConfigSet(set);
    return set != nullptr ? set->del(info, keepSetFile, true) : CPI::RC_NOTOK;
}

// Works on a fresh proxy, so a set that cannot be loaded leaves the running configuration alone.
// load() with the info item alone reads both sets whatever the type, so an unreadable system set
// also stops the activation of a user set. The exact error is replaced by RC_NOTOK.
long CommonConfiguratorC::activateStoredSet(const InfoConfigC* info, int type)
{
    ConfigSetProxyPtrT proxy;
    if (createConfigSetProxy(proxy) != CPI::RC_OK || !proxy || proxy->load(info) != CPI::RC_OK ||
        proxy->setActive(static_cast<ProxyC::CCF_COMMON_CONFIG_SET_TYPE>(type)) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

long CommonConfiguratorC::createDefaultConfig()
{
    USR::CommonUserConfigSetC* set = nullptr;
    getCommonConfigSet(set);
    InfoConfigC info;
    // False from the set is treated as nothing to activate and therefore counts as success. With
    // true, the info item names the set to activate.
    if (set == nullptr || !set->createDefaultConfig(&info)) {
        return CPI::RC_OK;
    }
    return activateStoredSet(&info, ProxyC::CCF_CONFIG_SET_ALL);
}

long CommonConfiguratorC::restoreUserDefaultConfig()
{
    USR::CommonUserConfigSetC* set = nullptr;
    getCommonConfigSet(set);
    InfoConfigC info;
    // Follows the pattern of createDefaultConfig(): only a restored set is activated, and having
    // none to restore is no error.
    if (set == nullptr || !set->restoreUserDefaultConfig(&info)) {
        return CPI::RC_OK;
    }
    return activateStoredSet(&info, ProxyC::CCF_CONFIG_SET_ALL);
}

long CommonConfiguratorC::activateUserConfiguration(const char16_t* name)
{
    ConfigSetListC list;
    getConfigSetList(DEVICE_RAM_DISK, list);
    USR::CommonUserConfigSetC* set = nullptr;
    getCommonConfigSet(set);
    // Without a user set this stays as constructed.
    InfoConfigC current;
    if (set != nullptr) {
        set->getInfoConfig(current);
    }
    for (uint16_t i = 0; i < list.size(); ++i) {
        // Compares the file name as well, because names may occur twice: if two sets share the
        // wanted name and one of them is in force, the other is activated. If the only match is
        // already in force, the answer is RC_NA.
        if (BSS_UTI_wcscmp(list[i].getName(), name) != 0 ||
            std::strcmp(list[i].getFileName(), current.getFileName()) == 0) {
            continue;
        }
        // The first match decides; its failure is returned without trying later entries.
        return activateStoredSet(&list[i], ProxyC::CCF_CONFIG_SET_USER);
    }
    return CPI::RC_NA;
}

unsigned long CommonConfiguratorC::IsPortUsed(unsigned char port, ConfigSetProxyPtrT& proxy)
{
    USR::CommonUserConfigSetC* set = nullptr;
    // A proxy is asked about its own set, which may differ from the running one; an empty handle
    // means the current set.
    if (proxy) {
        set = proxy->getConfigSet(static_cast<USR::CommonUserConfigSetC*>(nullptr));
    } else {
        getCommonConfigSet(set);
    }
    // Zero means that no item uses the port, and it is also the answer when there is no set.
    return set != nullptr ? set->IsPortUsed(port) : 0;
}

unsigned long CommonConfiguratorC::IsPortUsed(unsigned char port)
{
    // A named empty handle is needed, because the other overload takes a non-const reference.
    ConfigSetProxyPtrT none;
    return IsPortUsed(port, none);
}

// ---- remote control --------------------------------------------------------

void CommonConfiguratorC::restrictRemoteControl(bool restrict)
{
    BSS::TSK::GuardC guard(m_remoteLock);
    // Restrictions are counted, so two callers that restrict must both release before remote
    // control is free again. The count stops at both ends: it neither wraps to 0 at the top nor
    // goes below 0 on a surplus release.
    if (restrict && m_ulRemoteRestrictions != 0xFFFFFFFFu) {
        ++m_ulRemoteRestrictions;
    } else if (!restrict && m_ulRemoteRestrictions != 0) {
        --m_ulRemoteRestrictions;
    }
}

bool CommonConfiguratorC::isRemoteControlRestricted()
{
    BSS::TSK::GuardC guard(m_remoteLock);
    return m_ulRemoteRestrictions != 0;
}

// ---- interface controller and receiver board ---------------------------------

void CommonConfiguratorC::setOWIPortConnector(ITF::PortConnectorI* connector)
{
    // Without an interface controller the call has no effect; the two functions below behave
    // alike.
    if (ITF::CommonInterfControllerC* interfaces = getCommonInterfaceController()) {
        interfaces->setOWIPortConnector(connector);
    }
}

void CommonConfiguratorC::notifyTerminalDetection(unsigned char first, unsigned char second)
{
    if (ITF::CommonInterfControllerC* interfaces = getCommonInterfaceController()) {
        interfaces->notifyTerminalDetection(first, second);
    }
}

void CommonConfiguratorC::enableApplDbgWriter(bool enable)
{
    if (ITF::CommonInterfControllerC* interfaces = getCommonInterfaceController()) {
        interfaces->enableApplDbgWriter(enable);
    }
}

long CommonConfiguratorC::getRxController(CDV::RxCommunicationControllerC*& controller)
{
    // Cleared at once, so the caller has a defined pointer on each failing path.
    controller = nullptr;
    ITF::CommonInterfControllerC* interfaces = getCommonInterfaceController();
    if (interfaces == nullptr) {
        return CPI::RC_NA;
    }
    const long rc = interfaces->getRxController(controller);
    // A success without a controller becomes RC_NA. The callers below depend on this, as they use
    // the pointer after testing nothing but the result.
    return rc == CPI::RC_OK && controller == nullptr ? CPI::RC_NA : rc;
}

long CommonConfiguratorC::getRxSettings(RemoteKeyboardDisplayConfigC& settings)
{
    CDV::RxCommunicationControllerC* rx = nullptr;
    const long rc = getRxController(rx);
    return rc != CPI::RC_OK ? rc : rx->getRxSettings(settings);
}

long CommonConfiguratorC::setRxSettings(RemoteKeyboardDisplayConfigC& settings)
{
    CDV::RxCommunicationControllerC* rx = nullptr;
    const long rc = getRxController(rx);
    return rc != CPI::RC_OK ? rc : rx->setRxSettings(settings);
}

long CommonConfiguratorC::setRxInTouchScreenCalibMode()
{
    CDV::RxCommunicationControllerC* rx = nullptr;
    const long rc = getRxController(rx);
    return rc != CPI::RC_OK ? rc : rx->sendCalibrationMsg();
}

long CommonConfiguratorC::setLanguageToRx(const char* first, const char* second, unsigned char value)
{
    CDV::RxCommunicationControllerC* rx = nullptr;
    const long rc = getRxController(rx);
    return rc != CPI::RC_OK ? rc : rx->setLanguageToRx(first, second, value);
}

long CommonConfiguratorC::getRxVersionInfo(CDV::RxVersionInfoC& info)
{
    ITF::CommonInterfControllerC* interfaces = getCommonInterfaceController();
    // Asks the interface controller itself, so this works without the receiver's communication
    // controller.
    return interfaces != nullptr ? interfaces->getRxVersionInfo(info) : CPI::RC_NA;
}

BSS::TSK::SubjectC* CommonConfiguratorC::getRxVersionInfoSubject()
{
    ITF::CommonInterfControllerC* interfaces = getCommonInterfaceController();
    // The caller has to expect null when there is no interface controller.
    return interfaces != nullptr ? interfaces->getRxVersionInfoSubject() : nullptr;
}

// ---- screen messages -------------------------------------------------------

long CommonConfiguratorC::setGUIAdaptor(GUIAdaptorI* adaptor)
{
    BSS::TSK::GuardC guard(m_guiLock);
    // The former adaptor loses the writer before the new one gets it. Setting the same adaptor
    // again is harmless to the connection, since it ends with the writer attached.
    if (m_poGUIAdaptor != nullptr) {
        m_poGUIAdaptor->setWriter(nullptr);
    }
    m_poGUIAdaptor = adaptor;
    if (adaptor != nullptr) {
        adaptor->setWriter(m_pGUIWriter.get());
    }
    return CPI::RC_OK;
}

long CommonConfiguratorC::getGUIMsgVersion(unsigned long& version)
{
    BSS::TSK::GuardC guard(m_guiLock);
    // The lock keeps the adaptor from being exchanged during the call.
    return m_poGUIAdaptor != nullptr ? m_poGUIAdaptor->getGUIMsgVersion(version) : CPI::RC_NA;
}

void CommonConfiguratorC::procGUIMsg(const unsigned char* msg, unsigned short length)
{
    // Held until the adaptor has dealt with the message, so the adaptor cannot be replaced
    // meanwhile and the sequence number stays in step with the messages.
    BSS::TSK::GuardC guard(m_guiLock);
    // The sequence byte below needs at least one byte.
    if (length == 0) {
        return;
    }
    const unsigned char sequence = msg[0];
    // A gap is only noted: the message itself still counts.
    if (m_uiLastGUIMsg != NO_GUI_MSG && sequence != static_cast<unsigned char>(m_uiLastGUIMsg + 1)) {
        // The expected number is cut to one byte, so 0 after 255 is no gap, whereas 9 after 7 is
        // logged. The first message has no predecessor and is accepted with whatever number it
        // carries.
        terminalLog().logPrintf("missing GUI messages between %d and %d\r\n", m_uiLastGUIMsg, sequence);
    }
    m_uiLastGUIMsg = sequence;
    if (m_poGUIAdaptor != nullptr) {
        // The adaptor gets the message without its sequence byte; a message of one byte arrives
        // with length 0.
        m_poGUIAdaptor->procMsg(msg + 1, static_cast<unsigned short>(length - 1));
    }
}

// ---- archive copies --------------------------------------------------------

long CommonConfiguratorC::copyTempArchiveFiles(bool toCopy, ConfigSetProxyPtrT& proxy)
{
    // The flag gives the direction: true copies the archives to their temporary places, false
    // copies them back.
    ArchivePathsT paths;
    if (!proxy || !paths.build(proxy)) {
        return CPI::RC_NOTOK;
    }
    long result = CPI::RC_OK;
    // Only the way to the copies accepts a source that is not there yet. On the way back a missing
    // copy is an error, so an original is not replaced by an empty file.
    const bool systemCopied = toCopy ? copyArchive(paths.system, paths.systemCopy, true)
                                     : copyArchive(paths.systemCopy, paths.system, false);
    // The failure is only noted, so that the user archive is still tried.
    if (!systemCopied) {
        result = CPI::RC_NOTOK;
    }
    // Without a user archive the answer is RC_NOTOK, although the system archive has been dealt
    // with by then.
    if (paths.user[0] == '\0') {
        return CPI::RC_NOTOK;
    }
    const bool userCopied =
        toCopy ? copyArchive(paths.user, paths.userCopy, true) : copyArchive(paths.userCopy, paths.user, false);
    return userCopied ? result : CPI::RC_NOTOK;
}

long CommonConfiguratorC::createCopyOfArchiveFile(ConfigSetProxyPtrT& proxy)
{
    if (!proxy || copyTempArchiveFiles(true, proxy) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // Set only after both copies are in place, so the proxy is not pointed at an incomplete pair.
    proxy->setUseCopyOfArchiveFile(true);
    return CPI::RC_OK;
}

long CommonConfiguratorC::discardCopyOfArchiveFile(ConfigSetProxyPtrT& proxy)
{
    if (!proxy) {
        return CPI::RC_NOTOK;
    }
    // Reset before anything can fail, so the proxy goes back to the original archives even if a
    // copy cannot be removed.
    proxy->setUseCopyOfArchiveFile(false);
    ArchivePathsT paths;
    if (!paths.build(proxy)) {
        return CPI::RC_NOTOK;
    }
    const long result = BSS::HAL::PathMapC::removeFile(paths.systemCopy) == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
    // Reached whatever the removal of the system copy gave; success needs both files to be
    // removed.
    if (paths.userCopy[0] == '\0' || BSS::HAL::PathMapC::removeFile(paths.userCopy) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    return result;
}

long CommonConfiguratorC::replaceOrigWithCopyOfArchiveFile(ConfigSetProxyPtrT& proxy)
{
    const long copied = copyTempArchiveFiles(false, proxy);
    // Runs even after a failed copy, so the proxy leaves its temporary archives in either case,
    // and the result combines both steps.
    const long discarded = discardCopyOfArchiveFile(proxy);
    return copied == CPI::RC_OK && discarded == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

// ---- operations of the derived configurator ----------------------------------

long CommonConfiguratorC::isOrdexPort(unsigned char, bool*)
{
    return CPI::RC_NA;
}

void CommonConfiguratorC::getCommonConfigSet(USR::CommonUserConfigSetC*& set)
{
    // The pointer is cleared before the panic call, so callers that go on find null and take their
    // path without a set.
    set = nullptr;
    SYS_panicDbg("false", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
}

void CommonConfiguratorC::getCommonConfigSet(SYS::CommonSystemConfigSetC*& set)
{
    set = nullptr;
    SYS_panicDbg("false", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
}

long CommonConfiguratorC::getActiveConfigSetProxy(ConfigSetProxyPtrT&)
{
    // The handle is left as it was, so callers have to look at the result before they use it.
    return CPI::RC_NOTOK;
}

long CommonConfiguratorC::createConfigSetProxy(ConfigSetProxyPtrT&)
{
    // With this answer configure() cannot load or activate a set and reports that the default sets
    // failed.
    return CPI::RC_NOTOK;
}

SensorTypePropertiesC* CommonConfiguratorC::getCommonSensorTypeProperties()
{
    return nullptr;
}

long CommonConfiguratorC::setInstrumentId(char16_t*)
{
    return CPI::RC_NOTOK;
}

bool CommonConfiguratorC::checkConfigDependency(const InfoConfigC&)
{
    // No dependency, which lets deleteUserConfig() go ahead.
    return false;
}

long CommonConfiguratorC::getLoadedFirmware(bool, LoadedFirmwareT&, SDI::VersionInfoC&)
{
    return CPI::RC_NA;
}

BSS::HAL::ExtRS232PortC* CommonConfiguratorC::getRS232Port(unsigned char, bool)
{
    // Null stands for no port, which matches releaseRS232Port() having nothing to release.
    return nullptr;
}

long CommonConfiguratorC::releaseRS232Port(unsigned char)
{
    return CPI::RC_NA;
}

} // namespace CCF
