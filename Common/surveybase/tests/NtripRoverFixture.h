#pragma once
// The running firmware as a rover whose correction input is an NTRIP client
// on network port 1 (port 6), logged in at a scripted caster on loopback
// (ScriptedCaster.h) that serves the given source table. The port is set
// on the interface controller as the network configuration sets it.
#include "LinkFirmwareFixture.h"
#include "ScriptedCaster.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Net/CDV_NET_NetPortPseudoDevice.h"
#include "Bss/Bss_Net/tests/NetTestPeers.h"
#include "Qcf/QCF_RtmeConfig.h"

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace GBL::TEST {

class NtripRoverTest : public LinkFirmwareTest {
protected:
    // A receiver with an Ethernet interface, so that its network ports work.
    static constexpr unsigned short ETHERNET_SENSOR = 11;
    static constexpr unsigned char NET_PORT = 1;
    static constexpr unsigned char NET_PORT_NUMBER = 6;

    void SetUp() override
    {
        BSS::HAL::setSensorTypeForSimulation(ETHERNET_SENSOR);
        LinkFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        LinkFirmwareTest::TearDown();
        m_caster.reset();
    }

    // The caster serving `streams`, and network port 1 pointed at it.
    void startCaster(const std::vector<std::string>& streams)
    {
        m_caster = std::make_unique<ScriptedCasterT>(streams);
        BSS::NET::NetPortCfgT client;
        client.mode = BSS::NET::NETPORT_CLIENT;
        client.client.remoteAddress = htonl(INADDR_LOOPBACK);
        client.client.remotePort = m_caster->port();
        ASSERT_EQ(CPI::RC_OK, GBL::InterfaceController()->setNetPortSettings(NET_PORT, client, true));
        ASSERT_NE(nullptr, GBL::InterfaceController()->getNetPortPseudoDevice(NET_PORT));
    }
    // The caster gone: connections to its port are refused from now on.
    // The port stays bound until the test ends, so that no other listener
    // (another test's caster on this machine) is handed it meanwhile and
    // answers in its place.
    void stopCaster()
    {
        ASSERT_TRUE(m_caster);
        m_heldPort = BSS::NET::TEST::PeerSocketT::holdPort(m_caster->port());
        ASSERT_TRUE(m_heldPort.isOpen()) << "port " << m_caster->port() << " could not be held";
        m_caster.reset();
    }
    // The rover's RTCM 3 input as an NTRIP client on network port 1, its
    // port connected as its connect key connects it.
    static void logIn(const char* user, const char* password, const char* mountPoint)
    {
        QCF::RtmeInConfigC input;
        QCF::RtmeInConfigItemC entry;
        entry.setActive(true);
        entry.setPort(NET_PORT_NUMBER);
        entry.m_ucFormat = QCF::FORMAT_RTCM3;
        entry.m_ucCasterType = QCF::CASTER_NTRIP;
        std::strcpy(entry.m_szNtripUser, user);
        std::strcpy(entry.m_szNtripPassword, password);
        std::strcpy(entry.m_szNtripMountPoint, mountPoint);
        input.m_vecItems = {entry};
        ASSERT_EQ(CPI::RC_OK, input.activate(false));
        ASSERT_EQ(CPI::RC_OK, GBL::InterfaceController()->getNetPortPseudoDevice(NET_PORT)->connect());
    }

    std::unique_ptr<ScriptedCasterT> m_caster;
    BSS::NET::TEST::PeerSocketT m_heldPort;
};

} // namespace GBL::TEST
