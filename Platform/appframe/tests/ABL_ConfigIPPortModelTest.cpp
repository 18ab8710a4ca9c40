// The IP port model loads and stores one network port's set-up through the
// system set and keeps the other ports as they are.
#include "Ccf/CCF_NetConfigItem.h"
#include "Ccf/tests/CcfItemTestSupport.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ConfigIPPortModel.h"

#include <gtest/gtest.h>

namespace {

using CCF::NetConfigC;

TEST(ConfigIPPortModelTest, APortsSetUpIsStoredAndTheOthersKept)
{
    CCF::TEST::ItemTestBedT bed;
    bed.properties.ethernet = true;
    const CCF::ConfigSetProxyPtrT proxy = CCF::TEST::activeProxy(bed);

    ABL::ConfigIPPortModelC edited(proxy);
    ASSERT_TRUE(edited.LoadConfigData());
    EXPECT_EQ(edited.GetNETPort(), 0u);
    for (unsigned refused : {3u, 4u}) {
        EXPECT_FALSE(edited.SetNETPort(refused)) << refused;
        EXPECT_EQ(edited.GetNETPort(), 0u);
    }
    const NetConfigC::PortEntryT first = edited.GetPortEntry();
    ASSERT_TRUE(edited.SetNETPort(1)); // port 7, the item's second entry
    NetConfigC::PortEntryT& entry = edited.GetPortEntry();
    entry.mode = NetConfigC::MODE_SERVER;
    entry.interface = NetConfigC::INTERFACE_ETHERNET;
    entry.localPort = 6011;
    ASSERT_TRUE(edited.StoreConfigData());

    // A client to the broadcast address is refused and nothing is written.
    ASSERT_TRUE(edited.SetNETPort(2));
    edited.GetPortEntry().mode = NetConfigC::MODE_CLIENT;
    edited.GetPortEntry().remoteAddress = CCF::NetConfigItemC::toAddress("255.255.255.255");
    EXPECT_FALSE(edited.StoreConfigData());

    NetConfigC item; // index 1 is network port 7, the item's second entry
    ASSERT_EQ(item.get(proxy), CPI::RC_OK);
    EXPECT_EQ(item.getPort(2).localPort, 6011);

    ABL::ConfigIPPortModelC reread(proxy);
    ASSERT_TRUE(reread.LoadConfigData());
    ASSERT_TRUE(reread.SetNETPort(1));
    EXPECT_EQ(reread.GetPortEntry().mode, NetConfigC::MODE_SERVER);
    EXPECT_EQ(reread.GetPortEntry().interface, NetConfigC::INTERFACE_ETHERNET);
    EXPECT_EQ(reread.GetPortEntry().localPort, 6011);
    ASSERT_TRUE(reread.SetNETPort(0));
    EXPECT_EQ(reread.GetPortEntry().mode, first.mode);
    EXPECT_EQ(reread.GetPortEntry().localPort, first.localPort);
    ASSERT_TRUE(reread.SetNETPort(2));
    EXPECT_NE(reread.GetPortEntry().remoteAddress, CCF::NetConfigItemC::toAddress("255.255.255.255"));
}

} // namespace
