#pragma once
// The receiver's configurator: the one configurator of the firmware. It owns
// the current system and user sets and the sensor type properties, wires
// them to the system controller, the system services and the loader,
// configures the firmware at start and reports the firmware versions.
#include "Ccf/CCF_CommonConfigurator.h"
#include "SDI_GPSTime.h"
#include "Qcf/QCF_CorvoDbgPortCfg.h"
#include "Qcf/QCF_SYS_CorvoSystemConfigSet.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include <cstdint>
#include <memory>

namespace DAT {
class DatManagerC;
}
namespace QSC {
class CorvoSystemControllerC;
}

namespace QDV {
class DeviceDataControllerC;
}
namespace WUP {
class ControllerC;
}

namespace QCF {
namespace ANT {
class AntennaProxyCollectionC;
}

// Version information of the firmware's parts, nine packed words.
class CorvoVersionC {
public:
    static constexpr unsigned WORDS = 9;
    enum WordT : unsigned {
        FIRMWARE = 0,          // 0 to 2
        ENGINE_FIRST = 3,      // the measurement engine's two components
        ENGINE_SECOND = 4,
        COMMUNICATION = 5,
        POSITION_ENGINE = 6,
        EFI_BOARD = 7,
        PLUGIN_INTERFACE = 8,
    };
    SDI::VersionInfoC words[WORDS];
};

class CorvoConfiguratorC : public CCF::CommonConfiguratorC {
public:
    CorvoConfiguratorC();
    ~CorvoConfiguratorC() override;

    void configure() override;
    void unconfigure() override;
    // RC_NOTOK and false for a port without a serial port.
    [[nodiscard]] long isOrdexPort(unsigned char port, bool* isOrdex) override;
    BSS::HAL::ExtRS232PortC* getRS232Port(unsigned char port, bool exclusive) override;
    [[nodiscard]] long releaseRS232Port(unsigned char port) override;
    void connect(LOD::CommonLoaderC* loader) override;
    void connect(BSS::BasicSysServiceControllerC* services) override;
    // The antenna list follows the data controller's antenna list file.
    void connect(CDT::DatControllerC* datController) override;
    void disconnect(BSS::BasicSysServiceControllerC* services) override;
    using CCF::CommonConfiguratorC::connect;
    using CCF::CommonConfiguratorC::disconnect;
    CCF::ITF::CommonInterfControllerC* getCommonInterfaceController() override { return m_pInterfController.get(); }
    ITF::CorvoInterfControllerC* getCorvoInterfController() { return m_pInterfController.get(); }
    // Carries out the port commands of the debug configuration file.
    CorvoDbgPortCfgC* getDbgPortConfigurator() { return m_pDbgPortCfg.get(); }
    void getCommonConfigSet(CCF::USR::CommonUserConfigSetC*& set) override { set = m_pUserSet.get(); }
    void getCommonConfigSet(CCF::SYS::CommonSystemConfigSetC*& set) override { set = m_pSystemSet.get(); }
    [[nodiscard]] long getActiveConfigSetProxy(CCF::ConfigSetProxyPtrT& proxy) override;
    [[nodiscard]] long createConfigSetProxy(CCF::ConfigSetProxyPtrT& proxy) override;
    CCF::SensorTypePropertiesC* getCommonSensorTypeProperties() override { return &m_oSensorTypeProperties; }
    // The raw-data logging control takes the instrument id; RC_NA without it.
    [[nodiscard]] long setInstrumentId(char16_t* id) override;

    void getCorvoConfigSet(SYS::CorvoSystemConfigSetC*& set) { set = m_pSystemSet.get(); }
    void getCorvoConfigSet(USR::CorvoUserConfigSetC*& set) { set = m_pUserSet.get(); }
    SensorTypePropertiesC* getSensorTypeProperties() { return &m_oSensorTypeProperties; }
    ANT::AntennaProxyCollectionC* getAntennaProxyCollection() { return m_pAntennaList.get(); }
    QSC::CorvoSystemControllerC* getCorvoSystemController() { return m_poSystemController; }

    void connect(QSC::CorvoSystemControllerC* systemController);
    void disconnect(QSC::CorvoSystemControllerC* systemController);
    // The raw-data logging manager, for the user set's logging items, and
    // its device list, which the interface controller's device proxies
    // keep (a fresh list gets the built-in devices).
    void connect(DAT::DatManagerC* manager);
    void disconnect(DAT::DatManagerC* manager);
    // The wake-up sessions name configuration sets that must not be deleted.
    void connect(WUP::ControllerC* wakeUpController) { m_poWakeUpController = wakeUpController; }
    // The external sensors' store goes to the raw-data log and the real-time
    // output items.
    void connect(QDV::DeviceDataControllerC* store);
    void disconnect(QDV::DeviceDataControllerC* store);
    void disconnect(WUP::ControllerC*) { m_poWakeUpController = nullptr; }

    // The current user set has an active correction input (output); false
    // without a current set.
    bool isRtmeInConfigured() { return m_pUserSet && m_pUserSet->isRtmeInConfigured(); }
    bool isRtmeOutConfigured() { return m_pUserSet && m_pUserSet->isRtmeOutConfigured(); }

    void getVersion(CorvoVersionC& version);
    void setCommunicationVersion(unsigned char version, unsigned char release);
    // One loaded firmware part per call: `restart` begins the list again;
    // RC_NOTOK past the fifth, with `kind` and `version` untouched.
    [[nodiscard]] long getLoadedFirmware(bool restart, LoadedFirmwareT& kind, SDI::VersionInfoC& version) override;

protected:
    // True while a set may not be deleted because another configuration
    // needs it: with no wake-up sessions to ask, every set is needed.
    bool checkConfigDependency(const CCF::InfoConfigC& info) override;

private:
    std::unique_ptr<SYS::CorvoSystemConfigSetC> m_pSystemSet;
    std::unique_ptr<USR::CorvoUserConfigSetC> m_pUserSet;
    std::unique_ptr<ANT::AntennaProxyCollectionC> m_pAntennaList;
    std::unique_ptr<ITF::CorvoInterfControllerC> m_pInterfController;
    std::unique_ptr<CorvoDbgPortCfgC> m_pDbgPortCfg;
    SensorTypePropertiesC m_oSensorTypeProperties;
    QSC::CorvoSystemControllerC* m_poSystemController = nullptr;
    WUP::ControllerC* m_poWakeUpController = nullptr;
    LOD::CommonLoaderC* m_poLoader = nullptr;
    CDT::DatControllerC* m_poDatController = nullptr;
    BSS::BasicSysServiceControllerC* m_poServices = nullptr;
    unsigned char m_aucCommunicationVersion[2] = {};
};

} // namespace QCF
