#include "Ccf/CCF_SerialNetConfig.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Ccf/CCF_CommonConfigImpl.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Net/CDV_NET_PPPController.h"
#include "Ccf/CCF_PPPInterfaceHook.h"
#include "Ccf/CCF_SensorTypeProperties.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"

#include <algorithm>
#include <cstring>

namespace CCF {

static_assert(SerialNetConfigC::SERIAL_SIZE == 3 + 3 + 4 + 2 + 4 + 2 * (1 + PPPConfigItemC::TEXT_LENGTH + 1),
              "serial network record");

template class CommonConfigC<USR::CommonUserConfigSetC, SerialNetConfigC>;

namespace {
constexpr unsigned char NETWORK_FLAG_PPP = 1;
// Active, port kind, port, local address, the two flags, peer address.
constexpr unsigned short ENTRY_FIXED_SIZE = 13;
constexpr unsigned char TEXT_FIELD = PPPConfigItemC::TEXT_LENGTH + 1;

void writeText(unsigned char*& cursor, const char* text)
{
    BSS::BIO::outUint8_t(cursor, TEXT_FIELD);
    const size_t length = strnlen(text, PPPConfigItemC::TEXT_LENGTH);
    std::memcpy(cursor, text, length);
    std::memset(cursor + length, 0, TEXT_FIELD - length);
    cursor += TEXT_FIELD;
}

// A text field by its length byte; at most TEXT_LENGTH characters are kept.
long readText(ITF::DeviceDataReaderC& reader, char (&text)[PPPConfigItemC::TEXT_LENGTH + 1])
{
    if (const long rc = reader.take(1); rc != CPI::RC_OK) {
        return rc;
    }
    const unsigned char size = *reader.cursor()++;
    if (const long rc = reader.take(size); rc != CPI::RC_OK) {
        return rc;
    }
    const size_t kept = strnlen(reinterpret_cast<const char*>(reader.cursor()), std::min<size_t>(size, PPPConfigItemC::TEXT_LENGTH));
    std::memcpy(text, reader.cursor(), kept);
    text[kept] = '\0';
    reader.cursor() += size;
    return CPI::RC_OK;
}
} // namespace

SerialNetConfigC::SerialNetConfigC() : CommonConfigC(&USR::CommonUserConfigSetC::m_oSerialNetConfig) {}

long SerialNetConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < WRITE_ROOM || m_entries.size() > MAX_ENTRIES) {
        return CPI::RC_IVPARAM;
    }
    const PPPConfigItemC entry = m_entries.empty() ? PPPConfigItemC() : m_entries.front();
    unsigned char* cursor = buffer;
    BSS::BIO::outUint8_t(cursor, 1);
    BSS::BIO::outUint8_t(cursor, 1);
    BSS::BIO::outUint8_t(cursor, static_cast<uint8_t>(m_entries.size()));
    BSS::BIO::outUint8_t(cursor, entry.isActive() ? 1 : 0);
    BSS::BIO::outUint8_t(cursor, entry.getPortKind());
    BSS::BIO::outUint8_t(cursor, entry.getPort());
    BSS::BIO::outUint32_t(cursor, entry.getAddress());
    BSS::BIO::outUint8_t(cursor, entry.isDynamicAddresses() ? 1 : 0);
    BSS::BIO::outUint8_t(cursor, entry.isFixedPeer() ? 1 : 0);
    BSS::BIO::outUint32_t(cursor, entry.getPeerAddress());
    writeText(cursor, entry.getUserName());
    writeText(cursor, entry.getPassword());
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long SerialNetConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    ITF::DeviceDataReaderC reader(buffer, length);
    const unsigned char*& cursor = reader.cursor();
    if (const long rc = reader.take(3); rc != CPI::RC_OK) {
        return rc;
    }
    if (buffer[0] != 1 || buffer[1] != 1) {
        return CPI::RC_NOTOK;
    }
    cursor += 2;
    const unsigned count = *cursor++;
    std::vector<PPPConfigItemC> entries;
    for (unsigned i = 0; i < count; ++i) {
        if (const long rc = reader.take(ENTRY_FIXED_SIZE); rc != CPI::RC_OK) {
            return rc;
        }
        PPPConfigItemC entry;
        entry.setActive(*cursor++ != 0);
        entry.setPortKind(*cursor++);
        entry.setPort(*cursor++);
        entry.setAddress(BSS::BIO::inUint32_t(cursor));
        entry.setDynamicAddresses((*cursor++ & 1) != 0);
        entry.setFixedPeer((*cursor++ & 1) != 0);
        entry.setPeerAddress(BSS::BIO::inUint32_t(cursor));
        char text[PPPConfigItemC::TEXT_LENGTH + 1];
        if (const long rc = readText(reader, text); rc != CPI::RC_OK) {
            return rc;
        }
        entry.setUserName(text);
        if (const long rc = readText(reader, text); rc != CPI::RC_OK) {
            return rc;
        }
        entry.setPassword(text);
        std::memset(text, 0, sizeof text);
        if (entries.size() < MAX_ENTRIES) {
            entries.push_back(entry);
        }
    }
    m_entries = std::move(entries);
    return CPI::RC_OK;
}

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
        if (entry.getPortKind() == InterfConfigItemC::PORT_KIND_SERIAL) {
            if (set == nullptr) {
                return CPI::RC_NA;
            }
            if ((set->IsPortUsed(entry.getPort()) & ~PORT_USE_BIT) != 0) {
                return CPI::RC_NOTOK;
            }
        }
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
        interfaces->removeInterfaces(CDV::NET::PPPControllerC::INTERFACE_TYPE);
        for (const PPPConfigItemC& entry : m_entries) {
            if (!entry.isActive()) {
                continue;
            }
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
                result = rc;
                continue;
            }
            created = true;
        }
    }
    interfaces->setNetworkFlags(NETWORK_FLAG_PPP, created);
    return result;
}

} // namespace CCF
