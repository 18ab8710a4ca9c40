/*
 * Holds the network settings of each port: client or server mode, peer, local port, interface and
 * permitted address ranges. Records come in two layouts: the current one runs through fields() in
 * both directions, while an older common one is only read, by readCommonRecord, on top of the
 * defaults. Before activation the entries are checked against the interfaces the receiver has;
 * activation then translates each entry into the network layer's structure and hands it to the
 * interface controller. Ports are numbered from 1, the entries in the array from 0.
 */
#include "Ccf/CCF_NetConfig.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Ccf/CCF_CommonConfigImpl.h"
#include "Ccf/CCF_NetConfigItem.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_SensorTypeProperties.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/CCF_RecordArchive.h"

#include <algorithm>
#include <iterator>

namespace CCF {

// The three bytes ahead of the entries are the two format bytes and the port count.
static_assert(NetConfigC::SERIAL_SIZE == 3 + NetConfigC::PORT_COUNT * NetConfigC::ENTRY_SIZE, "network record");
// The 12 bytes are mode 1, remote address 4, remote port 2, automatic connection 1, interface 1,
// local port 2 and range count 1; each range adds two four-byte addresses.
static_assert(NetConfigC::ENTRY_SIZE == 12 + NetConfigC::RANGE_COUNT * 8, "network port entry");

template class CommonConfigC<SYS::CommonSystemConfigSetC, NetConfigC>;

namespace {
// Port 1 listens on 5001 by default, port 2 on 5002 and so on.
constexpr uint16_t FIRST_LOCAL_PORT = 5001;
constexpr unsigned short DOTTED_FIELD = 16;
// Older common record: format, subnet mask, local ports, own address, gateway.
constexpr unsigned short COMMON_LOCAL_PORTS = 6;
// The ranges start at byte 44: 6 bytes up to the local ports, 6 bytes of ports, then own address
// and gateway as 16-byte text fields.
constexpr unsigned short COMMON_RANGES = COMMON_LOCAL_PORTS + 6 + 2 * DOTTED_FIELD;

// Without a configurator or sensor properties the answer is no, so Ethernet is then treated as
// absent.
bool ethernetAvailable()
{
    CommonConfiguratorC* configurator = CommonConfiguratorC::getCommonConfigurator();
    SensorTypePropertiesC* properties = configurator != nullptr ? configurator->getCommonSensorTypeProperties() : nullptr;
    return properties != nullptr && properties->isEthernetAvail();
}

bool serialNetAvailable()
{
    CommonConfiguratorC* configurator = CommonConfiguratorC::getCommonConfigurator();
    SensorTypePropertiesC* properties = configurator != nullptr ? configurator->getCommonSensorTypeProperties() : nullptr;
    return properties != nullptr && properties->hasSerialNet();
}
} // namespace

NetConfigC::NetConfigC() : CommonConfigC(&SYS::CommonSystemConfigSetC::m_oNetConfig)
{
    setDefault();
}

NetConfigC::PortEntryT NetConfigC::defaultEntry(unsigned port)
{
    PortEntryT entry{};
    entry.mode = MODE_CLIENT;
    entry.remoteAddress = NetConfigItemC::toAddress(DEFAULT_REMOTE_ADDRESS);
    entry.remotePort = 0;
    entry.autoConnect = false;
    entry.interface = INTERFACE_AUTO;
    entry.localPort = static_cast<uint16_t>(FIRST_LOCAL_PORT + port - 1);
    for (RangeT& range : entry.ranges) {
        range = {NetConfigItemC::toAddress(DEFAULT_RANGE_FIRST), NetConfigItemC::toAddress(DEFAULT_RANGE_LAST)};
    }
    return entry;
}

void NetConfigC::setDefault()
{
    // Counts from 1 because getPort and defaultEntry take port numbers, not array indices.
    for (unsigned port = 1; port <= PORT_COUNT; ++port) {
        getPort(port) = defaultEntry(port);
    }
}

// Every port entry with every range; reading takes as many as the counts
// say, keeps the first of each, and replaces all entries when the whole
// record fits (entries and ranges it lacks are zero).
void NetConfigC::fields(RecordArchiveC& archive)
{
    // When writing, this is the count stored; when reading, the archive replaces it with the
    // record's own count, which may be smaller or larger than PORT_COUNT.
    uint8_t count = PORT_COUNT;
    archive.field(count);
    // Reading collects here first, so that a record that breaks off midway leaves the current
    // entries as they were.
    PortEntryT entries[PORT_COUNT] = {};
    for (unsigned i = 0; i < count && archive.isOk(); ++i) {
        // When reading, i can run past PORT_COUNT, so m_entries may be indexed only when writing.
        PortEntryT entry = archive.isReading() ? PortEntryT{} : m_entries[i];
        archive.field(entry.mode);
        archive.field(entry.remoteAddress);
        archive.field(entry.remotePort);
        archive.field(entry.autoConnect);
        archive.field(entry.interface);
        archive.field(entry.localPort);
        uint8_t ranges = RANGE_COUNT;
        archive.field(ranges);
        for (unsigned r = 0; r < ranges && archive.isOk(); ++r) {
            // The same holds for r: a count read from the record may exceed RANGE_COUNT, so the
            // entry's ranges are indexed here only when writing.
            RangeT range = archive.isReading() ? RangeT{} : entry.ranges[r];
            archive.field(range.first);
            archive.field(range.last);
            // Surplus ranges are still read, as the next entry starts behind them, and then
            // dropped.
            if (r < RANGE_COUNT) {
                entry.ranges[r] = range;
            }
        }
        if (i < PORT_COUNT) {
            entries[i] = entry;
        }
    }
    if (archive.isReading() && archive.isOk()) {
        std::copy(std::begin(entries), std::end(entries), m_entries);
    }
}

long NetConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    return writeRecord(*this, 1, 1, WRITE_ROOM, length, buffer);
}

long NetConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < 2) {
        return CPI::RC_IVPARAM;
    }
    // The two leading bytes choose the layout: 1 and 1 the current record, 0 and 7 the older
    // common one.
    if (buffer[0] == 1 && buffer[1] == 1) {
        return readFields(*this, length, buffer);
    }
    if (buffer[0] == 0 && buffer[1] == 7) {
        return readCommonRecord(length, buffer);
    }
    return CPI::RC_NOTOK;
}

long NetConfigC::readCommonRecord(unsigned short length, const unsigned char* buffer)
{
    // Checked before setDefault, so that a short record does not wipe the present settings.
    if (length < COMMON_RECORD_SIZE) {
        return CPI::RC_IVPARAM;
    }
    // The older record carries no mode, peer or interface for a port; these come from the
    // defaults.
    setDefault();
    // With Ethernet present the ports become servers, the mode in which the local ports and ranges
    // read below apply; otherwise they stay clients.
    if (ethernetAvailable()) {
        for (PortEntryT& entry : m_entries) {
            entry.mode = MODE_SERVER;
        }
    }
    const unsigned char* cursor = buffer + COMMON_LOCAL_PORTS;
    for (PortEntryT& entry : m_entries) {
        entry.localPort = BSS::BIO::inUint16_t(cursor);
    }
    // Each range is a pair of 16-byte text fields: the first range has its ends at bytes 44 and
    // 60, the next one starts at 76. The subnet mask, own address and gateway are passed over.
    const unsigned char* field = buffer + COMMON_RANGES;
    for (PortEntryT& entry : m_entries) {
        for (RangeT& range : entry.ranges) {
            range.first = NetConfigItemC::fromDottedField(field);
            range.last = NetConfigItemC::fromDottedField(field + DOTTED_FIELD);
            field += 2 * DOTTED_FIELD;
        }
    }
    return CPI::RC_OK;
}

void NetConfigC::getNetPortCfg(unsigned port, bool ethernet, BSS::NET::NetPortCfgT& config) const
{
    const PortEntryT& entry = getPort(port);
    // A mode that is neither client nor server switches the port off instead of reaching the
    // network layer. The client and server parts are filled in either way.
    config.mode = entry.mode == MODE_CLIENT || entry.mode == MODE_SERVER ? entry.mode : uint8_t{BSS::NET::NETPORT_NONE};
    config.client.remoteAddress = entry.remoteAddress;
    config.client.remotePort = entry.remotePort;
    config.server.localPort = entry.localPort;
    for (unsigned r = 0; r < RANGE_COUNT; ++r) {
        config.server.ranges[r].first = entry.ranges[r].first;
        config.server.ranges[r].last = entry.ranges[r].last;
    }
    switch (entry.interface) {
    case INTERFACE_ETHERNET:
        config.server.netInterfType = BSS::NET::NETIF_ETHERNET;
        break;
    case INTERFACE_SERIAL_NET:
        config.server.netInterfType = BSS::NET::NETIF_PPP;
        break;
    // Automatic choice, and any value not listed above, takes Ethernet if the caller says it is
    // there and PPP otherwise.
    default:
        config.server.netInterfType = ethernet ? BSS::NET::NETIF_ETHERNET : BSS::NET::NETIF_PPP;
        break;
    }
}

long NetConfigC::checkDataConsistency(SYS::CommonSystemConfigSetC*)
{
    for (const PortEntryT& entry : m_entries) {
        if (entry.mode == MODE_SERVER) {
            // A server may name only an interface that this receiver has; values beyond the last
            // known kind are refused as well.
            if (entry.interface > INTERFACE_SERIAL_NET ||
                (entry.interface == INTERFACE_ETHERNET && !ethernetAvailable()) ||
                (entry.interface == INTERFACE_SERIAL_NET && !serialNetAvailable())) {
                return CPI::RC_NOTOK;
            }
        } else if (entry.mode != MODE_CLIENT || !NetConfigItemC::isValidPeerAddress(entry.remoteAddress)) {
            return CPI::RC_NOTOK;
        }
    }
    return CPI::RC_OK;
}

long NetConfigC::activateInSystem(SYS::CommonSystemConfigSetC*)
{
    ITF::CommonInterfControllerC* interfaces = getInterfaceController("poInterfController", "poInterfController");
    if (interfaces == nullptr) {
        return CPI::RC_NOTOK;
    }
    // Asked once, so that all ports resolve the automatic interface alike.
    const bool ethernet = ethernetAvailable();
    long result = CPI::RC_OK;
    for (unsigned port = 1; port <= PORT_COUNT; ++port) {
        BSS::NET::NetPortCfgT config;
        getNetPortCfg(port, ethernet, config);
        // A port that fails does not stop the others from being set; the caller learns only that
        // at least one failed, not which one or why.
        if (interfaces->setNetPortSettings(static_cast<unsigned char>(port), config, getPort(port).autoConnect) !=
            CPI::RC_OK) {
            result = CPI::RC_NOTOK;
        }
    }
    return result;
}

} // namespace CCF
