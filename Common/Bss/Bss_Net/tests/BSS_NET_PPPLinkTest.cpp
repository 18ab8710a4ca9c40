/*
 * Checks the PPP link and the service controller through their life cycle without real serial
 * hardware. Init, start, stop and cleanup are called on the outer component, and the effect is
 * read from the adapter, the port controller or the hardware controller inside it. Other tests
 * cover the length limit of the login texts and an adapter that must detach from its reader.
 */
#include "Bss/Bss_Bio/BSS_BIO_InBetweenPortBase.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Net/BSS_NET_NetPortController.h"
#include "Bss/Bss_Net/CDV_NET_PPPController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "../../Bss_Hal/tests/HalTestRoot.h"
#include "../../Bss_Tsk/tests/TestTaskManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace BSS::NET;

namespace {

TEST(PPPLink, PhasesReportThePPPInterfaceAndBindTheOSPort)
{
    NetPortControllerC controller;
    CDV::NET::PPPControllerC ppp(&controller);
    // The adapter belongs to ppp, so the phases run on ppp must show in it.
    PPPAdapterC& adapter = *ppp.getAdapter();
    EXPECT_EQ(ppp.getType(), 4);
    EXPECT_EQ(adapter.getUnitHandle(), -1);
    EXPECT_EQ(adapter.getOSPortNumber(), -1);

    ppp.init(BSS::TSK::StartModeT{});
    // Init gives the adapter a unit handle, cleanup sets it back to -1; the interface is reported
    // up and down by start and stop.
    EXPECT_EQ(adapter.getUnitHandle(), 0);
    EXPECT_EQ(adapter.getOSPortNumber(), -1) << "no OS channel to attach to";
    ppp.start(BSS::TSK::StartModeT{});
    EXPECT_TRUE(controller.isNetInterfaceConnected(NETIF_PPP));
    PPPStatusT status;
    // A started link has no status to give yet, so this is RC_NA just as after cleanup.
    EXPECT_EQ(ppp.getPPPStatus(&status), CPI::RC_NA);
    ppp.stop(BSS::TSK::StopModeT{});
    EXPECT_FALSE(controller.isNetInterfaceConnected(NETIF_PPP));
    // A wait of 0 succeeds because stop() has already done all its work.
    EXPECT_TRUE(ppp.waitForStop(0));
    ppp.cleanup(BSS::TSK::StopModeT{});
    EXPECT_EQ(adapter.getUnitHandle(), -1);
    EXPECT_EQ(ppp.getPPPStatus(&status), CPI::RC_NA);
}

TEST(PPPLink, UserNameAndPasswordKeepAtMostFiftyCharacters)
{
    PPPAdapterC adapter(nullptr);
    const std::string sixty(60, 'u');
    adapter.setUsername(sixty.c_str());
    adapter.setPassword(sixty.c_str());
    EXPECT_EQ(std::string(adapter.getUsername()), sixty.substr(0, 50));
    EXPECT_EQ(std::string(adapter.getPassword()), sixty.substr(0, 50));
    // A shorter name must replace the long one completely, with no rest of it left behind.
    adapter.setUsername("short");
    EXPECT_STREQ(adapter.getUsername(), "short");
}

TEST(PPPLink, OSPortAdapterLeavesItsReaderAndPassesWritesOn)
{
    BSS::BIO::InBetweenPortBaseC port;
    {
        BSS::HAL::OSPortAdapterC adapter;
        EXPECT_EQ(adapter.write(reinterpret_cast<const unsigned char*>("x"), 1), CPI::RC_OK) << "no writer";
        adapter.setReader(&port);
        EXPECT_EQ(port.getNumConsumers(), 1u);
        EXPECT_EQ(adapter.attachToOSPort(), -1);
    }
    EXPECT_EQ(port.getNumConsumers(), 0u) << "a destroyed adapter must not stay attached";
}

TEST(BasicSysServiceController, PhasesReachTheHardwareControllerAndMembersStay)
{
    BSS::TSK::TEST::ensureTaskManager();
    BSS::HAL::TEST::TestRootT root;
    BSS::BasicSysServiceControllerC services;
    auto* hardware = services.getCommonHardwareController();
    auto* ports = services.getNetPortController();
    auto* ethernet = services.getBssNetEthernetController();
    EXPECT_EQ(services.getNumOfNodes(), 1u);
    // The phase is run on the outer controller; the state of the hardware controller shows that it
    // was passed on.
    services.init(BSS::TSK::StartModeT{});
    EXPECT_EQ(hardware->getState(), BSS::TSK::SysComponentC::STATE_INITIALISED);
    services.cleanup(BSS::TSK::StopModeT{});
    EXPECT_EQ(hardware->getState(), BSS::TSK::SysComponentC::STATE_CLEAN);
    // Pointers handed out earlier must survive a cleanup, since the members are not created anew.
    EXPECT_EQ(services.getCommonHardwareController(), hardware);
    EXPECT_EQ(services.getNetPortController(), ports);
    EXPECT_EQ(services.getBssNetEthernetController(), ethernet);

    // The Ethernet controller reports to the owned port controller.
    ports->connectNetInterface(NETIF_ETHERNET);
    BSS::NET::PortConfig ip;
    EXPECT_EQ(ethernet->setEthPortConfig(ip), CPI::RC_NOTOK);
    EXPECT_FALSE(ports->isNetInterfaceConnected(NETIF_ETHERNET));
}

} // namespace
