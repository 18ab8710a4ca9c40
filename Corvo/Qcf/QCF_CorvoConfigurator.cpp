/*
 * Ties the receiver's configuration sets to the rest of the firmware. The constructor builds the
 * system set, the user set, the antenna list and two components; the connect and disconnect
 * overloads then hand services to the parts that need them, and the pointers kept along the way
 * serve configure and getVersion. The loader must be connected before configure, which panics
 * without it. getVersion gathers version words from whatever is connected, and getLoadedFirmware
 * walks through a selection of them, one part per call.
 */
#include "Qcf/QCF_CorvoConfigurator.h"

#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/DAT_DatManager.h"
#include "Cdt/CDT_DatController.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"
#include "Lod/Lod_App/LOD_APP_Version.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Wup/WUP_Controller.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace QCF {

namespace {
// The receiver firmware's own version.
constexpr unsigned short FIRMWARE_VERSION = 1;
// Together with the version above and the build below, getVersion reports 1.52.506.
constexpr unsigned short FIRMWARE_RELEASE = 52;
constexpr unsigned short FIRMWARE_BUILD = 506;

// The parts getLoadedFirmware lists, in order: kind and version word.
struct LoadedPartT {
    CorvoConfiguratorC::LoadedFirmwareT kind;
    unsigned word;
};
// getLoadedFirmware returns these rows in this order, so a caller's listing changes with them. The
// second row reads FIRMWARE + 2, the last of the three words that getVersion fills alike.
constexpr LoadedPartT LOADED_PARTS[] = {
    {CorvoConfiguratorC::LOADED_FIRMWARE, CorvoVersionC::FIRMWARE},
    {CorvoConfiguratorC::LOADED_FIRMWARE_BUILD, CorvoVersionC::FIRMWARE + 2},
    {CorvoConfiguratorC::LOADED_ENGINE_FIRST, CorvoVersionC::ENGINE_FIRST},
    {CorvoConfiguratorC::LOADED_ENGINE_SECOND, CorvoVersionC::ENGINE_SECOND},
    {CorvoConfiguratorC::LOADED_EFI_BOARD, CorvoVersionC::EFI_BOARD},
};

// An empty RAM disk (a first start, or after formatting) gets the
// directories the sets are kept in.
void makeConfigDirectories()
{
    for (unsigned char kind : {CCF::DIR_SYSTEM, CCF::DIR_SYSTEM_TEMP, CCF::DIR_CONFIG, CCF::DIR_CONFIG_TEMP,
                               CCF::DIR_CONFIG_DEFAULT}) {
        char path[CCF::CONFIG_PATH_SIZE];
        if (CCF::getConfigDirectory(CCF::DEVICE_RAM_DISK, kind, path)) {
            // The error_code overload reports a failure of the file system without throwing, so a
            // directory that cannot be made is printed and the loop goes on; one that exists
            // already is no error.
            std::error_code ec;
            std::filesystem::create_directories(path, ec);
            if (ec) {
                std::printf("Configuration: cannot make the directory %s (%s)\n", path, ec.message().c_str());
            }
        }
    }
}

SDI::VersionInfoC versionWord(unsigned short version, unsigned short release, unsigned short build = 0)
{
    SDI::VersionInfoC word;
    word.buildVersionInfo(version, release, build, 0, 0);
    return word;
}
} // namespace

CorvoConfiguratorC::CorvoConfiguratorC()
    : m_pSystemSet(std::make_unique<SYS::CorvoSystemConfigSetC>()),
      m_pUserSet(std::make_unique<USR::CorvoUserConfigSetC>()),
      m_pAntennaList(std::make_unique<ANT::AntennaProxyCollectionC>(getConfiguratorTask())),
      m_pInterfController(std::make_unique<ITF::CorvoInterfControllerC>(getConfiguratorTask())),
      m_pDbgPortCfg(std::make_unique<CorvoDbgPortCfgC>(this))
{
    // The base class gets raw pointers while the unique_ptr members keep ownership, so the
    // destructor must take both components out again before the members are destroyed.
    addComponent(m_pInterfController.get());
    addComponent(m_pDbgPortCfg.get());
}

CorvoConfiguratorC::~CorvoConfiguratorC()
{
    removeComponent(m_pInterfController.get());
    removeComponent(m_pDbgPortCfg.get());
    // The antenna list is still tied to a controller that was never disconnected, so such a
    // controller must outlive the configurator.
    if (m_poDatController != nullptr) {
        m_pAntennaList->disconnect(m_poDatController->getAntennaList());
    }
    if (m_poSystemController != nullptr) {
        m_pAntennaList->disconnect(m_poSystemController->getCorvoStatusController());
    }
}

void CorvoConfiguratorC::configure()
{
    std::printf("Corvo configurator started ....\n");
    // Runs before the base class configures, so that the directories for the sets have been
    // prepared by then.
    makeConfigDirectories();
    CommonConfiguratorC::configure();
    m_pInterfController->refreshPorts();
    std::printf("Corvo configurator 1 ....\n");
    std::printf("Corvo configurator 2 ....\n");
    if (m_poLoader == nullptr) {
        SYS_panicRel("m_poCommonLoader != 0", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
    } else {
        m_poLoader->getAppLoadManager()->setSensorFamily(
            static_cast<LOD::APP::eSensorFamily>(m_oSensorTypeProperties.getSensorFamily()));
    }
    std::printf("Corvo configurator 3 ....\n");
    POS_CTL_SetReceiverType(m_oSensorTypeProperties.getPOSReceiverType());
    if (QSC::CorvoSystemControllerC* system = m_pUserSet->getCorvoSystemController()) {
        // Kept by the status for an engine attached later (RC_NA until then); a running engine that
        // refuses keeps its tracking mode, which an L1-only receiver must not.
        const long rc = system->getCommonStatusController()->setL1OnlyReceiver(m_oSensorTypeProperties.isL1OnlyReceiver());
        if (rc != CPI::RC_NA) {
            SYS_PANIC_UNLESS_OK(rc);
        }
    }
    std::printf("Corvo configurator finished ....\n");
}

void CorvoConfiguratorC::unconfigure()
{
    CommonConfiguratorC::unconfigure();
}

long CorvoConfiguratorC::isOrdexPort(unsigned char port, bool* isOrdex)
{
    return m_pInterfController->isOrdexPort(port, isOrdex);
}

void CorvoConfiguratorC::connect(QDV::DeviceDataControllerC* store)
{
    RawDataLogConfigC::connect(store);
    RtmeOutConfigC::connect(store);
}

// Ignores which store is leaving and clears both classes, so disconnecting an old store after
// connecting a new one would drop the new one.
void CorvoConfiguratorC::disconnect(QDV::DeviceDataControllerC*)
{
    RawDataLogConfigC::connect(nullptr);
    RtmeOutConfigC::connect(nullptr);
}

// A manager without a device list still reaches the user set; the interface controller is then
// left without a list.
void CorvoConfiguratorC::connect(DAT::DatManagerC* manager)
{
    m_pUserSet->setDatManager(manager);
    if (manager != nullptr && manager->getDeviceList() != nullptr) {
        m_pInterfController->connect(manager->getDeviceList());
    }
}

void CorvoConfiguratorC::disconnect(DAT::DatManagerC* manager)
{
    if (manager != nullptr && manager->getDeviceList() != nullptr) {
        m_pInterfController->disconnect(manager->getDeviceList());
    }
    m_pUserSet->setDatManager(nullptr);
}

BSS::HAL::ExtRS232PortC* CorvoConfiguratorC::getRS232Port(unsigned char port, bool exclusive)
{
    return m_pInterfController->getRS232Port(port, exclusive);
}

long CorvoConfiguratorC::releaseRS232Port(unsigned char port)
{
    return m_pInterfController->releaseRS232Port(port);
}

// The loader is kept for configure, which passes the sensor family to it, and for getVersion,
// which asks it for the plug-in interface version.
void CorvoConfiguratorC::connect(LOD::CommonLoaderC* loader)
{
    m_poLoader = loader;
    CommonConfiguratorC::connect(loader);
}

void CorvoConfiguratorC::connect(BSS::BasicSysServiceControllerC* services)
{
    m_pInterfController->connect(services);
    CommonConfiguratorC::connect(services);
    m_poServices = services;
    if (services != nullptr) {
        // The properties get their NV RAM controller here, ahead of configure, which asks them for
        // the sensor family, the receiver type and the L1-only setting.
        m_oSensorTypeProperties.connect(services->getCommonHardwareController()->getNvRamController());
        m_pUserSet->setHardwareController(services->getCommonHardwareController());
    }
    std::printf("dbg> QCF::CorvoConfiguratorC::connect\r\n");
}

void CorvoConfiguratorC::disconnect(BSS::BasicSysServiceControllerC* services)
{
    m_pInterfController->disconnect(services);
    if (services != nullptr) {
        m_oSensorTypeProperties.disconnect(services->getCommonHardwareController()->getNvRamController());
    }
    // Cleared for null services too, so the user set keeps no hardware controller after a
    // disconnect.
    m_pUserSet->setHardwareController(nullptr);
    m_poServices = nullptr;
    CommonConfiguratorC::disconnect(services);
}

void CorvoConfiguratorC::connect(CDT::DatControllerC* datController)
{
    CommonConfiguratorC::connect(datController);
    // A second connect first releases the antenna list of the earlier controller, which must still
    // exist at that point; connecting null releases that list and attaches no other.
    if (m_poDatController != nullptr) {
        m_pAntennaList->disconnect(m_poDatController->getAntennaList());
    }
    m_poDatController = datController;
    if (datController != nullptr) {
        m_pAntennaList->connect(datController->getAntennaList());
    }
}

void CorvoConfiguratorC::connect(QSC::CorvoSystemControllerC* systemController)
{
    m_poSystemController = systemController;
    // Items reach the running receiver through this pointer: while it is null,
    // AntennaConfigC::activateInSystem skips the heights and replaceDataInterfaces returns RC_OK
    // without doing anything.
    m_pUserSet->setCorvoSystemController(systemController);
    if (systemController != nullptr) {
        if (systemController->attachMEController(getMeasEngController()) != CPI::RC_OK) {
            SYS_panicRel("rc == RC_OK", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        }
        m_pAntennaList->connect(systemController->getCorvoStatusController());
        m_pInterfController->connect(systemController->getCommonStatusController());
    }
}

// Cuts the user set off first, so an item activated from then on no longer finds the controller
// that is being detached.
void CorvoConfiguratorC::disconnect(QSC::CorvoSystemControllerC* systemController)
{
    m_pUserSet->setCorvoSystemController(nullptr);
    // The cast picks the overload for the status controller; passing null is how that link is
    // undone.
    m_pInterfController->connect(static_cast<CSC::CommonStatusControllerC*>(nullptr));
    if (systemController != nullptr) {
        m_pAntennaList->disconnect(systemController->getCorvoStatusController());
        systemController->detachMEController(getMeasEngController());
    }
    m_poSystemController = nullptr;
}

// The proxy wraps the sets in use, so a change made through it lands in the live user set;
// createConfigSetProxy below builds a fresh pair that is independent of them.
long CorvoConfiguratorC::getActiveConfigSetProxy(CCF::ConfigSetProxyPtrT& proxy)
{
    proxy = new CCF::CommonConfigSetProxyC(m_pSystemSet.get(), m_pUserSet.get(), true);
    return CPI::RC_OK;
}

long CorvoConfiguratorC::createConfigSetProxy(CCF::ConfigSetProxyPtrT& proxy)
{
    proxy = new CCF::CommonConfigSetProxyC(new SYS::CorvoSystemConfigSetC, new USR::CorvoUserConfigSetC, false);
    return CPI::RC_OK;
}

long CorvoConfiguratorC::setInstrumentId(char16_t* id)
{
    DAT::DatManagerC* manager = m_pUserSet->getDatManager();
    // Gives RC_NA until a manager has been connected, and again after it is disconnected.
    return manager != nullptr ? manager->getMultiMDBControl()->setInstrumentId(id) : CPI::RC_NA;
}

bool CorvoConfiguratorC::checkConfigDependency(const CCF::InfoConfigC& info)
{
    // Without a wake-up controller to ask, the configuration counts as in use.
    return m_poWakeUpController == nullptr || m_poWakeUpController->isConfigInUse(info.getName());
}

void CorvoConfiguratorC::setCommunicationVersion(unsigned char version, unsigned char release)
{
    m_aucCommunicationVersion[0] = version;
    m_aucCommunicationVersion[1] = release;
}

void CorvoConfiguratorC::getVersion(CorvoVersionC& version)
{
    // Starts from default words, so a part that is not connected or does not answer cannot show a
    // value left from an earlier call.
    version = CorvoVersionC();
    for (unsigned i = CorvoVersionC::FIRMWARE; i < CorvoVersionC::FIRMWARE + 3; ++i) {
        version.words[i] = versionWord(FIRMWARE_VERSION, FIRMWARE_RELEASE, FIRMWARE_BUILD);
    }
    // The measurement engine's words stay zero until an engine reports its version.
    version.words[CorvoVersionC::COMMUNICATION] =
        versionWord(m_aucCommunicationVersion[0], m_aucCommunicationVersion[1]);
    POS_CTL_NSW_VERSION engine{};
    if (POS_CTL_GetNswVersion(&engine) == CPI::RC_OK) {
        version.words[CorvoVersionC::POSITION_ENGINE] = versionWord(engine.major, engine.minor);
    }
    if (m_poServices != nullptr) {
        unsigned char major = 0;
        unsigned char minor = 0;
        if (m_poServices->getCommonHardwareController()->getEFIController()->GetSWRevision(&major, &minor) ==
            CPI::RC_OK) {
            version.words[CorvoVersionC::EFI_BOARD] = versionWord(major, minor);
        }
    }
    if (m_poLoader != nullptr) {
        LOD::APP::VersionC api;
        m_poLoader->getAppLoadManager()->getAPIVersion(&api);
        version.words[CorvoVersionC::PLUGIN_INTERFACE] =
            versionWord(static_cast<unsigned short>(api.getMajorCode()), static_cast<unsigned short>(api.getMinorCode()));
    }
}

long CorvoConfiguratorC::getLoadedFirmware(bool restart, LoadedFirmwareT& kind, SDI::VersionInfoC& version)
{
    // One listing for the whole program, taken by one caller at a time.
    static std::mutex lock;
    static CorvoVersionC versions;
    static unsigned short position = 0;
    std::lock_guard<std::mutex> guard(lock);
    // A listing begins with restart true, which takes fresh versions and returns the first row.
    // Five calls in a row succeed, and the sixth gets RC_NOTOK with kind and version untouched.
    // The lock covers one call, not a whole listing, so a restart by another caller moves the
    // position for both.
    if (restart) {
        getVersion(versions);
        position = 0;
    }
    if (position >= std::size(LOADED_PARTS)) {
        // Stays past the end until a restart, however often it is asked.
        return CPI::RC_NOTOK;
    }
    kind = LOADED_PARTS[position].kind;
    version = versions.words[LOADED_PARTS[position].word];
    ++position;
    return CPI::RC_OK;
}

} // namespace QCF
