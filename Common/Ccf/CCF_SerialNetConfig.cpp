/*
 * Keeps the PPP link settings of the user set, stores them as a versioned record and turns them
 * into running interfaces. `fields` serves both directions, framed by `writeRecord` and
 * `readFields`. `checkDataConsistency` tests ports and addresses without changing anything, while
 * `activateInSystem` rebuilds the links from the entry list through the interface controller.
 * Activation does not run that check itself.
 */
#include "Ccf/CCF_SerialNetConfig.h"

#include "Ccf/CCF_CommonConfigImpl.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Net/CDV_NET_PPPController.h"
#include "Ccf/CCF_PPPInterfaceHook.h"
#include "Ccf/CCF_SensorTypeProperties.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/CCF_RecordArchive.h"


namespace CCF {

// Stops the build when the record size and this sum part: it comes to 20 bytes plus twice
// TEXT_LENGTH.
static_assert(SerialNetConfigC::SERIAL_SIZE == 3 + 3 + 4 + 2 + 4 + 2 * (1 + PPPConfigItemC::TEXT_LENGTH + 1),
              "serial network record");

// Instantiates the base template's members in this source file, where their definitions are
// included.
template class CommonConfigC<USR::CommonUserConfigSetC, SerialNetConfigC>;

namespace {
constexpr unsigned char NETWORK_FLAG_PPP = 1;
} // namespace

SerialNetConfigC::SerialNetConfigC() : CommonConfigC(&USR::CommonUserConfigSetC::m_oSerialNetConfig) {}

// One entry record, the first entry or a default one; reading takes as many
// entries as the count says, keeps the first MAX_ENTRIES and replaces the
// list when all fit.
void SerialNetConfigC::fields(RecordArchiveC& archive)
{
    auto count = static_cast<uint8_t>(m_entries.size());
    archive.field(count);
    if (!archive.isReading()) {
        // An empty list still writes a default entry behind a count of 0, so the record keeps its
        // layout. Reading it back takes no entry and yields an empty list.
        PPPConfigItemC entry = m_entries.empty() ? PPPConfigItemC() : m_entries.front();
        entry.fields(archive);
        return;
    }
    std::vector<PPPConfigItemC> entries;
    // Entries beyond MAX_ENTRIES are read and dropped, but must still be there: a count of 3 with
    // bytes for two entries fails the archive, and the old list stays.
    for (unsigned i = 0; i < count && archive.isOk(); ++i) {
        PPPConfigItemC entry;
        entry.fields(archive);
        if (entries.size() < MAX_ENTRIES) {
            entries.push_back(entry);
        }
    }
    if (archive.isOk()) {
        m_entries = std::move(entries);
    }
}

long SerialNetConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (m_entries.size() > MAX_ENTRIES) {
        return CPI::RC_IVPARAM;
    }
    // `writeRecord` refuses a `length` below WRITE_ROOM and otherwise sets it to the bytes
    // written.
    return writeRecord(*this, 1, 1, WRITE_ROOM, length, buffer);
}

long SerialNetConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    // Three bytes are the two leading ones and the count, so both can be tested below. The record
    // 1, 1, 0 is therefore complete and empties the list.
    if (length < 3) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 1 || buffer[1] != 1) {
        return CPI::RC_NOTOK;
    }
    return readFields(*this, length, buffer);
}

// Answers with a bit rather than a bool, so that a caller can tell this item's claim on a port
// from the others'. Only an active first entry on a serial port claims one.
unsigned long SerialNetConfigC::IsPortUsed(unsigned char port)
{
    if (m_entries.empty()) {
        return 0;
    }
    const PPPConfigItemC& entry = m_entries.front();
    return entry.isActive() && entry.getPortKind() == InterfConfigItemC::PORT_KIND_SERIAL && entry.getPort() == port
               ? PORT_USE_BIT
               : 0;
}

long SerialNetConfigC::checkDataConsistency(USR::CommonUserConfigSetC* set)
{
    if (m_entries.size() > MAX_ENTRIES) {
        return CPI::RC_NOTOK;
    }
    for (const PPPConfigItemC& entry : m_entries) {
        if (!entry.isActive()) {
            continue;
        }
        // The set is needed only to look up serial ports, so a null set gives RC_NA only once an
        // active serial entry is met.
        if (entry.getPortKind() == InterfConfigItemC::PORT_KIND_SERIAL) {
            if (set == nullptr) {
                return CPI::RC_NA;
            }
            // This item's own claim is masked out, or every active serial entry would conflict
            // with itself. Any bit left over means that something else uses the port.
            if ((set->IsPortUsed(entry.getPort()) & ~PORT_USE_BIT) != 0) {
                return CPI::RC_NOTOK;
            }
        }
        // With dynamic addresses the stored address is not used at activation, so it is not
        // checked.
        if (!entry.isDynamicAddresses() && !NetConfigItemC::isValidHostAddress(entry.getAddress())) {
            return CPI::RC_NOTOK;
        }
    }
    return CPI::RC_OK;
}

long SerialNetConfigC::activateInSystem(USR::CommonUserConfigSetC* set)
{
    ITF::CommonInterfControllerC* interfaces = getInterfaceController("pConfigurator", "pInterfaceController");
    if (interfaces == nullptr) {
        return CPI::RC_NOTOK;
    }
    SensorTypePropertiesC* properties = getCommonConfigurator()->getCommonSensorTypeProperties();
    bool created = false;
    long result = CPI::RC_OK;
    if (properties != nullptr && properties->hasSerialNet()) {
        // Existing PPP interfaces go first, so a link whose entry was removed or made inactive
        // disappears and the new ones do not meet their predecessors.
        interfaces->removeInterfaces(CDV::NET::PPPControllerC::INTERFACE_TYPE);
        for (const PPPConfigItemC& entry : m_entries) {
            if (!entry.isActive()) {
                continue;
            }
            // Services, port controller and system controller are all checked before the link is
            // allocated, so these early returns have nothing to delete.
            BSS::BasicSysServiceControllerC* services = set->getBasicSysServiceController();
            if (services == nullptr) {
                SYS_PANIC("poBasicSysServiceController", 0, 0);
                return CPI::RC_NOTOK;
            }
            if (services->getNetPortController() == nullptr) {
                SYS_PANIC("poNetPortController", 0, 0);
                return CPI::RC_NOTOK;
            }
            CSC::CommonSystemControllerC* system = set->getCommonSystemController();
            if (system == nullptr) {
                SYS_PANIC("poCommonSystemController", 0, 0);
                return CPI::RC_NOTOK;
            }
            auto* ppp = new CDV::NET::PPPControllerC(services->getNetPortController());
            ppp->setHookComponent(new PPPInterfaceHookC(ppp, system));
            // Three cases: both addresses dynamic, both taken from the entry, or a local one from
            // the entry with a dynamic peer. A dynamic address is passed as 0 with true.
            if (entry.isDynamicAddresses()) {
                ppp->setIPAddrLocal(0, true);
                ppp->setIPAddrPeer(0, true);
            } else if (entry.isFixedPeer()) {
                ppp->setIPAddrLocal(entry.getAddress(), false);
                ppp->setIPAddrPeer(entry.getPeerAddress(), false);
            } else {
                ppp->setIPAddrLocal(entry.getAddress(), false);
                ppp->setIPAddrPeer(0, true);
            }
            ppp->setUsername(entry.getUserName());
            ppp->setPassword(entry.getPassword());
            // A link the interface controller could not put on its port is
            // the caller's to delete.
            if (const long rc = interfaces->attachInterface(entry.getPort(), ppp); rc != CPI::RC_OK) {
                delete ppp;
                // Later entries are still tried, and a later success does not clear the code; with
                // several failures the last one is returned.
                result = rc;
                continue;
            }
            created = true;
        }
    }
    // Reached also when the device has no serial network. The flag gets true only if at least one
    // link was attached in this run.
    interfaces->setNetworkFlags(NETWORK_FLAG_PPP, created);
    return result;
}

} // namespace CCF
