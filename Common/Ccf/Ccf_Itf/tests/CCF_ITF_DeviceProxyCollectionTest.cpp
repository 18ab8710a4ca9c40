/*
 * Runs the device and station collections against real lists and checks both sides. The helpers
 * read headers and records straight from the list, while findByName and the iterators answer from
 * the collection's cached headers; comparing the two shows whether a change reached the list, the
 * cache or both. connectList connects the device collection and fills an empty list with the
 * default devices. Station tests set up a list of their own and disconnect it before it goes out
 * of scope.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "CcfItfTestDoubles.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace CCF::ITF;
using namespace CCF::ITF::TEST;
using Bytes = std::vector<unsigned char>;

namespace {

using DeviceProxyCollectionTest = ProxyFixture;

std::u16string nameOf(const CDT::FIL::DeviceHeaderT& header)
{
    return std::u16string(header.name);
}

std::vector<CDT::FIL::DeviceHeaderT> headersOf(CDT::FIL::DeviceListC& list)
{
    // Asks the list itself, so the answer does not depend on the collection's cache.
    std::vector<CDT::FIL::DeviceHeaderT> headers;
    list.getDeviceHeader(headers);
    return headers;
}

CDT::FIL::DeviceT recordOf(CDT::FIL::DeviceListC& list, const char16_t* name)
{
    CDT::FIL::DeviceHeaderT header;
    // Only the name is filled in, which is enough for the list to find the device. The length is
    // not checked, so callers pass names that fit.
    std::char_traits<char16_t>::copy(header.name, name, std::char_traits<char16_t>::length(name));
    CDT::FIL::DeviceT record{};
    EXPECT_EQ(CPI::RC_OK, list.getDevice(header, record));
    return record;
}

Bytes dataOf(const CDT::FIL::DeviceT& record)
{
    // Takes the used length only; bytes behind it do not count in a comparison.
    return Bytes(record.data.data, record.data.data + record.data.length);
}

} // namespace

TEST_F(DeviceProxyCollectionTest, EmptyListGetsTheTwentyDefaultDevicesAllBuiltIn)
{
    // The list is still empty here, and connecting is what writes the defaults into it.
    connectList();
    const auto headers = headersOf(m_list);
    ASSERT_EQ(20u, headers.size());
    const std::set<std::u16string> expected = {
        u"RS232",         u"Hazel Terminal", u"PacificCrest PDL", u"Satelline 3AS",   u"Satelline 2ASx",
        u"Satelline 2ASxe", u"PacificCrest RFM", u"AT-RXM500",   u"Siemens MC45",     u"Ericsson DM25",
        u"GSM",           u"TDMA",           u"Modem",            u"U.S.Robotics 56K", u"AirLink CDMA",
        u"Siemens S25/S35i", u"Wavecom M1200", u"Siemens M20",    u"Siemens TC35",     u"Relaygate"};
    std::set<std::u16string> names;
    for (const auto& header : headers) {
        names.insert(nameOf(header));
        // Generator 1 marks a built-in device; port -1 means it is on no port.
        EXPECT_EQ(1, header.generator);
        EXPECT_EQ(-1, header.port);
    }
    // Twenty headers and an equal set of twenty names together also rule out duplicates.
    EXPECT_EQ(expected, names);

    DeviceProxyIteratorC iterator(devices());
    int walked = 0;
    for (DeviceProxyPtrT proxy = iterator.first(); proxy; proxy = iterator.next()) {
        ++walked;
    }
    // The walk uses the cached headers, so it shows that the cache took in the defaults too.
    EXPECT_EQ(20, walked);
}

TEST_F(DeviceProxyCollectionTest, DefaultDevicesCarryTheirSettings)
{
    connectList();
    auto mc45 = stored(u"Siemens MC45");
    // The cast is unchecked; the proxy class 12 expected on the next line is what backs it up.
    auto* phone = static_cast<PhoneProxyC*>(mc45.get());
    EXPECT_EQ(12, phone->getDeviceProxyClass());
    EXPECT_STREQ("AT&FE0S0=0\\Q3&C1^MAT+CREG=1^MAT^^SSYNC=1^M", phone->getCommandInit1());
    // This default uses the same text for its first init command and the internet variant.
    EXPECT_STREQ(phone->getCommandInit1(), phone->getCommandInit1I());
    EXPECT_STREQ("AT+CGDCONT=1,\"IP\",\"^N\"^M", phone->getCommandInit2I());
    EXPECT_TRUE(phone->getGprsCmdValidity());
    unsigned long baud = 0;
    ASSERT_EQ(phone->getBaudRate(baud), CPI::RC_OK);
    EXPECT_EQ(115200u, baud);

    auto modem = stored(u"Modem");
    EXPECT_EQ(1007, modem->getDeviceType());
    EXPECT_STREQ("~~+++", static_cast<PhoneProxyC*>(modem.get())->getCommandEscape());

    auto tdma = stored(u"TDMA");
    // TDMA has its own proxy class, 13, but still answers the phone's calls.
    EXPECT_EQ(13, tdma->getDeviceProxyClass());
    EXPECT_STREQ("AT+COS=4,1,2,0^MAT+CTA=1,1,2,0^M", static_cast<PhoneProxyC*>(tdma.get())->getCommandInit2());

    auto gateway = stored(u"Relaygate");
    // Starts as true, so the false expected below must have been written by the getter.
    bool local = true;
    ASSERT_EQ(static_cast<RS232ProxyC*>(gateway.get())->getBaudRate(baud), CPI::RC_OK);
    ASSERT_EQ(static_cast<RS232ProxyC*>(gateway.get())->getOptLocal(local), CPI::RC_OK);
    EXPECT_EQ(57600u, baud);
    EXPECT_FALSE(local);
    EXPECT_EQ(122u, recordOf(m_list, u"Relaygate").data.length);
}

TEST_F(DeviceProxyCollectionTest, ListWithOneDeviceGetsNoDefaultsAndDefaultsAreAddedByName)
{
    connectList();
    // headersOf returns a copy, so devices can be removed while the loop runs.
    for (const auto& header : headersOf(m_list)) {
        if (nameOf(header) != u"RS232") {
            ASSERT_EQ(CPI::RC_OK, m_list.removeDevice(header));
        }
    }
    devices()->disconnect(&m_list);
    // Connecting again repeats the check for an empty list. One remaining device is enough to keep
    // the defaults out.
    devices()->connect(&m_list);
    EXPECT_EQ(1u, headersOf(m_list).size());

    // A name that is no default answers RC_NA and adds nothing, as the count of two below
    // confirms.
    EXPECT_EQ(CPI::RC_NA, devices()->getProxyFactory()->addDefaultProxiesToList(u"Unknown"));
    EXPECT_EQ(CPI::RC_OK, devices()->getProxyFactory()->addDefaultProxiesToList(u"Modem"));
    const auto headers = headersOf(m_list);
    ASSERT_EQ(2u, headers.size());
    const auto modem = recordOf(m_list, u"Modem");
    EXPECT_EQ(0, modem.header.generator); // only a run from the top carries the built-in mark
    EXPECT_EQ(12, modem.header.proxyClass);

    // A named default that cannot be stored is a failure, not a success.
    devices()->disconnect(&m_list);
    // The fixture's flag has to follow the disconnect made by hand above.
    m_connected = false;
    EXPECT_EQ(CPI::RC_FATAL, devices()->getProxyFactory()->addDefaultProxiesToList(u"Modem"));
}

TEST_F(DeviceProxyCollectionTest, NewDeviceIsStoredInTheSerialRecordFormat)
{
    connectList();
    DeviceProxyPtrT cable = devices()->clone(stored(u"RS232"));
    ASSERT_TRUE(cable);
    // The clone takes over the settings but is not in the list yet, so it needs a name and an
    // insert.
    EXPECT_TRUE(cable->isNewDevice());
    auto* serial = static_cast<RS232ProxyC*>(cable.get());
    cable->setName(u"Cable");
    ASSERT_EQ(serial->setBaudRate(9600), CPI::RC_OK);
    ASSERT_EQ(serial->setOptParityEnabled(true), CPI::RC_OK);
    ASSERT_EQ(serial->setOptTwoStopBits(true), CPI::RC_OK);
    ASSERT_EQ(serial->setDeviceBridge(1), CPI::RC_OK);
    ASSERT_EQ(serial->setRemoteBridgeAddr("AB"), CPI::RC_OK);
    ASSERT_EQ(CPI::RC_OK, devices()->insert(cable));
    EXPECT_FALSE(cable->isNewDevice());
    // The first insert made it a stored device, and only new ones can be inserted.
    EXPECT_EQ(CPI::RC_NOTOK, devices()->insert(cable));

    // 0, 2; flags local|parity|two stop bits; 8 data bits; 9600 LE; bridge 1;
    // the 47-byte address block.
    Bytes golden = {0, 2, 0x0B, 8, 0x80, 0x25, 0, 0, 1, 'A', 'B'};
    // The eleven bytes given are followed by zeros up to 56, which fills the rest of the address.
    golden.resize(56, 0);
    const auto record = recordOf(m_list, u"Cable");
    EXPECT_EQ(golden, dataOf(record));
    // A copy of a built-in device keeps the proxy class but not the built-in mark.
    EXPECT_EQ(1, record.header.proxyClass);
    EXPECT_EQ(0, record.header.generator);

    // And back, through a fresh proxy of the stored device.
    reloadHeaders();
    // Keeps the proxy alive while the plain pointer below is in use.
    DeviceProxyPtrT hold = stored(u"Cable");
    auto* again = static_cast<RS232ProxyC*>(hold.get());
    unsigned long baud = 0;
    bool stopBits = false;
    // 47 characters and the terminator.
    char address[48];
    ASSERT_EQ(again->getBaudRate(baud), CPI::RC_OK);
    ASSERT_EQ(again->getOptTwoStopBits(stopBits), CPI::RC_OK);
    ASSERT_EQ(again->getRemoteBridgeAddr(address, sizeof address), CPI::RC_OK);
    EXPECT_EQ(9600u, baud);
    EXPECT_TRUE(stopBits);
    EXPECT_STREQ("AB", address);
}

TEST_F(DeviceProxyCollectionTest, StoredNameIsLookedUpByItsFirstSixteenCharacters)
{
    connectList();
    // "Siemens S25/S35i" is exactly 16 characters, so what follows it does not count.
    EXPECT_TRUE(devices()->findByName(u"Siemens S25/S35i-and-more"));
    // A shorter name has to match as a whole; being the start of stored names is not enough.
    EXPECT_FALSE(devices()->findByName(u"Siemens"));
    // GSM comes from the list and so is not new.
    EXPECT_EQ(CPI::RC_NOTOK, devices()->insert(stored(u"GSM")));
}

TEST_F(DeviceProxyCollectionTest, ActiveDeviceKeepsItsNameInactiveOneIsRenamed)
{
    connectList();
    DeviceProxyPtrT gsm = stored(u"GSM");
    ASSERT_EQ(CPI::RC_OK, devices()->setActive(gsm));
    gsm->setName(u"My GSM");
    // The list refuses to rename an active device, and its own code reaches the caller. The stored
    // name stays GSM.
    EXPECT_EQ(CDT::FIL::DeviceListC::RC_ACTIVE_DEVICE, gsm->activateChanges());
    EXPECT_TRUE(devices()->findByName(u"GSM"));

    ASSERT_EQ(CPI::RC_OK, devices()->setInactive(gsm));
    // The proxy still carries the new name from the refused attempt, so the same call now
    // succeeds.
    EXPECT_EQ(CPI::RC_OK, gsm->activateChanges());
    const auto renamed = recordOf(m_list, u"My GSM");
    EXPECT_EQ(1, renamed.header.generator); // a stored device keeps its generator
    // Renaming replaces the entry; the count stays at twenty.
    EXPECT_EQ(20u, headersOf(m_list).size());
}

TEST_F(DeviceProxyCollectionTest, CloneOfStoredPhoneIsNewWithEqualSettings)
{
    connectList();
    DeviceProxyPtrT source = stored(u"Wavecom M1200");
    // The PIN is set on the proxy without being stored in the list.
    ASSERT_EQ(static_cast<PhoneProxyC*>(source.get())->setPin("4321"), CPI::RC_OK);
    DeviceProxyPtrT copy = devices()->clone(source);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isNewDevice());
    EXPECT_EQ(12, copy->getDeviceProxyClass());
    Bytes a(1500), b(1500);
    unsigned short lengthA = 1500, lengthB = 1500;
    ASSERT_EQ(CPI::RC_OK, source->getDeviceData(true)->serialize2Buffer(lengthA, a.data()));
    ASSERT_EQ(CPI::RC_OK, copy->getDeviceData(true)->serialize2Buffer(lengthB, b.data()));
    EXPECT_EQ(1306, lengthA);
    // Both buffers start zeroed and have equal size, so the whole vectors can be compared, unused
    // ends included.
    EXPECT_EQ(a, b);
}

TEST_F(DeviceProxyCollectionTest, FactorySettingsRewriteAStoredDefault)
{
    connectList();
    DeviceProxyPtrT tc35 = stored(u"Siemens TC35");
    auto* phone = static_cast<PhoneProxyC*>(tc35.get());
    ASSERT_EQ(phone->setCommandInit1("ATZ^M"), CPI::RC_OK);
    ASSERT_EQ(CPI::RC_OK, tc35->activateChanges());
    // Read through a second proxy to show that the change was stored. The temporary pointer lives
    // until the end of this statement, so the text is still valid for the comparison.
    EXPECT_STREQ("ATZ^M", static_cast<PhoneProxyC*>(stored(u"Siemens TC35").get())->getCommandInit1());
    EXPECT_EQ(CPI::RC_OK, tc35->getFactorySettings());
    // The same proxy shows the default text again, without being fetched anew.
    EXPECT_STREQ("AT&F^MATES0=0^M", phone->getCommandInit1());
}

TEST_F(DeviceProxyCollectionTest, IterationEndsWhenTheCurrentDeviceIsRemoved)
{
    connectList();
    DeviceProxyIteratorC iterator(devices());
    DeviceProxyPtrT first = iterator.first();
    ASSERT_TRUE(first);
    ASSERT_EQ(CPI::RC_OK, devices()->remove(first));
    devices()->loadDeviceList(0, 0); // what the list's change command does on the task
    // The walk does not go on to the device that followed the removed one.
    EXPECT_FALSE(iterator.next());
}

TEST_F(DeviceProxyCollectionTest, StationsAreFoundInsertedAndChanged)
{
    CDT::FIL::StationListC list;
    ASSERT_TRUE(list.setup((m_dir + "stations.fil").c_str()));
    StationProxyCollectionC* stations = m_interf->getStationProxyCollection();
    // The missing list is noticed before the station is looked at, so this is RC_FATAL.
    EXPECT_EQ(CPI::RC_FATAL, stations->insert(stations->generateNew()));
    stations->connect(&list);

    StationProxyPtrT station = stations->generateNew();
    EXPECT_TRUE(station->isNewStation());
    CDT::FIL::StationT& record = station->getData()->getRecord();
    // copy writes no terminator; the new record is zeroed, and that ends the name after four
    // characters.
    std::char_traits<char16_t>::copy(record.header.name, u"Base", 4);
    std::strcpy(record.data.text, "0041791234567");
    ASSERT_EQ(CPI::RC_OK, stations->insert(station));
    EXPECT_FALSE(station->isNewStation());
    // After the first insert the proxy carries the name Base and no longer counts as new.
    EXPECT_EQ(CPI::RC_NOTOK, stations->insert(station));
    stations->loadStationList(0, 0);

    StationProxyPtrT found = stations->findByName(u"Base");
    ASSERT_TRUE(found);
    ASSERT_NE(nullptr, found->getData());
    EXPECT_STREQ("0041791234567", found->getData()->getRecord().data.text);
    // getData gives access to the proxy's own record; the list learns of the edit only through
    // change.
    std::strcpy(found->getData()->getRecord().data.text, "112");
    EXPECT_EQ(CPI::RC_OK, stations->change(found));
    stations->loadStationList(0, 0);
    // A new look-up makes a fresh proxy, so this text was read from the list.
    EXPECT_STREQ("112", stations->findByName(u"Base")->getData()->getRecord().data.text);

    StationProxyIteratorC iterator(stations);
    ASSERT_TRUE(iterator.first());
    EXPECT_FALSE(iterator.next());
    EXPECT_FALSE(stations->findByName(u"Rover"));
    // The list is a local object and the collection outlives it, so the two are separated first.
    stations->disconnect(&list);
}

// A phone dials a station right after a request put it in the list: what
// the collection itself inserts, changes or removes is seen by the next
// look-up, before the list's change notice has been handled on the task.
TEST_F(DeviceProxyCollectionTest, StationsChangedThroughTheCollectionAreSeenAtOnce)
{
    CDT::FIL::StationListC list;
    ASSERT_TRUE(list.setup((m_dir + "stations.fil").c_str()));
    StationProxyCollectionC* stations = m_interf->getStationProxyCollection();
    stations->connect(&list);

    StationProxyPtrT station = stations->generateNew();
    CDT::FIL::StationT& record = station->getData()->getRecord();
    std::char_traits<char16_t>::copy(record.header.name, u"Base", 4);
    std::strcpy(record.data.text, "0041791234567");
    ASSERT_EQ(CPI::RC_OK, stations->insert(station));
    // No loadStationList in between: the insert itself must have updated the cache.
    StationProxyPtrT found = stations->findByName(u"Base");
    ASSERT_TRUE(found);
    ASSERT_NE(nullptr, found->getData());
    EXPECT_STREQ("0041791234567", found->getData()->getRecord().data.text);

    // Home is as long as Base, so the terminator already in the record still fits.
    std::char_traits<char16_t>::copy(found->getData()->getRecord().header.name, u"Home", 4);
    ASSERT_EQ(CPI::RC_OK, stations->change(found));
    // The old name must be gone too; a rename that only added Home to the cache would fail here.
    EXPECT_FALSE(stations->findByName(u"Base"));
    ASSERT_TRUE(stations->findByName(u"Home"));

    ASSERT_EQ(CPI::RC_OK, stations->remove(stations->findByName(u"Home")));
    EXPECT_FALSE(stations->findByName(u"Home"));
    // With its only station removed, the walk ends at the first step.
    EXPECT_FALSE(StationProxyIteratorC(stations).first());
    stations->disconnect(&list);
}

// The same for devices: a port is set to a device right after a request
// stored it.
TEST_F(DeviceProxyCollectionTest, DevicesChangedThroughTheCollectionAreSeenAtOnce)
{
    connectList();
    DeviceProxyPtrT cable = devices()->clone(stored(u"RS232"));
    ASSERT_TRUE(cable);
    cable->setName(u"Cable");
    ASSERT_EQ(CPI::RC_OK, devices()->insert(cable));
    // Found without reloadHeaders, so insert has updated the cached headers.
    EXPECT_TRUE(devices()->findByName(u"Cable"));

    cable->setName(u"Wire");
    // The rename goes through the proxy and not through the collection, but the cache has to
    // follow it as well.
    ASSERT_EQ(CPI::RC_OK, cable->activateChanges());
    EXPECT_FALSE(devices()->findByName(u"Cable"));
    ASSERT_TRUE(devices()->findByName(u"Wire"));

    ASSERT_EQ(CPI::RC_OK, devices()->remove(devices()->findByName(u"Wire")));
    EXPECT_FALSE(devices()->findByName(u"Wire"));
    std::size_t walked = 0;
    DeviceProxyIteratorC iterator(devices());
    for (DeviceProxyPtrT device = iterator.first(); device; device = iterator.next()) {
        ++walked;
    }
    // Cache and list must agree in number, so a leftover or missing entry shows up.
    EXPECT_EQ(headersOf(m_list).size(), walked);
}

// The configurator may hand over the data controller's lists before they
// exist: the collections stay unconnected (no defaults written anywhere)
// until a real list comes.
TEST_F(DeviceProxyCollectionTest, ListThatDoesNotExistYetLeavesTheCollectionsUnconnected)
{
    StationProxyCollectionC* stations = m_interf->getStationProxyCollection();
    stations->connect(nullptr);
    devices()->connect(nullptr);
    // A null list leaves the same state as never having connected.
    EXPECT_EQ(CPI::RC_FATAL, stations->insert(stations->generateNew()));
    EXPECT_FALSE(StationProxyIteratorC(stations).first());
    EXPECT_FALSE(DeviceProxyIteratorC(devices()).first());

    CDT::FIL::StationListC list;
    ASSERT_TRUE(list.setup((m_dir + "stations.fil").c_str()));
    // The earlier null does not get in the way; the same collection takes a real list now.
    stations->connect(&list);
    StationProxyPtrT station = stations->generateNew();
    std::char_traits<char16_t>::copy(station->getData()->getRecord().header.name, u"Base", 4);
    EXPECT_EQ(CPI::RC_OK, stations->insert(station));
    stations->disconnect(&list);

    connectList();
    reloadHeaders();
    // The defaults are written only now, when the device list is really there.
    EXPECT_TRUE(DeviceProxyIteratorC(devices()).first());
}
