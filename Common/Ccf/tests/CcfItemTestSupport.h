/*
 * Gives item tests a complete surrounding in which an activation can run and its effects can be
 * read back. An item reaches the interface controller through the configurator; the controller
 * stores each attached interface, port setting and call in public containers that the test
 * inspects afterwards. Public switches, set before the activation, make chosen calls fail. The bed
 * ties the parts together and depends on their declaration order, since the task table and the
 * drive root have to exist before the configurator.
 */
#pragma once
// Test bed of the port and network items: a drive root, the test
// configurator with an interface controller that records what the items
// hand it (and fails on request) and sensor type properties whose answers
// the test chooses, and the records the items are read from and written to.
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_SensorTypeProperties.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfRecordImage.h"
#include "CcfTestConfigurator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace CCF::TEST {

using Bytes = RecordBytesT;

// The bytes in a set's 4096-byte read buffer.
inline Bytes record(const Bytes& bytes)
{
    // The items are told that CONFIG_BUFFER_SIZE bytes can be read, so a short record has to be
    // padded with zeros to that size or the read could run past its end.
    Bytes padded = bytes;
    padded.resize(CONFIG_BUFFER_SIZE);
    return padded;
}

class TestSensorPropertiesC : public SensorTypePropertiesC {
public:
    bool isProductionSensor() override { return false; }
    bool isEthernetAvail() override { return ethernet; }
    bool hasSerialNet() override { return serialNet; }
    unsigned long getDefConfigId() override { return 0; }

    // By default a sensor has the serial net but no ethernet; a test changes these before the call
    // that asks.
    bool ethernet = false;
    bool serialNet = true;
};

// Stands for the receiver's port handling.
class TestInterfControllerC : public ITF::CommonInterfControllerC {
public:
    explicit TestInterfControllerC(BSS::TSK::CommandTaskC* task) : CommonInterfControllerC(task) {}
    ~TestInterfControllerC() override
    {
        // Interfaces still attached at the end belong to this controller; those removed earlier
        // were deleted then and are no longer in the list.
        for (auto& [port, service] : interfaces) {
            delete service;
        }
    }

    long attachInterface(unsigned char port, CDV::InterfaceBaseC* service) override
    {
        // A refused service is not stored, so this controller will not delete it and it stays with
        // the caller.
        if (attachFails) {
            return CPI::RC_NOTOK;
        }
        // From here on the controller owns the service. Ports are not checked for duplicates: two
        // services on one port give two entries.
        interfaces.emplace_back(port, service);
        return CPI::RC_OK;
    }
    void removeInterfaces(unsigned char kind) override
    {
        // The kind is noted even when no interface matches, so a test can see the request itself.
        removedKinds.push_back(kind);
        for (auto it = interfaces.begin(); it != interfaces.end();) {
            if (it->second->getType() == kind) {
                // The object is deleted before its entry goes, and erase returns the next
                // position. Only the other branch advances, so neighbours of the same kind are not
                // skipped.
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
        // The bytes are copied, so the caller's buffer may change or go after the call.
        frames.emplace_back(request, request + length);
        return CPI::RC_OK;
    }
    long getRxController(CDV::RxCommunicationControllerC*& controller) override
    {
        // The pointer is set in both cases; without a receiver the caller gets null together with
        // RC_NOTOK.
        controller = receiver;
        return receiver != nullptr ? CPI::RC_OK : CPI::RC_NOTOK;
    }
    void notifyTerminalDetection(unsigned char, unsigned char) override {}
    long closePort(unsigned char) override { return CPI::RC_OK; }
    long writeToFreePort(unsigned char, unsigned char, const unsigned char*, unsigned short, unsigned char) override
    {
        return CPI::RC_OK;
    }
    CDV::COM::DevControllerC* getRS232DeviceController(unsigned char) override { return nullptr; }
    CDV::NET::NetPortPseudoDeviceC* getNetPortPseudoDevice(unsigned char) override { return nullptr; }
    long setRS232PortSettings(unsigned char port, const ITF::RS232PortSettingsT& settings) override
    {
        portSettings[port] = settings;
        return CPI::RC_OK;
    }
    long setNetPortSettings(unsigned char netPort, const BSS::NET::NetPortCfgT& config, bool autoConnect) override
    {
        // The settings are recorded before the failure is decided, so a refused call leaves its
        // values here too.
        netPorts[netPort] = {config, autoConnect};
        if (netPort == failingNetPort) {
            // Clearing the switch lets a later call for the same port succeed, for example one
            // that puts the old settings back.
            failingNetPort = -1; // once
            return CPI::RC_NOTOK;
        }
        return CPI::RC_OK;
    }
    long removeRS232PortDevice(unsigned char port) override
    {
        // Removals and additions share one list, failed ones included, so a test can check their
        // order. Unlike the net port switch, the two port switches here stay set until the test
        // clears them.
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
    // Ports are unsigned char, so -1 matches none of them and means that no call fails.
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

// Replaces the null interface controller of the base with the recording one, which is what lets
// items be activated on ports.
class PortConfiguratorC : public TestConfiguratorC {
public:
    ITF::CommonInterfControllerC* getCommonInterfaceController() override { return &interfaces; }
    SensorTypePropertiesC* getCommonSensorTypeProperties() override { return &properties; }

    TestSensorPropertiesC properties;
    // Built from the configurator's own task, which the base class part already provides when
    // members are initialised.
    TestInterfControllerC interfaces{getConfiguratorTask()};
};

// Puts the call into a constructor so that it can run as a member's initialisation, ahead of the
// members declared after it.
struct TaskManagerT {
    TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

// Members are built from top to bottom and destroyed in reverse: the configurator goes while the
// root's paths are still set. The two references are only shortcuts into the configurator and have
// to follow it.
struct ItemTestBedT {
    // The current sets have no files to store into.
    ItemTestBedT() { configurator.enableDirectUserConfigStore(false); }

    // The configurator's task belongs to the task table.
    TaskManagerT tasks;
    TestRootT root;
    PortConfiguratorC configurator;
    TestSensorPropertiesC& properties = configurator.properties;
    TestInterfControllerC& interfaces = configurator.interfaces;
};

// A proxy on the current sets: activating through it only writes the set.
inline ConfigSetProxyPtrT activeProxy(ItemTestBedT& bed)
{
    // The proxy points at the sets inside the bed's configurator, so it must not be used after the
    // bed is gone.
    ConfigSetProxyPtrT proxy;
    bed.configurator.getActiveConfigSetProxy(proxy);
    return proxy;
}

// A device list with the default devices, seen through the test bed's
// interface controller; two of its devices at hand.
class DeviceListTestBase : public ::testing::Test {
protected:
    // The order matters: the list is set up from its file, then connected, and only then can
    // devices be found by name. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_list.setup(m_bed.root.ramDisk("list.dev").c_str()));
        devices()->connect(&m_list);
        m_first = devices()->findByName(u"RS232");
        m_second = devices()->findByName(u"Hazel Terminal");
        ASSERT_TRUE(m_first);
        ASSERT_TRUE(m_second);
    }
    // The list is destroyed before the bed, so it is disconnected first and the collection keeps
    // no pointer to it.
    void TearDown() override { devices()->disconnect(&m_list); }

    ITF::DeviceProxyCollectionC* devices() { return m_bed.interfaces.getDeviceProxyCollection(); }

    // Declared first because the list's path comes from its root and the collection from its
    // controller.
    ItemTestBedT m_bed;
    CDT::FIL::DeviceListC m_list;
    ITF::DeviceProxyPtrT m_first;
    ITF::DeviceProxyPtrT m_second;
};

} // namespace CCF::TEST
