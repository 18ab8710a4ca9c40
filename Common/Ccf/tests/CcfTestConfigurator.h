#pragma once
// Test double of the receiver's configurator: owns one current system set
// and one current user set, on a fresh drive root with the configuration
// directories made, an interface controller that records what the items
// hand it (and fails on request), and sensor type properties whose answers
// the test chooses.
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_SensorTypeProperties.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace CCF::TEST {

class TestRootT {
public:
    TestRootT()
    {
        char pattern[] = "/tmp/ccfrootXXXXXX";
        m_dir = std::string(::mkdtemp(pattern)) + "/";
        BSS::HAL::PathMapC::setRootPath(m_dir.c_str());
        BSS::HAL::PathMapC::setCFCardPath((m_dir + "ata0a/").c_str());
        for (const char* sub : {"System/Temp", "Config/Temp", "Config/Default"}) {
            std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub);
        }
        std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Config");
    }
    ~TestRootT()
    {
        BSS::HAL::PathMapC::setCFCardPath("");
        BSS::HAL::PathMapC::setRootPath("");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string ramDisk(const char* sub) const { return std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub; }

private:
    std::string m_dir;
};

class TestSensorPropertiesC : public SensorTypePropertiesC {
public:
    bool isProductionSensor() override { return false; }
    bool isEthernetAvail() override { return ethernet; }
    bool hasSerialNet() override { return serialNet; }
    unsigned long getDefConfigId() override { return 0; }

    bool ethernet = false;
    bool serialNet = true;
};

// Stands for the receiver's port handling.
class TestInterfControllerC : public ITF::CommonInterfControllerC {
public:
    explicit TestInterfControllerC(BSS::TSK::CommandTaskC* task) : CommonInterfControllerC(task) {}
    ~TestInterfControllerC() override
    {
        for (auto& [port, service] : interfaces) {
            delete service;
        }
    }

    long attachInterface(unsigned char port, CDV::InterfaceBaseC* service) override
    {
        if (attachFails) {
            return CPI::RC_NOTOK;
        }
        interfaces.emplace_back(port, service);
        return CPI::RC_OK;
    }
    void removeInterfaces(unsigned char kind) override
    {
        removedKinds.push_back(kind);
        for (auto it = interfaces.begin(); it != interfaces.end();) {
            if (it->second->getType() == kind) {
                delete it->second;
                it = interfaces.erase(it);
            } else {
                ++it;
            }
        }
    }
    void refreshPorts() override {}
    void getPortList(ITF::PortListC&) override {}
    void setOWIPortConnector(ITF::PortConnectorI*) override {}
    void enableApplDbgWriter(bool) override {}
    BSS::HAL::ExtRS232PortC* getApplDbgWriterPort() override { return nullptr; }
    long broadcastRequest(const unsigned char* request, unsigned short length) override
    {
        frames.emplace_back(request, request + length);
        return CPI::RC_OK;
    }
    long getRxController(CDV::RxCommunicationControllerC*& controller) override
    {
        controller = receiver;
        return receiver != nullptr ? CPI::RC_OK : CPI::RC_NOTOK;
    }
    void notifyTerminalDetection(unsigned char, unsigned char) override {}
    long closePort(unsigned char) override { return CPI::RC_OK; }
    long forwardRequest(unsigned char, const unsigned char*, unsigned short) override { return CPI::RC_OK; }
    CDV::COM::DevControllerC* getRS232DeviceController(unsigned char) override { return nullptr; }
    CDV::NET::NetPortPseudoDeviceC* getNetPortPseudoDevice(unsigned char) override { return nullptr; }
    long setRS232PortSettings(unsigned char port, const ITF::RS232PortSettingsT& settings) override
    {
        portSettings[port] = settings;
        return CPI::RC_OK;
    }
    long setNetPortSettings(unsigned char netPort, const BSS::NET::NetPortCfgT& config, bool autoConnect) override
    {
        netPorts[netPort] = {config, autoConnect};
        if (netPort == failingNetPort) {
            failingNetPort = -1; // once
            return CPI::RC_NOTOK;
        }
        return CPI::RC_OK;
    }
    long removeRS232PortDevice(unsigned char port) override
    {
        calls.emplace_back("remove", port);
        return port == failingRemovePort ? CPI::RC_NOTOK : CPI::RC_OK;
    }
    long addRS232PortDevice(unsigned char port, ITF::DeviceProxyPtrT) override
    {
        calls.emplace_back("add", port);
        return port == failingAddPort ? CPI::RC_NOTOK : CPI::RC_OK;
    }
    unsigned char networkFlags() { return getNetworkFlags(); }
    // Interfaces now on the ports, of one kind.
    std::vector<std::pair<unsigned char, CDV::InterfaceBaseC*>> onPorts(unsigned char kind) const
    {
        std::vector<std::pair<unsigned char, CDV::InterfaceBaseC*>> found;
        for (const auto& entry : interfaces) {
            if (entry.second->getType() == kind) {
                found.push_back(entry);
            }
        }
        return found;
    }

    CDV::RxCommunicationControllerC* receiver = nullptr;
    bool attachFails = false;
    int failingNetPort = -1;
    int failingRemovePort = -1;
    int failingAddPort = -1;
    std::vector<std::pair<unsigned char, CDV::InterfaceBaseC*>> interfaces;
    std::vector<unsigned char> removedKinds;
    std::vector<std::vector<unsigned char>> frames;
    std::map<unsigned char, ITF::RS232PortSettingsT> portSettings;
    std::map<unsigned char, std::pair<BSS::NET::NetPortCfgT, bool>> netPorts;
    std::vector<std::pair<std::string, unsigned char>> calls;
};

class TestConfiguratorC : public CommonConfiguratorC {
public:
    ITF::CommonInterfControllerC* getCommonInterfaceController() override { return &interfaces; }
    SensorTypePropertiesC* getCommonSensorTypeProperties() override { return &properties; }
    void getCommonConfigSet(USR::CommonUserConfigSetC*& set) override { set = &m_user; }
    void getCommonConfigSet(SYS::CommonSystemConfigSetC*& set) override { set = &m_system; }
    long getActiveConfigSetProxy(ConfigSetProxyPtrT& proxy) override
    {
        proxy = new CommonConfigSetProxyC(&m_system, &m_user, true);
        return 0;
    }
    long createConfigSetProxy(ConfigSetProxyPtrT& proxy) override
    {
        proxy = new CommonConfigSetProxyC(new SYS::CommonSystemConfigSetC, new USR::CommonUserConfigSetC, false);
        return 0;
    }
    long setInstrumentId(char16_t* id) override
    {
        instrumentId = id;
        return 0;
    }

    std::u16string instrumentId;
    SYS::CommonSystemConfigSetC m_system;
    USR::CommonUserConfigSetC m_user;
    TestSensorPropertiesC properties;
    TestInterfControllerC interfaces{getConfiguratorTask()};
};

// Records every (event, param) it hears.
class RecorderC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long param) override { events.emplace_back(event, param); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

} // namespace CCF::TEST
