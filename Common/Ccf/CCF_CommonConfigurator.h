#pragma once
// The configurator: the one object that stands for the firmware's
// configuration. Items reach the current sets through it, it hands out set
// proxies, loads and activates the sets at start, saves them at stop and
// switches between stored user sets. The firmware's receiver configuration
// derives the configurator it builds and supplies the operations marked as
// derived.
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Ccf/CCF_ConfigBase.h"

#include <cstdint>
#include <memory>

namespace BSS {
class BasicSysServiceControllerC;
}
namespace BSS::HAL {
class HardwareControllerC;
class ExtRS232PortC;
} // namespace BSS::HAL
namespace CDT {
class DatControllerC;
}
namespace COM {
class OrdexControllerC;
}
namespace CDV::MEC {
class MeasEngControllerC;
}
namespace LOD {
class CommonLoaderC;
}
namespace CSC {
class CommonSystemControllerC;
}
namespace CDV {
class DeviceDataControllerC;
class RxCommunicationControllerC;
class RxVersionInfoC;
} // namespace CDV
namespace SDI {
class VersionInfoC;
}

namespace CCF {
namespace SYS {
class CommonSystemConfigSetC;
}
namespace USR {
class CommonUserConfigSetC;
}
namespace IDG {
class IdCollectionControllerC;
class IdGeneratorCollectionC;
} // namespace IDG
namespace ITF {
class CommonInterfControllerC;
class PortConnectorI;
} // namespace ITF
class GUIAdaptorI;
class GUIQX2WriterC;
class RemoteKeyboardDisplayConfigC;
class RxComAccessorC;
class SensorTypePropertiesC;
class ConfigSetListC;
class InfoConfigC;

class CommonConfiguratorC : public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned char TASK_ID = 16;
    static constexpr unsigned short TASK_QUEUE_LENGTH = 48;
    // No screen message has come in yet.
    static constexpr uint16_t NO_GUI_MSG = 0xFFFF;

    // Kinds of the loaded firmware parts, in the order they are listed.
    enum LoadedFirmwareT : unsigned char {
        LOADED_FIRMWARE = 16,
        LOADED_FIRMWARE_BUILD = 17,
        LOADED_ENGINE_FIRST = 18,
        LOADED_ENGINE_SECOND = 19,
        LOADED_EFI_BOARD = 20,
    };

    // The singleton; null before it is built and after it is destroyed.
    static CommonConfiguratorC* getCommonConfigurator() { return c_poInstance; }

    // One loaded firmware part per call: `restart` begins the list again;
    // RC_NOTOK past the last, with `kind` and `version` untouched. Only the
    // receiver's configurator knows its parts: here RC_NA.
    [[nodiscard]] virtual long getLoadedFirmware(bool restart, LoadedFirmwareT& kind, SDI::VersionInfoC& version);

    void cleanup(BSS::TSK::StopModeT mode) override;

    // Loads and activates the system set and the last active user set, or
    // the defaults where they cannot be had.
    virtual void configure();
    // Saves the current sets.
    virtual void unconfigure();
    // A screen message from a device: its sequence number, then its data.
    virtual void procGUIMsg(const unsigned char* msg, unsigned short length);
    // These reach the interface controller, when there is one.
    virtual void setOWIPortConnector(ITF::PortConnectorI* connector);
    virtual void notifyTerminalDetection(unsigned char first, unsigned char second);
    // Derived: whether the port carries the remote-command protocol.
    [[nodiscard]] virtual long isOrdexPort(unsigned char port, bool* isOrdex);
    virtual void connect(CDV::DeviceDataControllerC* deviceData);
    virtual void connect(CSC::CommonSystemControllerC* systemController);
    virtual void connect(LOD::CommonLoaderC* loader);
    virtual void connect(BSS::BasicSysServiceControllerC* services);
    virtual void connect(CDT::DatControllerC* datController);
    virtual void disconnect(BSS::BasicSysServiceControllerC* services);
    virtual void disconnect(CDV::DeviceDataControllerC* deviceData);
    // Derived: the firmware's interface controller.
    virtual ITF::CommonInterfControllerC* getCommonInterfaceController() = 0;
    // Derived: the current set of the kind; the base answers none.
    virtual void getCommonConfigSet(USR::CommonUserConfigSetC*& set);
    virtual void getCommonConfigSet(SYS::CommonSystemConfigSetC*& set);
    // Derived: a proxy on the current sets, or on fresh sets it owns.
    [[nodiscard]] virtual long getActiveConfigSetProxy(ConfigSetProxyPtrT& proxy);
    [[nodiscard]] virtual long createConfigSetProxy(ConfigSetProxyPtrT& proxy);
    // Temporary copies of the proxy's archives, which a screen edits while
    // it works on the set; put back or thrown away at the end.
    [[nodiscard]] virtual long createCopyOfArchiveFile(ConfigSetProxyPtrT& proxy);
    [[nodiscard]] virtual long discardCopyOfArchiveFile(ConfigSetProxyPtrT& proxy);
    [[nodiscard]] virtual long replaceOrigWithCopyOfArchiveFile(ConfigSetProxyPtrT& proxy);
    virtual SensorTypePropertiesC* getCommonSensorTypeProperties();
    [[nodiscard]] virtual long setInstrumentId(char16_t* id);

    BSS::TSK::SubjectC* getNewConfigSubject() { return &m_newConfigSubject; }
    BSS::TSK::SubjectC* getConfigSetArchiveSubject() { return &m_configSetArchiveSubject; }
    BSS::TSK::SubjectC* getSystemArchiveSubject() { return &m_systemArchiveSubject; }

    // The identifier template collection of the embedded controller.
    IDG::IdGeneratorCollectionC* getIdGeneratorCollection();
    IDG::IdCollectionControllerC* getIdCollectionController() { return m_pIdCollectionController.get(); }
    BSS::TSK::CommandTaskC* getConfiguratorTask() { return &m_oTask; }
    // The measurement-engine controller the configurator owns (passive until
    // the engine's port is given to it); never null.
    CDV::MEC::MeasEngControllerC* getMeasEngController() { return m_pMeasEngController.get(); }

    void enableDirectUserConfigStore(bool enable) { m_bDirectStore = enable; }
    bool bIsDirectUserConfigStoreEnabled() const { return m_bDirectStore; }
    // For the whole run: no set file is read at start or written at stop.
    void activateSafeMode() { m_bSafeMode = true; }
    bool isSafeMode() const { return m_bSafeMode; }

    // RC_OK while every set met at start could be read and every save at
    // stop succeeded; otherwise the result of the last that failed.
    long getConfigurationStatus() const { return m_lConfigurationStatus; }

    // The user sets stored on `device`, through the current user set.
    void getConfigSetList(unsigned char device, ConfigSetListC& list);
    [[nodiscard]] long convertConfig2UserDefault(InfoConfigC& info, bool force);
    [[nodiscard]] long convertUserDefault2NormalConfig(InfoConfigC& info);
    [[nodiscard]] long copyUserConfig(const InfoConfigC& from, InfoConfigC& to, bool overwrite);
    // RC_IVPARAM while another configuration depends on the set.
    [[nodiscard]] long deleteUserConfig(const InfoConfigC& info, bool keepSetFile);
    // Writes the built-in default user sets, or restores the user defaults,
    // and activates the set they name.
    [[nodiscard]] long createDefaultConfig();
    [[nodiscard]] long restoreUserDefaultConfig();
    // Switches to the stored user set of that name; RC_NA when there is
    // none or it is the active one.
    [[nodiscard]] long activateUserConfiguration(const char16_t* name);

    // Which items of the proxy's user set (the current one for an empty
    // handle) use the serial port, as bits.
    unsigned long IsPortUsed(unsigned char port, ConfigSetProxyPtrT& proxy);
    unsigned long IsPortUsed(unsigned char port);

    // Remote control is restricted while any caller holds a restriction.
    void restrictRemoteControl(bool restrict);
    bool isRemoteControlRestricted();

    void enableApplDbgWriter(bool enable);
    // Requests to the receiver board, through its communication controller;
    // the interface controller's refusal to hand it out is the result.
    [[nodiscard]] long getRxSettings(RemoteKeyboardDisplayConfigC& settings);
    [[nodiscard]] long setRxSettings(RemoteKeyboardDisplayConfigC& settings);
    [[nodiscard]] long setRxInTouchScreenCalibMode();
    [[nodiscard]] long setLanguageToRx(const char*, const char*, unsigned char);
    [[nodiscard]] long getRxVersionInfo(CDV::RxVersionInfoC& info);
    BSS::TSK::SubjectC* getRxVersionInfoSubject();

    // The screen adaptor that receives screen messages and sends its own
    // through the configurator's writer; null detaches it.
    [[nodiscard]] long setGUIAdaptor(GUIAdaptorI* adaptor);
    [[nodiscard]] long getGUIMsgVersion(unsigned long& version);

protected:
    CommonConfiguratorC();
    ~CommonConfiguratorC() override;
    CommonConfiguratorC(const CommonConfiguratorC&) = delete;
    CommonConfiguratorC& operator=(const CommonConfiguratorC&) = delete;

    // The remote-command server reserves serial ports through these.
    friend class COM::OrdexControllerC;

    // Derived: whether another configuration depends on the set; none here.
    virtual bool checkConfigDependency(const InfoConfigC& info);
    virtual BSS::HAL::ExtRS232PortC* getRS232Port(unsigned char port, bool exclusive);
    [[nodiscard]] virtual long releaseRS232Port(unsigned char port);

private:
    // Copies the proxy's archives onto their temporary copies (`toCopy`),
    // or the copies back onto the archives.
    [[nodiscard]] long copyTempArchiveFiles(bool toCopy, ConfigSetProxyPtrT& proxy);
    // Loads `info` into a fresh proxy and activates it as `type`.
    [[nodiscard]] long activateStoredSet(const InfoConfigC* info, int type);
    // Start-up steps: the system set, then the user set.
    void configureSystemSet(ConfigSetProxyPtrT& proxy);
    [[nodiscard]] bool configureUserSet(ConfigSetProxyPtrT& proxy);
    // Keeps `result` as the configuration status and tells the user.
    void reportFailure(const char* what, const char* name, long result);
    [[nodiscard]] long getRxController(CDV::RxCommunicationControllerC*& controller);

    static CommonConfiguratorC* c_poInstance;

    BSS::TSK::CommandTaskC m_oTask;
    std::unique_ptr<IDG::IdCollectionControllerC> m_pIdCollectionController;
    std::unique_ptr<CDV::MEC::MeasEngControllerC> m_pMeasEngController;
    LOD::CommonLoaderC* m_poCommonLoader = nullptr;
    BSS::HAL::HardwareControllerC* m_poHWController = nullptr;
    CSC::CommonSystemControllerC* m_poCommonSystemController = nullptr;
    CDT::DatControllerC* m_poDatController = nullptr;
    GUIAdaptorI* m_poGUIAdaptor = nullptr;
    BSS::TSK::MutexC m_guiLock;
    std::unique_ptr<GUIQX2WriterC> m_pGUIWriter;
    uint16_t m_uiLastGUIMsg = NO_GUI_MSG;
    BSS::TSK::SubjectC m_newConfigSubject;
    BSS::TSK::SubjectC m_configSetArchiveSubject;
    BSS::TSK::SubjectC m_systemArchiveSubject;
    std::unique_ptr<RxComAccessorC> m_pRxComAccessor;
    bool m_bSafeMode = false;
    bool m_bDirectStore = true;
    BSS::TSK::MutexC m_remoteLock;
    uint32_t m_ulRemoteRestrictions = 0;
    long m_lConfigurationStatus = 0;
};

} // namespace CCF
