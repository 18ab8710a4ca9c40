// Network, Ethernet and serial network items against records written by
// hand from their layouts, the older shared network record, and the checks.
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Net/CDV_NET_PPPController.h"
#include "Ccf/CCF_EthernetConfig.h"
#include "Ccf/CCF_ExportJobConfig.h"
#include "Ccf/CCF_NetConfig.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonSystemController.h"
#include "CcfItemTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace CCF;
using CCF::TEST::Bytes;
using CCF::TEST::recordImageOf;

// Compares the network, Ethernet and serial network items with byte records built here, then
// follows them through consistency checks and activation. The record tests write a golden image,
// compare the item's output with it, read it back and try short or wrongly marked forms. The older
// shared record is fed to the network and Ethernet items directly and once through a set file. The
// activation tests work on a test bed whose properties say which networks exist and whose
// interface double keeps the ports, links and network flags it was given.
const Bytes DEFAULT_RANGES = {1, 1, 1, 1, 0xFE, 0xFE, 0xFE, 0xFE, 1, 1, 1, 1, 0xFE, 0xFE, 0xFE, 0xFE,
                              1, 1, 1, 1, 0xFE, 0xFE, 0xFE, 0xFE};

void append(Bytes& bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// Writes exactly field bytes: a short text is filled up with zeros, a longer one is cut at the
// field's end without a closing zero.
void appendText(Bytes& bytes, const char* text, size_t field)
{
    for (size_t i = 0; i < field; ++i) {
        bytes.push_back(i < std::strlen(text) ? static_cast<unsigned char>(text[i]) : 0);
    }
}

TEST(NetConfig, DefaultAndChangedItemsEqualTheirRecordsAndReadBack)
{
    NetConfigC item;
    // The third byte is the number of entries that follow. With three entries of 36 bytes each the
    // record comes to 3 + 3 * 36 = 111 bytes.
    Bytes golden{1, 1, 3};
    for (unsigned char local : {0x89, 0x8A, 0x8B}) { // 5001, 5002, 5003
        // One entry's fixed part of 12 bytes: mode, remote address (4), remote port (2), automatic
        // connection, interface, local port (2) and the number of ranges. Ports have their low
        // byte first, so 5001 = 0x1389 is written 0x89, 0x13.
        append(golden, {1, 192, 168, 0, 1, 0, 0, 0, 0, local, 0x13, 3});
        append(golden, DEFAULT_RANGES);
    }
    ASSERT_EQ(golden.size(), NetConfigC::SERIAL_SIZE);
    EXPECT_EQ(recordImageOf(item), golden);

    NetConfigC::PortEntryT& second = item.getPort(2);
    second.mode = NetConfigC::MODE_SERVER;
    second.remotePort = 2101;
    second.autoConnect = true;
    second.interface = NetConfigC::INTERFACE_ETHERNET;
    second.ranges[1] = {NetConfigItemC::toAddress("10.0.0.1"), NetConfigItemC::toAddress("10.0.0.200")};
    Bytes changed = golden;
    // Ports count from 1, so port 2 is the second entry and starts at 3 + 36 = 39. The offsets
    // added below are those of the fixed part.
    const size_t entry = 3 + NetConfigC::ENTRY_SIZE;
    changed[entry] = 2;
    changed[entry + 5] = 0x35; // 2101
    changed[entry + 6] = 0x08;
    changed[entry + 7] = 1;
    changed[entry + 8] = 1;
    const Bytes range{10, 0, 0, 1, 10, 0, 0, 200};
    // Skips the entry's 12 fixed bytes and the 8 bytes of its first range, which puts the second
    // range at 39 + 20 = 59. Addresses have their high byte first, unlike the ports.
    std::copy(range.begin(), range.end(), changed.begin() + static_cast<long>(entry + 12 + 8));
    EXPECT_EQ(recordImageOf(item), changed);

    NetConfigC back;
    ASSERT_EQ(back.deserializeFromBuffer(static_cast<unsigned short>(changed.size()), changed.data()), CPI::RC_OK);
    EXPECT_EQ(recordImageOf(back), changed);

    unsigned short small = NetConfigC::WRITE_ROOM - 1;
    // The buffer has the full room although one byte less is announced, so the refusal depends on
    // the announced length alone.
    unsigned char buffer[NetConfigC::WRITE_ROOM];
    EXPECT_EQ(item.serialize2Buffer(small, buffer), CPI::RC_IVPARAM);
}

TEST(NetConfig, ExtraEntriesAndRangesAreReadAndDroppedAndShortFormsRefused)
{
    // Four entries, the first with four ranges: the fourth entry and range go.
    Bytes form{1, 1, 4};
    // A server on the serial network with remote port 0x1000, automatic connection, local port
    // 0x1388 = 5000 and four ranges, one more than an entry keeps.
    append(form, {2, 10, 0, 0, 9, 0x10, 0x00, 1, 2, 0x88, 0x13, 4});
    for (unsigned char r = 1; r <= 4; ++r) {
        append(form, {10, 1, 0, r, 10, 1, 0, static_cast<unsigned char>(100 + r)});
    }
    for (int i = 0; i < 3; ++i) {
        // These entries name no ranges and are therefore only 12 bytes long: an entry's length
        // follows from its own range count.
        append(form, {1, 192, 168, 1, 9, 0x50, 0x00, 0, 0, 0x89, 0x13, 0});
    }
    NetConfigC item;
    ASSERT_EQ(item.deserializeFromBuffer(CONFIG_BUFFER_SIZE, CCF::TEST::record(form).data()), CPI::RC_OK);
    EXPECT_EQ(item.getPort(1).mode, NetConfigC::MODE_SERVER);
    EXPECT_EQ(item.getPort(1).interface, NetConfigC::INTERFACE_SERIAL_NET);
    // The third range is the last one kept. Had the fourth been written over it, this would end in
    // 104.
    EXPECT_EQ(item.getPort(1).ranges[2].last, NetConfigItemC::toAddress("10.1.0.103"));
    // The third entry is found only if the reader steps over all four ranges of the first, 32
    // bytes, and not just the 24 bytes it stores.
    EXPECT_EQ(item.getPort(3).remotePort, 0x50);
    EXPECT_EQ(item.getPort(3).ranges[0].first, 0u); // cleared: the entry named no ranges

    // Cut short inside the second entry: refused and nothing changes.
    const Bytes before = recordImageOf(item);
    // The first entry ends at 3 + 12 + 32 = 47, so a length of 52 leaves five bytes of the second
    // entry. The first one is complete, but must not be taken over on its own.
    EXPECT_EQ(item.deserializeFromBuffer(static_cast<unsigned short>(3 + 12 + 32 + 5), form.data()), CPI::RC_IVPARAM);
    EXPECT_EQ(recordImageOf(item), before);
    EXPECT_EQ(item.deserializeFromBuffer(1, form.data()), CPI::RC_IVPARAM);
    // A wrong second byte gives RC_NOTOK, while a form that is too short gives RC_IVPARAM. The two
    // causes stay distinguishable.
    EXPECT_EQ(item.deserializeFromBuffer(CONFIG_BUFFER_SIZE, CCF::TEST::record({1, 2, 0}).data()), CPI::RC_NOTOK);
}

// The older record both network items shared: format 0, 7; subnet mask;
// local ports; own address and gateway; nine ranges as dotted texts.
Bytes commonRecord()
{
    Bytes bytes{0, 7, 255, 255, 0, 0, 0x70, 0x17, 0x71, 0x17, 0x72, 0x17};
    appendText(bytes, "10.0.0.5", 16);
    appendText(bytes, "10.0.0.1", 16);
    for (int port = 1; port <= 3; ++port) {
        for (int range = 1; range <= 3; ++range) {
            appendText(bytes, ("10." + std::to_string(port) + ".0." + std::to_string(range)).c_str(), 16);
            appendText(bytes, ("10." + std::to_string(port) + ".9." + std::to_string(range)).c_str(), 16);
        }
    }
    return bytes;
}

TEST(NetConfig, OlderCommonRecordGivesServersOnlyWithEthernet)
{
    const Bytes common = commonRecord();
    ASSERT_EQ(common.size(), NetConfigC::COMMON_RECORD_SIZE);
    for (const bool ethernet : {true, false}) {
        SCOPED_TRACE(ethernet);
        CCF::TEST::ItemTestBedT bed;
        bed.properties.ethernet = ethernet;
        NetConfigC item;
        item.getPort(1).remotePort = 77; // taken back to its default first
        ASSERT_EQ(item.deserializeFromBuffer(CONFIG_BUFFER_SIZE, CCF::TEST::record(common).data()), CPI::RC_OK);
        for (unsigned port = 1; port <= 3; ++port) {
            const NetConfigC::PortEntryT& entry = item.getPort(port);
            // The older record has no mode for the ports. The reader takes it from the receiver:
            // server with Ethernet, otherwise the default client.
            EXPECT_EQ(entry.mode, ethernet ? NetConfigC::MODE_SERVER : NetConfigC::MODE_CLIENT);
            EXPECT_EQ(entry.localPort, 6000 + port - 1);
            EXPECT_EQ(entry.remoteAddress, NetConfigItemC::toAddress(NetConfigC::DEFAULT_REMOTE_ADDRESS));
            // Neither a remote address nor a remote port is in the older record, so both have
            // their defaults, and the 77 set before the read is gone.
            EXPECT_EQ(entry.remotePort, 0);
            EXPECT_EQ(entry.ranges[2].first, NetConfigItemC::toAddress(("10." + std::to_string(port) + ".0.3").c_str()));
            EXPECT_EQ(entry.ranges[2].last, NetConfigItemC::toAddress(("10." + std::to_string(port) + ".9.3").c_str()));
        }
        EXPECT_EQ(item.deserializeFromBuffer(NetConfigC::COMMON_RECORD_SIZE - 1, common.data()), CPI::RC_IVPARAM);
    }

    EthernetConfigC ethernet;
    ASSERT_EQ(ethernet.deserializeFromBuffer(CONFIG_BUFFER_SIZE, CCF::TEST::record(common).data()), CPI::RC_OK);
    EXPECT_EQ(ethernet.getItem().getAddress(), NetConfigItemC::toAddress("10.0.0.5"));
    EXPECT_EQ(ethernet.getItem().getGateway(), NetConfigItemC::toAddress("10.0.0.1"));
    EXPECT_EQ(ethernet.getItem().getSubnetMask(), NetConfigItemC::toAddress("255.255.0.0"));
    // The Ethernet item has a length limit of its own for the shared record, since it takes only
    // the mask, address and gateway from its front part.
    EXPECT_EQ(ethernet.deserializeFromBuffer(EthernetConfigC::COMMON_RECORD_READ - 1, common.data()), CPI::RC_IVPARAM);
}

TEST(NetConfig, SystemSetFileWithOnlyTheOlderRecordFeedsBothNetworkItems)
{
    CCF::TEST::ItemTestBedT bed;
    bed.properties.ethernet = true;
    ASSERT_EQ(bed.configurator.m_system.save(), CPI::RC_OK);
    {
        // The file object lives in a block of its own and is closed before the set is loaded, so
        // the load sees the finished file.
        CDT::SimpleIndexedFileC file(bed.root.ramDisk("System/system.ffg").c_str());
        ASSERT_EQ(file.open(), CPI::RC_OK);
        EXPECT_EQ(file.del(NetConfigC::ID), CPI::RC_OK);
        EXPECT_EQ(file.del(EthernetConfigC::ID), CPI::RC_OK);
        const Bytes common = commonRecord();
        // The older record goes in under number 12, after both items' own records were deleted.
        // With those still present the read would not have to fall back on it.
        ASSERT_EQ(file.add(12, static_cast<unsigned short>(common.size()), common.data()), CPI::RC_OK);
        ASSERT_EQ(file.close(), CPI::RC_OK);
    }
    // A new set is loaded from the file because the configurator's system set was filled before
    // the records were exchanged.
    SYS::CommonSystemConfigSetC set;
    ASSERT_EQ(set.load(SYS::CommonSystemConfigSetC::SET_NAME), CPI::RC_OK);
    ConfigSetProxyPtrT proxy(new CommonConfigSetProxyC(&set, &bed.configurator.m_user, true));
    NetConfigC network;
    ASSERT_EQ(network.get(proxy), CPI::RC_OK);
    // The server mode comes from the bed's Ethernet property, and local port 6001 from the older
    // record. The default would have been 5002.
    EXPECT_EQ(network.getPort(2).mode, NetConfigC::MODE_SERVER);
    EXPECT_EQ(network.getPort(2).localPort, 6001);
    EthernetConfigC ethernet;
    ASSERT_EQ(ethernet.get(proxy), CPI::RC_OK);
    EXPECT_EQ(ethernet.getItem().getAddress(), NetConfigItemC::toAddress("10.0.0.5"));
}

TEST(NetConfig, ConsistencyFollowsModeInterfaceAndClientAddress)
{
    struct CaseT {
        const char* what;
        bool ethernet;
        bool serialNet;
        uint8_t mode;
        uint8_t interface;
        const char* remote;
        long expected;
    };
    // For a server, interface 1 needs Ethernet and 2 the serial network, 0 passes even with
    // neither, and 3 is refused even with both. A client may connect to a loopback address, but
    // not to one starting with 0 or to the broadcast address.
    const CaseT cases[] = {
        {"mode none", true, true, NetConfigC::MODE_NONE, 0, "192.168.0.1", CPI::RC_NOTOK},
        {"client", false, true, NetConfigC::MODE_CLIENT, 0, "192.168.0.1", CPI::RC_OK},
        {"client to loopback", true, true, NetConfigC::MODE_CLIENT, 0, "127.0.0.1", CPI::RC_OK},
        {"client to this network", true, true, NetConfigC::MODE_CLIENT, 0, "0.1.2.3", CPI::RC_NOTOK},
        {"client to broadcast", true, true, NetConfigC::MODE_CLIENT, 0, "255.255.255.255", CPI::RC_NOTOK},
        {"server ignores remote", true, true, NetConfigC::MODE_SERVER, 0, "127.0.0.1", CPI::RC_OK},
        {"server Ethernet without it", false, true, NetConfigC::MODE_SERVER, 1, "192.168.0.1", CPI::RC_NOTOK},
        {"server Ethernet", true, false, NetConfigC::MODE_SERVER, 1, "192.168.0.1", CPI::RC_OK},
        {"server serial net without it", true, false, NetConfigC::MODE_SERVER, 2, "192.168.0.1", CPI::RC_NOTOK},
        {"server automatic", false, false, NetConfigC::MODE_SERVER, 0, "192.168.0.1", CPI::RC_OK},
        {"server unknown interface", true, true, NetConfigC::MODE_SERVER, 3, "192.168.0.1", CPI::RC_NOTOK},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bed for each case keeps one case's receiver properties out of the next.
        CCF::TEST::ItemTestBedT bed;
        bed.properties.ethernet = c.ethernet;
        bed.properties.serialNet = c.serialNet;
        NetConfigC item;
        // Only the last port is changed and the other two keep their defaults, so a refusal also
        // shows that the check goes as far as port 3.
        item.getPort(3).mode = c.mode;
        item.getPort(3).interface = c.interface;
        item.getPort(3).remoteAddress = NetConfigItemC::toAddress(c.remote);
        EXPECT_EQ(item.checkConsistency(), c.expected);
    }
}

TEST(NetConfig, ServerInterfaceMapsToThePortLayersKind)
{
    struct CaseT {
        uint8_t interface;
        bool ethernet;
        uint8_t expected;
    };
    // A named interface is passed on as it is. The automatic one becomes Ethernet if the flag says
    // it is present, otherwise PPP.
    const CaseT cases[] = {
        {NetConfigC::INTERFACE_ETHERNET, true, BSS::NET::NETIF_ETHERNET},
        {NetConfigC::INTERFACE_SERIAL_NET, true, BSS::NET::NETIF_PPP},
        {NetConfigC::INTERFACE_AUTO, true, BSS::NET::NETIF_ETHERNET},
        {NetConfigC::INTERFACE_AUTO, false, BSS::NET::NETIF_PPP},
    };
    for (const CaseT& c : cases) {
        NetConfigC item;
        item.getPort(1).mode = 7; // anything but client or server is none
        item.getPort(1).interface = c.interface;
        BSS::NET::NetPortCfgT config;
        item.getNetPortCfg(1, c.ethernet, config);
        // The server part is filled in whatever the mode: here the mode is none, yet interface and
        // local port are set.
        EXPECT_EQ(config.server.netInterfType, c.expected);
        EXPECT_EQ(config.mode, BSS::NET::NETPORT_NONE);
        EXPECT_EQ(config.server.localPort, 5001);
    }
}

TEST(EthernetConfig, RecordAndCheck)
{
    EthernetConfigC item;
    // Two leading bytes, then address, subnet mask and gateway with four bytes each, high byte
    // first: 14 bytes. The default gateway is 0.0.0.0.
    EXPECT_EQ(recordImageOf(item), (Bytes{1, 0, 192, 168, 0, 10, 255, 255, 255, 0, 0, 0, 0, 0}));
    item.getItem().setAddress(NetConfigItemC::toAddress("172.16.4.2"));
    item.getItem().setGateway(NetConfigItemC::toAddress("172.16.4.1"));
    const Bytes golden{1, 0, 172, 16, 4, 2, 255, 255, 255, 0, 172, 16, 4, 1};
    EXPECT_EQ(recordImageOf(item), golden);
    EthernetConfigC back;
    ASSERT_EQ(back.deserializeFromBuffer(14, golden.data()), CPI::RC_OK);
    EXPECT_EQ(recordImageOf(back), golden);
    EXPECT_EQ(back.deserializeFromBuffer(13, golden.data()), CPI::RC_IVPARAM);
    EXPECT_EQ(back.deserializeFromBuffer(CONFIG_BUFFER_SIZE, CCF::TEST::record({1, 1}).data()), CPI::RC_NOTOK);

    CCF::TEST::ItemTestBedT bed;
    EXPECT_EQ(item.checkConsistency(), CPI::RC_OK);
    for (const char* bad : {"0.1.2.3", "127.0.0.1", "255.1.1.1"}) {
        item.getItem().setAddress(NetConfigItemC::toAddress(bad));
        EXPECT_EQ(item.checkConsistency(), CPI::RC_NOTOK) << bad;
    }
}

// Builds a record with one entry: 16 bytes up to the peer address, then both texts, each after a
// byte with its field length. Fields are 51 bytes, giving 16 + 52 + 52 = 120, but the user field
// grows with a longer name. A 60-character name makes it 60 bytes without a closing zero.
Bytes serialNetRecord(unsigned char count, unsigned char active, unsigned char port, const std::string& user,
                      const std::string& password)
{
    Bytes bytes{1, 1, count, active, 1, port, 10, 8, 0, 1, 0, 1, 10, 8, 0, 2};
    bytes.push_back(static_cast<unsigned char>(std::max<size_t>(51, user.size())));
    appendText(bytes, user.c_str(), std::max<size_t>(51, user.size()));
    bytes.push_back(51);
    appendText(bytes, password.c_str(), 51);
    return bytes;
}

TEST(SerialNetConfig, RecordKeepsOneEntryAndTextsOfFiftyCharacters)
{
    SerialNetConfigC empty;
    // The count is 0, yet a complete entry with default values follows. The record therefore has
    // the same 120 bytes with and without an entry.
    Bytes golden{1, 1, 0, 0, 1, 1, 192, 168, 55, 1, 1, 0, 192, 168, 55, 2, 51};
    // The resize appends zeros, which makes an empty text field of 51 bytes.
    golden.resize(golden.size() + 51);
    golden.push_back(51);
    golden.resize(golden.size() + 51);
    ASSERT_EQ(golden.size(), SerialNetConfigC::SERIAL_SIZE);
    EXPECT_EQ(recordImageOf(empty), golden);

    SerialNetConfigC item;
    PPPConfigItemC entry;
    entry.setActive(true);
    entry.setPort(2);
    entry.setAddress(NetConfigItemC::toAddress("10.8.0.1"));
    entry.setDynamicAddresses(false);
    entry.setFixedPeer(true);
    entry.setPeerAddress(NetConfigItemC::toAddress("10.8.0.2"));
    entry.setUserName("survey");
    entry.setPassword("s3cret");
    item.getEntries().push_back(entry);
    const Bytes one = serialNetRecord(1, 1, 2, "survey", "s3cret");
    EXPECT_EQ(recordImageOf(item), one);

    SerialNetConfigC back;
    ASSERT_EQ(back.deserializeFromBuffer(static_cast<unsigned short>(one.size()), one.data()), CPI::RC_OK);
    EXPECT_EQ(recordImageOf(back), one);

    // Two entries do not fit the record: refused, not cut.
    item.getEntries().push_back(entry);
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    unsigned short length = sizeof buffer;
    EXPECT_EQ(item.serialize2Buffer(length, buffer), CPI::RC_IVPARAM);

    SerialNetConfigC longName;
    const std::string sixty(60, 'u');
    ASSERT_EQ(longName.deserializeFromBuffer(CONFIG_BUFFER_SIZE,
                                             CCF::TEST::record(serialNetRecord(1, 1, 2, sixty, "pw")).data()),
              CPI::RC_OK);
    // The name is cut to 50 characters, but the reader must still step over all 60 bytes of the
    // field. Otherwise the password checked next would not be found.
    EXPECT_EQ(std::string(longName.getEntries().front().getUserName()), std::string(50, 'u'));
    EXPECT_EQ(std::string(longName.getEntries().front().getPassword()), "pw");

    // A record cut inside the password is refused and changes nothing.
    EXPECT_EQ(longName.deserializeFromBuffer(static_cast<unsigned short>(one.size() - 1), one.data()), CPI::RC_IVPARAM);
    // The refused record carried the name "survey" in full before the cut, so the old name shows
    // that nothing was taken over early.
    EXPECT_EQ(std::string(longName.getEntries().front().getUserName()), std::string(50, 'u'));
    EXPECT_EQ(longName.deserializeFromBuffer(CONFIG_BUFFER_SIZE, CCF::TEST::record({1, 0, 0}).data()), CPI::RC_NOTOK);
}

TEST(SerialNetConfig, PortUseAndConsistency)
{
    CCF::TEST::ItemTestBedT bed;
    SerialNetConfigC item;
    PPPConfigItemC entry;
    entry.setActive(true);
    entry.setPort(3);
    item.getEntries().push_back(entry);
    // The answer is a bit and not a plain yes, with 0 for a port that is not used.
    EXPECT_EQ(item.IsPortUsed(3), SerialNetConfigC::PORT_USE_BIT);
    EXPECT_EQ(item.IsPortUsed(2), 0u);
    // With port kind 2 the same number no longer counts as a use of port 3, so kind and number
    // must both match.
    item.getEntries().front().setPortKind(2);
    EXPECT_EQ(item.IsPortUsed(3), 0u);
    item.getEntries().front().setPortKind(1);
    EXPECT_EQ(item.checkConsistency(), CPI::RC_OK);

    // Another item of the set on that port.
    ExportJobConfigItemC job;
    job.setActive(true);
    job.setPort(3);
    ExportJobConfigC jobs;
    jobs.getItems().push_back(job);
    // The export job has to be in the active set, because the check compares the item with the
    // other items in force there. Both want port 3.
    ASSERT_EQ(jobs.activate(CCF::TEST::activeProxy(bed), false), CPI::RC_OK);
    EXPECT_EQ(item.checkConsistency(), CPI::RC_NOTOK);
    // Moving to port 4 removes the conflict while the job stays active, which shows that the
    // shared port was the only objection.
    item.getEntries().front().setPort(4);
    EXPECT_EQ(item.checkConsistency(), CPI::RC_OK);

    item.getEntries().front().setDynamicAddresses(false);
    item.getEntries().front().setAddress(NetConfigItemC::toAddress("127.0.0.2"));
    EXPECT_EQ(item.checkConsistency(), CPI::RC_NOTOK);
    // The loopback address is still set, but it is not held against an entry that is switched off.
    item.getEntries().front().setActive(false);
    EXPECT_EQ(item.checkConsistency(), CPI::RC_OK);
    item.getEntries().push_back(entry);
    EXPECT_EQ(item.checkConsistency(), CPI::RC_NOTOK);
}

TEST(NetConfig, ActivationHandsEveryPortOverAndReportsAFailure)
{
    CCF::TEST::ItemTestBedT bed;
    bed.properties.ethernet = true;
    NetConfigC item;
    item.getPort(3).mode = NetConfigC::MODE_SERVER;
    item.getPort(3).interface = NetConfigC::INTERFACE_SERIAL_NET;
    item.getPort(1).autoConnect = true;
    ASSERT_EQ(item.activate(false), CPI::RC_OK);
    ASSERT_EQ(bed.interfaces.netPorts.size(), 3u);
    // The controller double keeps a pair for each port: the configuration first, the automatic
    // connection second.
    EXPECT_TRUE(bed.interfaces.netPorts[1].second);
    EXPECT_FALSE(bed.interfaces.netPorts[2].second);
    EXPECT_EQ(bed.interfaces.netPorts[3].first.mode, BSS::NET::NETPORT_SERVER);
    EXPECT_EQ(bed.interfaces.netPorts[3].first.server.netInterfType, BSS::NET::NETIF_PPP);
    EXPECT_EQ(bed.interfaces.netPorts[3].first.server.localPort, 5003);

    // Port 2 refuses once: the others are still handed over, the result
    // says so, and the values in force are handed over again.
    bed.interfaces.netPorts.clear();
    bed.interfaces.failingNetPort = 2;
    item.getPort(1).remotePort = 4000;
    EXPECT_EQ(item.activate(false), CPI::RC_NOTOK);
    EXPECT_EQ(bed.interfaces.netPorts.size(), 3u);
    // Port 1 itself was not refused. Its 4000 is gone because the old values were handed over
    // again after port 2 failed, and the active set read below has kept them too.
    EXPECT_EQ(bed.interfaces.netPorts[1].first.client.remotePort, 0);
    NetConfigC current;
    ASSERT_EQ(current.get(), CPI::RC_OK);
    EXPECT_EQ(current.getPort(1).remotePort, 0);
}

TEST(EthernetConfig, ActivationFollowsTheReceiversEthernet)
{
    CCF::TEST::ItemTestBedT bed;
    // Declared after the bed and so destroyed before it. The system set must let go of the pointer
    // at the end of the test, while the object still exists.
    BSS::BasicSysServiceControllerC services;
    bed.configurator.m_system.setBasicSysServiceController(&services);
    EthernetConfigC item;
    bed.properties.ethernet = true;
    ASSERT_EQ(item.activate(false), CPI::RC_OK);
    EXPECT_EQ(bed.interfaces.networkFlags(), 2);

    bed.properties.ethernet = false;
    // A changed gateway shows that the item reaches the active set even without Ethernet. Only
    // network flag 2 follows the receiver's property.
    item.getItem().setGateway(NetConfigItemC::toAddress("192.168.0.254"));
    ASSERT_EQ(item.activate(false), CPI::RC_OK);
    EXPECT_EQ(bed.interfaces.networkFlags(), 0);
    EthernetConfigC current;
    ASSERT_EQ(current.get(), CPI::RC_OK);
    EXPECT_EQ(current.getItem().getGateway(), NetConfigItemC::toAddress("192.168.0.254"));
    bed.configurator.m_system.setBasicSysServiceController(nullptr);
}

// Records the PPP links the hooks report.
class SystemControllerDoubleC : public CSC::CommonSystemControllerC {
public:
    CSC::CommonStatusControllerC* getCommonStatusController() override { return nullptr; }
    long attachPPPController(CDV::NET::PPPControllerC* ppp) override
    {
        // A refused link is not recorded, so attached stays null unless the system controller
        // really took it.
        if (attachAnswer == CPI::RC_OK) {
            attached = ppp;
        }
        return attachAnswer;
    }
    long detachPPPController(CDV::NET::PPPControllerC* ppp) override
    {
        // Recorded without a condition, so that a detach for a link that was never accepted
        // becomes visible.
        detached = ppp;
        return CPI::RC_OK;
    }
    CDV::NET::PPPControllerC* attached = nullptr;
    CDV::NET::PPPControllerC* detached = nullptr;
    long attachAnswer = CPI::RC_OK;
};

class SerialNetActivation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The serial network item works with the user set, so this set and not the system set gets
        // both controllers.
        m_bed.configurator.m_user.setBasicSysServiceController(&m_services);
        m_bed.configurator.m_user.setCommonSystemController(&m_system);
        PPPConfigItemC entry;
        entry.setActive(true);
        entry.setPort(2);
        entry.setDynamicAddresses(false);
        entry.setAddress(NetConfigItemC::toAddress("10.8.0.1"));
        entry.setUserName("survey");
        entry.setPassword("s3cret");
        m_item.getEntries().push_back(entry);
    }
    void TearDown() override
    {
        m_bed.configurator.m_user.setBasicSysServiceController(nullptr);
        m_bed.configurator.m_user.setCommonSystemController(nullptr);
    }

    // The links on the ports refer to these two: they outlive the bed.
    BSS::BasicSysServiceControllerC m_services;
    SystemControllerDoubleC m_system;
    // Members are destroyed in reverse order, so the bed goes before the two controllers declared
    // above it.
    CCF::TEST::ItemTestBedT m_bed;
    SerialNetConfigC m_item;
};

TEST_F(SerialNetActivation, PutsOnePPPLinkOnItsPortWithAHookToTheSystemController)
{
    ASSERT_EQ(m_item.activate(false), CPI::RC_OK);
    auto links = m_bed.interfaces.onPorts(CDV::NET::PPPControllerC::INTERFACE_TYPE);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].first, 2);
    // The cast holds because onPorts was asked for this interface type only.
    auto* ppp = static_cast<CDV::NET::PPPControllerC*>(links[0].second);
    EXPECT_STREQ(ppp->getAdapter()->getUsername(), "survey");
    EXPECT_STREQ(ppp->getAdapter()->getPassword(), "s3cret");
    EXPECT_EQ(m_bed.interfaces.networkFlags(), 1);

    // Activation only puts the link on its port. The system controller hears of it when the link
    // starts, and again when it stops.
    ppp->start(BSS::TSK::StartModeT{});
    EXPECT_EQ(m_system.attached, ppp);
    ppp->stop(BSS::TSK::StopModeT{});
    EXPECT_EQ(m_system.detached, ppp);

    // Activating again replaces the link; inactive, none is left.
    m_item.getEntries().front().setActive(false);
    ASSERT_EQ(m_item.activate(false), CPI::RC_OK);
    EXPECT_TRUE(m_bed.interfaces.onPorts(CDV::NET::PPPControllerC::INTERFACE_TYPE).empty());
    EXPECT_EQ(m_bed.interfaces.networkFlags(), 0);
}

TEST_F(SerialNetActivation, ALinkTheSystemRefusedAtTheStartIsNotDetachedAtTheStop)
{
    // The network status follows one PPP link; a second one is refused.
    m_system.attachAnswer = CPI::RC_OVERFLOW;
    // This succeeds although the system controller will refuse, since it is not asked before the
    // link starts.
    ASSERT_EQ(m_item.activate(false), CPI::RC_OK);
    auto links = m_bed.interfaces.onPorts(CDV::NET::PPPControllerC::INTERFACE_TYPE);
    ASSERT_EQ(links.size(), 1u);
    auto* ppp = static_cast<CDV::NET::PPPControllerC*>(links[0].second);
    ppp->start(BSS::TSK::StartModeT{});
    EXPECT_EQ(m_system.attached, nullptr);
    ppp->stop(BSS::TSK::StopModeT{});
    EXPECT_EQ(m_system.detached, nullptr) << "the link the status follows is not this one";
}

TEST_F(SerialNetActivation, RefusedLinkIsDeletedAndReported)
{
    m_bed.interfaces.attachFails = true;
    EXPECT_EQ(m_item.activate(false), CPI::RC_NOTOK);
    // The activation has already reported the failure. No half-made link may stay on the port, and
    // the network flag must not announce one.
    EXPECT_TRUE(m_bed.interfaces.onPorts(CDV::NET::PPPControllerC::INTERFACE_TYPE).empty());
    EXPECT_EQ(m_bed.interfaces.networkFlags(), 0);

    // Without a serial network no link is made and flag 1 is cleared.
    m_bed.interfaces.attachFails = false;
    m_bed.properties.serialNet = false;
    // The entry is still active, but a receiver without a serial network passes over it and
    // reports success, not an error.
    ASSERT_EQ(m_item.activate(false), CPI::RC_OK);
    EXPECT_TRUE(m_bed.interfaces.onPorts(CDV::NET::PPPControllerC::INTERFACE_TYPE).empty());
    EXPECT_EQ(m_bed.interfaces.networkFlags(), 0);
}

} // namespace
